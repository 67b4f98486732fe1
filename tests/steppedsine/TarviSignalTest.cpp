// The stepped-sine signals and their analysis: bin rounding, exact periods, two-tone
// scaling, the analysis windows against scipy, Goertzel against numpy's DFT and the dither
// sequence against the reference script's own generator.
#include "FixtureFiles.h"
#include "dsp/MathConstants.h"

#include "dsp/Random.h"
#include "steppedsine/TarviSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarvi;

namespace {
constexpr int kLength = 262144;
}  // namespace

TEST(TarviSignal, RoundToBinStaysInsideTheUsableBins) {
    const double df = 48000.0 / kLength;
    EXPECT_NEAR(RoundToBin(1000, kLength, 48000), 5461 * df, 1e-3);
    EXPECT_NEAR(RoundToBin(1000, kLength, 48000), 999.939, 1e-3);
    EXPECT_NEAR(RoundToBin(0.01f, kLength, 48000), df, 1e-6);
    EXPECT_NEAR(RoundToBin(30000, kLength, 48000), 131071 * df, 1e-2);
}

TEST(TarviSignal, BurstsHoldWholeCyclesAndLoopWithoutSeam) {
    std::vector<float> buffer(kLength);
    // Above fs/2.1 the frequency is limited, then rounded to a bin.
    const float limited = GenerateBinSine(30000, 0.5f, buffer.data(), 48000, kLength);
    EXPECT_NEAR(limited, RoundToBin(48000 / 2.1f, kLength, 48000), 1e-3);

    const float f = GenerateBinSine(1000, 0.5f, buffer.data(), 48000, kLength);
    const double k = f / (48000.0 / kLength);
    EXPECT_NEAR(k, std::round(k), 1e-6);
    // Sample n would be sample 0 again: the loop has no seam.
    const double next = 0.5 * std::sin(2 * kPi * std::round(k) * kLength / kLength);
    EXPECT_NEAR(buffer[0], next, 1e-4);
    EXPECT_NEAR(buffer[kLength / 4], 0.5 * std::sin(2 * kPi * std::round(k) / 4), 1e-4);

    int loop = 0;
    EXPECT_EQ(GenerateSine(1000, 0.5f, &loop, buffer.data(), 48000, kLength), 1000.0f);
    EXPECT_EQ(loop, 49152);  // 48 samples hold one cycle, doubled ten times
    EXPECT_NEAR(buffer[12], 0.5, 1e-4);  // a quarter of the first 48-sample cycle
    EXPECT_EQ(GenerateSine(997.5f, 0.5f, &loop, buffer.data(), 48000, kLength), RoundToBin(997.5f, kLength, 48000));
    EXPECT_EQ(loop, kLength);
}

// A step makes only the start of its loop: the same sine on the same bin of the whole loop,
// and nothing written past the count.
TEST(TarviSignal, ABurstMadeInPartIsTheWholeLoopsStart) {
    std::vector<float> whole(kLength), part(kLength, 7.0f);
    const int count = 30000;
    const float f = GenerateBinSine(1234.5f, 0.5f, whole.data(), 48000, kLength);
    EXPECT_EQ(GenerateBinSine(1234.5f, 0.5f, part.data(), 48000, kLength, count), f);
    for (int i = 0; i < count; ++i)
        ASSERT_NEAR(part[i], whole[i], 2e-5f) << i;  // the dither differs, a quarter step either way
    for (int i = count; i < kLength; ++i)
        ASSERT_EQ(part[i], 7.0f) << i;
}

TEST(TarviSignal, TwoToneTakesTheExactCommonPeriodAndItsPeak) {
    std::vector<float> buffer(kLength);
    float f1 = 60, f2 = 7000;
    int loop = 0;
    EXPECT_EQ(GenerateTwoTone(&f1, &f2, 0.5f, 4, &loop, buffer.data(), 48000, kLength), 1);
    EXPECT_EQ(loop, 153600);  // gcd 20: 2400 samples, doubled six times
    EXPECT_EQ(f1, 60.0f);
    float peak = 0;
    for (int i = 0; i < loop; ++i)
        peak = std::max(peak, std::fabs(buffer[i]));
    EXPECT_NEAR(peak, 0.5f, 2e-5f);  // the dither moves it by at most a quarter of a 16-bit step

    // Frequencies that are not whole move to bins of the given length and come back.
    float g1 = 1000.3f, g2 = 1100.7f;
    GenerateTwoTone(&g1, &g2, 2.0f, 1, &loop, buffer.data(), 48000, 65536);
    EXPECT_EQ(loop, 65536);
    EXPECT_NEAR(g1 / (48000.0 / 65536), std::round(g1 / (48000.0 / 65536)), 1e-4);
    peak = 0;
    for (int i = 0; i < loop; ++i)
        peak = std::max(peak, std::fabs(buffer[i]));
    EXPECT_LE(peak, 0.9995f);  // a level above full scale is held below the clip
}

TEST(TarviSignal, WindowsMatchScipyGeneralCosine) {
    const auto rows = FixtureRows("windows.txt");
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& row : rows) {
        const int type = std::stoi(row[0]), n = std::stoi(row[1]);
        const std::vector<double> reference = Numbers(row, 2);
        std::vector<float> x(n, 1.0f);
        ApplyAnalysisWindow(type, x.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], reference[i], 2e-6) << "type " << type << " n " << n << " sample " << i;
    }
    std::vector<float> untouched = {0.5f, 0.25f, 2.0f};
    ApplyAnalysisWindow(0, untouched.data(), 3);
    ApplyAnalysisWindow(7, untouched.data(), 3);
    EXPECT_EQ(untouched, (std::vector<float>{0.5f, 0.25f, 2.0f}));
}

TEST(TarviSignal, GoertzelMatchesTheDftOnAndOffBins) {
    const auto rows = FixtureRows("goertzel.txt");
    ASSERT_EQ(rows.size(), 6u);
    for (const auto& row : rows) {
        const int fs = std::stoi(row[0]), n = std::stoi(row[1]);
        const double f = std::stod(row[2]), amplitude = std::stod(row[3]), phase = std::stod(row[4]);
        const double refMagnitude = std::stod(row[5]), refPhase = std::stod(row[6]);
        std::vector<float> x(n);
        const double w = 2 * kPi * f / fs;
        for (int i = 0; i < n; ++i)
            x[i] = static_cast<float>(amplitude * std::sin(w * i + phase * kPi / 180));
        float magnitude = 0;
        const float got = GoertzelMagPhase(x.data(), static_cast<float>(f), fs, n, &magnitude);
        EXPECT_NEAR(magnitude, refMagnitude, 1e-5 * amplitude + 1e-7) << "f " << f;
        EXPECT_NEAR(got, refPhase, 2e-3) << "f " << f;
    }
    // A whole number of cycles of sin and cos: 0.7071 at 0 and 90 degrees.
    std::vector<float> s(4800), c(4800);
    for (int i = 0; i < 4800; ++i) {
        s[i] = static_cast<float>(std::sin(2 * kPi * 1000 * i / 48000));
        c[i] = static_cast<float>(std::cos(2 * kPi * 1000 * i / 48000));
    }
    float m = 0;
    EXPECT_NEAR(GoertzelMagPhase(s.data(), 1000, 48000, 4800, &m), 0, 1e-3);
    EXPECT_NEAR(m, 0.70711f, 1e-5);
    EXPECT_NEAR(GoertzelMagPhase(c.data(), 1000, 48000, 4800, &m), 90, 1e-3);
}

TEST(TarviSignal, SmallHelpers) {
    struct Case { float a, b, wrapped; };
    for (const Case& c : {Case{170, 30, -160}, Case{-170, -30, 160}, Case{180, 0, 180}, Case{-180, 0, -180},
                          Case{350, 380, 10}, Case{10, -5, 5}})
        EXPECT_FLOAT_EQ(WrapPhase(c.a, c.b), c.wrapped) << c.a << " + " << c.b;
    const float x[] = {0.25f, -0.9f, 0.5f};
    EXPECT_FLOAT_EQ(MaxAbs(x, 3), 0.9f);
    EXPECT_EQ(MaxAbs(x, 0), 0.0f);
    EXPECT_EQ(RoundToInt(2.5f), 3);
    EXPECT_EQ(RoundToInt(-2.5f), -3);
    EXPECT_EQ(RoundToInt(-2.4f), -2);
}

TEST(TarviSignal, DitherFollowsTheReferenceGenerator) {
    const auto rows = FixtureRows("dither.txt");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<double> reference = Numbers(rows[0], 0);
    SeedRandom(12345);
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const float d = DitherSample();
        EXPECT_EQ(d, static_cast<float>(reference[i])) << "sample " << i;
        EXPECT_LE(std::fabs(d), 0.25f / 32767);
    }
}
