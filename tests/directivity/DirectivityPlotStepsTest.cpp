// tests/directivity/DirectivityPlotStepsTest.cpp — the plot window's spins, titles and file
// information.
#include <gtest/gtest.h>

#include "directivity/DirectivityPlotSteps.h"

TEST(DirectivityPlotSteps, RangeSpinStopsAtItsEnds) {
    struct Case { float range; int step; float after; };
    // A step of -1 widens the range by 5 up to 80, and +1 narrows it down to 5. At either end the
    // value stays, and a step of 0 changes nothing.
    for (Case c : {Case{25, -1, 30}, Case{75, -1, 80}, Case{80, -1, 80}, Case{10, +1, 5}, Case{5, +1, 5}, Case{25, 0, 25}})
        EXPECT_EQ(StepDirectivityRange(c.range, c.step), c.after) << c.range << " " << c.step;
}

TEST(DirectivityPlotSteps, BandSpinMovesFromTheNearestBand) {
    CDirectivityData set;
    EXPECT_EQ(StepPolarBand(set, 1000, -1), -1); // empty: nothing to step
    set.SelectBands(50, 20000);
    // One silent curve is enough to give the set bands to step through.
    set.AddCurve(0, std::vector<float>(static_cast<std::size_t>(set.FrequencyCount()), 0));
    set.ComputeBandPolars(true, kDirectivityCylindrical);
    const int k1250 = set.NearestBandIndex(1234);
    EXPECT_FLOAT_EQ(set.BandFrequency[k1250], 1250);
    struct Case { float frequency; int step; float after; };
    // The start is first moved to its nearest band: 1234 counts as 1250, so -1 gives 1600 and +1
    // gives 1000. The end bands hold.
    for (Case c : {Case{1234, -1, 1600}, Case{1234, +1, 1000}, Case{20000, -1, 20000}, Case{50, +1, 50}, Case{1234, 0, 1250}})
        EXPECT_FLOAT_EQ(set.BandFrequency[StepPolarBand(set, c.frequency, c.step)], c.after) << c.frequency << " " << c.step;
}

TEST(DirectivityPlotSteps, TopDivision) {
    struct Case { int top, step, after; };
    // Values stay within 0 to 2.
    for (Case c : {Case{0, -1, 0}, Case{1, 0, 0}, Case{1, +1, 2}, Case{2, +1, 2}})
        EXPECT_EQ(StepTopDivision(c.top, c.step), c.after);
    struct Toggle { int top, after; };
    // Any non-zero division toggles to 0, so 2 does not come back by toggling.
    for (Toggle t : {Toggle{0, 1}, Toggle{1, 0}, Toggle{2, 0}})
        EXPECT_EQ(ToggledTopDivision(t.top), t.after) << t.top;
}

TEST(DirectivityPlotSteps, TitlesAndFileInfo) {
    // The folder, space included, is dropped from the title.
    EXPECT_EQ(DirectivitySavedTitle(FileNameOfPath("/tmp/a b/horn.dpf")), "Directivity pattern (horn.dpf)");
    EXPECT_EQ(DirectivityLoadedTitle("horn.dpf"), "Directivity Pattern  (horn.dpf)");
    CDirectivityData set;
    EXPECT_EQ(DifInfoText(set), "Directivity Data:\nEmpty");
    set.SelectBands(50, 20000);
    set.Smoothing = 6;
    for (float a : {-90.0f, 0.0f, 90.0f})
        set.AddCurve(a, std::vector<float>(static_cast<std::size_t>(set.FrequencyCount()), 0));
    // Angles are padded to five characters, hence the two spaces before 90.0.
    EXPECT_EQ(DifInfoText(set), "Directivity Data:\n3 responses\nAngles: -90.0 to  90.0 deg.\nSmoothed: 1/6 oct.");
}
