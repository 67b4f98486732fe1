// fr/BurstDecay.cpp — burst decay: Gaussian bursts convolved with the response by FFT.
#include "fr/BurstDecay.h"
#include "dsp/MathConstants.h"

#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {


// Copies up to `copied` samples into the first `m` complex slots' room, zero-pads and
// expands the transform over m complex values.
void SpectrumOfStretch(float* buffer, int m, const float* samples, int copied) {
    // All 2m floats are cleared because the buffer may still hold an earlier spectrum, and samples
    // past the copied ones must be zero for the padding.
    std::fill(buffer, buffer + 2 * static_cast<std::size_t>(m), 0.0f);
    std::memcpy(buffer, samples, sizeof(float) * static_cast<std::size_t>(std::min(copied, m)));
    ExpandRealSpectrum(buffer, m);
}

}  // namespace

void BurstDecayResult::Allocate(int steps, int periods, int frequencyCount) {
    stepsPerPeriod = steps;
    numPeriods = periods;
    numSlices = steps * periods;
    numFrequencies = frequencyCount;
    frequencies.assign(static_cast<std::size_t>(std::max(frequencyCount, 0)), 0.0f);
    levels.assign(static_cast<std::size_t>(std::max(numSlices, 0)) * frequencies.size(), 0.0f);
}

void BurstDecayResult::NormalizeToPeak() {
    // With no levels both loops do nothing. Otherwise the largest level becomes 0 dB and the
    // others are negative or zero.
    float peak = -10000.0f;
    for (float v : levels)
        peak = std::max(peak, v);
    for (float& v : levels)
        v -= peak;
}

void ExpandRealSpectrum(float* buffer, int n) {
    RealFft(buffer, n);
    // The packed form keeps the real Nyquist value in the imaginary slot of bin 0. It is saved
    // here, moved to bin n/2 below, and the slot is then cleared.
    const float nyquist = buffer[1];
    // Bins k > 0 stay where the packed form has them; the upper half mirrors them from the
    // top down so no value is overwritten before it is read.
    for (int k = 1; k < n / 2; ++k) {
        // For n = 8, bins 1 to 3 are mirrored into bins 7 to 5, and bin 4 at floats 8 and 9 is
        // left for the Nyquist value.
        buffer[2 * (n - k)] = buffer[2 * k];
        buffer[2 * (n - k) + 1] = -buffer[2 * k + 1];
    }
    buffer[n] = nyquist;
    buffer[n + 1] = 0.0f;
    buffer[1] = 0.0f;
}

int BurstLengthPeriods(int resolution) {
    switch (resolution) {
    case 12: return 30;
    case 9: return 24;
    case 6: return 18;
    case 3: return 10;
    default: {
        const int length = 3 * resolution;
        // An even length puts a whole number of periods on each side of the burst's centre: a
        // factor of 5 gives 15, raised to 16.
        return length % 2 ? length + 1 : length;
    }
    }
}

float ReadBurstEnvelope(const float* envelope, int m, int c0, float x) {
    // Both ends are held inside the envelope: after the transform shrinks, the slices of
    // the last periods may lie past its end, where the buffer still holds a longer
    // transform's values.
    const int i0 = std::clamp(static_cast<int>(std::floor(x)) + c0, 0, m - 1);
    int i1 = static_cast<int>(std::ceil(x)) + c0;
    // When the upper neighbour is past the end, both indexes become equal and the difference is
    // zero, so the weight no longer matters. With m = 256, c0 = 250 and x = 10.4 both are 255.
    // Inside, c0 = 100 and x = 2.25 mix samples 102 and 103 with weight 0.25.
    i1 = i1 >= m ? i0 : std::max(i1, 0);
    const float e0 = envelope[i0];
    return e0 + (envelope[i1] - e0) * (static_cast<float>(c0) + x - static_cast<float>(i0));
}

void ComputeBurstDecay(BurstDecayResult& result, const float* samples, int count, float sampleRate, float fLow,
                       float fHigh, int numPeriods, int stepsPerPeriod, int resolution, int frequenciesPerOctave,
                       bool useFrComp, BurstProgress* progress) {
    const int n = count;
    const float fs = sampleRate;
    const int periods = numPeriods, steps = stepsPerPeriod;
    const int burstPeriods = BurstLengthPeriods(resolution);

    fHigh = std::max(fHigh, 2.0f * fLow);
    fHigh = std::min(fHigh, fs / 2.35f);
    // Raising fLow comes after fHigh is fixed, so a short stretch can lift it above fHigh and
    // leave the grid empty. At 48000 Hz, 480 samples give a lower limit of 120 Hz.
    fLow = std::max(fLow, 1.2f * fs / static_cast<float>(n));
    fLow = std::max(fLow, 20.0f);

    // The peak is the time origin of the slices and also lengthens the transform. One past sample
    // 512 or past the middle is not used, and the slices then count from sample 0.
    int pk = FindPeakIndex(samples, n);
    if (pk > 512 || pk > n / 2)
        pk = 0;

    // The lowest frequency has the longest periods, so it sets the largest transform and the
    // capacity of all buffers. With 10 burst periods, 20 decay periods, 48000 Hz and 100 Hz this
    // is 25 * 480 = 12000 samples plus the peak offset.
    const float halfBurstAndPeriods = static_cast<float>(burstPeriods) / 2.0f + static_cast<float>(periods);
    int len = static_cast<int>(std::floor(halfBurstAndPeriods * fs / fLow + 0.5f)) + pk;
    int m = NextPow2(static_cast<unsigned>(std::max(len, 1024)));
    const int capacity = m;
    std::vector<float> spectrum(2 * static_cast<std::size_t>(capacity));
    std::vector<float> burst(2 * static_cast<std::size_t>(capacity));
    int copied = std::min(n, m);
    SpectrumOfStretch(spectrum.data(), m, samples, copied);

    std::vector<float> grid;
    if (fHigh >= fLow) {
        grid.push_back(fLow);
        for (int k = 1;; ++k) {
            // Each frequency is computed from its index, so rounding does not build up along the
            // grid. frequenciesPerOctave must be positive for f to climb past fHigh and end the
            // loop.
            const float f = fLow * std::pow(2.0f, static_cast<float>(k) / static_cast<float>(frequenciesPerOctave));
            if (f > fHigh)
                break;
            grid.push_back(f);
        }
    }
    const int frequencyCount = static_cast<int>(grid.size());
    result.Allocate(steps, periods, frequencyCount);
    if (progress) {
        progress->SetRange(0, frequencyCount);
        progress->SetText("Wait few seconds\n\nfor burst response calculation!");
    }

    const float bandEdge = std::pow(2.0f, 1.0f / (2.0f * static_cast<float>(resolution)));
    // For a resolution of 3, bandEdge is 1.1225 and q about 8.64. A larger resolution gives a
    // larger q and so a longer, narrower-band burst.
    const float q = 2.0f / (bandEdge - 1.0f / bandEdge);
    CFrCompData& mic = GetMicFrComp();
    const bool compensate = useFrComp && mic.UseForResponses;
    std::vector<float> envelope(static_cast<std::size_t>(capacity));

    for (int k = 0; k < frequencyCount; ++k) {
        const float f = grid[static_cast<std::size_t>(k)];
        result.frequencies[static_cast<std::size_t>(k)] = f;

        const int nb = static_cast<int>(std::floor(static_cast<float>(burstPeriods) * fs / f + 0.5f));
        const float w = static_cast<float>(kTwoPi) * f / fs;
        const float a = w / q;
        const int half = nb / 2;
        // The burst is a complex tone under a Gaussian centred at half, so the squared magnitude
        // of the convolution is an envelope without the carrier's ripple. With a resolution of 3,
        // a * t reaches about 3.64 at the burst's ends, where g is near 2e-6.
        for (int j = 0; j < nb && j < m; ++j) {
            const float t = static_cast<float>(j - half);
            const float g = std::exp(-(a * t) * (a * t));
            burst[2 * static_cast<std::size_t>(j)] = g * std::cos(w * t);
            burst[2 * static_cast<std::size_t>(j) + 1] = g * std::sin(w * t);
        }
        // A tiny floor rather than zeros keeps the far envelope above the -300 dB mark.
        std::fill(burst.begin() + 2 * std::min(nb, m), burst.begin() + 2 * static_cast<std::ptrdiff_t>(m), 1e-24f);

        ComplexFft(burst.data(), m);
        // Multiplying the bins convolves the burst with the response, circularly over m samples.
        // Both transforms must therefore have the same m. The product overwrites the burst, which
        // is rebuilt for the next frequency, while the spectrum is kept.
        for (int i = 0; i < m; ++i) {
            const float br = burst[2 * i], bi = burst[2 * i + 1];
            const float xr = spectrum[2 * i], xi = spectrum[2 * i + 1];
            burst[2 * i] = br * xr - bi * xi;
            burst[2 * i + 1] = br * xi + bi * xr;
        }
        ComplexIfft(burst.data(), m);
        // This takes out the 1/m scaling of the expanded spectrum, so levels stay comparable after
        // m shrinks.
        const float scale = static_cast<float>(m);
        for (int i = 0; i < m; ++i) {
            const float re = burst[2 * i] * scale, im = burst[2 * i + 1] * scale;
            envelope[static_cast<std::size_t>(i)] = re * re + im * im;
        }

        const float compensation = compensate ? mic.GetValueAt(f) : 0.0f;
        // A response peak at pk meets the burst's centre at half + pk, which makes this the zero
        // time of the slices.
        const int c0 = half + pk;
        for (int s = 0; s < periods * steps; ++s) {
            // Slices are spaced in fractions of the period of f: at 1000 Hz, 48000 Hz and 4 steps,
            // slice 6 is read 72 samples after the centre.
            const float x = static_cast<float>(s) * fs / (f * static_cast<float>(steps));
            const float v = ReadBurstEnvelope(envelope.data(), m, c0, x);
            // The envelope is a power, hence the factor 10. The floor keeps log10 away from zero.
            const float level = v < 1e-30f ? -300.0f : 10.0f * std::log10(v);
            result.levels[static_cast<std::size_t>(s) * frequencyCount + k] = level - compensation;
        }

        const int need = static_cast<int>(std::floor(halfBurstAndPeriods * fs / f + 0.5f));
        // Higher frequencies need fewer samples, so the transform is cut down once it is more than
        // twice what this one needed. The spectrum is rebuilt from the samples because its bins
        // must match the new m.
        if (len > 2 * need) {
            len = need + pk;
            m = std::max(256, NextPow2(static_cast<unsigned>(len)));
            copied = std::min(copied, m);
            SpectrumOfStretch(spectrum.data(), m, samples, copied);
        }
        if (progress)
            progress->StepIt();
    }
}

AnalysedStretch SelectAnalysedStretch(int sampleCount, int cursor, int marker) {
    AnalysedStretch stretch;
    if (sampleCount <= 0)
        return stretch;
    // A marker at or past the sample count is treated like no marker.
    const bool gated = marker >= 0 && marker < sampleCount;
    const int end = gated ? marker : sampleCount - 1;
    cursor = std::clamp(cursor, 0, sampleCount - 1);
    stretch.start = std::min(cursor, end);
    // Both ends count: with 1000 samples, cursor 600 and marker 199 give start 199 and count 402,
    // and without a marker the count is 400.
    stretch.count = std::abs(end - cursor) + 1;
    stretch.gated = gated;
    return stretch;
}
