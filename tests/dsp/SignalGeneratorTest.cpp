// Tests of the generator builders, the dither, and GenerateSignal through a recording output.
#include "dsp/SignalGenerator.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dsp/GeneratorSettings.h"
#include "dsp/Fft.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/Random.h"
#include "support/RecordingMessages.h"

namespace {


// Gives 0 for n = 0. A NaN sample leaves the running maximum as it was, because a comparison with
// NaN is false, so a peak check alone does not show that every sample is a number.
double Peak(const float* x, int n) {
    double p = 0;
    for (int i = 0; i < n; ++i) p = std::max(p, double(std::fabs(x[i])));
    return p;
}

// Amplitude of the component at `cycles` cycles per `n` samples.
double Component(const float* x, int n, long cycles) {
    // Correlates x with a sine and a cosine of the wanted frequency, so the phase of the component
    // does not matter. The block must hold a whole number of cycles, or neighbouring components
    // leak into the result.
    double s = 0, c = 0;
    for (int i = 0; i < n; ++i) {
        // Taking cycles * i modulo n keeps the angle within one turn, so the sine stays accurate
        // at large i instead of losing digits to a huge argument.
        const double w = 2 * kPi * double((cycles * i) % n) / n;
        s += x[i] * std::sin(w);
        c += x[i] * std::cos(w);
    }
    // A sine of amplitude A correlated with itself sums to A * n / 2, hence the factor 2 / n.
    return 2 * std::hypot(s, c) / n;
}

// Switches dither off for the enclosing scope. The switch is shared by all the tests, so the
// destructor matters: it also runs when a failed ASSERT leaves the test early. It turns dither on
// rather than restoring an earlier state, so nested use would end with dither on.
struct DitherOff {
    DitherOff() { SetDitherEnabled(0); }
    ~DitherOff() { SetDitherEnabled(1); }
};

class Generator : public ::testing::Test {
protected:
    // Zeroed afresh for each test. 524288 is the largest length passed to a generator here, and
    // the 16 extra floats lie beyond it.
    void SetUp() override { out.assign(524288 + 16, 0.0f); }
    std::vector<float> out;
};

TEST_F(Generator, WholeHertzSinesTakeTheExactPath) {
    DitherOff off;
    int count = 0;
    EXPECT_EQ(GenerateSine(1000, 0.5f, &count, out.data(), 48000, 524288), 1000.0f);
    ASSERT_EQ(count, 393216); // 48 samples per cycle, doubled 13 times: 8192 cycles
    // A step of 997 samples moves the phase by 37 of the 48 positions in a cycle. As 37 and 48
    // share no factor, the checks visit every position instead of hitting the same few again and
    // again.
    for (int i = 0; i < count; i += 997)
        ASSERT_NEAR(out[i], 0.5 * std::sin(2 * kPi * 8192.0 * i / 393216), 1e-6) << i;

    struct Case { int f, fs, length, cycles; };
    // The length is the shortest whole-cycle block, doubled while it still fits 524288. For 20000
    // Hz at 96000 that block is 24 samples holding 5 cycles; doubled 14 times it gives 393216
    // samples and 81920 cycles. For 997 Hz at 44100 it is a full second, doubled 3 times to
    // 352800.
    for (Case c : {Case{997, 44100, 352800, 7976}, Case{1, 48000, 384000, 8}, Case{20000, 96000, 393216, 81920}}) {
        EXPECT_EQ(GenerateSineExact(c.f, 0.25f, &count, out.data(), c.fs), float(c.f));
        EXPECT_EQ(count, c.length) << c.f;
        EXPECT_NEAR(Component(out.data(), count, c.cycles), 0.25, 1e-5) << c.f;
    }
}

TEST_F(Generator, FractionalSinesAreRoundedToWholeCycles) {
    DitherOff off;
    int count = 0;
    // The spacing of frequencies that fit the block in whole cycles, about 0.0916 Hz. 1000.5 Hz
    // would need 10928.13 cycles, so 10928 are generated and the frequency returned is about
    // 1000.488 Hz.
    const double df = 48000.0 / 524288;
    const float used = GenerateSine(1000.5f, 0.5f, &count, out.data(), 48000, 524288);
    const long cycles = std::lround(1000.5 / df);
    EXPECT_EQ(count, 524288);
    EXPECT_NEAR(used, cycles * df, 1e-3);
    EXPECT_NEAR(Component(out.data(), count, cycles), 0.5, 1e-5);

    // Between fs/2.1 and fs/2: generated at fs/2.1, then rounded to whole cycles.
    const float top = GenerateSine(23500, 0.5f, &count, out.data(), 48000, 524288);
    // 48000 / 2.1 is about 22857.1 Hz. Rounding to whole cycles moves that by at most half a
    // spacing, which is the tolerance.
    EXPECT_NEAR(top, 48000 / 2.1, df / 2);
    // The amplitude is held at 0.9995.
    GenerateSine(440.25f, 2.0f, &count, out.data(), 48000, 524288);
    EXPECT_NEAR(Peak(out.data(), count), 0.9995, 1e-4);
}

TEST_F(Generator, DitherStaysWithinItsAmplitudeAndFullScale) {
    int count = 0;
    SetDitherEnabled(1);
    SetDitherAmplitude(1e-3f);
    // Asks for full scale on purpose: the sine is held at 0.9995, so dither added near its crests
    // would pass the limit unless the sum is clipped as well.
    GenerateSine(1000, 1.0f, &count, out.data(), 48000, 524288);
    EXPECT_LE(Peak(out.data(), count), 0.9995f);
    double worst = 0;
    for (int i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(out[i] - std::min(0.9995, std::max(-0.9995, 0.9995 * std::sin(2 * kPi * 8192.0 * i / 393216)))));
    // The amplitude is the full width of the dither, so a sample moves by at most half of it,
    // 0.5e-3 here. The extra 1e-6 allows for float rounding.
    EXPECT_LE(worst, 0.5e-3 + 1e-6);
    // The lower bound shows that dither was really added and uses nearly its whole width; without
    // it a generator that ignored dither would pass.
    EXPECT_GT(worst, 0.4e-3);

    SetDitherAmplitude(0); // switches dither off, keeps the amplitude
    EXPECT_EQ(IsDitherEnabled(), 0);
    EXPECT_FLOAT_EQ(float(GetDitherAmplitude()), 1e-3f);
    // The zero amplitude above cleared the switch, so it has to be set again. Dither then stays
    // on, at the type 1 amplitude, when the test ends.
    SetDitherEnabled(1);
    SetDitherAmplitude(float(DitherAmplitudeForType(1)));
    // Listed in the order of the checks, not by type: lsb[0] belongs to type 1 and lsb[1] to type
    // 0. Type 1 is 32769 / 2^30, about 3.05185e-5 and practically 1 / 32767; types 2, 3 and 0 are
    // 4, 16 and 256 times smaller.
    const double lsb[4] = {32769 / std::pow(2.0, 30), 32769 / std::pow(2.0, 38), 32769 / std::pow(2.0, 32),
                           32769 / std::pow(2.0, 34)};
    EXPECT_DOUBLE_EQ(DitherAmplitudeForType(1), lsb[0]);
    EXPECT_DOUBLE_EQ(DitherAmplitudeForType(0), lsb[1]);
    EXPECT_DOUBLE_EQ(DitherAmplitudeForType(2), lsb[2]);
    EXPECT_DOUBLE_EQ(DitherAmplitudeForType(3), lsb[3]);
    EXPECT_NEAR(DitherAmplitudeForType(1), 3.051851e-5, 1e-11);
}

TEST(Rounding, RoundToIntAndDitherRound) {
    struct Case { float x; int rounded; };
    // Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. Adding 0.5 and
    // taking the floor would give -2 for the second.
    for (Case c : {Case{2.5f, 3}, Case{-2.5f, -3}, Case{2.49f, 2}, Case{-0.4f, 0}, Case{0, 0}})
        EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;
    // Rectangular dither rounds without bias: the mean of many roundings is x itself.
    for (float x : {0.3f, -0.3f, 5.75f, -7.25f}) {
        double sum = 0;
        // One rounding deviates by at most 0.5 rms, so the mean of 200000 has a standard error of
        // about 0.001. The tolerance of 0.01 therefore leaves ample room for chance.
        const int n = 200000;
        for (int i = 0; i < n; ++i) {
            const int r = DitherRound(x);
            // Only the two neighbouring integers are allowed, and floor keeps this right below
            // zero: -7.25 may become -8 or -7, and averages to -7.25 when -7 comes up three times
            // in four.
            ASSERT_TRUE(r == int(std::floor(x)) || r == int(std::floor(x)) + 1) << x;
            sum += r;
        }
        EXPECT_NEAR(sum / n, x, 0.01) << x;
    }
}

TEST_F(Generator, TwoTonesPeakAtTheSineLevel) {
    DitherOff off;
    int count = 0;
    float f1 = 250, f2 = 8000;
    EXPECT_EQ(GenerateTwoSine(&f1, &f2, 0.5f, 4, &count, out.data(), 48000, 524288), 1);
    ASSERT_EQ(count, 262144 * 3 / 2); // gcd 250: 192 samples, doubled to 393216
    // The level applies to the peak of the combined waveform, not to either tone on its own.
    EXPECT_NEAR(Peak(out.data(), count), 0.5, 1e-6);
    // The block lasts 393216 / 48000 = 8.192 s, so 250 Hz makes exactly 2048 cycles and 8000 Hz
    // makes 65536. Both are whole, as Component needs.
    const double low = Component(out.data(), count, long(250.0 * count / 48000));
    const double high = Component(out.data(), count, long(8000.0 * count / 48000));
    EXPECT_NEAR(low / high, 4.0, 1e-4);

    // Fractional tones are rounded and written back; mode 2 keeps whole cycles.
    f1 = 1000.3f, f2 = 1500.7f;
    GenerateTwoSine(&f1, &f2, 0.5f, 1, &count, out.data(), 48000, 65536);
    const double df = 48000.0 / 65536;
    EXPECT_EQ(count, 65536);
    // f1 and f2 are passed by pointer and now hold the frequencies used. 1000.3 Hz is 1365.74
    // spacings of 48000 / 65536, so 1366 cycles are generated and f1 reads about 1000.488.
    EXPECT_NEAR(f1 / df, std::round(1000.3 / df), 1e-3);
    EXPECT_NEAR(f2 / df, std::round(1500.7 / df), 1e-3);

    // A whole-number tone at or above fs/2 becomes fs/2 - 128.
    f1 = 1000, f2 = 30000;
    GenerateTwoSine(&f1, &f2, 0.5f, 1, &count, out.data(), 48000, 65536);
    // The second tone is looked for at 24000 - 128 = 23872 Hz. Type 1 is expected to make both
    // tones equally strong, so matching amplitudes show that the tone was moved there and not
    // dropped.
    EXPECT_NEAR(Component(out.data(), count, long(23872.0 * count / 48000)), Component(out.data(), count, long(1000.0 * count / 48000)), 1e-4);
}

TEST_F(Generator, SquareIsBandLimitedAndNeverPassesFullScale) {
    int count = 0;
    const int length = 65536;
    const double df = 48000.0 / length;
    // Below full scale: odd harmonics falling as 1/k, the flat part at the level.
    const float used = GenerateSquare(750, 0.5f, &count, out.data(), 48000, length);
    // 750 Hz falls exactly on 1024 cycles in 65536 samples, which gives a period of 64 samples,
    // and sample 16 lies in the middle of the first half period.
    const int h = int(750 / df + 0.5);
    EXPECT_NEAR(used, h * df, 1e-3);
    EXPECT_EQ(count, length);
    // The Fourier series of a square of level 0.5 gives 0.6366 for the fundamental and a third of
    // that, 0.2122, for the third harmonic. The fundamental is thus higher than the plateau
    // itself.
    for (int k : {1, 3, 5, 7}) EXPECT_NEAR(Component(out.data(), length, long(k) * h), 4 / kPi * 0.5 / k, 1e-5) << k;
    // The two halves of a square wave mirror each other, which cancels the even harmonics. A
    // second harmonic would reveal unequal halves.
    EXPECT_NEAR(Component(out.data(), length, 2L * h), 0.0, 1e-6);
    const int period = length / h;
    EXPECT_NEAR(std::fabs(out[period / 4]), 0.5, 0.02); // mid-plateau, away from the edges

    // At full scale the Gibbs overshoot of about 9 % would pass 1: it is clipped to 0.9995.
    GenerateSquare(750, 1.0f, &count, out.data(), 48000, length);
    EXPECT_LE(Peak(out.data(), count), 0.9995f);
    EXPECT_GE(Peak(out.data(), count), 0.999f);
}

TEST_F(Generator, TrianglePeaksAtItsLevel) {
    DitherOff off;
    int count = 0;
    const int length = 65536;
    const float used = GenerateTriangle(375, 0.5f, &count, out.data(), 48000, length);
    const double df = 48000.0 / length;
    EXPECT_NEAR(used, 512 * df, 1e-3);
    EXPECT_NEAR(Peak(out.data(), count), 0.5, 0.005);
    // A triangle's odd harmonics fall as 1 / k^2: with level 0.5 the fundamental is about 0.405
    // and the third harmonic a ninth of it, about 0.045. 375 Hz is exactly 512 cycles in the
    // block.
    EXPECT_NEAR(Component(out.data(), length, 512), 8 / (kPi * kPi) * 0.5, 1e-5);
    EXPECT_NEAR(Component(out.data(), length, 3 * 512), 8 / (kPi * kPi) * 0.5 / 9, 1e-5);
}

TEST_F(Generator, JitterTestPattern) {
    int count = 0;
    EXPECT_EQ(GenerateJitterTest(0.5f, &count, out.data(), 44100), 11025.0f);
    ASSERT_EQ(count, 19200);
    int toggled = 0;
    for (int i = 0; i < count; ++i) {
        // Two samples high and two low make a square at a quarter of the sample rate, 11025 Hz at
        // 44100.
        const int level = i % 4 < 2 ? 16384 : -16384;
        // 192 is a multiple of 4, so the raised sample always falls on the first high one: it
        // becomes 16385, and no low sample is ever changed. 19200 samples hold 100 of these.
        const int want = i % 192 == 0 ? level + 1 : level;
        ASSERT_FLOAT_EQ(out[i], float(want) / 32767) << i;
        toggled += i % 192 == 0;
    }
    EXPECT_EQ(toggled, 100);
}

TEST_F(Generator, SineBurstLengthAndEnvelopes) {
    const int total = 400, lead = 32;
    // After the lead-in come the envelope type, the frequency, the whole cycles, a flag for an
    // extra half cycle, the level in dB and the inversion flag. Here that is 3 cycles plus a half
    // at -6 dB, a peak of about 0.501.
    GenerateSineBurst(out.data(), total, 48000, lead, 0, 1000, 3, 1, -6, 0);
    int last = -1;
    for (int i = 0; i < total; ++i)
        if (out[i] != 0) last = i;
    EXPECT_EQ(last - lead + 1, 168); // 3.5 cycles of 48 samples
    for (int i = 0; i < lead; ++i) ASSERT_EQ(out[i], 0.0f);
    EXPECT_NEAR(out[lead + 12], std::pow(10.0, -6 / 20.0), 1e-6); // a quarter cycle in: the peak
    for (int i = lead + 168; i < total; ++i) ASSERT_EQ(out[i], 0.0f);

    // +6 dB would be a factor of about 1.995; it is held at 1, and the inversion makes the first
    // crest negative.
    GenerateSineBurst(out.data(), total, 48000, lead, 0, 1000, 3, 1, 6, 1); // level capped at 1, inverted
    EXPECT_NEAR(out[lead + 12], -1.0, 1e-6);

    // Triangular: 0 at the ends, full at the middle sample h = (M - 1)/2.
    GenerateSineBurst(out.data(), total, 48000, 0, 1, 1000, 4, 0, 0, 0); // M = 192, h = 95
    // Dividing by the bare sine leaves the envelope. Sample 83 is close to a crest, so the
    // division does not magnify rounding errors; the envelope there has risen to 83 / 95, about
    // 0.874.
    EXPECT_NEAR(out[95 - 12] / std::sin(2 * kPi * (95 - 12) / 48.0), 83.0 / 95, 1e-5);
    // Blackman: 0 at the start, 1 at the middle.
    GenerateSineBurst(out.data(), total, 48000, 0, 3, 1000, 4, 0, 0, 0);
    // The Blackman angle divides by M = 192, whereas the triangle rises over the whole number 95
    // and the Gaussian is centred on (M - 1) / 2 = 95.5. The three denominators are not
    // interchangeable within the tolerance of 1e-5.
    EXPECT_NEAR(out[1] / std::sin(2 * kPi / 48), 0.42 - 0.5 * std::cos(2 * kPi / 192) + 0.08 * std::cos(4 * kPi / 192), 1e-5);
    // Gaussian: exp(-4.5) at the start (u = -3), 1 in the middle.
    GenerateSineBurst(out.data(), total, 48000, 0, 2, 1000, 4, 0, 0, 0);
    EXPECT_NEAR(out[12] / std::sin(2 * kPi * 12 / 48), std::exp(-0.5 * std::pow(3 * (12 - 95.5) / 95.5, 2)), 1e-5);
}

// The recording dialog takes up to 100000 periods; at 1 Hz and 192 kHz that burst is
// longer than an int counts. It fills the whole buffer, its envelope taken over its full
// length, and a frequency that is no number gives silence.
TEST_F(Generator, BurstsLongerThanAnIntCounts) {
    const int total = 4000, lead = 10;
    // 100000 periods of 192000 samples are 1.92e10 samples, about nine times what a 32-bit int
    // holds. The burst must still run to the last sample of the buffer, which the final index
    // below checks.
    GenerateSineBurst(out.data(), total, 192000, lead, 0, 1.0f, 100000, 1, 0, 0);
    for (int i : {100, 1000, total - lead - 1})
        EXPECT_NEAR(out[lead + i], std::sin(2 * kPi * i / 192000.0), 1e-6) << i;
    GenerateSineBurst(out.data(), total, 192000, lead, 1, 1.0f, 100000, 0, 0, 0); // triangle: rising
    // The rise takes about 9.6e9 samples, so at sample 3000 the envelope is only about 3e-7 and
    // the output about 3e-8: tiny, but positive. A length that had wrapped round would not give
    // this slow rise.
    EXPECT_GT(out[lead + 3000], 0.0f);
    // Zero hertz has no finite period and NaN fails every ordinary comparison. The buffer still
    // holds the previous burst on entry, so silence means that it was overwritten, not merely left
    // alone.
    for (float f : {0.0f, std::nanf("")}) {
        GenerateSineBurst(out.data(), total, 48000, lead, 0, f, 5, 0, 0, 0);
        for (int i = 0; i < total; ++i) ASSERT_EQ(out[i], 0.0f) << f << " " << i;
    }
}

TEST_F(Generator, Pulse) {
    // 3 samples wide, starting at sample 10, at -20 dB and inverted: samples 10 to 12 are -0.1 and
    // the rest are zero. The second call asks for +6 dB and is held at exactly 1.
    GeneratePulse(out.data(), 100, 3, 10, -20, 1);
    for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[i], i >= 10 && i < 13 ? -0.1f : 0.0f) << i;
    GeneratePulse(out.data(), 20, 2, 0, 6, 0);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(Generator, SweepsPeakAndLayout) {
    // The sweep functions take no level argument; they read the amplitude set here, which is
    // shared state. Each sweep test therefore sets it first.
    SetGenAmplitude(0.25f, 0);
    const int n = 65536, lead = 2048, fs = 48000;
    for (int prePulse : {0, 1}) {
        GenerateLinearSweep(n, lead, out.data(), fs, prePulse);
        // With an amplitude of 0.25 the linear sweep peaks at 0.5 and the logarithmic one at about
        // 0.354. The peak is taken over the whole buffer, so the pre-pulse may not exceed it
        // either.
        EXPECT_NEAR(Peak(out.data(), n), 0.5, 1e-3) << prePulse; // twice the amplitude
        GenerateLogSweep(n, lead, out.data(), fs, prePulse);
        EXPECT_NEAR(Peak(out.data(), n), 0.25 * std::sqrt(2.0), 1e-3) << prePulse;
        for (int i = 0; i < lead; ++i) ASSERT_EQ(out[i], 0.0f);
        // The layout is silence for the lead-in, the optional pre-pulse of 1920 samples (40 ms at
        // 48 kHz), a sweep of n / 2 samples, then silence. With the pre-pulse the sweep starts at
        // 3968 and ends before 36736.
        const int start = lead + (prePulse ? 1920 : 0);
        for (int i = start + n / 2; i < n; ++i) ASSERT_EQ(out[i], 0.0f) << i;
        EXPECT_LT(std::fabs(out[start + n / 2 - 1]), 1e-3); // faded out
    }
    // The log sweep's instantaneous frequency: it starts at 5 Hz and doubles every
    // T / log2(fs / 2 / 5) seconds.
    GenerateLogSweep(n, 0, out.data(), fs, 0);
    // The sweep lasts T = 0.683 s and spans a ratio of 24000 / 5 = 4800, so Lt, the time in which
    // the frequency grows by a factor e, is about 0.0805 s.
    const double T = double(n / 2) / fs, Lt = T / std::log(fs / 2 / 5.0);
    for (double t : {0.1, 0.3}) {
        const int i = int(t * fs);
        // The integral of 2 pi * 5 * exp(t / Lt) from 0 to t. At 0.1 s the frequency has reached
        // about 17 Hz and at 0.3 s about 207 Hz.
        const double phase = 2 * kPi * 5 * Lt * (std::exp(t / Lt) - 1);
        EXPECT_NEAR(out[i], 0.25 * std::sqrt(2.0) * std::sin(phase), 2e-3) << t;
    }
}

// Through a memoryless x + 0.1 x^2, the deconvolved response of the logarithmic sweep shows
// its second harmonic T ln 2 / ln(f2 / f1) ahead of the linear response.
TEST_F(Generator, LogSweepPutsTheSecondHarmonicAheadOfTheLinearResponse) {
    SetGenAmplitude(0.25f, 0);
    const int n = 65536, fs = 48000;
    GenerateLogSweep(n, 0, out.data(), fs, 0);
    std::vector<float> x(out.begin(), out.begin() + n), y(n);
    // The square term creates the double frequency 2f while the sweep is at f. The sweep itself
    // reaches 2f only later, by the same delay at every f, so deconvolution gathers the harmonic
    // into one early peak.
    for (int i = 0; i < n; ++i) y[i] = x[i] + 0.1f * x[i] * x[i];
    RealFft(x.data(), n);
    RealFft(y.data(), n);
    double largest = 0;
    // The transform works in place and keeps bin k at indexes 2k and 2k + 1. The loops start at k
    // = 1, so slots 0 and 1 take no part and stay zero in h.
    for (int k = 1; k < n / 2; ++k) largest = std::max(largest, std::norm(std::complex<double>(x[2 * k], x[2 * k + 1])));
    std::vector<float> h(n, 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        const std::complex<double> X(x[2 * k], x[2 * k + 1]), Y(y[2 * k], y[2 * k + 1]);
        // Spectral division Y / X with a small constant in the denominator. Where the sweep has
        // hardly any energy the quotient goes to zero instead of blowing up noise and burying the
        // harmonic.
        const std::complex<double> H = Y * std::conj(X) / (std::norm(X) + 1e-8 * largest);
        h[2 * k] = float(H.real());
        h[2 * k + 1] = float(H.imag());
    }
    RealIfft(h.data(), n);
    int linear = 0;
    for (int i = 0; i < n; ++i)
        if (std::fabs(h[i]) > std::fabs(h[linear])) linear = i;
    // The response is circular, so a peak just before time zero appears at the end of the array;
    // both ends count as zero delay.
    EXPECT_TRUE(linear <= 2 || linear >= n - 2) << linear;
    // The harmonic's response, in the last quarter (negative times, wrapped round).
    int harmonic = 3 * n / 4;
    // The last 200 samples are left out because the linear peak at time zero spreads into them and
    // could be taken for the harmonic.
    for (int i = 3 * n / 4; i < n - 200; ++i)
        if (std::fabs(h[i]) > std::fabs(h[harmonic])) harmonic = i;
    const double T = double(n / 2) / fs, lead = T * std::log(2.0) / std::log(fs / 2 / 5.0);
    // The lead is 32768 * ln 2 / ln 4800, about 2680 samples, so the peak is expected near index
    // 62856, well inside the quarter searched.
    EXPECT_NEAR(n - harmonic, lead * fs, 3.0);
    // The search above always returns some index; this makes sure it found a real peak and not the
    // largest sample of the noise floor.
    EXPECT_GT(std::fabs(h[harmonic]), 0.01 * std::fabs(h[linear]));
}

TEST_F(Generator, PrePulseHasNoMean) {
    const int count = GenerateSweepPrePulse(out.data(), 0.5f, 48000);
    EXPECT_EQ(count, 1920);
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += out[i];
    EXPECT_NEAR(sum / count, 0.0, 1e-6);
    // Comparing two samples cancels any constant taken off to remove the mean, so the shape, the
    // absolute value of a cosine, can be checked without knowing that constant.
    EXPECT_NEAR(out[0] - out[10], 0.5 * (1 - std::fabs(std::cos(1842.3 * 10 / 48000))), 1e-6);
}

// ---- GenerateSignal ----

struct RecordingOutput : GeneratorOutput {
    void CloseOutputIfOpen() override { ++closes; }
    // Nonzero means that the format is refused. The default refusedRate of -1 equals no real
    // sample rate, so every format is accepted until a test sets it.
    int QueryOutputFormat(int, int, int rate) override { return rate == refusedRate ? 1 : 0; }
    int PlayNoise(int pink, int, int, int) override {
        calls.push_back(pink ? "noise pink" : "noise white");
        return 1;
    }
    int PlayLoop(int channels, int, const float*, int length, int) override {
        calls.push_back("loop " + std::to_string(channels) + " " + std::to_string(length));
        return 1;
    }
    int PlayLoopWithMarker(int, const float*, int length, int) override {
        calls.push_back("marker " + std::to_string(length));
        return 1;
    }
    int closes = 0;
    int refusedRate = -1;
    std::vector<std::string> calls;
};

class GenerateSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current output is a global pointer. TearDown puts the former one back, or it would
        // point at a destroyed object, and the test that runs without an engine would find an
        // output.
        previous = SetGeneratorOutput(&output);
        // Borrows the vector's storage, so excitation must not be resized while setup is in use.
        setup.OutputBuffer = excitation.data();
    }
    void TearDown() override { SetGeneratorOutput(previous); }
    RecordingOutput output;
    GeneratorOutput* previous = nullptr;
    // The program's excitation and generator work buffers, BufferLength floats each.
    std::vector<float> excitation = std::vector<float>(GeneratorSettings{}.BufferLength);
    std::vector<float> work = std::vector<float>(GeneratorSettings{}.BufferLength);
    GeneratorSettings setup;
    RecordingMessages messages;
};

TEST_F(GenerateSignalTest, StartsThePlaybackOfEachType) {
    struct Case { int type; const char* call; };
    setup.SineFr = 1000;
    setup.SequenceLength = 16384;
    setup.MultitoneType = 2;
    setup.TotalLength = 4096;
    for (Case c : {Case{1, "noise white"}, Case{2, "noise pink"}, Case{6, "loop 2 393216"}, Case{7, "loop 2 393216"},
                   Case{8, "loop 2 16384"}, Case{9, "loop 2 524288"}, Case{10, "loop 2 524288"},
                   Case{11, "loop 2 19200"}, Case{15, "loop 2 4096"}, Case{16, "loop 2 4096"}}) {
        output.calls.clear();
        EXPECT_EQ(GenerateSignal(&setup, work.data(), c.type, 0), 1) << c.type;
        // Exactly one playback per call; a second request would fail here even if the first one
        // were right.
        ASSERT_EQ(output.calls.size(), 1u) << c.type;
        EXPECT_EQ(output.calls[0], c.call) << c.type;
    }
    EXPECT_TRUE(messages.shown.empty());
    output.calls.clear();
    // The last argument makes the same burst type ask for playback with a marker instead of the
    // plain loop.
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 16, 1), 1);
    EXPECT_EQ(output.calls.at(0), "marker 4096");
}

// The periodic noises play one sequence at the record's level and leave their spectrum in the
// generator work buffer for the analysis.
TEST_F(GenerateSignalTest, PeriodicNoisesPlayOneSequence) {
    struct Case { int type; double rmsShare; };
    setup.SequenceLength = 16384;
    setup.LevelScale = 0.25f;
    setup.Level = -6;
    // The level scale and the level in dB multiply: 0.25 * 0.501 is about 0.125. Types 3 and 4
    // have this as their rms value, type 5 only 0.8 of it.
    const double A = 0.25 * std::pow(10.0, -6 / 20.0);
    for (Case c : {Case{3, 1.0}, Case{4, 1.0}, Case{5, 0.8}}) {
        output.calls.clear();
        EXPECT_EQ(GenerateSignal(&setup, work.data(), c.type, 0), 1) << c.type;
        ASSERT_EQ(output.calls.size(), 1u);
        EXPECT_EQ(output.calls[0], "loop 2 16384") << c.type;
        const float* x = setup.OutputBuffer;
        double sum = 0;
        for (int i = 0; i < 16384; ++i) sum += double(x[i]) * x[i];
        EXPECT_NEAR(std::sqrt(sum / 16384), A * c.rmsShare, 0.01 * A) << c.type;
        EXPECT_LE(Peak(x, 16384), 0.9995) << c.type;
        // Transforms a copy, since RealFft overwrites its input. The odd step of 509 lands on even
        // and odd slots in turn, so both real and imaginary parts are compared.
        std::vector<float> spectrum(x, x + 16384);
        RealFft(spectrum.data(), 16384);
        for (int k = 0; k < 16384; k += 509) ASSERT_FLOAT_EQ(work[k], spectrum[k]) << c.type << " " << k;
    }
}

TEST_F(GenerateSignalTest, RefusalsAndTheirMessages) {
    // The limit is strict: exactly 24000 Hz at 48000 is refused, just like 30000. Each row breaks
    // one condition only, so the message can be tied to it.
    struct Case { int type; float sineFr; float burstFr; int rate; const char* message; };
    const Case cases[] = {
        {6, 24000, 1000, 48000, "Generator setup error: sine frequency < samplerate/2"},
        {9, 30000, 1000, 48000, "Generator setup error: sine frequency < samplerate/2"},
        {15, 1000, 24000, 48000, "Generator setup error: burst sine frequency < samplerate/2"},
        {16, 1000, 30000, 48000, "Generator setup error: burst sine frequency < samplerate/2"},
        {12, 1000, 1000, 48000, "Choose proper generator type"},
        {42, 1000, 1000, 48000, "Choose proper generator type"},
        {6, 1000, 1000, 44100, "Output device absent or unsuported format: 44100Hz, 16 bits"},
    };
    output.refusedRate = 44100;
    for (const Case& c : cases) {
        messages.shown.clear();
        output.calls.clear();
        setup.SineFr = c.sineFr;
        setup.BurstSineFr = c.burstFr;
        setup.SampleRate = c.rate;
        EXPECT_EQ(GenerateSignal(&setup, work.data(), c.type, 0), 0) << c.type;
        ASSERT_EQ(messages.shown.size(), 1u) << c.type;
        EXPECT_EQ(messages.shown[0], c.message);
        // The refusal comes before any playback request, so nothing is started.
        EXPECT_TRUE(output.calls.empty());
    }
    // External: nothing at all.
    messages.shown.clear();
    // Type 0 must return before the output is closed, so the count of closes may not change and
    // whatever is open stays open.
    const int closes = output.closes;
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 0, 0), 0);
    EXPECT_EQ(output.closes, closes);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GenerateSignalTest, DimBelow32kHzIsNoSuccess) {
    setup.SampleRate = 22050;
    setup.MultitoneType = 4;
    setup.SequenceLength = 16384;
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 8, 0), 0);
    EXPECT_TRUE(output.calls.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Generator setup error: DIM test signal needs samplerate >= 32000");
    // Only the rate changes, which shows that it alone caused the refusal and that a refused call
    // leaves the setup usable.
    setup.SampleRate = 48000;
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 8, 0), 1);
    EXPECT_EQ(output.calls.at(0), "loop 2 16384");
}

TEST_F(GenerateSignalTest, WritesBackTheFrequenciesThatPlay) {
    setup.SineFr = 1000.5f;
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 6, 0), 1);
    const double df = 48000.0 / setup.BufferLength;
    // GenerateSignal overwrites the requested frequency in the setup with the one that fits the
    // buffer in whole cycles, so the stored value divided by the spacing must be a whole number.
    EXPECT_NEAR(setup.SineFr / df, std::round(1000.5 / df), 1e-3);

    setup.TwoSineType = 2;
    setup.SineFr1User = 999.9f;
    setup.SineFr2User = 2000.1f;
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 7, 0), 1);
    EXPECT_NEAR(setup.SineFr1User / df, std::round(999.9 / df), 1e-3);
    EXPECT_NEAR(setup.SineFr2User / df, std::round(2000.1 / df), 1e-3);

    // A one-channel setup is warned about and still plays.
    setup.NumChannels = 1;
    messages.shown.clear();
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 11, 0), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Chanels != 2");
    // The warning does not change the channel count: the output is asked for one channel. back()
    // is used because the two earlier calls are recorded as well.
    EXPECT_EQ(output.calls.back(), "loop 1 19200");
}

TEST(GenerateSignalWithoutEngine, ReportsTheDeviceAbsent) {
    RecordingMessages messages;
    GeneratorSettings setup;
    std::vector<float> excitation(setup.BufferLength), work(setup.BufferLength);
    setup.OutputBuffer = excitation.data();
    // With no output installed the call fails with the same message as a refused format. This
    // relies on the other tests having restored the previous output.
    EXPECT_EQ(GenerateSignal(&setup, work.data(), 6, 0), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Output device absent or unsuported format: 48000Hz, 16 bits");
}

TEST(StoreExcitationSpectrum, TransformsTheExcitationIntoTheWorkBuffer) {
    GeneratorSettings setup;
    setup.SequenceLength = 1024;
    std::vector<float> x(1024), w(1024);
    // A real cosine splits evenly between the positive and negative frequency, which is why an
    // amplitude of 1 appears as 0.5. Slots 16 and 17 are the real and imaginary parts of bin 8;
    // slot 18 belongs to bin 9 and must be empty.
    for (int i = 0; i < 1024; ++i) x[i] = float(std::cos(2 * kPi * 8 * i / 1024));
    StoreExcitationSpectrum(&setup, x.data(), w.data());
    EXPECT_NEAR(w[16], 0.5f, 1e-6f); // bin 8, forward transform scaled by 1/n
    EXPECT_NEAR(w[17], 0.0f, 1e-6f);
    EXPECT_NEAR(w[18], 0.0f, 1e-6f);
}

} // namespace
