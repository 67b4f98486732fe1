// tests/audio/PeakMeterLevelsTest.cpp — the meter's level arithmetic: dB limits, scale
// spans and ticks, hold behaviour, colour bands and pixel positions.
#include "audio/PeakMeterLevels.h"

#include <gtest/gtest.h>

// Levels are 20*log10 of the peak's magnitude, held between -100 and 0 dB: silence gives the floor
// rather than minus infinity, 2.0 stops at 0, and -0.5 reads the same as 0.5.
TEST(PeakMeterLevels, PeaksMapToTheHundredDecibelSpan)
{
    struct Case { float peak; double db; };
    PeakMeterLevels m;
    m.Setup(0, 90, 0);
    for (Case c : {Case{0.0f, -100.0}, Case{2.0f, 0.0}, Case{-0.5f, -6.0206}, Case{0.1f, -20.0}}) {
        m.SetLevels(c.peak, c.peak);
        EXPECT_NEAR(m.LeftDb(), c.db, 1e-4) << c.peak;
        EXPECT_NEAR(m.RightDb(), c.db, 1e-4) << c.peak;
    }
    // Full scale is 32768 here: 16384 / 32768 = 0.5. Dividing by 32767 would move the left level
    // by about 0.00026 dB, more than its tolerance.
    m.SetLevelsInt16(16384, -32768); // half and full scale
    EXPECT_NEAR(m.LeftDb(), -6.0206, 1e-4);
    EXPECT_NEAR(m.RightDb(), 0.0, 1e-5);
}

TEST(PeakMeterLevels, RangeIsClampedAndSetsTheTicks)
{
    struct Case { double range; double shown; double tick; std::vector<std::string> labels; };
    const Case cases[] = {
        {90, 90, 10, {"-10", "-20", "-30", "-40", "-50", "-60", "-70", "-80"}},
        {-100, 100, 10, {"-10", "-20", "-30", "-40", "-50", "-60", "-70", "-80", "-90"}},
        {15, 15, 2, {"-2", "-4", "-6", "-8", "-10", "-12", "-14"}},
        {5, 10, 2, {"-2", "-4", "-6", "-8"}},
        {300, 200, 10, {}},
        {40, 40, 3, {}},
        {60, 60, 5, {}},
    };
    for (const Case& c : cases) {
        PeakMeterLevels m;
        m.Setup(0, c.range, 0);
        EXPECT_EQ(m.Range(), c.shown) << c.range;
        EXPECT_EQ(m.TickStep(), c.tick) << c.range;
        // An empty list means the labels are not checked, not that none are expected.
        if (!c.labels.empty()) {
            std::vector<std::string> labels;
            for (const auto& mark : m.ScaleMarks()) labels.push_back(mark.label);
            EXPECT_EQ(labels, c.labels) << c.range;
        }
    }
}

TEST(PeakMeterLevels, InfiniteHoldKeepsTheHighestLevelUntilReset)
{
    PeakMeterLevels m;
    m.Setup(0, 90, 0);
    // An unset hold lies below the -100 dB floor, so even silence can replace it.
    EXPECT_EQ(m.LeftHold(), -120.0);
    m.SetLevels(0.5f, 0.1f);
    m.SetLevels(0.01f, 0.01f);
    EXPECT_NEAR(m.LeftHold(), -6.0206, 1e-4);
    EXPECT_NEAR(m.RightHold(), -20.0, 1e-5);
    m.ResetPeakHold();
    EXPECT_EQ(m.LeftHold(), -120.0);
    // -40 dB is below the earlier hold of -6, so it shows only if the reset really dropped that
    // one.
    m.SetLevels(0.01f, 0.01f);
    EXPECT_NEAR(m.LeftHold(), -40.0, 1e-5);
}

TEST(PeakMeterLevels, NonZeroDecayLeavesAnEarlierInfiniteHold)
{
    PeakMeterLevels m;
    m.Setup(0, 90, 0);     // infinite hold on
    m.Setup(0.5, 90, 0);   // stays on
    EXPECT_TRUE(m.InfiniteHold());
    // A new meter is needed, because a non-zero decay does not switch infinite hold off again.
    PeakMeterLevels fresh; // constructor: hold decays
    fresh.Setup(0.5, 90, 0);
    fresh.SetLevels(1.0f, 1.0f); // hold 0 dB
    fresh.SetLevels(0.01f, 0.01f); // level -40: hold -= 0.5 * 40 / 2
    EXPECT_NEAR(fresh.LeftHold(), -10.0, 1e-5);
}

TEST(PeakMeterLevels, BandsAndPixels)
{
    // Each band includes its lower limit: -3.0 is already middle, -0.5 already high.
    EXPECT_EQ(PeakMeterLevels::BandOf(-3.0), PeakMeterLevels::kMiddle);
    EXPECT_EQ(PeakMeterLevels::BandOf(-3.01), PeakMeterLevels::kLow);
    EXPECT_EQ(PeakMeterLevels::BandOf(-0.5), PeakMeterLevels::kHigh);
    PeakMeterLevels m;
    m.Setup(0, 90, 0);
    EXPECT_EQ(m.LevelToPixel(0.0, 101), 100);
    EXPECT_EQ(m.LevelToPixel(-45.0, 101), 50);
    // Below the range the position stops at 0; unclamped, 100 * (90 - 100) / 90 would be about
    // -11.
    EXPECT_EQ(m.LevelToPixel(-100.0, 101), 0);
    EXPECT_EQ(m.LevelToPixel(-44.95, 10), 4); // 9 * 45.05 / 90 = 4.505, truncated
}
