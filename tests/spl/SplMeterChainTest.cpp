// tests/spl/SplMeterChainTest.cpp — the integrating meter's chain fed synthetic blocks and held
// against IEC 61672-1: frequency weightings, Fast and Slow toneburst responses, sound exposure,
// Impulse rise and decay, C-weighted peak of single cycles, a DC offset and the calibration.
#include "core/SettingsRecords.h"
#include "spl/SplMeterChain.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kFs = 48000;

std::vector<float> Sine(double f, double seconds, double amplitude = 0.5, double offset = 0) {
    std::vector<float> x(std::size_t(seconds * kFs + 0.5));
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = float(offset + amplitude * std::sin(2 * kPi * f * double(i) / kFs));
    return x;
}

CSplMeterChain Chain(int spl, int leq) {
    CSplMeterChain c;
    c.SetWeightings(spl, leq);
    c.SetupAveragers(kFs);
    c.DesignFilters(kFs);
    c.ResetMeasurement();
    return c;
}

// Feeds the signal in 100 ms blocks, the last one shorter when it does not divide.
void Feed(CSplMeterChain& c, const std::vector<float>& x, float calibration = 0) {
    for (std::size_t at = 0; at < x.size(); at += kFs / 10)
        c.ProcessBlock(x.data() + at, int(std::min<std::size_t>(kFs / 10, x.size() - at)), calibration);
}

// A sine of amplitude 0.5 reads 10 log10(0.125) = -9.03 dB unweighted.
const double kSineLevel = 10 * std::log10(0.125);

}  // namespace

TEST(SplMeterChain, SinesFollowTheWeightingsWithinClass1) {
    // Nominal A and C weightings of IEC 61672-1 and the class 1 limits (upper, lower).
    struct Case {
        double f, a, c, up, down;
    } cases[] = {{31.5, -39.4, -3.0, 1.5, 1.5}, {63, -26.2, -0.8, 1.0, 1.0}, {125, -16.1, -0.2, 1.0, 1.0},
                 {250, -8.6, 0.0, 1.0, 1.0},    {500, -3.2, 0.0, 1.0, 1.0},  {1000, 0.0, 0.0, 0.7, 0.7},
                 {2000, 1.2, -0.2, 1.0, 1.0},   {4000, 1.0, -0.8, 1.0, 1.0}, {8000, -1.1, -3.0, 1.5, 2.5},
                 {12500, -4.3, -6.2, 2.0, 5.0}, {16000, -6.6, -8.5, 2.5, 16.0}};
    for (const Case& k : cases) {
        const std::vector<float> x = Sine(k.f, 8.0);  // Slow settles to 0.003 dB in 8 time constants
        for (int letter : {'A', 'C', 'Z'}) {
            CSplMeterChain c = Chain(letter, letter);
            Feed(c, x);
            const double nominal = kSineLevel + (letter == 'A' ? k.a : letter == 'C' ? k.c : 0.0);
            const double up = letter == 'Z' ? 0.1 : k.up, down = letter == 'Z' ? (k.f < 40 ? 0.2 : 0.1) : k.down;
            for (float level : {c.Levels().leq, c.Levels().slow}) {
                EXPECT_LE(level, nominal + up) << char(letter) << " " << k.f;
                EXPECT_GE(level, nominal - down) << char(letter) << " " << k.f;
            }
        }
    }
}

TEST(SplMeterChain, ToneburstsOfFastAndSlowAndTheirExposureMatchTheStandard) {
    // 4 kHz tonebursts: the maximum Fast and Slow levels and the sound exposure relative to
    // the steady signal (IEC 61672-1 toneburst table), with class 1 limits.
    struct Case {
        double ms, fast, slow, exposure, tolerance;
    } cases[] = {{1000, 0.0, -2.0, 0.0, 0.5},   {500, -0.1, -4.1, -3.0, 0.5}, {200, -1.0, -7.4, -7.0, 0.5},
                 {100, -2.6, -10.2, -10.0, 0.5}, {50, -4.8, -13.1, -13.0, 0.5}, {20, -8.3, -17.0, -17.0, 0.5},
                 {10, -11.1, -20.0, -20.0, 0.5}, {5, -14.1, -23.0, -23.0, 1.0}, {2, -18.0, -27.0, -27.0, 1.0},
                 {1, -21.0, -30.0, -30.0, 1.0}, {0.5, -24.0, -33.0, -33.0, 1.5}};
    CSplMeterChain steady = Chain('A', 'A');
    Feed(steady, Sine(4000, 10.0));
    const double reference = steady.Levels().slow;  // LA of the steady tone
    for (const Case& k : cases) {
        const std::size_t burst = std::size_t(k.ms * kFs / 1000 + 0.5);  // whole cycles of 12 samples
        std::vector<float> x(std::size_t(kFs) + burst + 10 * std::size_t(kFs), 0.0f);
        const std::vector<float> tone = Sine(4000, double(burst) / kFs);
        std::copy(tone.begin(), tone.end(), x.begin() + kFs);
        CSplMeterChain c = Chain('A', 'A');
        // A block ends where the burst ends: the maxima are read at block ends.
        c.ProcessBlock(x.data(), kFs, 0);
        c.ProcessBlock(x.data() + kFs, int(burst), 0);
        c.ProcessBlock(x.data() + kFs + burst, int(x.size() - kFs - burst), 0);
        EXPECT_NEAR(c.Levels().fastMax - reference, k.fast, k.tolerance) << "Fast " << k.ms << " ms";
        EXPECT_NEAR(c.Levels().slowMax - reference, k.slow, k.tolerance) << "Slow " << k.ms << " ms";
        // Sound exposure over the whole record against a second of the steady tone.
        const double seconds = double(x.size()) / kFs;
        const double exposure = c.Levels().leq + 10 * std::log10(seconds);
        EXPECT_NEAR(exposure - reference, k.exposure, k.tolerance) << "SEL " << k.ms << " ms";
    }
}

TEST(SplMeterChain, ImpulseRisesIn35MsAndDecaysOverOneAndAHalfSeconds) {
    CSplMeterChain steady = Chain('Z', 'Z');
    Feed(steady, Sine(1000, 3.0));
    const double level = steady.Levels().impulse;
    EXPECT_NEAR(level, kSineLevel, 0.1);

    CSplMeterChain rise = Chain('Z', 'Z');
    const std::vector<float> on = Sine(1000, 0.035);
    rise.ProcessBlock(on.data(), int(on.size()), 0);
    EXPECT_NEAR(rise.Levels().impulse - level, 10 * std::log10(1 - std::exp(-1.0)), 0.15);

    const std::vector<float> silence(std::size_t(kFs) * 3 / 2, 0.0f);
    CSplMeterChain decay = Chain('Z', 'Z');
    Feed(decay, Sine(1000, 3.0));
    decay.ProcessBlock(silence.data(), int(silence.size()), 0);
    // 1.5 s after the end the level is 1/e lower: 4.34 dB, the 2.9 dB/s of the standard.
    EXPECT_NEAR(decay.Levels().impulse - level, -10 * std::log10(std::exp(1.0)), 0.15);
}

TEST(SplMeterChain, CPeakOfSingleCyclesAndHalfCycles) {
    // IEC 61672-1: LCpk - LC of one cycle and of half cycles, with class 1 limits.
    struct Case {
        double f;
        int halfCycles;
        double sign, expected, tolerance;
    } cases[] = {{31.5, 2, 1, 2.5, 1.5}, {500, 2, 1, 3.5, 1.0}, {8000, 2, 1, 3.4, 2.0},
                 {500, 1, 1, 2.4, 1.0},  {500, 1, -1, 2.4, 1.0}};
    for (const Case& k : cases) {
        CSplMeterChain steady = Chain('C', 'C');
        Feed(steady, Sine(k.f, 8.0));
        const double lc = steady.Levels().slow;
        const std::size_t n = std::size_t(k.halfCycles * kFs / (2 * k.f) + 0.5);
        std::vector<float> x(std::size_t(kFs) / 2 + n + std::size_t(kFs) / 2, 0.0f);
        for (std::size_t i = 0; i < n; ++i)
            x[std::size_t(kFs) / 2 + i] = float(k.sign * 0.5 * std::sin(2 * kPi * k.f * double(i) / kFs));
        CSplMeterChain c = Chain('C', 'C');
        Feed(c, x);
        EXPECT_NEAR(c.Levels().peakMax - lc, k.expected, k.tolerance) << k.f << " Hz, " << k.halfCycles << " half cycles";
    }
}

TEST(SplMeterChain, ADcOffsetLeavesTheReadingOfASine) {
    CSplMeterChain plain = Chain('A', 'Z');
    Feed(plain, Sine(1000, 8.0));
    CSplMeterChain offset = Chain('A', 'Z');
    Feed(offset, Sine(1000, 8.0, 0.5, 0.25));
    EXPECT_NEAR(offset.Levels().slow, plain.Levels().slow, 0.02);
    EXPECT_NEAR(offset.Levels().leq, plain.Levels().leq, 0.05);
}

TEST(SplMeterChain, SilenceReadsMinus200AndLeavesTheMaximaAtMinus100) {
    CSplMeterChain c = Chain('A', 'A');
    Feed(c, std::vector<float>(kFs, 0.0f));
    const SplMeterLevels& l = c.Levels();
    for (float v : {l.leq, l.impulseLeq, l.impulse, l.fast, l.slow, l.peak, l.peakMax, l.fastMin, l.slowMin, l.impulseMin})
        EXPECT_EQ(v, -200.0f);
    EXPECT_EQ(l.fastMax, -100.0f);
    EXPECT_EQ(l.slowMax, -100.0f);
    EXPECT_EQ(l.impulseMax, -100.0f);
}

TEST(SplMeterChain, TheShownWeightingSwitchesToExtremesTrackedAllAlong) {
    CSplMeterChain c = Chain('Z', 'Z');
    Feed(c, Sine(1000, 1.0));
    Feed(c, std::vector<float>(kFs, 0.0f));
    for (int letter : {'S', 'F', 'I'}) {
        EXPECT_GT(c.TimeWeightedMax(letter), c.TimeWeighted(letter)) << char(letter);
        EXPECT_LT(c.TimeWeightedMin(letter), c.TimeWeightedMax(letter)) << char(letter);
    }
    EXPECT_EQ(c.TimeWeighted('F'), c.Levels().fast);
    EXPECT_EQ(c.TimeWeighted('S'), c.Levels().slow);
    EXPECT_EQ(c.TimeWeighted('I'), c.Levels().impulse);
}

TEST(SplMeterChain, CalibrationComesFromTheMicrophoneChannel) {
    DeviceSettings d;
    d.LineInFSmV = 2000;
    d.RightLineInFSmV = 500;
    d.ExtLeftGain = 2;
    d.ExtRightGain = 10;
    d.MicSens = 50;
    // 94 dB SPL is 1 Pa; a 50 mV/Pa microphone at 1 V full scale reads 1 Pa as 0.05 of it.
    d.MicChannel = 0;
    EXPECT_NEAR(SplCalibration(d), 20 * std::log10(1000.0) - 20 * std::log10(50 * 0.00002), 1e-4);
    d.MicChannel = 1;
    EXPECT_NEAR(SplCalibration(d), 20 * std::log10(50.0) - 20 * std::log10(50 * 0.00002), 1e-4);
    CSplMeterChain c = Chain('Z', 'Z');
    Feed(c, Sine(1000, 8.0, 0.05 * std::sqrt(2.0)), SplCalibration(d));
    // 0.05 RMS of 50 mV full scale (500 / 10) is 2.5 mV: 0.05 Pa, 68 dB SPL.
    EXPECT_NEAR(c.Levels().slow, 20 * std::log10(0.05 * 50 / 50 / 0.00002), 0.05);
}
