// The drawing and formatting helpers: adaptive decimals, grid steps and divisions, rounding,
// the up-down tables, the rate combo and the graph font choice.
#include "steppedsine/TarviFormat.h"

#include <gtest/gtest.h>

using namespace tarvi;

TEST(TarviFormat, AdaptiveDecimals) {
    struct Case { float x; const char* text; };
    // The smaller the size of the number, the more decimals it gets, until 1e-8 switches to
    // exponent form. The sign plays no part: -0.05 gets two decimals.
    for (const Case& c : {Case{0, "0.0"}, Case{12.34f, "12.3"}, Case{-0.05f, "-0.05"}, Case{0.005f, "0.005"},
                          Case{0.00005f, "0.00005"}, Case{2e-6f, "0.000002"}, Case{1e-8f, "1e-08"}})
        EXPECT_EQ(FormatAdaptive(c.x), c.text) << c.x;
}

TEST(TarviFormat, GridStepsAndDivisions) {
    struct Step { double range, step; int decimals; };
    // Each expected step is a tenth of the range taken up to the next 1, 2 or 5 times a power of
    // ten: 150 gives 15 and so 20, and 0.3 gives 0.03 and so 0.05. A range of 0 has no such step
    // and yields 1.
    for (const Step& c : {Step{100, 10, 0}, Step{0.3, 0.05, 3}, Step{7, 1, 1}, Step{150, 20, 0}, Step{0, 1, 1},
                          Step{0.6, 0.1, 2}}) {
        // No case expects -1, so a function that left its output unwritten would be caught.
        int decimals = -1;
        EXPECT_NEAR(ComputeGridStep(c.range, &decimals), c.step, 1e-12) << c.range;
        EXPECT_EQ(decimals, c.decimals) << c.range;
    }
    struct Div { double range; int divisions; };
    // The count is picked so that the divisions come out as round values: 40 in 8 parts is 5 each,
    // 15 in 5 parts is 3 each.
    for (const Div& c : {Div{50, 5}, Div{40, 8}, Div{30, 6}, Div{15, 5}, Div{100, 10}, Div{0.25, 10},
                         Div{0.5, 5}, Div{45, 9}, Div{70, 7}, Div{12.5, 10}})
        EXPECT_EQ(PreferredDivisions(c.range), c.divisions) << c.range;
    // The same step of 5 is cut into five parts at 30 but only two at 20, so the second argument
    // counts as much as the step.
    EXPECT_EQ(SubGridDivisions(5, 30), 5);
    EXPECT_EQ(SubGridDivisions(5, 20), 2);
    EXPECT_EQ(SubGridDivisions(4, 19), 2);
    EXPECT_EQ(SubGridDivisions(0.2f, 40), 2);
    EXPECT_EQ(SubGridDivisions(50, 40), 2);
}

TEST(TarviFormat, Rounding) {
    EXPECT_FLOAT_EQ(RoundUpByRange(87.3f, 10), 90);
    // With a step below 1 the value goes up to the next tenth, not to the next multiple of the
    // step, which would be 87.5.
    EXPECT_FLOAT_EQ(RoundUpByRange(87.33f, 0.5f), 87.4f);
    EXPECT_FLOAT_EQ(RoundUpByRange(87.3f, 20), 100);
    // Up means towards plus infinity, so a negative value moves closer to zero.
    EXPECT_FLOAT_EQ(RoundUpByRange(-3.2f, 1), -3);
    EXPECT_FLOAT_EQ(RoundUpToDecade(0.5f), 1);
    EXPECT_FLOAT_EQ(RoundUpToDecade(3), 10);
    // An exact power of ten stays as it is. Below, zero gives the small positive floor 1e-12, and
    // a negative value is taken by its size: 0.02 goes up to 0.1.
    EXPECT_FLOAT_EQ(RoundUpToDecade(1), 1);
    EXPECT_FLOAT_EQ(RoundUpToDecade(0), 1e-12f);
    EXPECT_FLOAT_EQ(RoundUpToDecade(-0.02f), 0.1f);
}

TEST(TarviFormat, UpDownTablesHoldAtTheirEnds) {
    // A value at the end of a table, such as 90000 or 5 here, comes back unchanged. Callers can
    // tell from this that no further step exists.
    EXPECT_FLOAT_EQ(NextFrequencyStepUp(90000), 90000);
    EXPECT_FLOAT_EQ(NextFrequencyStepDown(5), 5);
    EXPECT_FLOAT_EQ(NextFrequencyStepUp(1000), 2000);
    EXPECT_FLOAT_EQ(NextFrequencyStepUp(10000), 15000);
    EXPECT_FLOAT_EQ(NextFrequencyStepDown(20), 10);
    EXPECT_FLOAT_EQ(NextAxisFrequencyUp(20000), 30000);
    EXPECT_FLOAT_EQ(NextAxisFrequencyDown(20), 10);
    EXPECT_FLOAT_EQ(NextAxisFrequencyDown(1), 1);
    EXPECT_FLOAT_EQ(NextDbRangeDown(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(NextDbRangeUp(50), 60);
    EXPECT_FLOAT_EQ(NextDbRangeUp(170), 190);
    EXPECT_FLOAT_EQ(NextDbRangeUp(200), 200);
    EXPECT_FLOAT_EQ(NextDegreeRangeUp(360), 720);
    EXPECT_FLOAT_EQ(NextDegreeRangeDown(5), 5);
}

TEST(TarviFormat, RatesNamesAndFonts) {
    EXPECT_EQ(SampleRateFromIndex(6), 192000);
    // Index 7 gives 48000 although index 6 gives 192000, so the rates do not keep rising with the
    // index.
    EXPECT_EQ(SampleRateFromIndex(7), 48000);
    EXPECT_EQ(IndexFromSampleRate(44100), 2);
    EXPECT_EQ(IndexFromSampleRate(32000), 3);
    EXPECT_EQ(FileNameFromPath("/home/me/box.hsw"), "box.hsw");
    // Both slash kinds end a folder name whatever the platform, so a path stored on Windows still
    // gives its bare file name.
    EXPECT_EQ(FileNameFromPath("C:\\data\\box.hsw"), "box.hsw");
    EXPECT_EQ(FileNameFromPath("box.hsw"), "box.hsw");
    EXPECT_EQ(NormalFontTenths(600, 400, 96), 100);
    EXPECT_EQ(LargeFontTenths(600, 400, 96), 115);
    // For the same 600 by 400 area the size falls from 100 to 80 as the resolution rises from 96
    // to 144 dpi.
    EXPECT_EQ(NormalFontTenths(600, 400, 144), 80);
    EXPECT_EQ(LargeFontTenths(600, 400, 144), 90);
    EXPECT_EQ(NormalFontTenths(1300, 800, 96), 160);
    EXPECT_EQ(NormalFontTenths(600, 400, 50), 100);  // below 96 dpi counts as 96
}
