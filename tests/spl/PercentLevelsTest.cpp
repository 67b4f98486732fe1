// tests/spl/PercentLevelsTest.cpp — percent-exceeding levels against the reference the fixture
// script computes with numpy, and the bin rules at the edges.
#include "spl/PercentLevels.h"
#include "spl/SplHistory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Needs at least one value, because values[0] is read unconditionally. The history ends up one
// entry longer than the input, since the first value is stored twice.
CSplHistory WithFastValues(const std::vector<float>& values) {
    CSplHistory h;
    h.Init('A', 'A', double(values.size()) * 0.1 + 10, 1.0, 0.1);
    h.AddFastLevel(values[0]);
    for (std::size_t i = 1; i < values.size(); ++i) h.AddFastLevel(values[i]);
    return h;
}

}  // namespace

TEST(PercentLevels, MatchTheNumpyReference) {
    // The first line holds the input levels; the second holds the seven expected results, in the
    // order of got below.
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/percent_reference.txt");
    ASSERT_TRUE(in);
    std::string line;
    std::getline(in, line);
    std::istringstream values(line);
    std::vector<float> v;
    for (float x; values >> x;) v.push_back(x);
    std::getline(in, line);
    std::istringstream levels(line);
    std::vector<float> expected;
    for (float x; levels >> x;) expected.push_back(x);
    ASSERT_EQ(expected.size(), 7u);

    CSplHistory h = WithFastValues(v);
    ASSERT_EQ(h.fastCount, v.size() + 1);
    PercentLevels t;
    ComputePercentLevels(&t, h, 'F');
    const float got[7] = {t.L1, t.L5, t.L10, t.L50, t.L90, t.L95, t.L99};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(got[i], expected[std::size_t(i)]) << i;
}

// Bins are 0.1 dB wide and counted from 0 dB, so 45.09 truncates to bin 450. Negative levels go to
// bin 0, and levels above 199 go to the last bin, 1999, so 199.05 does not land in 1990. As a
// float 45.1 lies slightly below 45.1, yet it must still reach bin 451.
TEST(PercentLevels, BinEdgesNegativesAndTheTopBin) {
    struct Case {
        float value;
        int bin;
    } cases[] = {{199.0f, 1990}, {199.05f, 1999}, {250.0f, 1999}, {-200.0f, 0}, {-0.5f, 0}, {0.0f, 0},
                 {45.0f, 450},   {45.09f, 450},   {45.1f, 451}};
    for (const Case& c : cases) {
        CSplHistory h = WithFastValues({c.value});
        PercentLevels t;
        ComputePercentLevels(&t, h, 'F');
        EXPECT_EQ(t.counts[std::size_t(c.bin)], 2) << c.value;  // the first value twice
        // A level reads as the lower edge of its bin: 45.09 comes back as 45.0.
        EXPECT_FLOAT_EQ(t.L50, float(c.bin) / 10) << c.value;
    }
}

TEST(PercentLevels, ChoosesTheCurveByLetterAndLeavesUnrecordedOnesAtZero) {
    CSplHistory h;
    h.curveFlags[kSplPeak] = 0;
    ASSERT_EQ(h.Init('A', 'A', 60, 1.0, 0.1), 1);
    // Ten fast values go with each second record, matching the 1.0 and 0.1 steps given to Init.
    for (int s = 0; s < 20; ++s) {
        for (int b = 0; b < 10; ++b) h.AddFastLevel(60.0f);
        h.AddSecondRecord(0, 70.0f, 80.0f, 0, 0);
    }
    // One result object serves all four calls, so the zeros expected for 'P' also show that the 60
    // dB left by 'F' is cleared.
    PercentLevels t;
    ComputePercentLevels(&t, h, 'S');
    EXPECT_FLOAT_EQ(t.L10, 70.0f);
    ComputePercentLevels(&t, h, 'I');
    EXPECT_FLOAT_EQ(t.L90, 80.0f);
    ComputePercentLevels(&t, h, 'F');
    EXPECT_FLOAT_EQ(t.L1, 60.0f);
    ComputePercentLevels(&t, h, 'P');
    EXPECT_FLOAT_EQ(t.L1, 0.0f);
    EXPECT_FLOAT_EQ(t.L99, 0.0f);
}

TEST(PercentLevels, TenPercentOfLoudValuesSetL10ButNotL50) {
    std::vector<float> v(100, 40.0f);
    for (int i = 0; i < 10; ++i) v[std::size_t(i) + 1] = 90.0f;  // v[0] is stored twice: keep it quiet
    CSplHistory h = WithFastValues(v);  // 101 values, 10 of them at 90 dB
    PercentLevels t;
    ComputePercentLevels(&t, h, 'F');
    // The loud share is 10 / 101 = 9.9 %, enough for the 1 % and 5 % levels.
    EXPECT_FLOAT_EQ(t.L1, 90.0f);
    EXPECT_FLOAT_EQ(t.L5, 90.0f);
    EXPECT_FLOAT_EQ(t.L10, 40.0f);  // 10 of 101 is below 10 %
    EXPECT_FLOAT_EQ(t.L50, 40.0f);
}
