// directivity/DirectivityResponse.cpp — from an impulse response to the magnitude curve of
// one angle: gate, FFT, resampling onto the frequency list, smoothing.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "core/PirFile.h"
#include "directivity/DirectivityData.h"
#include "directivity/SeriesPirFile.h"
#include "dsp/BandFilters.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"
#include "platform/UserMessages.h"

namespace {

// The FFT length for b samples per period of the lowest frequency, from `smallest` up.
int LengthForPeriod(int b, int smallest) {
    // The limit stays at half of n, so the loop stops once b is below n / 2 and the block holds
    // more than two periods, or at the 16384 cap. With b = 960 (48000 Hz, 50 Hz) and smallest =
    // 1024, 960 >= 512 doubles n to 2048, then 960 < 1024 ends the loop.
    int n = smallest;
    for (int limit = smallest / 2; n < 16384 && b >= limit; limit *= 2)
        n *= 2;
    return n;
}

// Places the span by the signal itself: the FFT length is halved until the samples can fill it,
// then the start is put just ahead of the first sample louder than a tenth of the peak. An
// all-zero response has no such sample and starts at 0.
ResponseSpan SpanFromMaximum(const float* x, int count, int b) {
    ResponseSpan span;
    int n = LengthForPeriod(b, 1024);
    while (count < n && n > 1)
        n /= 2;
    float largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(x[i]));
    int first = 0;
    for (int i = 0; i < count; ++i)
        if (std::fabs(x[i]) > largest / 10) {
            first = i;
            break;
        }
    // The bound count - n keeps the whole FFT length inside the samples. With n = 2048, count =
    // 4096 and first = 3000, the start is min(2980, 2048) = 2048.
    span.Start = std::min(first > 20 ? first - 20 : first, count - n);
    span.Start = std::max(span.Start, 0);
    span.FftLength = n;
    span.Used = n;
    return span;
}

// Mean power of bins lo/df .. hi/df, or the 4-bin cubic in dB where the list is denser
// than two bins.
void ResampleToFrequencies(const float* power, int n, float df, const std::vector<float>& list, float* out) {
    const int count = static_cast<int>(list.size());
    // The power array has n / 2 entries, so this is the highest index that both loops may read.
    const int lastBin = n / 2 - 1;
    // The spacing to the next frequency; the last one takes the spacing before it.
    auto spacing = [&](int i) {
        // A list with a single frequency reports 2 * df, which is not below the limit of the first
        // loop, so its value comes from averaging.
        return i + 1 < count ? list[i + 1] - list[i] : (i > 0 ? list[i] - list[i - 1] : 2 * df);
    };
    // Both loops share i: interpolation runs up to the first spacing of at least two bins, and
    // averaging takes over from there to the end of the list.
    int i = 0;
    for (; i < count && spacing(i) < 2 * df; ++i) {
        const float f = list[i];
        // Below the first bin there is nothing to interpolate from. The zero adds no power to the
        // smoothing sums, which put a small floor under an empty result.
        if (f < df) {
            out[i] = 0;
            continue;
        }
        const int k = static_cast<int>(std::floor(f / df));
        // The four bins run from k - 1 to k + 2, held between bin 1 and lastBin so that bin 0 is
        // left out. At df = 23.4375, 50 Hz gives k = 2 and bins 1 to 4.
        const int first = std::min(k >= 3 ? k - 1 : 1, std::max(1, lastBin - 3));
        float db[4];
        for (int m = 0; m < 4; ++m)
            db[m] = 10 * std::log10(power[std::min(first + m, lastBin)]);
        // The floor of -340 dB becomes a power of 1e-34, which a float can still hold, so a wild
        // cubic result does not underflow to zero.
        const float value = std::max(-340.0f, InterpolateSpectrum(4, first * df, df, db, f, 1));
        out[i] = std::pow(10.0f, value / 10);
    }
    for (; i < count; ++i) {
        // The band edges are geometric means with the neighbours; the last entry mirrors its lower
        // edge, and the first starts at its own frequency. For 1950, 2000, 2060 Hz at df = 23.4375
        // the edges are about 1974.8 and 2029.8 Hz, so bins 84 to 86 are averaged.
        const float lo = i > 0 ? std::sqrt(list[i] * list[i - 1]) : list[i];
        const float hi = i + 1 < count ? std::sqrt(list[i] * list[i + 1]) : list[i] * list[i] / lo;
        // Frequencies beyond the spectrum fall back to the last bin, and to is at least from, so
        // the divisor below is 1 or more.
        const int from = std::min(static_cast<int>(std::floor(lo / df)), lastBin);
        const int to = std::max(from, std::min(static_cast<int>(std::floor(hi / df)), lastBin));
        double sum = 0;
        for (int bin = from; bin <= to; ++bin)
            sum += power[bin];
        out[i] = static_cast<float>(sum / (to - from + 1));
    }
}

// Each value becomes the mean of its neighbours within half a 1/B-octave band, weighted by
// a 1/B-octave band filter centred on it. The list has 24 entries an octave, so half a band
// is 12/B entries either side; counting entries rather than comparing the rounded nominal
// frequencies keeps the window symmetric.
std::vector<float> SmoothMagnitude(const std::vector<float>& list, const std::vector<float>& power, int bandsPerOctave) {
    const int count = static_cast<int>(list.size());
    const float q = BandFilterQ(bandsPerOctave);
    const int half = 12 / std::max(1, bandsPerOctave);
    std::vector<float> smoothed(count);
    for (int i = 0; i < count; ++i) {
        double sum = 0;
        double weights = 0;
        // At either end of the list the window is cut short; dividing by the weights actually used
        // keeps the level right there.
        for (int j = std::max(0, i - half); j <= std::min(count - 1, i + half); ++j) {
            const double w = BandFilterPowerGain(list[j], list[i], q);
            sum += w * power[j];
            weights += w;
        }
        const double value = weights > 0 ? sum / weights : 0;
        // The floor keeps the value positive for the log10 in AddResponse, where 1e-30 becomes
        // -300 dB.
        smoothed[i] = value > 0 ? static_cast<float>(value) : 1e-30f;
    }
    return smoothed;
}

} // namespace

// Picks where the FFT block starts, its length and how many samples are really used. A window gate
// that starts too late or leaves 127 samples or fewer falls through to the search for the maximum.
// The lowest frequency must be above zero, since it divides the sample rate.
ResponseSpan ChooseResponseSpan(const float* samples, int count, float sampleRate, float lowestFrequency,
                                const DirectivityGate& gate) {
    const int b = static_cast<int>(sampleRate / lowestFrequency);
    if (gate.Type == kGateFromStart) {
        int n = LengthForPeriod(b, 4096);
        while (count < n && n > 1)
            n /= 2;
        return {0, n, n};
    }
    if (gate.Type == kGateWindow) {
        int start = static_cast<int>(gate.StartMs * sampleRate / 1000);
        if (start >= 0 && count >= start + 512) {
            int used = static_cast<int>(gate.LengthMs * sampleRate / 1000);
            if (start + used >= count)
                used = count - start - 1;
            if (used > 127) {
                // The FFT length first follows the gate, then doubles towards one period of the
                // lowest frequency, while used keeps the gate's own length. At 48000 Hz, a 2 ms
                // start and 10 ms length give start 96 and used 480; n = 1024 already covers the
                // 960 samples of a 50 Hz period.
                int n = LengthForPeriod(used, 1024);
                used = std::min(used, 16384);
                while (n < b) {
                    n *= 2;
                    if (start + n > count) {
                        start = 0;
                        break;
                    }
                }
                return {start, n, std::min(used, n)};
            }
        }
    }
    return SpanFromMaximum(samples, count, b);
}

// Turns one response into a dB curve on the set's frequency list. The refusals come before
// anything is stored, so a false return leaves the set as it was. The bands and Smoothing must be
// chosen beforehand, because they shape the curve here.
bool CDirectivityData::AddResponse(const float* samples, int count, float sampleRate, float angle,
                                   const DirectivityGate& gate) {
    if (AngleCount() >= kMaxDirectivityAngles) {
        ShowMessage(kTooManyAnglesMessage);
        return false;
    }
    if (Frequencies.empty() || count < 2 || !(sampleRate > 0))
        return false;
    const ResponseSpan span = ChooseResponseSpan(samples, count, sampleRate, Frequencies.front(), gate);
    const int n = span.FftLength;
    // The block starts as zeros and only the used samples are copied in, so a gate shorter than
    // the FFT length is zero-padded.
    std::vector<float> block(n, 0.0f);
    const int available = std::max(0, std::min(span.Used, count - span.Start));
    std::copy(samples + span.Start, samples + span.Start + available, block.begin());
    EnsureFftWorkBuffer(static_cast<unsigned>(n));
    RealFft(block.data(), n);
    std::vector<float> power(n / 2);
    PowerSpectrum(n, block.data(), power.data(), 1e-30f);
    FftLength = n;

    std::vector<float> resampled(Frequencies.size());
    ResampleToFrequencies(power.data(), n, sampleRate / n, Frequencies, resampled.data());
    // Smoothing works on power, so the conversion to dB has to follow it; averaging dB values
    // would give a different result.
    std::vector<float> curve = SmoothMagnitude(Frequencies, resampled, Smoothing);
    for (float& v : curve)
        v = 10 * std::log10(v);
    // The microphone correction is applied to the finished dB curve, after smoothing.
    CFrCompData& microphone = GetMicFrComp();
    if (microphone.UseForResponses && microphone.HasPoints())
        microphone.ApplyToCurve(Frequencies.data(), curve.data(), FrequencyCount());
    // Angles and Curves grow together, so the same index refers to one measurement in both.
    Angles.push_back(angle);
    Curves.push_back(std::move(curve));
    return true;
}

bool CDirectivityData::ReadPirFile(const std::string& path, float angle, const DirectivityGate& gate) {
    PirHeader header{};
    std::vector<float> samples;
    if (!ReadSeriesPirFile(path, &header, &samples))
        return false;
    // Only a set with neither bands nor angles gets the default range; bands selected earlier, as
    // MakeDirectivityData does, are kept.
    if (Frequencies.empty() && Angles.empty())
        SelectBands(50, 20000);
    return AddResponse(samples.data(), static_cast<int>(samples.size()), static_cast<float>(header.SampleRate), angle,
                       gate);
}
