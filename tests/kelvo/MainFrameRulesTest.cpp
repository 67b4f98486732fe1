// Main frame rules: input-level texts, tool-bar metrics by resolution, minimum sizes, modes.
#include "kelvo/MainFrameRules.h"

#include <gtest/gtest.h>

// Pins the rules behind the main frame as tables of inputs and expected results, without creating
// a window. The rows cluster around the points where a rule switches, such as 140 and 144 dpi or
// screen widths of 1599 and 1600. Where a loop streams its row's input into a check, the failure
// names the row that broke.
TEST(MainFrameRules, PeakLevelTexts) {
    struct Case { float peak; bool left; const char* text; };
    // The text is 20*log10(peak) with one decimal: 0.5 gives -6.02, shown as -6.0. Readings stop
    // at -100.0, so 9e-6 (about -100.9 dB) and zero, which has no logarithm, read the same as
    // 1e-5.
    const Case cases[] = {
        {1.0f, true, " L:OVRL"},     {0.9989f, true, " L:OVRL"},  // -0.0096 dB is above -0.01
        {1.7f, false, " R:OVRL"},    {0.99f, true, " L:-0.1"},    {0.5f, false, " R:-6.0"},
        {0.0f, true, " L:-100.0"},   {9e-6f, false, " R:-100.0"}, {1e-5f, true, " L:-100.0"},
        {0.001f, true, " L:-60.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeakLevelText(c.peak, c.left), c.text) << c.peak;
}

TEST(MainFrameRules, ToolBarMetricsByResolution) {
    struct Case { int dpi; int pirBitmap, otherBitmap, imageW, imageH, buttonW, buttonH; };
    // A button is the scaled image plus 7 by 6 pixels, and integer division drops fractions: at
    // 144 dpi, 144*36/140 = 37 and 144*30/140 = 30 give 44 by 36.
    const Case cases[] = {
        {96, 128, 131, 24, 20, 31, 26},
        {140, 128, 131, 24, 20, 42, 35},  // 140*24/96 = 35, 140*20/96 = 29
        {144, 132, 134, 36, 30, 44, 36},
        {190, 132, 134, 36, 30, 55, 46},  // 190*36/140 = 48, 190*30/140 = 40
        {192, 133, 135, 48, 40, 55, 46},  // 192*48/190 = 48, 192*40/190 = 40
    };
    for (const Case& c : cases) {
        const ToolBarMetrics m = ToolBarMetricsForDpi(c.dpi);
        EXPECT_EQ(m.PirBitmap, c.pirBitmap) << c.dpi;
        EXPECT_EQ(m.OtherBitmap, c.otherBitmap) << c.dpi;
        EXPECT_EQ(m.ImageWidth, c.imageW) << c.dpi;
        EXPECT_EQ(m.ImageHeight, c.imageH) << c.dpi;
        EXPECT_EQ(m.ButtonWidth, c.buttonW) << c.dpi;
        EXPECT_EQ(m.ButtonHeight, c.buttonH) << c.dpi;
    }
}

TEST(MainFrameRules, MinimumSizeFollowsScreenAndResolution) {
    struct Case { int screenWidth, dpi, w, h; };
    // The larger minimums need a screen at least 1600 wide: at 200 dpi a width of 1600 gives 750
    // by 600, but 1599 falls back to 450 by 350.
    const Case cases[] = {
        {1920, 96, 450, 350}, {1920, 120, 500, 400}, {1920, 115, 450, 350}, {1920, 144, 600, 480},
        {1920, 200, 750, 600}, {1600, 200, 750, 600}, {1599, 200, 450, 350}, {1280, 144, 450, 350},
    };
    for (const Case& c : cases) {
        const FrameSize s = MinimumFrameSize(c.screenWidth, c.dpi);
        EXPECT_EQ(s.Width, c.w) << c.screenWidth << " " << c.dpi;
        EXPECT_EQ(s.Height, c.h) << c.screenWidth << " " << c.dpi;
    }
}

TEST(MainFrameRules, ResolutionAndPaneWidths) {
    EXPECT_EQ(EffectiveDpi(0), 96);
    EXPECT_EQ(EffectiveDpi(72), 96);
    EXPECT_EQ(EffectiveDpi(144), 144);
    EXPECT_EQ(LevelPaneWidth(96), 50);
    EXPECT_EQ(UnitPaneWidth(96), 40);
    // Pane widths grow in proportion to the resolution: 50 at 96 dpi becomes 50*144/96 = 75.
    EXPECT_EQ(LevelPaneWidth(144), 75);
}

TEST(MainFrameRules, ModesTheirBarsAndUnitPane) {
    struct Case { int mode; const char* view; int menu; const char* unit; FrameBar top, side; };
    const Case cases[] = {
        {32798, "CPirView", 128, " dBFS", FrameBar::Pir, FrameBar::PirSide},
        {32796, "CRtaView", 144, " dBFS", FrameBar::Analyzer, FrameBar::Graph},
        {32797, "CCtfView", 130, "dBFS", FrameBar::Fr, FrameBar::Graph},
        {32799, "CCorrView", 130, "dBFS", FrameBar::Fr, FrameBar::Graph},
    };
    // All five bars are tried in each mode, so a bar wrongly shown fails too.
    const FrameBar allBars[] = {FrameBar::Analyzer, FrameBar::Fr, FrameBar::Pir, FrameBar::PirSide, FrameBar::Graph};
    for (const Case& c : cases) {
        const MeasurementMode* m = FindMeasurementMode(c.mode);
        ASSERT_NE(m, nullptr) << c.mode;
        EXPECT_STREQ(m->ViewClass, c.view);
        EXPECT_EQ(m->MenuId, c.menu);
        EXPECT_EQ(LevelUnitPaneText(c.mode), c.unit);
        for (FrameBar bar : allBars)
            EXPECT_EQ(IsBarShownInMode(bar, c.mode), bar == c.top || bar == c.side)
                << c.mode << " bar " << static_cast<int>(bar);
    }
    EXPECT_EQ(FindMeasurementMode(172), nullptr);
}
