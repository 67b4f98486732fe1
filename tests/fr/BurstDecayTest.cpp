// Burst decay: a unit impulse gives back the Gaussian burst's own envelope, a two-pole
// resonator decays at its analytic rate per period, the frequency limits are clamped in
// their order, a late peak counts as sample 0, and the spread spectrum mirrors the packed one.
#include "fr/BurstDecay.h"
#include "LinearMicCurve.h"
#include "dsp/MathConstants.h"

#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace {


class CountingProgress : public BurstProgress {
public:
    void SetRange(int low, int high) override { range = high - low; }
    void SetText(const std::string& shown) override { text = shown; }
    void StepIt() override { ++steps; }
    int range = -1, steps = 0;
    std::string text;
};

}  // namespace

// The whole table of two resonators against the stated algorithm in double precision
// (fixtures/make_burst_reference.py), down to 60 dB below the table's peak where the single
// precision of the transforms still holds 0.05 dB.
TEST(BurstDecay, TableMatchesTheReference) {
    std::ifstream in(KELVO_FIXTURE_DIR "/burst_reference.txt");
    std::string word;
    int fs = 0, count = 0;
    in >> word >> fs >> count;
    std::vector<float> record(static_cast<std::size_t>(count));
    for (float& v : record)
        in >> v;
    int cases = 0;
    while (in >> word && word == "case") {
        ++cases;
        float fLow, fHigh;
        int periods, steps, resolution, perOctave, frequencies;
        in >> fLow >> fHigh >> periods >> steps >> resolution >> perOctave >> frequencies;
        BurstDecayResult result;
        ComputeBurstDecay(result, record.data(), count, static_cast<float>(fs), fLow, fHigh, periods, steps,
                          resolution, perOctave, false, nullptr);
        ASSERT_EQ(result.numFrequencies, frequencies) << fLow;
        for (int k = 0; k < frequencies; ++k) {
            double f;
            in >> f;
            EXPECT_NEAR(result.frequencies[k], f, 1e-4 * f) << k;
        }
        std::vector<double> expected(static_cast<std::size_t>(periods * steps * frequencies));
        for (double& v : expected)
            in >> v;
        const double peak = *std::max_element(expected.begin(), expected.end());
        int compared = 0;
        for (int s = 0; s < periods * steps; ++s)
            for (int k = 0; k < frequencies; ++k) {
                const double e = expected[static_cast<std::size_t>(s * frequencies + k)];
                if (e < peak - 60)
                    continue;
                ++compared;
                ASSERT_NEAR(result.Level(s, k), e, 0.05) << "case " << cases << " slice " << s << " f " << result.frequencies[k];
            }
        EXPECT_GT(compared, periods * steps * frequencies / 4) << cases;
    }
    EXPECT_EQ(cases, 2) << "missing fixture";
}

// The response to a burst of a unit impulse is the burst: its envelope power exp(-2 (a n)^2),
// a = (2 pi f / fs) / q, read between whole samples by linear interpolation.
TEST(BurstDecay, UnitImpulseGivesTheBurstsOwnEnvelope) {
    const int fs = 48000;
    std::vector<float> record(8192, 0.0f);
    record[0] = 1;
    struct Case { int resolution; int stepsPerPeriod; };
    for (Case c : {Case{3, 3}, Case{6, 2}}) {
        BurstDecayResult result;
        CountingProgress progress;
        ComputeBurstDecay(result, record.data(), 8192, fs, 200, 2000, 20, c.stepsPerPeriod, c.resolution, 12, false,
                          &progress);
        ASSERT_EQ(result.numFrequencies, 40) << "200 Hz up to 2 kHz, 12 per octave";
        EXPECT_EQ(progress.range, 40);
        EXPECT_EQ(progress.steps, 40);
        EXPECT_EQ(progress.text, "Wait few seconds\n\nfor burst response calculation!");
        const double edge = std::pow(2.0, 1.0 / (2 * c.resolution));
        const double q = 2 / (edge - 1 / edge);
        for (int k : {0, 17, 39}) {
            const double f = result.frequencies[k];
            EXPECT_NEAR(f, 200 * std::pow(2.0, k / 12.0), 1e-3 * f);
            const double a = kTwoPi * f / fs / q;
            for (int s = 0; s < result.numSlices; ++s) {
                const double x = s * fs / (f * c.stepsPerPeriod);
                const double lower = std::floor(x), upper = std::ceil(x);
                const double e0 = std::exp(-2 * a * a * lower * lower), e1 = std::exp(-2 * a * a * upper * upper);
                const double expected = 10 * std::log10(e0 + (e1 - e0) * (x - lower));
                if (expected < -80)
                    break;
                ASSERT_NEAR(result.Level(s, k), expected, 0.02) << c.resolution << " k " << k << " slice " << s;
            }
        }
    }
}

// y[n] = x[n] + 2 r cos(w0) y[n-1] - r^2 y[n-2] rings at w0 with an envelope r^n: once the
// burst has passed, its level falls 20 log10(r) fs / f0 dB per period at f0.
TEST(BurstDecay, ResonatorDecaysAtItsRatePerPeriod) {
    const int fs = 48000;
    const double f0 = 40 * std::pow(2.0, 56 / 12.0);  // a grid frequency
    struct Case { double dbPerPeriod; int resolution; };
    for (Case c : {Case{-1.0, 3}, Case{-2.5, 3}, Case{-1.0, 6}}) {
        const double r = std::pow(10.0, c.dbPerPeriod / 20 * f0 / fs);
        std::vector<double> y(48000, 0.0);
        for (int n = 0; n < 48000; ++n)
            y[n] = (n == 0) + (n > 0 ? 2 * r * std::cos(kTwoPi * f0 / fs) * y[n - 1] : 0) - (n > 1 ? r * r * y[n - 2] : 0);
        const std::vector<float> record(y.begin(), y.end());
        BurstDecayResult result;
        ComputeBurstDecay(result, record.data(), 48000, fs, 40, 20000, 30, 3, c.resolution, 12, false, nullptr);
        ASSERT_NEAR(result.frequencies[56], f0, 0.05);
        const int first = (c.resolution == 3 ? 8 : 12) * 3, last = 20 * 3;
        const double slope = (result.Level(last, 56) - result.Level(first, 56)) / ((last - first) / 3.0);
        EXPECT_NEAR(slope, c.dbPerPeriod, 0.05) << c.dbPerPeriod << " resolution " << c.resolution;
    }
}

TEST(BurstDecay, FrequencyLimitsClampInOrder) {
    struct Case { int count; float fs, fLow, fHigh; int frequencies; float first; };
    const Case cases[] = {
        {48000, 48000, 40, 20000, 108, 40},        // the defaults
        {256, 48000, 40, 20000, 78, 225},          // a short stretch raises fLow to 1.2 fs / N
        {48000, 48000, 1000, 1200, 13, 1000},      // fHigh raised to 2 fLow first
        {48000, 48000, 15000, 19000, 6, 15000},    // then cut to fs / 2.35
        {256, 48000, 40, 100, 0, 0},               // fLow raised above fHigh: no grid
        {48000, 48000, 5, 100, 28, 20},            // fLow at least 20 Hz
        {48000, 48000, 5, 8, 0, 0},                // fHigh doubled to 10 Hz before fLow rises to 20 Hz
    };
    std::vector<float> record(48000, 0.0f);
    record[0] = 1;
    for (const Case& c : cases) {
        BurstDecayResult result;
        ComputeBurstDecay(result, record.data(), c.count, c.fs, c.fLow, c.fHigh, 20, 1, 3, 12, false, nullptr);
        ASSERT_EQ(result.numFrequencies, c.frequencies) << c.fLow << "-" << c.fHigh << " N " << c.count;
        EXPECT_EQ(result.levels.size(), static_cast<std::size_t>(20 * c.frequencies));
        if (c.frequencies > 0) {
            EXPECT_FLOAT_EQ(result.frequencies[0], c.first);
            EXPECT_LE(result.frequencies.back(), std::min(std::max(c.fHigh, 2 * c.fLow), c.fs / 2.35f));
        }
    }
}

// A peak beyond sample 512 or beyond the middle of the stretch counts as sample 0: the first
// slice then lies before the impulse arrives and reads far below the burst's centre.
TEST(BurstDecay, LatePeakCountsAsSampleZero) {
    struct Case { int count; int impulseAt; bool centred; };
    for (Case c : {Case{4096, 300, true}, Case{4096, 600, false}, Case{512, 300, false}, Case{512, 200, true}}) {
        std::vector<float> record(static_cast<std::size_t>(c.count), 0.0f);
        record[static_cast<std::size_t>(c.impulseAt)] = 1;
        BurstDecayResult result;
        ComputeBurstDecay(result, record.data(), c.count, 48000, 2000, 4000, 20, 1, 3, 12, false, nullptr);
        ASSERT_GT(result.numFrequencies, 0);
        if (c.centred)
            EXPECT_NEAR(result.Level(0, 0), 0.0, 0.01) << c.count << "/" << c.impulseAt;
        else
            EXPECT_LT(result.Level(0, 0), -20.0) << c.count << "/" << c.impulseAt;
    }
}

// The microphone curve comes off every level of each frequency inside the curve, and only
// when both the analysis asks for it and the curve is in use for responses.
TEST(BurstDecay, MicrophoneCurveComesOffEachFrequency) {
    std::vector<float> record(8192, 0.0f);
    record[0] = 1;
    record[40] = -0.3f;
    BurstDecayResult plain;
    ComputeBurstDecay(plain, record.data(), 8192, 48000, 200, 2000, 20, 2, 3, 12, false, nullptr);
    ASSERT_EQ(plain.numFrequencies, 40);
    struct Case { bool useFrComp; int useMicComp; bool compensated; };
    for (Case c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}}) {
        const LinearMicCurve mic(100, 1100, 0.004f, c.useMicComp);  // 0 .. 4 dB, none above 1.1 kHz
        BurstDecayResult result;
        ComputeBurstDecay(result, record.data(), 8192, 48000, 200, 2000, 20, 2, 3, 12, c.useFrComp, nullptr);
        ASSERT_EQ(result.numFrequencies, plain.numFrequencies);
        for (int k = 0; k < result.numFrequencies; ++k) {
            const float f = result.frequencies[k];
            const float expected = c.compensated ? mic.ValueAt(f) : 0.0f;
            for (int s = 0; s < result.numSlices; ++s)
                ASSERT_NEAR(plain.Level(s, k) - result.Level(s, k), expected, 1e-3)
                    << "use " << c.useFrComp << "/" << c.useMicComp << " at " << f << " Hz, slice " << s;
        }
    }
}

TEST(BurstDecay, NormalizedPeakIsZeroAndSilenceIsMinus300) {
    std::vector<float> record(4096, 0.0f);
    BurstDecayResult silent;
    ComputeBurstDecay(silent, record.data(), 4096, 48000, 1000, 4000, 20, 1, 3, 12, false, nullptr);
    ASSERT_GT(silent.numFrequencies, 0);
    EXPECT_EQ(*std::max_element(silent.levels.begin(), silent.levels.end()), -300.0f);
    record[100] = 0.5f;
    record[101] = -0.25f;
    BurstDecayResult result;
    ComputeBurstDecay(result, record.data(), 4096, 48000, 1000, 4000, 20, 2, 3, 12, false, nullptr);
    result.NormalizeToPeak();
    EXPECT_EQ(*std::max_element(result.levels.begin(), result.levels.end()), 0.0f);
}

// The envelope is read from a buffer sized for the first, longest transform: once the
// transform shrinks, the values past its end are a lower frequency's. A read that reaches the
// end with either index, or starts before the beginning, holds the transform's own last or
// first value.
TEST(BurstDecay, EnvelopeReadsStayInsideTheTransform) {
    const float buffer[] = {1, 3, 7, 15, 100, 200};  // a transform of 4, then stale values
    const int m = 4;
    struct Case { int c0; float x; float expected; };
    const Case cases[] = {
        {0, 0.0f, 1},     // whole samples
        {1, 0.5f, 5},     // halfway between 3 and 7
        {2, 0.25f, 9},    // a quarter of the way from 7 to 15
        {3, 0.0f, 15},    // the last value itself
        {3, 0.5f, 15},    // the upper index reaches the end
        {3, 1.0f, 15},    // the lower index reaches the end
        {2, 3.5f, 15},    // both far past it
        {0, -0.5f, 1},    // the lower index before the start
        {-2, 0.5f, 1},    // both before it
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ReadBurstEnvelope(buffer, m, c.c0, c.x), c.expected) << "c0 " << c.c0 << " x " << c.x;
}

TEST(BurstDecay, ExpandedSpectrumMirrorsThePackedOne) {
    const int n = 64;
    std::vector<float> x(2 * n, 0.0f), packed(n);
    for (int i = 0; i < n; ++i)
        x[i] = packed[i] = static_cast<float>(std::sin(0.3 * i) + 0.1 * i);
    RealFft(packed.data(), n);
    ExpandRealSpectrum(x.data(), n);
    EXPECT_EQ(x[0], packed[0]);
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_EQ(x[n], packed[1]);
    EXPECT_EQ(x[n + 1], 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        EXPECT_EQ(x[2 * k], packed[2 * k]);
        EXPECT_EQ(x[2 * k + 1], packed[2 * k + 1]);
        EXPECT_EQ(x[2 * (n - k)], packed[2 * k]);
        EXPECT_EQ(x[2 * (n - k) + 1], -packed[2 * k + 1]);
    }
}
