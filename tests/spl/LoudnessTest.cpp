// tests/spl/LoudnessTest.cpp — stationary loudness against the method's published anchors, the
// loudness-level relation, and properties every result must have: the specific loudness is
// written in full and integrates to N, more level never gives less loudness.
#include "spl/Loudness.h"
#include "spl/LoudnessTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using Levels = std::array<double, kLoudnessBands>;
constexpr int kBand1k = 16;  // 25 Hz is band 0
constexpr int kBand2k = 19;

Levels Flat(double level) {
    Levels l;
    l.fill(level);
    return l;
}

Levels LoneBand(int band, double level) {
    Levels l = Flat(-200);
    l[std::size_t(band)] = level;
    return l;
}

// Pink-like: equal levels per band with a tilt in dB per band.
Levels Tilted(double level, double dbPerBand) {
    Levels l;
    for (int i = 0; i < kLoudnessBands; ++i) l[std::size_t(i)] = level + dbPerBand * (i - kBand1k);
    return l;
}

}  // namespace

// The first entries of each table, as the standard publishes them.
TEST(LoudnessTables, StartAsPublished) {
    EXPECT_EQ(LowRangeLimits[0], 45);
    EXPECT_EQ(LowRangeLimits[7], 120);
    const double firstReductions[kLowBands] = {-32, -24, -16, -10, -5, 0, -7, -3, 0, -2, 0};
    for (int i = 0; i < kLowBands; ++i) EXPECT_EQ(LowBandReductions[0][i], firstReductions[i]) << i;
    const double thresholdStart[9] = {30, 18, 12, 8, 7, 6, 5, 4, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ThresholdInQuiet[i], thresholdStart[i]) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(EarTransmission[i], 0) << i;
    EXPECT_EQ(EarTransmission[10], -0.5);
    EXPECT_EQ(EarTransmission[19], 12.0);
    EXPECT_EQ(DiffuseFieldDifference[2], 0.5);
    EXPECT_EQ(DiffuseFieldDifference[19], 4.0);
    EXPECT_EQ(CriticalBandAdaptation[0], -0.25);
    EXPECT_EQ(CriticalBandAdaptation[1], -0.6);
    EXPECT_EQ(CriticalBandAdaptation[19], -0.5);
    EXPECT_EQ(CriticalBandUpperLimits[2], 2.8);
    EXPECT_EQ(CriticalBandUpperLimits[19], 23.6);
    EXPECT_EQ(CriticalBandUpperLimits[20], 24.0);
    EXPECT_EQ(SlopeRangeLimits[2], 15.1);
    EXPECT_EQ(SlopeRangeLimits[16], 0.035);
    EXPECT_EQ(SlopeRangeLimits[17], 0);
    const double firstSlopes[kSlopeGroups] = {13.0, 8.2, 6.3, 5.5, 5.5, 5.5, 5.5, 5.5};
    for (int g = 0; g < kSlopeGroups; ++g) EXPECT_EQ(UpperSlopeSteepness[0][g], firstSlopes[g]) << g;
}

// Tables that must fall or rise in order for the search loops to find their entry.
TEST(LoudnessTables, SearchedTablesAreOrdered) {
    for (int r = 1; r < kLowBandRanges; ++r) EXPECT_GT(LowRangeLimits[r], LowRangeLimits[r - 1]);
    for (int i = 1; i <= kCriticalBands; ++i)
        EXPECT_GT(CriticalBandUpperLimits[i], CriticalBandUpperLimits[i - 1]);
    for (int j = 1; j < kSlopeRanges; ++j) EXPECT_LT(SlopeRangeLimits[j], SlopeRangeLimits[j - 1]);
    for (int j = 0; j < kSlopeRanges; ++j)
        for (int g = 0; g < kSlopeGroups; ++g) EXPECT_GT(UpperSlopeSteepness[j][g], 0) << j << "," << g;
}

TEST(Loudness, SilenceIsZeroEverywhere) {
    const Levels silence = Flat(-200);
    for (int diffuse : {0, 1}) {
        // A loud call first, so that stale values would show.
        const Levels loud = Flat(80);
        ComputeLoudness(loud.data(), diffuse);
        EXPECT_EQ(ComputeLoudness(silence.data(), diffuse), 0.0) << diffuse;
        const double* specific = GetSpecificLoudness();
        for (int k = 0; k < kSpecificLoudnessValues; ++k) ASSERT_EQ(specific[k], 0.0) << k;
    }
    EXPECT_NEAR(SoneToPhon(0), 2.80, 0.005);
}

// Every call writes the 240 positions 0.1 .. 24.0 Bark, no more and no fewer.
TEST(Loudness, WritesExactlyTheWholeBarkScale) {
    const Levels cases[] = {Flat(-200), Flat(40), Flat(60), Flat(120), LoneBand(kBand1k, 40),
                            LoneBand(0, 90), LoneBand(kLoudnessBands - 1, 70), Tilted(70, -1)};
    for (int diffuse : {0, 1})
        for (const Levels& levels : cases) {
            double main[kMainLoudnessValues];
            ComputeMainLoudness(levels.data(), main, diffuse);
            std::array<double, kSpecificLoudnessValues + 1> specific;
            specific.fill(std::numeric_limits<double>::quiet_NaN());
            IntegrateSpecificLoudness(main, specific.data());
            for (int k = 0; k < kSpecificLoudnessValues; ++k) ASSERT_FALSE(std::isnan(specific[std::size_t(k)])) << k;
            EXPECT_TRUE(std::isnan(specific[kSpecificLoudnessValues]));
        }
}

// The specific loudness is the slope pattern that N integrates; a 0.1-Bark sum of it must
// come back to N, and the integration without output gives the same N.
TEST(Loudness, SpecificLoudnessIntegratesToTotal) {
    const Levels cases[] = {Flat(30), Flat(60), Flat(100), LoneBand(kBand1k, 60), Tilted(75, -1.5)};
    for (int diffuse : {0, 1})
        for (const Levels& levels : cases) {
            const double total = ComputeLoudness(levels.data(), diffuse);
            const double* specific = GetSpecificLoudness();
            double sum = 0;
            for (int k = 0; k < kSpecificLoudnessValues; ++k) sum += specific[k] * 0.1;
            EXPECT_NEAR(sum, total, 0.02 * total + 0.01) << levels[0] << " diffuse " << diffuse;
            double main[kMainLoudnessValues];
            ComputeMainLoudness(levels.data(), main, diffuse);
            EXPECT_EQ(IntegrateSpecificLoudness(main, nullptr), total);
        }
}

// Equal levels in all bands: the method's anchor values for a flat spectrum.
TEST(Loudness, FlatSpectrumAnchors) {
    const Levels levels = Flat(60);
    const double free = ComputeLoudness(levels.data(), 0);
    const double diffuse = ComputeLoudness(levels.data(), 1);
    EXPECT_NEAR(free, 31.9, 0.15);
    EXPECT_NEAR(diffuse, 33.9, 0.15);
    EXPECT_NEAR(SoneToPhon(free), 90.0, 0.1);
    EXPECT_NEAR(SoneToPhon(diffuse), 90.8, 0.1);
}

// Total loudness against values from an independent implementation of the method, which
// rounds to three decimals: lone bands across the level range and the whole spectrum flat.
// Quiet and narrow-band sounds lean on the lower rows of the upper-slope table, loud ones on
// its upper rows, so a wrong row anywhere shows here.
TEST(Loudness, MatchesReferenceValues) {
    constexpr int kBand200 = 9;
    constexpr int kBand4k = 22;
    struct Case {
        const char* name;
        Levels levels;
        double free, diffuse;
    };
    const Case cases[] = {
        {"1 kHz alone at 30 dB", LoneBand(kBand1k, 30), 0.409, 0.536},
        {"1 kHz alone at 40 dB", LoneBand(kBand1k, 40), 0.927, 1.160},
        {"1 kHz alone at 60 dB", LoneBand(kBand1k, 60), 3.490, 4.281},
        {"1 kHz alone at 80 dB", LoneBand(kBand1k, 80), 13.965, 17.270},
        {"1 kHz alone at 100 dB", LoneBand(kBand1k, 100), 56.930, 70.740},
        {"flat at 40 dB", Flat(40), 8.595, 9.198},
        {"flat at 60 dB", Flat(60), 31.940, 33.870},
        {"flat at 80 dB", Flat(80), 107.090, 113.250},
        {"200 Hz alone at 70 dB", LoneBand(kBand200, 70), 6.011, 6.210},
        {"4 kHz alone at 70 dB", LoneBand(kBand4k, 70), 10.486, 9.769},
    };
    // 0.5 %, but never finer than the reference's own rounding allows below 1 sone.
    auto tolerance = [](double expected) { return std::max(0.005 * expected, 0.005); };
    for (const Case& c : cases) {
        EXPECT_NEAR(ComputeLoudness(c.levels.data(), 0), c.free, tolerance(c.free)) << c.name << ", free";
        EXPECT_NEAR(ComputeLoudness(c.levels.data(), 1), c.diffuse, tolerance(c.diffuse)) << c.name << ", diffuse";
    }
}

// More level in any one band never gives less loudness.
TEST(Loudness, NeverFallsWithLevel) {
    for (int diffuse : {0, 1})
        for (int band = 0; band < kLoudnessBands; ++band) {
            Levels levels = Tilted(50, -0.5);
            double previous = 0;
            for (double level = -10; level <= 130; level += 2.5) {
                levels[std::size_t(band)] = level;
                const double n = ComputeLoudness(levels.data(), diffuse);
                ASSERT_GE(n, previous - 1e-12) << "band " << band << " at " << level << " dB";
                previous = n;
            }
        }
}

// The diffuse field adds level in most critical bands; a flat or falling spectrum is then
// never quieter than in a free field. Around 2 kHz the tables take level away, so a lone band
// there is the one case where the diffuse field is quieter. The low bands' reductions end at
// 120 dB: a spectrum that falls so steeply that its lowest bands pass that (3 dB a band from
// 80 dB at 1 kHz puts 128 dB at 25 Hz) lies outside the method's range, and there the two
// fields come out within a fraction of a percent either way.
TEST(Loudness, DiffuseAgainstFreeField) {
    for (double level = 10; level <= 110; level += 10)
        for (double tilt : {0.0, -1.0, -3.0}) {
            const Levels levels = Tilted(level, tilt);
            if (levels[0] > LowRangeLimits[kLowBandRanges - 1])
                continue;
            EXPECT_GE(ComputeLoudness(levels.data(), 1), ComputeLoudness(levels.data(), 0))
                << level << " dB, tilt " << tilt;
        }
    const Levels lone2k = LoneBand(kBand2k, 60);
    EXPECT_LT(ComputeLoudness(lone2k.data(), 1), ComputeLoudness(lone2k.data(), 0));
}

// A band at minus infinity among 25 .. 250 Hz leaves its critical band silent, not NaN.
TEST(Loudness, MinusInfinityInLowBands) {
    Levels levels = Flat(-HUGE_VAL);
    const double n = ComputeLoudness(levels.data(), 0);
    EXPECT_EQ(n, 0.0);
    levels[kBand1k] = 60;
    EXPECT_GT(ComputeLoudness(levels.data(), 0), 0.0);
    for (int k = 0; k < kSpecificLoudnessValues; ++k) ASSERT_FALSE(std::isnan(GetSpecificLoudness()[k]));
}

TEST(SoneToPhon, BothSidesOfOneSone) {
    struct Case { double sone, phon, tolerance; };
    for (Case c : {Case{1, 40, 0}, Case{2, 50, 1e-12}, Case{4, 60, 1e-12}, Case{0.5, 40 * std::pow(0.5005, 0.35), 1e-12},
                   Case{0.999, 40 * std::pow(0.9995, 0.35), 1e-12}, Case{0, 2.797, 0.001}, Case{-3, 2.797, 0.001}})
        EXPECT_NEAR(SoneToPhon(c.sone), c.phon, c.tolerance) << c.sone;
    // Continuous at 1 sone within the low formula's small offset, and rising throughout.
    EXPECT_NEAR(SoneToPhon(1 - 1e-9), 40, 0.01);
    double previous = SoneToPhon(0);
    for (double n = 0.01; n < 100; n *= 1.1) {
        EXPECT_GT(SoneToPhon(n), previous) << n;
        previous = SoneToPhon(n);
    }
}
