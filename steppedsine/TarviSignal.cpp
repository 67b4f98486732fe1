// steppedsine/TarviSignal.cpp — sine bursts, two-tone signals, windows and Goertzel analysis.
#include "steppedsine/TarviSignal.h"
#include "dsp/MathConstants.h"

#include "dsp/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numeric>

namespace tarvi {

namespace {

// Ceiling for the scaled two-tone signals, just below full scale.
constexpr float kClip = 0.9995f;

// At fs = 48000 the limits are about 22857 Hz and 0.73 Hz. The upper one stays below half the
// sample rate, and the lower one is a single cycle in 65536 samples.
float LimitFrequency(float f, int fs) {
    f = std::min(f, static_cast<float>(fs / 2.1));
    return std::max(f, static_cast<float>(fs * (1.0 / 65536.0)));
}

// Rounds to the nearest bin but not below 1, since bin 0 would be a constant and not a tone. There
// is no upper bound here; that is left to the caller.
int NearestBin(double f, double df) { return std::max(1, static_cast<int>(f / df + 0.5)); }

// Scales to a peak of min(level, 0.9995), adds the dither and clips.
void ScaleDitherClip(float* buffer, int n, float level) {
    // A silent buffer has peak 0 and gets scale 0, which avoids the division and leaves only
    // dither. The clip comes last because dither can lift a peak already at kClip slightly above
    // it.
    float peak = MaxAbs(buffer, n);
    const float scale = peak > 0 ? std::min(level, kClip) / peak : 0.0f;
    for (int i = 0; i < n; ++i)
        buffer[i] = std::clamp(buffer[i] * scale + DitherSample(), -kClip, kClip);
}

}  // namespace

float DitherSample() { return static_cast<float>((RandomUniform() - 0.5) * 0.5 / 32767.0); }

// Needs a length of at least 4, or the upper limit of the clamp falls below 1. With fs = 48000 and
// length = 32768 a bin is 1.46484 Hz wide, so 1000 Hz becomes bin 683, about 1000.49 Hz.
float RoundToBin(float f, int length, int fs) {
    const double df = static_cast<double>(fs) / length;
    int k = static_cast<int>(f / df + 0.5);
    k = std::clamp(k, 1, length / 2 - 1);
    return static_cast<float>(k * df);
}

float GenerateCycleSine(float f, float amplitude, int length, float* buffer, int fs, float* work, int count) {
    const double df = static_cast<double>(fs) / length;
    const int k = NearestBin(f, df);
    // A negative count means the whole loop. The phase step depends on length and not on made, so
    // a shortened run is the exact beginning of the full loop.
    const int made = count < 0 ? length : std::min(count, length);
    // Evaluated from the left, the product is floating point from the start; k * i on its own
    // could overflow an int in a long buffer.
    for (int i = 0; i < made; ++i)
        work[i] = static_cast<float>(amplitude * std::sin(kTwoPi * k * i / length));
    for (int i = 0; i < made; ++i)
        buffer[i] = work[i] + DitherSample();
    return static_cast<float>(k * df);
}

float GenerateBinSine(float f, float amplitude, float* buffer, int fs, int length, int count) {
    f = LimitFrequency(f, fs);
    const int made = count < 0 ? length : std::min(count, length);
    // At least one element is requested even when no samples are. If the allocation fails, the
    // limited frequency is returned and the buffer is left untouched.
    std::unique_ptr<float[]> work(new (std::nothrow) float[std::max(made, 1)]);
    if (!work)
        return f;
    return GenerateCycleSine(f, amplitude, length, buffer, fs, work.get(), made);
}

// Dividing by the common divisor gives the shortest loop with whole cycles. For 1000 Hz at 44100
// that is 10 cycles in 441 samples, doubled seven times to 1280 in 56448. Both arrays must hold
// the final length, which the caller learns only through loopLength.
float GenerateExactSine(int h, float amplitude, int* loopLength, float* buffer, int fs, float* work) {
    const int g = std::gcd(std::abs(h), std::abs(fs));
    long long cycles = h / g, samples = fs / g;
    while (samples < 32768) {
        cycles *= 2;
        samples *= 2;
    }
    *loopLength = static_cast<int>(samples);
    for (long long i = 0; i < samples; ++i)
        work[i] = static_cast<float>(amplitude * std::sin(kTwoPi * static_cast<double>(cycles) * i / samples));
    for (long long i = 0; i < samples; ++i)
        buffer[i] = work[i] + DitherSample();
    return static_cast<float>(h);
}

float GenerateSine(float f, float amplitude, int* loopLength, float* buffer, int fs, int length) {
    f = LimitFrequency(f, fs);
    std::unique_ptr<float[]> work(new (std::nothrow) float[length]);
    if (!work)
        return f;
    const float whole = std::trunc(f);
    // Tested after the limiting, so a limited frequency can take this path too: 30000 Hz at 44100
    // becomes 21000 Hz.
    if (f == whole)
        return GenerateExactSine(static_cast<int>(whole), amplitude, loopLength, buffer, fs, work.get());
    const float generated = GenerateCycleSine(f, amplitude, length, buffer, fs, work.get());
    *loopLength = length;
    return generated;
}

void GenerateExactTwoTone(int f1, int f2, float level, float ratio, int* loopLength, float* buffer, int fs) {
    // One divisor for all three numbers, so both tones close on the same loop: 60 and 7000 Hz at
    // 48000 share 20, giving 3 and 350 cycles in 2400 samples, doubled to 192 and 22400 in 153600.
    const int g = std::gcd(std::gcd(f1, fs), f2);
    long long c1 = f1 / g, c2 = f2 / g, s = fs / g;
    while (s < 131072) {
        c1 *= 2;
        c2 *= 2;
        s *= 2;
    }
    *loopLength = static_cast<int>(s);
    for (long long i = 0; i < s; ++i)
        buffer[i] = static_cast<float>(ratio * std::sin(kTwoPi * static_cast<double>(c1) * i / s) +
                                       std::sin(kTwoPi * static_cast<double>(c2) * i / s));
    ScaleDitherClip(buffer, static_cast<int>(s), level);
}

int GenerateTwoTone(float* f1, float* f2, float level, float ratio, int* loopLength, float* buffer, int fs,
                    int length) {
    // Both tones must be whole numbers; a single fractional one sends both to the nearest bins,
    // and the frequencies actually generated are written back.
    if (*f1 == std::trunc(*f1) && *f2 == std::trunc(*f2)) {
        int a = static_cast<int>(*f1), b = static_cast<int>(*f2);
        // A tone at or above half the sample rate is moved 128 Hz below it, to 23872 Hz at 48000.
        if (a >= fs / 2)
            a = fs / 2 - 128;
        if (b >= fs / 2)
            b = fs / 2 - 128;
        GenerateExactTwoTone(a, b, level, ratio, loopLength, buffer, fs);
        return 1;
    }
    const double df = static_cast<double>(fs) / length;
    const int k1 = NearestBin(*f1, df), k2 = NearestBin(*f2, df);
    *f1 = static_cast<float>(k1 * df);
    *f2 = static_cast<float>(k2 * df);
    *loopLength = length;
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<float>(ratio * std::sin(kTwoPi * k1 * i / length) + std::sin(kTwoPi * k2 * i / length));
    ScaleDitherClip(buffer, length, level);
    return 1;
}

void ApplyAnalysisWindow(int type, float* x, int n) {
    static const double coefficients[5][5] = {
        {1, 0, 0, 0, 0},
        {1, -1, 0, 0, 0},
        {1, -1.24, 0.244, -0.00305, 0},
        {1, -1.3626, 0.3938, -0.0326, 0},
        {1, -1.93, 1.29, -0.388, 0.0322},
    };
    // A one-sample window has no span to taper over: it is left as it is.
    if (type < 1 || type > 4 || n < 2)
        return;
    const double* a = coefficients[type];
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the window symmetric, with both ends at the same weight: type 1
        // over five samples gives 0, 1, 2, 1, 0.
        const double phi = kTwoPi * i / (n - 1);
        double w = a[0];
        for (int k = 1; k < 5; ++k)
            w += a[k] * std::cos(k * phi);
        x[i] = static_cast<float>(x[i] * w);
    }
}

// The loop runs a two-term recurrence that needs one cosine for the whole buffer, and f need not
// lie on a bin. Its final state refers to the last sample, so the result is turned back by theta
// to make the phase count from sample 0.
float GoertzelMagPhase(const float* x, float f, int fs, int n, float* magnitude) {
    const double w = kTwoPi * f / fs;
    const double c = std::cos(w), s = std::sin(w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s0 = x[i] + 2 * c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - c * s2, im = s * s2;
    const double theta = w * (n - 1);
    const double R = re * std::cos(theta) + im * std::sin(theta);
    const double I = im * std::cos(theta) - re * std::sin(theta);
    *magnitude = n > 0 ? static_cast<float>(std::sqrt(2 * (R * R + I * I)) / n) : 0.0f;

    constexpr double kDegrees = 57.2958;
    // Swapping the parts makes a sine the reference: a sine reads 0 degrees, a cosine 90 and an
    // inverted sine 180. The branches below pick the quadrant, and an all-zero result gives 0.
    const double a = -I, b = R;
    if (a > 0)
        return static_cast<float>(std::atan(b / a) * kDegrees);
    if (a < 0) {
        if (b > 0)
            return static_cast<float>(std::atan(b / a) * kDegrees + 180);
        if (b < 0)
            return static_cast<float>(std::atan(b / a) * kDegrees - 180);
        return 180;
    }
    return b > 0 ? 90.0f : (b < 0 ? -90.0f : 0.0f);
}

float WrapPhase(float a, float b) {
    // fmod leaves a value between -360 and 360, so one correction is enough: 170 + 30 gives 200
    // and then -160. Exactly 180 and -180 both stay as they are.
    float x = std::fmod(a + b, 360.0f);
    if (x > 180)
        x -= 360;
    else if (x < -180)
        x += 360;
    return x;
}

// Returns 0 for an empty buffer. A NaN sample is passed over, since the comparison inside std::max
// is false for it.
float MaxAbs(const float* x, int n) {
    float m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundToInt(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace tarvi
