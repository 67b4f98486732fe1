// steppedsine/DistortionMeasures.cpp — harmonic, modulation and difference-tone distortion.
#include "steppedsine/DistortionMeasures.h"

#include "steppedsine/TarviSignal.h"

#include <algorithm>
#include <cmath>

// Turns component magnitudes into distortion ratios. The lookup made here runs one Goertzel pass
// per call and holds only the pointer to the samples, so the block must outlive it. The harmonic
// path collects a HarmonicContent that the two THD forms then read; the intermodulation measures
// query the lookup directly and share the zero-reference rule of DistortionRatio.
MagnitudeAt GoertzelMagnitudes(const float* x, int n, int fs) {
    return [x, n, fs](float f) {
        float m = 0;
        tarvi::GoertzelMagPhase(x, f, fs, n, &m);
        return m;
    };
}

float DistortionRatio(float numerator, float reference) { return reference > 0 ? numerator / reference : 0.0f; }

// The integer division drops half a hertz at odd rates: 11025 gives 5512, so 5512 Hz is already
// refused.
bool BelowHalfRate(float f, int fs) { return f < static_cast<float>(fs / 2); }

// The whole-number limit excludes equality: at 48000 the third harmonic needs f below 8000. k must
// be at least 1, as it divides.
bool HarmonicAnalysed(int k, float f, int fs) { return static_cast<float>(fs / (2 * k)) > f; }

HarmonicContent MeasureHarmonics(const MagnitudeAt& magnitude, float f, int fs, int lastHarmonic) {
    HarmonicContent h;
    h.fundamental = magnitude(f);
    // The cap at 11 matches the arrays, whose 12 entries are indexed by order.
    for (int k = 2; k <= std::min(lastHarmonic, 11); ++k) {
        if (!HarmonicAnalysed(k, f, fs))
            continue;
        h.analysed[k] = true;
        h.harmonic[k] = magnitude(static_cast<float>(k) * f);
        h.harmonicPower += static_cast<double>(h.harmonic[k]) * h.harmonic[k];
    }
    return h;
}

// With harmonics 0.3 and 0.4 on a fundamental of 1 the power is 0.25, giving sqrt(0.25 / 1.25),
// about 0.447, where ThdOfFundamental gives 0.5.
float ThdOfTotal(const HarmonicContent& h) {
    const double total = h.harmonicPower + static_cast<double>(h.fundamental) * h.fundamental;
    return total > 0 ? static_cast<float>(std::sqrt(h.harmonicPower / total)) : 0.0f;
}

float ThdOfFundamental(const HarmonicContent& h) {
    return DistortionRatio(static_cast<float>(std::sqrt(h.harmonicPower)), h.fundamental);
}

namespace {

float SidebandSum(const MagnitudeAt& magnitude, float f1, float f2, int k, int fs) {
    // Order 2 lies one f1 away from f2 and order 5 four: 250 Hz on 8 kHz gives 7750 and 8250, then
    // 7000 and 9000.
    const float offset = static_cast<float>(k - 1) * f1;
    const float lower = magnitude(f2 - offset);
    const float upper = BelowHalfRate(f2 + offset, fs) ? magnitude(f2 + offset) : 0.0f;
    return lower + upper;
}

}  // namespace

float ModulationDistortionOrder(const MagnitudeAt& magnitude, float f1, float f2, int k, int fs) {
    return DistortionRatio(SidebandSum(magnitude, f1, f2, k, fs), magnitude(f2));
}

float ModulationDistortion(const MagnitudeAt& magnitude, float f1, float f2, int fs) {
    // The upper tone is looked up once: with the eight sidebands a step takes nine passes.
    const float reference = magnitude(f2);
    double sum = 0;
    for (int k = 2; k <= 5; ++k) {
        const double d = DistortionRatio(SidebandSum(magnitude, f1, f2, k, fs), reference);
        // Four orders of 0.01 each combine to sqrt(4 × 0.0001) = 0.02.
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}

float CcifDistortion(const MagnitudeAt& magnitude, float f1, float f2, int fs) {
    const float difference = magnitude(f2 - f1);
    // For 13 and 14 kHz the sum is 27 kHz: left out at 48000, counted at 96000.
    const float sum = BelowHalfRate(f1 + f2, fs) ? magnitude(f1 + f2) : 0.0f;
    return DistortionRatio(difference + sum, magnitude(f2));
}
