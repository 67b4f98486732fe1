// Tests of the averagers: the linear-to-exponential hand-over, the Impulse weighting's
// rise and fall, and the tone-burst responses of IEC 61672-1 for Fast, Slow and Impulse.
#include "dsp/Averager.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

namespace {


// The owners' coefficients for a feed rate fs.
void SetExponential(ExpAverager& a, double seconds, double fs) { a.alpha = 1 / (1 + seconds * fs); }
void SetImpulse(ImpulseAverager& a, double fs) {
    a.riseAlpha = 1 - std::exp(-1 / (0.035 * fs));
    a.decayAlpha = 1 - std::exp(-1 / (1.5 * fs));
}

// The largest output, in dB relative to the steady level of the same tone, of an averager
// fed a 4 kHz tone burst of `burstSeconds` from rest.
double BurstResponseDb(Averager& a, double burstSeconds, double fs) {
    const double f = 4000;
    a.Reset();
    double steady = 0;
    for (int i = 0; i < int(20 * fs); ++i) steady = a.AddSquare(std::sin(2 * kPi * f * i / fs));
    a.Reset();
    const int burst = int(std::lround(burstSeconds * fs));
    double peak = 0;
    for (int i = 0; i < burst + int(fs); ++i) {
        const double x = i < burst ? std::sin(2 * kPi * f * i / fs) : 0.0;
        peak = std::max(peak, a.AddSquare(x));
    }
    return 10 * std::log10(peak / steady);
}

}  // namespace

TEST(Averager, EveryKindStartsAtZeroAndResetsToIt) {
    std::unique_ptr<Averager> kinds[] = {std::make_unique<LinAverager>(), std::make_unique<ExpAverager>(),
                                         std::make_unique<ImpulseAverager>()};
    for (auto& a : kinds) {
        EXPECT_EQ(a->Get(), 0.0);
        a->Add(5);
        EXPECT_NE(a->Get(), 0.0);
        a->Reset();
        EXPECT_EQ(a->Get(), 0.0);
    }
}

// A block through AddAll leaves each kind where the same values one by one through Add do,
// across the linear mean's hand-over and the Impulse weighting's turn from rise to fall, in
// blocks of uneven length.
TEST(Averager, AddAllFollowsAddValueByValue) {
    LinAverager linA, linB;
    linA.maxCount = linB.maxCount = 700;
    linA.alpha = linB.alpha = 0.01;
    ExpAverager expA, expB;
    expA.alpha = expB.alpha = 0.003;
    ImpulseAverager impA, impB;
    SetImpulse(impA, 4800);
    SetImpulse(impB, 4800);
    std::vector<double> x(3000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i < 1200 ? 1.0 : 0.01) * (1.5 + std::sin(0.37 * double(i)));
    Averager* one[] = {&linA, &expA, &impA};
    Averager* block[] = {&linB, &expB, &impB};
    for (int k = 0; k < 3; ++k) {
        for (double v : x) one[k]->Add(v);
        for (std::size_t at = 0, n = 1; at < x.size(); at += n, n = n * 3 + 1)
            block[k]->AddAll(x.data() + at, int(std::min(n, x.size() - at)));
        EXPECT_NEAR(block[k]->Get(), one[k]->Get(), 1e-12 * one[k]->Get()) << k;
    }
    EXPECT_EQ(linB.count, 700);
}

TEST(LinAverager, ArithmeticMeanThenExponentialWithoutAJump) {
    LinAverager a;
    EXPECT_EQ(a.Add(4), 4);  // a fresh averager returns its first value
    EXPECT_EQ(a.Add(2), 3);
    EXPECT_EQ(a.AddSquare(3), 5);  // (4 + 2 + 9) / 3

    LinAverager b;
    b.maxCount = 3;
    b.alpha = 0.25;
    const double expected[] = {1, 1.5, 2, 3.25};
    const double input[] = {1, 2, 3, 7};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(b.Add(input[i]), expected[i]) << i;
    EXPECT_EQ(b.count, 3);  // sum and count stay once exponential
    EXPECT_EQ(b.sum, 6);

    // Reset keeps the coefficients: the linear phase starts again.
    b.Reset();
    EXPECT_EQ(b.maxCount, 3);
    EXPECT_EQ(b.alpha, 0.25);
    EXPECT_EQ(b.Add(8), 8);
    EXPECT_EQ(b.Add(0), 4);
}

TEST(LinAverager, IntegrationTimeGivesTheMeanOfItsSamplesThenTheirWeight) {
    const double fs = 1000, seconds = 0.5;
    LinAverager a;
    a.maxCount = seconds * fs;
    a.alpha = 1 / (seconds * fs + 1);
    double sum = 0;
    for (int i = 0; i < 500; ++i) {
        sum += i;
        a.Add(i);
    }
    EXPECT_DOUBLE_EQ(a.Get(), sum / 500);
    const double before = a.Get();
    EXPECT_DOUBLE_EQ(a.Add(1000), before + (1000 - before) / 501);
}

TEST(ExpAverager, AlphaOneFollowsTheInput) {
    ExpAverager a;
    a.alpha = 1;
    for (double x : {3.0, -1.0, 7.5}) EXPECT_EQ(a.Add(x), x);
    EXPECT_EQ(a.AddSquare(3), 9);
}

TEST(ImpulseAverager, StartCoefficientsKeepOutputOnTheRisingAverage) {
    ImpulseAverager a;  // decayAlpha 1: the output drops straight to the rising average
    const double input[] = {1, 0, 0, 5, 0, 2};
    for (double x : input) {
        a.Add(x);
        EXPECT_EQ(a.output, a.rising);
    }
}

TEST(ImpulseAverager, RiseAndDecayAreTheAnalyticExponentials) {
    const double fs = 48000;
    ImpulseAverager a;
    SetImpulse(a, fs);
    // Rise from rest under a constant input: 1 - exp(-t / 35 ms), the output on it.
    const int riseSamples = int(fs);
    for (int i = 1; i <= riseSamples; ++i) {
        a.Add(1);
        if (i % 4800 == 0) {
            EXPECT_NEAR(a.output, 1 - std::exp(-i / (0.035 * fs)), 1e-9) << i;
        }
    }
    // Then silence: the rising average falls by r = exp(-1 / (35 ms fs)) a sample and the
    // output, above it, moves toward it by d = 1 - q, q = exp(-1 / (1.5 s fs)):
    //   out[n] = q^n out[0] + d r rising[0] (q^n - r^n) / (q - r).
    const double r = std::exp(-1 / (0.035 * fs)), q = std::exp(-1 / (1.5 * fs)), d = 1 - q;
    const double out0 = a.output, rising0 = a.rising;
    for (int n = 1; n <= int(2 * fs); ++n) {
        a.Add(0);
        if (n % 4800 == 0) {
            const double expected = std::pow(q, n) * out0 + d * r * rising0 * (std::pow(q, n) - std::pow(r, n)) / (q - r);
            EXPECT_NEAR(a.output, expected, 1e-9 * out0) << n;
        }
    }
    // Well after the stop it falls at the 1.5 s time constant: 2.9 dB a second.
    const double level1 = a.output;
    for (int n = 0; n < int(fs); ++n) a.Add(0);
    EXPECT_NEAR(10 * std::log10(a.output / level1), -10 / std::log(10.0) / 1.5, 1e-3);
}

// IEC 61672-1, Table 4: the reference tone-burst responses, in dB, of the time weightings.
TEST(Averager, ToneBurstResponsesOfIec61672) {
    const double fs = 48000;
    struct Case {
        const char* weighting;
        double burstMs;
        double deltaDb;
    };
    const Case cases[] = {
        {"F", 1000, 0.0},   {"F", 500, -0.1},   {"F", 200, -1.0},   {"F", 100, -2.6},  {"F", 50, -4.8},
        {"F", 20, -8.3},    {"F", 10, -11.1},   {"F", 5, -14.1},    {"F", 2, -18.0},   {"F", 1, -21.0},
        {"S", 1000, -2.0},  {"S", 500, -4.1},   {"S", 200, -7.4},   {"S", 100, -10.2}, {"S", 50, -13.1},
        {"S", 20, -17.0},   {"S", 10, -20.0},   {"S", 5, -23.0},    {"S", 2, -27.0},
        {"I", 20, -3.6},    {"I", 5, -8.8},     {"I", 2, -12.6},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Averager> a;
        if (c.weighting[0] == 'I') {
            auto impulse = std::make_unique<ImpulseAverager>();
            SetImpulse(*impulse, fs);
            a = std::move(impulse);
        } else {
            auto exponential = std::make_unique<ExpAverager>();
            SetExponential(*exponential, c.weighting[0] == 'F' ? 0.125 : 1.0, fs);
            a = std::move(exponential);
        }
        // The table's values are rounded to 0.1 dB.
        EXPECT_NEAR(BurstResponseDb(*a, c.burstMs / 1000, fs), c.deltaDb, 0.1) << c.weighting << " " << c.burstMs << " ms";
    }
}
