// ir/ResponseGating.cpp — the single and dual gates of the frequency-response analyses.
#include "ir/ResponseGating.h"

#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The fixed text takes 29 characters and an int at most 11, so the message fits the buffer. Both
// gates use it, which keeps their wording the same.
void ShowShortGate(int minimum) {
    char text[64];
    std::snprintf(text, sizeof text, "Error:Gated length < %d samples", minimum);
    ShowMessage(text);
}

// The transforms run in place over the work buffer; a length that is no power of two or
// beyond the buffer cannot come from the settings dialogs and is refused without a word.
bool UsableFftLength(int n, int limit) { return IsPow2(n) && n <= limit; }

}  // namespace

// All refusals come before the first write to the spectrum or the settings, so a caller keeps its
// previous result when this returns false.
bool GateSingle(const GateSource& source, PirAnalysisSettings& settings, const char* longGateQuestion,
                float* spectrum) {
    const int n = settings.FftLength;
    if (!source.samples || !spectrum || !UsableFftLength(n, 2 * kDualGateSecondHalf))
        return false;
    const int cursor = std::clamp(source.cursor, 0, std::max(source.count - 1, 0));
    const bool hasMarker = source.marker >= 0 && source.marker < source.count;
    int start = cursor;
    int length = n;
    if (hasMarker) {
        // The gate runs from the earlier position up to, but not including, the later one, so the
        // marker may stand on either side of the cursor.
        start = std::min(cursor, source.marker);
        length = std::abs(source.marker - cursor);
        if (length < settings.MinGatedLength || length < 1) {
            ShowShortGate(settings.MinGatedLength);
            return false;
        }
        // With the warning off the gate is shortened without asking. The cut takes the tail: 20000
        // samples with an FFT length of 16384 lose their last 3616.
        if (length > n) {
            if (settings.GateWarning && !AskOkCancel(longGateQuestion))
                return false;
            length = n;
        }
    } else if (source.count - cursor < n) {
        ShowMessage("FFT length exceeds number of samples");
        return false;
    }
    // On every path length is at most n and the span ends inside the record, so neither the copy
    // nor the padding leaves its buffer.
    std::memcpy(spectrum, source.samples + start, sizeof(float) * static_cast<std::size_t>(length));
    std::fill(spectrum + length, spectrum + n, 0.0f);
    // The taper works on time samples, so it must come before the transform, which replaces them
    // in place.
    TaperTailHalfHann(settings.FrWindow, spectrum, length);
    RealFft(spectrum, n);
    settings.GateLength = length;
    return true;
}

// Doubles from 4096 until the transform lasts strictly longer than the gate. At 48 kHz and 100 ms,
// 4096 samples last 85.3 ms and 8192 last 170.7 ms, so 8192 is returned. At kDualGateMaxFft it
// stops even if the gate is longer.
int DualGateFftLength(float sampleRateKHz, float longGateMs) {
    int n = 4096;
    while (n < kDualGateMaxFft && !(static_cast<float>(n) / sampleRateKHz > longGateMs))
        n *= 2;
    return n;
}

bool GateDual(const GateSource& source, PirAnalysisSettings& settings, float* work) {
    if (!source.samples || !work || source.sampleRate <= 0)
        return false;
    const int n = DualGateFftLength(source.sampleRateKHz, settings.Gate2);
    const int cursor = std::clamp(source.cursor, 0, std::max(source.count - 1, 0));
    // The long gate reads n samples from the cursor whatever the marker says, so the record must
    // hold them all.
    if (source.count - cursor < n) {
        char text[96];
        std::snprintf(text, sizeof text, "At least %d samples after the cursor is needed for analysis!", n);
        ShowMessage(text);
        return false;
    }
    // Gate1 is in milliseconds: 5 ms at 48000 Hz gives 240 samples.
    const int limit = static_cast<int>(static_cast<float>(source.sampleRate) * settings.Gate1 / 1000.0f);
    int shortGate = limit;
    if (source.marker >= 0 && source.marker < source.count) {
        // Both gates start at the cursor, so a marker before it counts as a length of 0 and is
        // refused here or by the check for an empty gate below.
        shortGate = std::max(0, source.marker - cursor);
        if (shortGate < settings.MinGatedLength) {
            ShowShortGate(settings.MinGatedLength);
            return false;
        }
        shortGate = std::min(shortGate, limit);
    }
    // A gate of no samples has no crossover (8 fs / 0): refused as too short.
    if (shortGate < 1) {
        ShowShortGate(settings.MinGatedLength);
        return false;
    }
    // The short gate shares the long gate's transform length and must not exceed it, or the copy
    // and the padding below would overrun.
    shortGate = std::min(shortGate, n);
    settings.DualGateFftLength = n;
    settings.GateLength = shortGate;

    float* longSpectrum = work;
    // The offset equals kDualGateMaxFft, so the two spectra cannot overlap even at the largest
    // length.
    float* shortSpectrum = work + kDualGateSecondHalf;
    const float* from = source.samples + cursor;
    std::memcpy(longSpectrum, from, sizeof(float) * static_cast<std::size_t>(n));
    std::memcpy(shortSpectrum, from, sizeof(float) * static_cast<std::size_t>(shortGate));
    // Padding to the same n gives both spectra the same bin spacing, which lets the loop below mix
    // them bin by bin.
    std::fill(shortSpectrum + shortGate, shortSpectrum + n, 0.0f);
    TaperTailHalfHann(settings.FrWindow, longSpectrum, n);
    TaperTailHalfHann(settings.FrWindow, shortSpectrum, shortGate);
    RealFft(longSpectrum, n);
    RealFft(shortSpectrum, n);

    // A first-order crossover: the long gate below fc, the short gate above; the DC and
    // Nyquist pair keeps the long gate's values.
    const double fs = source.sampleRate;
    // A short gate of 240 samples at 48000 Hz puts the crossover at 1600 Hz. There ratio is 1 and
    // both gates weigh one half; at 3200 Hz low is 0.2 and high 0.8.
    const double fc = 8.0 * fs / shortGate;
    for (int k = 1; k < n / 2; ++k) {
        const double ratio = (k * fs / n) / fc;
        const float low = static_cast<float>(1.0 / (1.0 + ratio * ratio));
        // The weights add up to 1, so where both gates agree the spectrum passes unchanged.
        const float high = 1.0f - low;
        longSpectrum[2 * k] = high * shortSpectrum[2 * k] + low * longSpectrum[2 * k];
        longSpectrum[2 * k + 1] = high * shortSpectrum[2 * k + 1] + low * longSpectrum[2 * k + 1];
    }
    return true;
}
