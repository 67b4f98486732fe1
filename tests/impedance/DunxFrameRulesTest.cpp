// tests/impedance/DunxFrameRulesTest.cpp — the main frame's rules in numbers: its minimum size
// on dense screens, the peak panes and the start/stop frequency spins at their limits.
#include "impedance/DunxFrameRules.h"

#include <gtest/gtest.h>

namespace {

using namespace dunx;

// A narrow screen keeps the base size whatever its density: 1599 pixels at 200 dpi stays at
// 450x350, though 1920 pixels at 191 dpi already gives 800x640.
TEST(DunxFrameRules, MinimumSizeGrowsOnlyOnWideDenseScreens) {
    struct Case {
        int screenWidth, dpi, width, height;
    };
    // The pair 115 and 116 dpi brackets the first density step: 115 still gives 450x350, 116 gives
    // 500x400.
    const Case cases[] = {{1920, 96, 450, 350},  {1920, 116, 500, 400}, {1920, 141, 600, 480},
                          {1920, 191, 800, 640}, {1599, 200, 450, 350}, {1600, 115, 450, 350}};
    for (const Case& c : cases) {
        const FrameSize size = MinimumFrameSize(c.screenWidth, c.dpi);
        EXPECT_EQ(size.width, c.width) << c.screenWidth << " " << c.dpi;
        EXPECT_EQ(size.height, c.height) << c.screenWidth << " " << c.dpi;
    }
}

TEST(DunxFrameRules, ToolBarImagesFollowTheScreenDensity) {
    struct Case {
        int dpi, imageWidth, imageHeight, buttonWidth, buttonHeight;
    };
    // Images change in steps while buttons grow in between: from 96 to 140 dpi the image stays
    // 24x20 but the button goes from 31x26 to 42x35. From 190 to 191 dpi it is the reverse, with
    // the image jumping to 48x40 inside an unchanged 55x46 button.
    const Case cases[] = {{96, 24, 20, 31, 26},  {140, 24, 20, 42, 35}, {141, 36, 30, 43, 36},
                          {190, 36, 30, 55, 46}, {191, 48, 40, 55, 46}, {288, 48, 40, 79, 66}};
    for (const Case& c : cases) {
        const ToolBarSizes sizes = ToolBarSizesFor(c.dpi);
        EXPECT_EQ(sizes.image.width, c.imageWidth) << c.dpi;
        EXPECT_EQ(sizes.image.height, c.imageHeight) << c.dpi;
        EXPECT_EQ(sizes.button.width, c.buttonWidth) << c.dpi;
        EXPECT_EQ(sizes.button.height, c.buttonHeight) << c.dpi;
    }
}

TEST(DunxFrameRules, PeakPanesShowDecibelsOrOverload) {
    EXPECT_EQ(PeakPaneText('L', 0.5f), " L:-6.0");
    // 20 * log10(0.000009) is about -100.9 dB, so the expected -100.0 pins the floor of the
    // display, not a rounded level.
    EXPECT_EQ(PeakPaneText('R', 0.000009f), " R:-100.0");
    EXPECT_EQ(PeakPaneText('L', 0.998f), " L:-0.0");  // -0.017 dB is not yet overload
    EXPECT_EQ(PeakPaneText('R', 0.999f), " R:OVRL");  // -0.0087 dB is
    EXPECT_EQ(PeakPaneText('L', 1.0f), " L:OVRL");
}

TEST(DunxFrameRules, FrequencySpinsStayWithinTheirLimits) {
    struct Case {
        bool stop, up;
        float low, high;
        int rate;
        bool taken;
        float result;
    };
    // Steps go from one table entry to the next, 20000 up to 25000 or down to 15000. The same step
    // up passes at 96000 Hz, where the limit is about 43636 Hz.
    const Case cases[] = {
        {true, true, 20, 20000, 48000, false, 0},     // 25000 lies above 48000 / 2.2
        {true, true, 20, 20000, 96000, true, 25000},  //
        {true, false, 20, 20000, 48000, true, 15000},  //
        {true, false, 20, 20, 48000, false, 0},        // the stop would fall below the start
        {false, true, 20, 20, 48000, false, 0},        // the start would pass the stop
        {false, false, 20, 20, 48000, true, 10},       //
        {false, false, 2, 20, 48000, true, 2},         // the table's first entry stays
    };
    for (const Case& c : cases) {
        float result = 0;
        // Only the stop frequency is checked against the sample rate, so the rate column has no
        // effect in the start rows.
        const bool taken = c.stop ? StepStopFrequency(c.up, c.low, c.high, c.rate, result)
                                  : StepStartFrequency(c.up, c.low, c.high, result);
        EXPECT_EQ(taken, c.taken) << c.stop << c.up << " " << c.low << " " << c.high;
        // The result is compared only for a step that was taken; for a refused one the test
        // demands nothing of it.
        if (c.taken) {
            EXPECT_EQ(result, c.result) << c.stop << c.up << " " << c.low << " " << c.high;
        }
    }
}

}  // namespace
