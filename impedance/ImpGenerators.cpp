// impedance/ImpGenerators.cpp — the excitation builders.
#include "impedance/ImpGenerators.h"
#include "dsp/MathConstants.h"

#include "dsp/Fft.h"
#include "dsp/Random.h"
#include "impedance/DunxSettings.h"

#include <algorithm>
#include <cmath>

namespace dunx {

namespace {

// Builds the excitation signals: a multitone, white and pink noise shaped in the frequency domain,
// and sines placed on an FFT bin. The multitone and the noises are laid out as a packed half
// spectrum, transformed to time, scaled by their measured RMS and then clipped, since random
// phases leave the peak unknown beforehand. The noises take their level from SetOutputRms, the
// multitone from its own settings, and the sines from an amplitude argument. The output level and
// the last dither value live in one static state shared by all callers.
constexpr float kDitherAmplitude = 1.0f / 32767.0f;

struct GeneratorState {
    float outputRms = 0.25f;
    float previousDither = 0.0f;
};

GeneratorState& State() {
    static GeneratorState state;
    return state;
}

double Rms(const float* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    return n > 0 ? std::sqrt(sum / n) : 0.0;
}

void Clip(float* x, int n, float limit) {
    for (int i = 0; i < n; ++i)
        x[i] = std::clamp(x[i], -limit, limit);
}

// Inverse transform of `spectrum` (n floats, overwritten) into `out` at the output RMS.
void SpectrumToSignal(int n, float* spectrum, float* out) {
    RealIfftFloatOnly(spectrum, n);
    const double rms = Rms(spectrum, n);
    // Dividing by the measured RMS cancels any constant gain of the transform. An all-zero result
    // gets scale 0, which leaves only dither.
    const double scale = rms > 0 ? State().outputRms / rms : 0.0;
    for (int i = 0; i < n; ++i)
        out[i] = DitherSample(static_cast<float>(spectrum[i] * scale));
}

// Supplies random phases: both noise builders keep the phase of each bin and replace its
// magnitude.
void UniformNoiseSpectrum(int n, float* work) {
    for (int i = 0; i < n; ++i)
        work[i] = static_cast<float>(RandomUniform() - 0.5);
    RealFft(work, n);
}

}  // namespace

// The cap of 0.2 takes hold above about -1.9 dB, so 0 dB gives 0.2 and not 0.25, while -6 dB gives
// about 0.125.
void SetOutputRms(float dB) { State().outputRms = std::min(0.2f, static_cast<float>(0.25 * std::pow(10.0, dB / 20.0))); }
float GetOutputRms() { return State().outputRms; }

void RealIfftFloatOnly(float* spectrum, int n) {
    // Dunx never turns on the 64-bit transforms, so this is the float path.
    RealIfft(spectrum, n);
}

float DitherSample(float x) {
    const float d = static_cast<float>((RandomUniform() - 0.5) * kDitherAmplitude);
    // Each random value serves two neighbouring samples. With values from 0 to 1 the sum of the
    // two stays within one step of 1/32767 either way and has a triangular distribution.
    const float result = x + d + State().previousDither;
    State().previousDither = d;
    return result;
}

int GenerateMultitone(ImpGeneratorSettings& s, float* work) {
    const int n = s.sequenceLength;
    const double fs = s.sampleRate;
    const double binWidth = fs / n;
    const int resolution = n < 65536 ? 24 : s.toneResolution;
    const double ratio = std::pow(2.0, 1.0 / resolution);
    const int highestBin = 2 + static_cast<int>(std::floor(0.45351473922902497 * n));  // 20 kHz at 44.1 kHz
    std::fill_n(work, n, 0.0f);

    // Starting no lower than bin 2 keeps the tones clear of the first two floats, which do not
    // hold an ordinary bin.
    const double low = std::max<double>(s.lowFrequency, 2 * binWidth);
    int k = static_cast<int>(low / binWidth + 0.5);
    double running = k * binWidth;
    s.toneCount = 0;
    while (true) {
        s.toneBins[s.toneCount] = k;
        s.toneFrequencies[s.toneCount] = static_cast<float>(k * binWidth);
        ++s.toneCount;
        const double phase = kTwoPi * RandomUniform();
        // A bin at or above n / 2 would write past the n floats of the work array; it is still
        // listed as a tone.
        if (k < n / 2) {
            work[2 * k] = static_cast<float>(std::cos(phase));
            work[2 * k + 1] = static_cast<float>(std::sin(phase));
        }
        // The limits are tested after the tone is stored, so the list ends with the first tone
        // beyond them.
        if (k > highestBin || k * binWidth > s.highFrequency || s.toneCount >= 1000)
            break;
        const int previous = k;
        // Low down, a tone step is narrower than a bin, so steps are taken until the rounded bin
        // changes and no bin repeats. At 24 per octave, bin 10 goes through 10.29 to 10.59, which
        // rounds to 11. The unrounded value carries on, so rounding errors do not add up.
        while (static_cast<int>(running / binWidth + 0.5) <= previous)
            running *= ratio;
        k = static_cast<int>(running / binWidth + 0.5);
    }
    RealIfftFloatOnly(work, n);
    const double rms = Rms(work, n);
    // Levels above 0 dB count as 0 dB, so the RMS before clipping is at most 0.2; -6 dB gives
    // about 0.1.
    const double level = std::min(1.0, std::pow(10.0, s.GenLevel / 20.0));
    const double scale = rms > 0 ? level * 0.2 / rms : 0.0;
    for (int i = 0; i < n; ++i)
        s.buffer[i] = std::clamp(static_cast<float>(work[i] * scale), -0.9995f, 0.9995f);
    return s.toneCount;
}

void GenerateWhitePnSignal(int n, float* out, float* work) {
    UniformNoiseSpectrum(n, work);
    for (int k = 1; k < n / 2; ++k) {
        const double magnitude = std::hypot(work[2 * k], work[2 * k + 1]);
        // A bin of magnitude 0 has no phase to keep and stays silent.
        if (magnitude > 0) {
            work[2 * k] = static_cast<float>(work[2 * k] / magnitude);
            work[2 * k + 1] = static_cast<float>(work[2 * k + 1] / magnitude);
        }
    }
    // These two floats hold DC and the Nyquist bin: no offset, and the same magnitude as the other
    // bins.
    work[0] = 0.0f;
    work[1] = 1.0f;
    SpectrumToSignal(n, work, out);
    Clip(out, n, 0.99f);
}

void GeneratePinkPnSignal(int n, float* out, float fs, float cutoffHz, float* work) {
    UniformNoiseSpectrum(n, work);
    // The cut-off bin is at least 2, because the factor for k = 1 is 0 and would silence every
    // later bin.
    const int cutoffBin = std::max(2, static_cast<int>(cutoffHz / (fs / n)));
    double a = 1.0;
    for (int k = 1; k < n / 2; ++k) {
        // Bins below the cut-off stay flat. With a cut-off bin of 69, bin 136 gets sqrt(68 / 136)
        // = 0.707, 3 dB down after about an octave.
        if (k >= cutoffBin)
            a *= std::sqrt(1.0 - 1.0 / k);  // a = sqrt((c - 1) / k): -3 dB per octave
        const double theta = std::atan2(work[2 * k + 1], work[2 * k]);
        work[2 * k] = static_cast<float>(a * std::cos(theta));
        work[2 * k + 1] = static_cast<float>(a * std::sin(theta));
    }
    work[0] = 0.0f;
    // The Nyquist bin continues the slope with the magnitude of the last bin.
    work[1] = static_cast<float>(a);
    SpectrumToSignal(n, work, out);
    Clip(out, n, 0.99f);
}

float GenerateSineOnBin(float f, float amplitude, int n, float* out, float fs, int count) {
    const double binWidth = static_cast<double>(fs) / n;
    const int k = std::clamp(static_cast<int>(f / binWidth + 0.5), 1, n / 2 - 1);
    // A negative count asks for the full n samples, and a larger one is cut to n.
    const int made = count < 0 ? n : std::min(count, n);
    for (int i = 0; i < made; ++i)
        out[i] = DitherSample(static_cast<float>(amplitude * std::sin(kTwoPi * (static_cast<double>(k) * i / n))));
    return static_cast<float>(k * binWidth);
}

float GenerateBinSine(float f, float amplitude, float* out, float fs, int n, int count) {
    const float limited = std::clamp(f, fs / 65536.0f, fs / 2.1f);
    // The factor lowers the peak by 2 dB, so an amplitude of 1 plays at 0.794.
    return GenerateSineOnBin(limited, amplitude * 0.794328f, n, out, fs, count);
}

// Rounds and clamps as GenerateSineOnBin does, so it gives in advance the frequency that method
// would return.
float SnapToBin(float f, int n, float fs) {
    const double binWidth = static_cast<double>(fs) / n;
    return static_cast<float>(binWidth * std::clamp(static_cast<int>(f / binWidth + 0.5), 1, n / 2 - 1));
}

}  // namespace dunx
