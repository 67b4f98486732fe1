// The numbers of the distortion-limited level graph: axes from the settings, the title by
// the microphone, a single point drawn as a line up from
// the bottom, the excitation placed on its own scale, the readout's two forms, the cursor
// from a click and the arrow keys, and the level scaling.
#include "steppedsine/DistLimitGraphModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SplDistLimitData ThreePoints(int excitationMeasured) {
    SplDistLimitData r;
    r.plannedCount = 5;
    r.excitationMeasured = excitationMeasured;
    r.StorePoint(0, 100, 90, 3.5f, -10);
    r.StorePoint(1, 200, 95.5f, 4.25f, -4);
    r.StorePoint(2, 400, 101, 6, 2.5f);
    return r;
}

TEST(DistLimitGraphModel, AxesAndTitles) {
    tarvi::DLimitViewSettings s;
    s.DLimitViewSplTop = 120;
    s.DLimitViewSplRange = 60;
    s.DLimitViewDBVTop = 20;
    s.DLimitViewDBVRange = 40;
    const DistLimitAxes a = DistLimitAxesFromSettings(s);
    EXPECT_EQ(a.levelLow, 60);
    EXPECT_EQ(a.levelHigh, 120);
    EXPECT_EQ(a.excitationLow, -20);
    EXPECT_EQ(a.excitationHigh, 20);
    EXPECT_EQ(a.frequencyLow, 20);
    EXPECT_EQ(a.frequencyHigh, 5000);
    EXPECT_EQ(DistLimitLevelTitle(true), "Distortion limited SPL (dB)");
    EXPECT_EQ(DistLimitLevelTitle(false), "Distortion limited level (dBV)");
}

TEST(DistLimitGraphModel, CurvesOfOneOrMorePointsAndTheExcitationScale) {
    DistLimitAxes axes;  // 40..140 dB on the left, -10..40 dBV on the right
    SplDistLimitData one;
    one.plannedCount = 3;
    one.StorePoint(0, 1000, 97, 2, -3);
    const DistLimitCurve single = DistLimitLevelCurve(one, axes);
    ASSERT_EQ(single.x.size(), 2u) << "a lone point stands as a line from the bottom";
    EXPECT_DOUBLE_EQ(single.x[0], 3);
    EXPECT_DOUBLE_EQ(single.x[1], 3);
    EXPECT_DOUBLE_EQ(single.y[0], 40);
    EXPECT_DOUBLE_EQ(single.y[1], 97);

    const SplDistLimitData r = ThreePoints(1);
    const DistLimitCurve levels = DistLimitLevelCurve(r, axes);
    ASSERT_EQ(levels.x.size(), 3u);
    EXPECT_NEAR(levels.x[1], std::log10(200.0), 1e-12);
    EXPECT_DOUBLE_EQ(levels.y[2], 101);
    // -10 dBV is the bottom, 40 dBV the top: each dBV is two dB of the left axis.
    const DistLimitCurve excitation = DistLimitExcitationCurve(r, axes);
    ASSERT_EQ(excitation.y.size(), 3u);
    EXPECT_DOUBLE_EQ(excitation.y[0], 40);
    EXPECT_DOUBLE_EQ(excitation.y[1], 52);
    EXPECT_DOUBLE_EQ(excitation.y[2], 65);
    EXPECT_TRUE(DistLimitExcitationCurve(ThreePoints(0), axes).x.empty()) << "not measured";
    axes.showExcitation = false;
    EXPECT_TRUE(DistLimitExcitationCurve(r, axes).x.empty()) << "scale hidden";

    // A point that a logarithmic axis cannot place ends the line there.
    SplDistLimitData broken = ThreePoints(1);
    broken.frequency[1] = 0;
    EXPECT_EQ(DistLimitLevelCurve(broken, axes).x.size(), 2u) << "the first point, drawn as a line";
}

TEST(DistLimitGraphModel, ReadoutCursorAndLevelScaling) {
    SplDistLimitData r = ThreePoints(1);
    r.cursor = 1;
    EXPECT_EQ(DistLimitCursorReadout(r, true), "Crsr:200.0Hz, 95.50dB, -4.00dBV, 4.2%THD");
    EXPECT_EQ(DistLimitCursorReadout(r, false), "Crsr:200.0 Hz, 95.50dB, 4.2%THD");
    EXPECT_EQ(DistLimitCursorReadout(ThreePoints(0), true), "Crsr:100.0 Hz, 90.00dB, 3.5%THD") << "nothing measured";
    EXPECT_EQ(DistLimitCursorReadout(SplDistLimitData(), true), "");

    struct Click {
        double hz;
        int cursor;
    };
    // The first point at or above the click; beyond the last the cursor stays where it was.
    r.cursor = 1;
    for (const Click c : {Click{150, 1}, Click{50, 0}, Click{399, 2}, Click{401, 2}, Click{199, 1}, Click{5000, 1}}) {
        SetDistLimitCursorFromWorldX(r, std::log10(c.hz));
        EXPECT_EQ(r.cursor, c.cursor) << c.hz << " Hz";
    }
    r.cursor = 2;
    EXPECT_FALSE(MoveDistLimitCursor(r, 1)) << "never past the last point";
    EXPECT_TRUE(MoveDistLimitCursor(r, -1));
    EXPECT_TRUE(MoveDistLimitCursor(r, -1));
    EXPECT_FALSE(MoveDistLimitCursor(r, -1)) << "never below the first";
    EXPECT_EQ(r.cursor, 0);

    ScaleDistLimitLevels(r, 3);
    EXPECT_FLOAT_EQ(r.level[0], 93);
    EXPECT_FLOAT_EQ(r.level[2], 104);
    EXPECT_FLOAT_EQ(r.excitation[2], 2.5f) << "the excitation is measured, not scaled";
    EXPECT_FLOAT_EQ(r.level[3], 0) << "no point there";
}

}  // namespace
