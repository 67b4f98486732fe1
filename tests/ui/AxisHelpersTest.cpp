/*
 * Checks the arithmetic behind graph axes: choosing a step and its divisions, stepping limits
 * through fixed lists, and writing labels and unit prefixes. Most tests run a table of inputs with
 * expected results, picked around the points where the answer changes, and print the failing
 * input. Outputs returned through pointers often start at -1, so one that was not written shows
 * up. The tests need no order among themselves; the decade label test changes a process-wide
 * switch and leaves it on.
 */
#include "core/GraphColors.h"
#include "ui/AxisHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

// The choice depends on the step's leading digit and on the room. At step 1, 24 pixels give 2
// parts and 25 give 5; a step of 3 splits into 3, one unit each.
TEST(AxisHelpers, SubGridDivisions) {
    struct Case { double step; int pixels; int divisions; };
    for (Case c : {Case{1, 24, 2}, Case{1, 25, 5}, Case{0.02, 30, 4}, Case{0.02, 19, 2}, Case{2, 10, 2},
                   Case{3, 10, 3}, Case{0.7, 5, 2}, Case{25, 100, 2}, Case{20, 100, 5}})
        EXPECT_EQ(GetSubGridDivisions(c.step, c.pixels), c.divisions) << c.step << " " << c.pixels;
}

// Below 10 the result is one place more than the step itself needs: 0.05 needs two and gets 3, 5
// needs none and gets 1. From 10 on it is 0.
TEST(AxisHelpers, DecimalPlaces) {
    struct Case { double step; int places; };
    for (Case c : {Case{0.05, 3}, Case{0.01, 3}, Case{0.001, 4}, Case{0.002, 4}, Case{0.1, 2}, Case{0.5, 2},
                   Case{1, 1}, Case{5, 1}, Case{10, 0}, Case{50, 0}})
        EXPECT_EQ(GetDecimalPlaces(c.step), c.places) << c.step;
}

TEST(AxisHelpers, NiceStepGivesFiveToTenDivisions) {
    struct Case { double range; double step; int decimals; };
    // Range 20 still takes step 2, for exactly 10 divisions. At 21 that would make 10.5, so the
    // step becomes 2.5 and gives 8.4. Zero and negative ranges fall back to step 1.
    for (Case c : {Case{37, 5, 1}, Case{0.37, 0.05, 3}, Case{100, 10, 0}, Case{12, 2, 1}, Case{20, 2, 1}, Case{21, 2.5, 1},
                   Case{1000, 100, 0}, Case{0, 1, 1}, Case{-3, 1, 1}, Case{7.3, 1, 1}, Case{0.0042, 0.0005, 5}}) {
        int decimals = -1;
        EXPECT_NEAR(GetNiceAxisStep(c.range, &decimals), c.step, 1e-12) << c.range;
        EXPECT_EQ(decimals, c.decimals) << c.range;
    }
    // Growing by 1.37 lands on many different leading digits over nine decades. The small
    // tolerance allows for rounding when a quotient falls right on 5 or 10.
    for (double range = 0.001; range < 1e6; range *= 1.37) {
        int decimals;
        const double q = range / GetNiceAxisStep(range, &decimals);
        EXPECT_GE(q, 5 - 1e-6) << range;
        EXPECT_LE(q, 10 + 1e-6) << range;
    }
}

TEST(AxisHelpers, AxisDivisionUsesTheMagnitudeListFirst) {
    struct Case { float range; float step; int divisions; int decimals; };
    // Only whole divisions count: 36 / 5 is 7.2 and gives 7. 0.1f over 0.01f must still give 10,
    // although neither value is exact in binary.
    for (Case c : {Case{35, 5, 7, 1}, Case{36, 5, 7, 1}, Case{3, 0.5f, 6, 2}, Case{25, 5, 5, 1}, Case{160, 20, 8, 0},
                   Case{0.1f, 0.01f, 10, 3}}) {
        int decimals = -1;
        int divisions = -1;
        EXPECT_FLOAT_EQ(GetAxisDivision(c.range, &decimals, &divisions), c.step) << c.range;
        EXPECT_EQ(divisions, c.divisions) << c.range;
        EXPECT_EQ(decimals, c.decimals) << c.range;
    }
}

TEST(AxisHelpers, AxisDivisionOfARangeThatCannotBeCountedIsNone) {
    struct Case { float range; int divisions; };
    // NaN and the infinities have no count that an int can hold, and converting one to int is
    // undefined in C++. Only the divisions are checked; the returned step is left open.
    for (Case c : {Case{NAN, 0}, Case{INFINITY, 0}, Case{-INFINITY, 0}, Case{-3e38f, 0}}) {
        int decimals = -1;
        int divisions = -1;
        GetAxisDivision(c.range, &decimals, &divisions);
        EXPECT_EQ(divisions, c.divisions) << c.range;
    }
}

TEST(AxisHelpers, RangeListsStepAndStopAtTheirEnds) {
    EXPECT_FLOAT_EQ(GetNextFrequencyLimit(20000), 30000);
    EXPECT_FLOAT_EQ(GetPrevFrequencyLimit(20000), 10000);
    EXPECT_FLOAT_EQ(GetPrevFrequencyLimit(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(GetNextFrequencyLimit(100000), 100000);
    // A value between two entries moves to the next entry above it, not past it.
    EXPECT_FLOAT_EQ(GetNextFrequencyLimit(0.95f), 1);
    EXPECT_FLOAT_EQ(GetNextPhaseRange(720), 720);
    EXPECT_FLOAT_EQ(GetPrevPhaseRange(5), 5);
    EXPECT_FLOAT_EQ(GetNextPhaseRange(100), 180);
    EXPECT_FLOAT_EQ(GetNextUnwrappedPhaseRange(720), 1000);
    EXPECT_FLOAT_EQ(GetPrevUnwrappedPhaseRange(1000000), 500000);
    EXPECT_FLOAT_EQ(GetNextGroupDelayRange(0.001f), 0.002f);
    EXPECT_FLOAT_EQ(GetPrevGroupDelayRange(100000), 50000);
    EXPECT_FLOAT_EQ(GetNextGroupDelayValue(50000), 100000);
    // Unlike the range steps above, this one does not stay at its end but turns back to 50000.
    EXPECT_FLOAT_EQ(GetNextGroupDelayValue(100000), 50000);
    float step = 0;
    EXPECT_FLOAT_EQ(GetNextMagnitudeRange(50, &step), 60);
    EXPECT_FLOAT_EQ(step, 10);
    EXPECT_FLOAT_EQ(GetPrevMagnitudeRange(3, &step), 2);
    EXPECT_FLOAT_EQ(step, 0.2f);
    EXPECT_FLOAT_EQ(GetNextMagnitudeRange(200, &step), 200);
    // The step pointer may be left out.
    EXPECT_FLOAT_EQ(GetPrevMagnitudeRange(0.1f), 0.1f);

    int count = 0;
    const float* limits = GetFrequencyLimits(&count);
    EXPECT_EQ(count, 55);
    EXPECT_FLOAT_EQ(limits[0], 0.1f);
    EXPECT_FLOAT_EQ(limits[54], 100000);
    // The comma operator finishes the call, which fills count, before count is read.
    EXPECT_EQ((GetGroupDelayRanges(&count), count), 25);
    EXPECT_EQ((GetMagnitudeRanges(&count), count), 30);
    EXPECT_EQ((GetPhaseRanges(&count), count), 8);
    EXPECT_EQ((GetUnwrappedPhaseRanges(&count), count), 18);
}

TEST(AxisHelpers, FrequencyLabels) {
    struct Case { double f; const char* text; };
    // 999.5 would round to 1000, so it already becomes 1k. Thousands are rounded to whole k, so
    // 1500 reads 2k. Infinity takes the k form; NaN and minus infinity do not.
    for (Case c : {Case{0.05, "0.05"}, Case{0.5, "0.5"}, Case{20, "20"}, Case{999, "999"}, Case{999.5, "1k"},
                   Case{20000, "20k"}, Case{0.09996, "0.1"}, Case{0.0999, "0.10"}, Case{1500, "2k"},
                   Case{3e12, "3000000000k"}, Case{INFINITY, "infk"}, Case{NAN, "nan"}, Case{-INFINITY, "-inf"}})
        EXPECT_EQ(FormatFrequencyLabel(c.f), c.text) << c.f;
}

TEST(AxisHelpers, DecadeMidLabelsNeedEveryCondition) {
    SetFrAxisMidLabels(1);
    // The case that passes, at the smallest width that will do. Those after it each change
    // something: a low limit of 0.5, a high one of 30000, one pixel less, and the switch turned
    // off.
    EXPECT_TRUE(UseDecadeMidLabels(20, 20000, 300));
    EXPECT_FALSE(UseDecadeMidLabels(0.5, 20000, 600));
    EXPECT_FALSE(UseDecadeMidLabels(1, 30000, 600));
    EXPECT_FALSE(UseDecadeMidLabels(20, 20000, 299));
    SetFrAxisMidLabels(0);
    EXPECT_FALSE(UseDecadeMidLabels(20, 20000, 600));
    SetFrAxisMidLabels(1);
}

TEST(AxisHelpers, RoundUpAndPrefixes) {
    EXPECT_FLOAT_EQ(RoundUpToStep(12.1f, 5), 15);
    // Up means towards positive infinity, not away from zero, so -12.1 gives -10 and not -15.
    EXPECT_FLOAT_EQ(RoundUpToStep(-12.1f, 5), -10);
    struct Case { double value; const char* prefix; double factor; };
    // A value has to exceed a unit to use it: 2 stays plain, while exactly 1 becomes 1000 m and
    // 1e-9 becomes 1000 p. The factor multiplies the value, as in 2e6 * 1e-6 = 2, and no prefix is
    // a space, not an empty string.
    for (Case c : {Case{2e6, "M", 1e-6}, Case{2000, "K", 1e-3}, Case{2, " ", 1}, Case{0.5, "m", 1e3},
                   Case{5e-6, "u", 1e6}, Case{5e-9, "n", 1e9}, Case{1e-9, "p", 1e12}, Case{1, "m", 1e3}}) {
        const UnitPrefix p = PickUnitPrefix(c.value);
        EXPECT_STREQ(p.prefix, c.prefix) << c.value;
        EXPECT_EQ(p.factor, c.factor) << c.value;
    }
}
