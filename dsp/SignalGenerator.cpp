// dsp/SignalGenerator.cpp — the deterministic generator builders and the generator dither.
#include "dsp/SignalGenerator.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "dsp/GeneratorSettings.h"
#include "dsp/Fft.h"
#include "dsp/Random.h"

namespace {

constexpr float kClip = 0.9995f;
// The exact builders double their period until it reaches this, so a period that starts below it
// ends below 524288 samples; one already this long is kept as it is.
constexpr int kExactMinLength = 0x40000; // 262144

int g_ditherEnabled = 1;
// Full width of the dither, not its peak: the noise spans plus or minus half of this, about
// 1.5e-5.
double g_ditherAmplitude = 32769.0 / 1073741824.0; // 32769 * 2^-30

// Adds uniform noise centred on zero, then clamps to +-kClip. Each sample takes a value from the
// shared random sequence, so dithering one signal changes the random values that later callers
// get.
void Dither(float* x, int n) {
    for (int i = 0; i < n; ++i) {
        const float v = float(x[i] + (RandomUniform() - 0.5) * g_ditherAmplitude);
        x[i] = std::clamp(v, -kClip, kClip);
    }
}

// With dither off the samples also miss the clamp in Dither, so the level then rests on the
// amplitude the builder used.
void DitherIfEnabled(float* x, int n) {
    if (g_ditherEnabled) Dither(x, n);
}

// sin(2 pi cycles i / length) with the phase reduced exactly, so the loop has no seam.
double WholeCycleSine(std::int64_t cycles, std::int64_t i, std::int64_t length) {
    // The product needs 64 bits: 8192 cycles at sample 393215 of 393216 is about 3.2e9. Its
    // remainder, 385024, keeps the sine's argument below one turn, where a double loses no
    // accuracy to large phases.
    return std::sin(2 * kPi * double((cycles * i) % length) / double(length));
}

bool IsWhole(float f) { return std::floor(f) == f; }

// Scales to a peak of min(amplitude, 0.9995), then dithers when enabled, else clips.
void ScaleTwoTone(float* x, int n, float amplitude) {
    float peak = 0;
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(x[i]));
    // An all-zero signal gets scale 0 instead of a division by zero.
    const float scale = peak > 0 ? std::min(amplitude, kClip) / peak : 0.0f;
    for (int i = 0; i < n; ++i) x[i] *= scale;
    if (g_ditherEnabled) Dither(x, n);
    else ClipSignal(x, kClip, n);
}

// Writes `count` samples at out + at, never past n.
template <class Sample>
void WriteSweep(float* out, int n, int start, int samples, Sample sample) {
    // The callback receives the index within its own segment, so time and fade-out count from the
    // segment's start wherever it lands in the array.
    for (int i = 0; i < samples && start + i < n; ++i) out[start + i] = sample(i);
}

// Lays out `lead` zeros, the optional pre-pulse, a sweep of n / 2 samples and zeros up to n. If
// lead and pulse together exceed n / 2, the end of the sweep is cut off, its fade-out included.
void Sweep(bool logarithmic, int n, int lead, float* out, int fs, int prePulse) {
    const int half = n / 2;
    const double amplitude = GetGenAmplitude();
    // A sine of peak sqrt(2) A has RMS A; the linear sweep's 2 A lies 3 dB higher.
    const double peak = logarithmic ? std::sqrt(2.0) * amplitude : 2 * amplitude;
    lead = std::clamp(lead, 0, n);
    std::fill(out, out + lead, 0.0f);
    int start = lead;
    if (prePulse && start < n) {
        // The two spare samples cover the pulse builder's count, which is worked out in float and
        // may round differently from this size.
        std::vector<float> pulse(size_t(0.04 * fs) + 2);
        const int count = GenerateSweepPrePulse(pulse.data(), float(peak), fs);
        WriteSweep(out, n, start, count, [&](int i) { return pulse[i]; });
        // This may pass n; the writes below then do nothing and `end` is held to n.
        start += count;
    }
    // The log sweep starts at 5 Hz, the linear one at one cycle per sweep length: 48000 / 32768 =
    // 1.46 Hz for n = 65536. Both end at fs / 2.
    const double w0 = logarithmic ? 2 * kPi * 5 : 2 * kPi * fs / half;
    const double w1 = 2 * kPi * fs / 2;
    const double T = double(half) / fs;
    // Chosen so that the log phase K (exp(t / Lt) - 1) has the slope w0 exp(t / Lt), which is w0
    // at t = 0 and w1 at t = T.
    const double Lt = T / std::log(w1 / w0), K = w0 * Lt;
    WriteSweep(out, n, start, half, [&](int i) {
        const double t = double(i) / fs;
        double y = logarithmic ? std::sin(K * (std::exp(t / Lt) - 1)) : std::sin(t * (w0 + (w1 - w0) * t / (2 * T)));
        // Falling half of a Hann window over the last 99 samples: the factor is 1 at half - 100
        // and about 0.0002 at half - 1.
        if (i > half - 100) y *= (1 - std::cos(2 * kPi * (i - half + 200) / 200)) / 2; // fade-out
        return float(y * peak);
    });
    const int end = std::min(n, start + half);
    std::fill(out + end, out + n, 0.0f);
}

} // namespace

// ---- dither and rounding ----

void SetDitherEnabled(int on) { g_ditherEnabled = on ? 1 : 0; }

// Zero switches dither off and keeps the stored amplitude. A non-zero value does not switch it
// back on; that takes SetDitherEnabled.
void SetDitherAmplitude(float a) {
    if (a != 0) g_ditherAmplitude = a;
    else g_ditherEnabled = 0;
}

int IsDitherEnabled() { return g_ditherEnabled; }
double GetDitherAmplitude() { return g_ditherAmplitude; }

// Returns the width without storing it; SetDitherAmplitude applies it. Type 1 equals the start
// value, types 2 and 3 are each a quarter of the one before.
double DitherAmplitudeForType(int ditherType) {
    switch (ditherType) {
    case 1: return 32769.0 * std::ldexp(1.0, -30);
    case 2: return 32769.0 * std::ldexp(1.0, -32);
    case 3: return 32769.0 * std::ldexp(1.0, -34);
    default: return 32769.0 * std::ldexp(1.0, -38);
    }
}

// Rounds up or down at random so that the mean equals x: 2.3 gives 3 in 30 % of calls and 2
// otherwise. The cast truncates toward zero, hence the extra -1 for negative x.
int DitherRound(float x) {
    return x >= 0 ? int(RandomUniform() + x) : int(RandomUniform() + x - 1);
}

int RoundToInt(float x) { return x >= 0 ? int(x + 0.5f) : int(x - 0.5f); }

// ---- sines ----

float GenerateSine(float f, float amplitude, int* count, float* out, int fs, int length) {
    if (f > fs / 2.1f) f = fs / 2.1f;
    if (f < fs * float(std::ldexp(1.0, -16))) f = fs * float(std::ldexp(1.0, -16));
    amplitude = std::min(amplitude, kClip);
    // A whole frequency ignores `length`: 1000 Hz at 48 kHz writes 393216 samples, and `out` must
    // have room for them.
    if (IsWhole(f)) return GenerateSineExact(int(f), amplitude, count, out, fs);

    const float df = float(fs) / length;
    // Rounds to whole cycles, at least one, so the block loops. 1000.5 Hz at 48 kHz over 65536
    // samples becomes 1366 cycles, and 1000.488 Hz is returned.
    const int cycles = std::max(1, int(f / df + 0.5f));
    for (int i = 0; i < length; ++i) out[i] = float(amplitude * WholeCycleSine(cycles, i, length));
    DitherIfEnabled(out, length);
    *count = length;
    return cycles * df;
}

float GenerateSineExact(int f, float amplitude, int* count, float* out, int fs) {
    const int g = std::max(1, std::gcd(std::abs(f), std::abs(fs)));
    // The shortest period with whole cycles, e.g. 1 cycle in 48 samples for 1000 Hz at 48 kHz.
    // Doubling both numbers keeps the frequency exact and ends at 8192 cycles in 393216 samples.
    std::int64_t cycles = f / g, length = std::max(1, fs / g);
    while (length < kExactMinLength) cycles *= 2, length *= 2;
    for (std::int64_t i = 0; i < length; ++i) out[i] = float(amplitude * WholeCycleSine(cycles, i, length));
    DitherIfEnabled(out, int(length));
    *count = int(length);
    return float(f);
}

int GenerateTwoSine(float* f1, float* f2, float amplitude, float ratio, int* count, float* out, int fs, int length) {
    if (IsWhole(*f1) && IsWhole(*f2)) {
        const int half = fs / 2;
        // A tone at or above fs / 2 is moved to 128 Hz below it, 23872 Hz at 48 kHz.
        const int a = int(*f1) >= half ? half - 128 : int(*f1);
        const int b = int(*f2) >= half ? half - 128 : int(*f2);
        GenerateTwoSineExact(a, b, amplitude, ratio, count, out, fs);
        return 1;
    }
    const float df = float(fs) / length;
    const int c1 = std::max(1, int(*f1 / df + 0.5f)), c2 = std::max(1, int(*f2 / df + 0.5f));
    *f1 = c1 * df;
    *f2 = c2 * df;
    for (int i = 0; i < length; ++i)
        out[i] = float(ratio * WholeCycleSine(c1, i, length) + WholeCycleSine(c2, i, length));
    ScaleTwoTone(out, length, amplitude);
    *count = length;
    return 1;
}

void GenerateTwoSineExact(int f1, int f2, float amplitude, float ratio, int* count, float* out, int fs) {
    // The divisor common to all three gives a period that holds whole cycles of both tones: 60 and
    // 7000 Hz at 48 kHz share 20, so 3 and 350 cycles fit in 2400 samples.
    const int h = std::max(1, std::gcd(std::gcd(std::abs(fs), std::abs(f1)), std::abs(f2)));
    std::int64_t a = f1 / h, b = f2 / h, length = std::max(1, fs / h);
    while (length < kExactMinLength) a *= 2, b *= 2, length *= 2;
    for (std::int64_t i = 0; i < length; ++i)
        out[i] = float(ratio * WholeCycleSine(a, i, length) + WholeCycleSine(b, i, length));
    ScaleTwoTone(out, int(length), amplitude);
    *count = int(length);
}

// ---- square, triangle, jitter test ----

float GenerateSquare(float f, float amplitude, int* count, float* out, int fs, int length) {
    f = std::min(f, fs / 2.1f);
    const float df = float(fs) / length;
    const int h = std::max(1, int(std::max(f, df) / df + 0.5f));
    std::fill(out, out + length, 0.0f);
    const float a = std::min(amplitude, kClip);
    // `out` serves as the packed spectrum until RealIfft turns it into samples in place. Steps of
    // 2h visit the odd harmonics, weighted 1, 1/3, 1/5, and stop below fs / 2, so nothing aliases.
    for (int m = h; m < length / 2; m += 2 * h) out[2 * m + 1] = float(2 / kPi) * a / float(m / h);
    RealIfft(out, length);
    // The band-limited sum overshoots its level by about 9 % next to each edge: hold it to the
    // same bound as every other generator.
    ClipSignal(out, kClip, length);
    *count = length;
    return h * df;
}

float GenerateTriangle(float f, float amplitude, int* count, float* out, int fs, int length) {
    const float df = float(fs) / length;
    const int h = std::max(1, int(f / df + 0.5f));
    std::fill(out, out + length, 0.0f);
    const float a = std::min(amplitude, kClip);
    float sign = 1;
    // Odd harmonics again, but weighted 1, -1/9, 1/25. The alternating sign is what makes the sum
    // a triangle.
    for (int m = h; m < length / 2; m += 2 * h, sign = -sign) {
        const float k = float(m / h);
        out[2 * m + 1] = sign * float(4 / (kPi * kPi)) * a / (k * k);
    }
    RealIfft(out, length);
    DitherIfEnabled(out, length);
    *count = length;
    return h * df;
}

float GenerateJitterTest(float, int* count, float* out, int fs) {
    // A multiple of both 4 and 192, so the tone and the bit pattern loop without a seam.
    constexpr int kLength = 19200;
    static const std::int16_t kLevels[4] = {16384, 16384, -16384, -16384};
    for (int i = 0; i < kLength; ++i) {
        std::int16_t s = kLevels[i % 4];
        // 192 is a multiple of 4, so the flip lands on the first level each time. The default
        // dither is about as wide as this one-step change, and none is added here.
        if (i % 192 == 0) s ^= 1; // 16384 -> 16385
        out[i] = float(s) / 32767;
    }
    *count = kLength;
    return fs * 0.25f;
}

// ---- burst and pulse ----

void GenerateSineBurst(float* out, int total, int fs, int lead, int shape, float f, int cycles, int addHalf,
                       float levelDb, int invert) {
    // Many periods of a low tone at a high rate outnumber an int; the burst's length is
    // counted in 64 bits (a frequency that is no number gives no burst).
    const double length = fs * (cycles + (addHalf ? 0.5 : 0.0)) / f + 0.5;
    // A zero frequency gives infinity or no number, a negative one a negative length for positive
    // cycles; these fail the test and leave silence.
    const long long M = length >= 0 && length < 1e15 ? static_cast<long long>(length) : 0;
    float amp = std::min(1.0f, float(std::pow(10.0, levelDb / 20)));
    if (invert) amp = -amp;
    lead = std::clamp(lead, 0, std::max(0, total));
    std::fill(out, out + lead, 0.0f);
    const long long h = (M - 1) / 2;
    const double c = (M - 1) / 2.0;
    for (int i = 0; i < total - lead; ++i) {
        if (i >= M) {
            out[lead + i] = 0;
            continue;
        }
        double w = 1;
        if (shape == 1 && h > 0) w = double(h - std::llabs(i - h)) / double(h);
        else if (shape == 2 && c > 0) {
            // Gaussian reaching three standard deviations at the first and last sample, where the
            // weight is about 0.011. The c > 0 test leaves a one-sample burst at weight 1.
            const double u = 3 * (i - c) / c;
            w = std::exp(-0.5 * u * u);
        } else if (shape == 3) {
            const double x = 2 * kPi * i / M;
            w = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
        }
        out[lead + i] = float(w * amp * std::sin(2 * kPi * f * i / fs));
    }
}

void GeneratePulse(float* out, int total, int width, int lead, float levelDb, int invert) {
    float v = std::min(1.0f, float(std::pow(10.0, levelDb / 20)));
    if (invert) v = -v;
    // `lead` needs no clamp, because each index is tested: a pulse partly outside the array is
    // simply cut.
    for (int i = 0; i < total; ++i) out[i] = i >= lead && i < lead + width ? v : 0.0f;
}

// ---- sweeps ----

int GenerateSweepPrePulse(float* out, float amplitude, int fs) {
    const int count = int(0.04f / (1.0f / float(fs)));
    double mean = 0;
    for (int i = 0; i < count; ++i) {
        out[i] = float(amplitude * std::fabs(std::cos(1842.3 * i / fs)));
        mean += out[i];
    }
    // The rectified cosine is positive throughout; subtracting its mean removes the DC offset. The
    // max covers a rate too low to give one sample.
    mean /= std::max(1, count);
    for (int i = 0; i < count; ++i) out[i] = float(out[i] - mean);
    return count;
}

void GenerateLinearSweep(int n, int lead, float* out, int fs, int prePulse) { Sweep(false, n, lead, out, fs, prePulse); }

void GenerateLogSweep(int n, int lead, float* out, int fs, int prePulse) { Sweep(true, n, lead, out, fs, prePulse); }

void StoreExcitationSpectrum(const GeneratorSettings* setup, const float* excitation, float* spectrum) {
    const int n = setup->SequenceLength;
    // The transform works in place, so it runs on a copy and the excitation survives. `spectrum`
    // must be a separate array of SequenceLength floats.
    std::copy(excitation, excitation + n, spectrum);
    RealFft(spectrum, n);
}
