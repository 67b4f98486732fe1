// ir/PirEditing.cpp — the record edits of the impulse-response view and the scale-model
// conversion with its decay-end estimate.
#include "ir/PirEditing.h"

#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "dsp/AirAbsorption.h"
#include "dsp/Biquad.h"
#include "dsp/Fft.h"
#include "dsp/FirFilter.h"
#include "dsp/Resampler.h"
#include "dsp/WindowFunctions.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

// Edits a record held in a plain float buffer, mostly in place; resampling and the scale-model
// conversion write to a separate output buffer. Truncating and resampling also rewrite the header,
// and do so only once the samples are done, so a refused edit leaves header and samples in
// agreement. The scale-model conversion is a chain: the air-absorption step uses its result buffer
// first as scratch for band energies, asks the decay estimate where to stop growing the
// correction, then overlap-adds the corrected frames there for a final low-pass. That conversion
// touches no header and hands the new rate back to its caller.
void InvertRecord(float* samples, int count) {
    for (int i = 0; i < count; ++i)
        samples[i] = -samples[i];
}

bool RotateRecordAtCursor(float* samples, int count, int cursor) {
    if (count <= 0 || cursor < 0 || cursor >= count)
        return false;
    std::unique_ptr<float[]> copy(new (std::nothrow) float[static_cast<std::size_t>(count)]);
    if (!copy)
        return false;
    // With 5 samples and the cursor at 2 the tail is 3: the copy receives samples 2, 3, 4 and then
    // 0, 1. The record is overwritten only after the copy is complete.
    const std::size_t tail = static_cast<std::size_t>(count - cursor);
    std::memcpy(copy.get(), samples + cursor, sizeof(float) * tail);
    std::memcpy(copy.get() + tail, samples, sizeof(float) * static_cast<std::size_t>(cursor));
    std::memcpy(samples, copy.get(), sizeof(float) * static_cast<std::size_t>(count));
    return true;
}

void RemoveDc(float* samples, int count) {
    // An empty record would otherwise divide 0 by 0 for the mean.
    if (count <= 0)
        return;
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += samples[i];
    const float mean = sum / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
        samples[i] -= mean;
}

bool TruncateRecord(float* samples, PirHeader& header, int cursor, int marker) {
    const int count = header.NumSamples;
    if (marker < 0 || marker >= count) {
        ShowMessage("Please set cursor and marker!");
        return false;
    }
    // Cursor and marker may come in either order. The marker was checked above, so a negative lo
    // can only come from the cursor.
    const int lo = std::min(cursor, marker);
    const int hi = std::max(cursor, marker);
    // Cursor 100 and marker 1123 span 1023 samples and are refused; marker 1124 keeps the 1024
    // samples 100 to 1123.
    if (lo < 0 || hi - lo <= 1023) {
        ShowMessage("Cursor-marker interval must contain at least 1024 samples!");
        return false;
    }
    const int kept = hi - lo;
    // Source and destination overlap whenever more samples are kept than are cut from the front,
    // so memcpy would not do here.
    std::memmove(samples, samples + lo, sizeof(float) * static_cast<std::size_t>(kept));
    // Everything past the new end is cleared, not only the samples after the marker, so no
    // stale part of the old record lies beyond the count.
    std::fill(samples + kept, samples + count, 0.0f);
    header.NumSamples = kept;
    return true;
}

bool ScaleRecord(float* samples, int count, float factor, bool gatedPart, int cursor, int marker) {
    int first = 0;
    int last = count - 1;
    // A gated request without a usable marker falls back to the whole record, and the return value
    // tells the caller which of the two happened.
    const bool gated = gatedPart && marker >= 0 && marker < count;
    if (gated) {
        first = std::max(std::min(cursor, marker), 0);
        last = std::min(std::max(cursor, marker), count - 1);
    }
    // Unlike truncation this includes the later end. An empty record has last = -1, so the loop
    // does not run.
    for (int i = first; i <= last; ++i)
        samples[i] *= factor;
    return !gated;
}

float ScaledPeakMagnitude(float peakMagnitude, float factor) {
    // The floor keeps a factor of 0 from producing a zero peak, which would make the amplitude
    // unit zero; a negative factor still gives a positive peak.
    return std::max(std::fabs(factor) * peakMagnitude, 1e-9f);
}

std::string EditedRecordTitle(const std::string& title, const std::string& suffix) {
    const std::size_t dot = title.rfind('.');
    // "hall.v2.pir" loses only ".pir", while a title such as ".pir" is kept whole because cutting
    // at its first character would leave nothing.
    if (dot == std::string::npos || dot == 0)
        return title + suffix;
    return title.substr(0, dot) + suffix;
}

std::string EditedRecordPath(const std::string& documentPath, const std::string& title) {
    const std::size_t slash = documentPath.rfind('/');
    // The slash stays with the folder, so "/data/hall.pir" and the title "hall-b" give
    // "/data/hall-b.pir".
    const std::string folder = slash == std::string::npos ? std::string() : documentPath.substr(0, slash + 1);
    return folder + title + ".pir";
}

int ResampleRecord(PirHeader& header, const float* samples, unsigned newRate, float antialiasing, float* out) {
    const int rate = header.SampleRate;
    // A rate of 0 or less is refused first; cast to unsigned, a negative one would look huge and
    // pass the comparison.
    if (rate <= 0 || newRate >= static_cast<unsigned>(rate)) {
        ShowMessage("New samping rate must be lower than current one!");
        return -1;
    }
    const int count = std::clamp(header.NumSamples, 0, kPirMaxSamples);
    // Going from 48000 to 24000 Hz leaves half as many samples, so each is doubled to keep the sum
    // of an impulse response.
    const float gain = header.RecordKind != kRecordSignal ? static_cast<float>(rate) / static_cast<float>(newRate) : 1.0f;
    CResample resampler;
    resampler.Init(newRate, static_cast<unsigned>(rate), antialiasing, gain);
    const int produced = std::min(resampler.Process(out, samples, static_cast<unsigned>(count)), kPirMaxSamples);
    // Count, rate and the rate in kHz describe the same samples and have to change together.
    if (produced > 0) {
        header.NumSamples = produced;
        header.SampleRate = static_cast<std::int32_t>(newRate);
        header.SampleRateKHz = static_cast<float>(newRate) / 1000.0f;
    }
    return produced;
}

int EstimateDecayEnd(const float* e, int n, int fs) {
    if (n <= 0 || fs <= 0)
        return 0;
    // Two seconds at 48000 Hz give 50 segments of 1920 samples. The branches below hold the number
    // within 16 to 512, which the fixed energy array relies on.
    int segments = static_cast<int>((static_cast<double>(n) / fs) / 0.04);
    int length;
    if (segments <= 15) {
        // Fewer than 16 samples give a segment length of 0, and the function then returns 0.
        length = n / 16;
        segments = 16;
    } else if (segments <= 512) {
        length = n / segments;
    } else {
        length = n / 512;
        segments = 512;
    }
    double energy[512];
    for (int k = 0; k < segments; ++k) {
        double sum = 0;
        for (int i = k * length; i < (k + 1) * length; ++i)
            sum += e[i];
        energy[k] = sum;
    }

    int largest = 0;
    for (int k = 1; k < segments; ++k)
        if (energy[k] > energy[largest])
            largest = k;
    // The search begins one segment after the loudest, unless that is already the last one.
    const int start = largest + 1 == segments ? largest : largest + 1;

    int smallest = start;
    for (int k = start + 1; k < segments; ++k)
        if (energy[k] < energy[smallest])
            smallest = k;
    // Moves the noise start forward so that it covers at least the last tenth of the record and
    // one segment more: with 50 segments it is at most 44, and segments 44 to 49 are averaged.
    smallest = std::min(smallest, segments - static_cast<int>(segments / 10.0 + 0.5) - 1);

    double noise = 0;
    int noiseSegments = 0;
    for (int k = std::max(smallest, 0); k < segments; ++k, ++noiseSegments)
        noise += energy[k];
    if (noiseSegments > 0)
        noise /= noiseSegments;

    int end = smallest;
    // The decay counts as ended at the first segment below four times the mean noise energy, about
    // 6 dB above it. If none qualifies, the end stays at the noise start.
    for (int k = start; k < smallest; ++k)
        if (energy[k] < 4 * noise) {
            end = k;
            break;
        }
    // The result lies halfway between the two segment starts: length 1920, start 2 and end 10 give
    // sample 11520.
    return length * (start + end) / 2;
}

namespace {

constexpr int kFrame = 1024;
// The hop is half of the 512-sample window, so neighbouring Hann windows add up to a constant
// level.
constexpr int kHop = 256;

// Replaces the model's air absorption by the target's along the path travelled since the
// time origin; `compensated` receives the overlap-added result (n samples).
void CompensateAirAbsorption(const float* samples, int n, int fs, const ScaleModelSettings& settings,
                             float* compensated) {
    CAirAbsorption model, target;
    model.SetConditions(settings.ModelTemperature, settings.ModelHumidity, 1.0);
    target.SetConditions(settings.TargetTemperature, settings.TargetHumidity, 1.0);
    const double c = model.SpeedOfSound();
    const double scale = settings.Scaling >= 1 ? settings.Scaling : 1.0;

    // The decay end, from the energy of the band above fs / 8.
    std::memcpy(compensated, samples, sizeof(float) * static_cast<std::size_t>(n));
    CBiquad highPass;
    highPass.Design(1, 0.0f, static_cast<float>(fs / 8), 1.5f, static_cast<float>(fs));
    // The second pass filters the output of the first, which steepens the slope.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const float x = compensated[i];
            const float y = highPass.b0 * x + highPass.b1 * highPass.x1 + highPass.b2 * highPass.x2 -
                            highPass.a1 * highPass.y1 - highPass.a2 * highPass.y2;
            // The older delay value is overwritten first; the other order would lose x1 before it
            // reached x2.
            highPass.x2 = highPass.x1;
            highPass.x1 = x;
            highPass.y2 = highPass.y1;
            highPass.y1 = y;
            compensated[i] = y;
        }
    for (int i = 0; i < n; ++i)
        compensated[i] *= compensated[i];
    const int decayEnd = EstimateDecayEnd(compensated, n, fs);

    int origin = 300;
    if (!settings.EstimateDistance) {
        const int peak = FindPeakIndex(samples, n);
        // The direct sound left the source earlier than the peak: 3.44 m at 344 m/s is 10 ms,
        // about 480 samples at 48000 Hz.
        origin = std::max(0, peak - static_cast<int>(settings.ReferenceDistance / c * fs));
    }

    // Gains per bin do not depend on the block, only their power does.
    double exponent[kFrame / 2] = {};
    for (int bin = 1; bin < kFrame / 2; ++bin) {
        const double f = static_cast<double>(bin) * fs / kFrame;
        // A model frequency of 10000 Hz at scale 10 stands for 1000 Hz at full size over a path
        // ten times as long, hence the division inside and the factor outside. Bins below 50 Hz
        // keep exponent 0 and so a gain of 1.
        if (f >= 50)
            exponent[bin] = model.AttenuationNp(f) - scale * target.AttenuationNp(f / scale);
    }

    // The buffer still holds the squared band signal, and the frames below are added to what is
    // there.
    std::fill(compensated, compensated + n, 0.0f);
    float frame[kFrame];
    for (int block = 0; block < n / kHop; ++block) {
        const int q = block * kHop;
        for (int j = 0; j < kFrame / 2; ++j) {
            // The window is centred on q, so the first block reaches 256 samples before the record
            // and reads zeros there.
            const int source = q - kHop + j;
            frame[j] = source >= 0 && source < n ? samples[source] : 0.0f;
        }
        // The zero half gives the filtered frame room to spread without wrapping round onto its
        // start.
        std::fill(frame + kFrame / 2, frame + kFrame, 0.0f);
        ApplyWindow(1, frame, kFrame / 2);
        RealFft(frame, kFrame);

        // Elapsed time since the origin, held once the decay has reached the noise; never
        // negative, so a decay end before the origin cannot turn the compensation around.
        const double elapsed = q < origin ? 0.0 : std::max(0, std::min(q, decayEnd) - origin) / static_cast<double>(fs);
        const double path = c * elapsed;
        for (int bin = 1; bin < kFrame / 2; ++bin) {
            double gain = std::exp(exponent[bin] * path);
            if (bin == kFrame / 2 - 2)
                gain *= 0.5;
            else if (bin == kFrame / 2 - 1)
                gain *= 0.125;
            // Both parts of the bin get the same real gain, so its phase does not change.
            frame[2 * bin] = static_cast<float>(frame[2 * bin] * gain);
            frame[2 * bin + 1] = static_cast<float>(frame[2 * bin + 1] * gain);
        }
        RealIfft(frame, kFrame);

        if (block == 0) {
            // This frame starts at sample -256, so its first 256 values have no place in the
            // output.
            for (int j = 0; j < kHop && j < n; ++j)
                compensated[j] += frame[kHop + j];
        } else {
            const int base = q - kHop;
            const int span = std::min(kFrame, n - base);
            for (int j = 0; j < span; ++j)
                compensated[base + j] += frame[j];
        }
    }
}

}  // namespace

int ConvertScaleModelResponse(const float* samples, int n, int fs, const ScaleModelSettings& settings, float* work,
                              float* out) {
    // The dialog keeps the scale at 1 or more; a damaged setting must not divide by zero.
    const double scale = settings.Scaling >= 1 ? settings.Scaling : 1.0;
    // The samples are not thinned out, only relabelled: 96000 Hz at scale 10 becomes 9600 Hz,
    // which stretches time tenfold.
    const int newRate = static_cast<int>(fs / scale + 0.5);
    if (n <= 0)
        return newRate;
    if (!settings.CompensateAirAbsorption) {
        std::memcpy(out, samples, sizeof(float) * static_cast<std::size_t>(n));
        return newRate;
    }
    CompensateAirAbsorption(samples, n, fs, settings, work);
    CFirFilter lowPass;
    lowPass.DesignLowpass(0.44f);
    for (int i = 0; i < n; ++i)
        out[i] = lowPass.Process(work[i]);
    return newRate;
}
