// The distortion-against-voltage graph in numbers: axes from the settings, the curve on
// logarithmic axes, the readout's decimals, the cursor from a click on the axis shown and
// from the arrow keys, the legend and the fit to an opened file.
#include "VoltageSweepFixtures.h"

#include "steppedsine/VoltageStepGraphModel.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VoltageStepGraphModel, AxesFromSettings) {
    tarvi::VStepDistGraphSettings s;
    s.VStepDistVlow = 0;
    s.VStepDistVhigh = 10;
    s.VStepDistGrTop = 20;
    s.VStepDistNumDecadesY = 3;
    VoltageStepAxes a = VoltageStepAxesFromSettings(s);
    EXPECT_DOUBLE_EQ(a.voltageLow, 0.001);  // 0 cannot stand on a logarithmic axis
    EXPECT_DOUBLE_EQ(a.distortionHigh, 100);
    EXPECT_NEAR(a.distortionLow, 0.1, 1e-12);
    s.VStepDistlogX = 0;
    s.VStepDistlogY = 0;
    a = VoltageStepAxesFromSettings(s);
    EXPECT_DOUBLE_EQ(a.voltageLow, 0);
    EXPECT_DOUBLE_EQ(a.distortionLow, 0);
    EXPECT_DOUBLE_EQ(a.distortionHigh, 20);
}

TEST(VoltageStepGraphModel, CurveOnTheAxisChosenAndStoppedByUnshowablePoints) {
    DistortionTarviData r = FixtureDistortion();  // set 0.1, 0.316, 1; measured 0.0995, 0.31, 0.97
    VoltageStepAxes axes;
    std::vector<VoltageStepPoint> set = VoltageStepCurve(r, axes, false);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_NEAR(set[0].x, -1, 1e-6);
    EXPECT_NEAR(set[2].y, std::log10(7.25), 1e-6);
    std::vector<VoltageStepPoint> measured = VoltageStepCurve(r, axes, true);
    EXPECT_NEAR(measured[2].x, std::log10(0.97), 1e-6);
    r.distortion[1] = 0;  // no distortion measured at the second step: the log curve stops
    EXPECT_EQ(VoltageStepCurve(r, axes, false).size(), 1u);
    axes.logDistortion = false;
    EXPECT_EQ(VoltageStepCurve(r, axes, false).size(), 3u);
}

TEST(VoltageStepGraphModel, CursorReadout) {
    DistortionTarviData r;
    EXPECT_EQ(VoltageStepCursorReadout(r, false), "");
    struct Case {
        int mode;
        float volts, percent;
        const char* expected;
    } cases[] = {
        {0, 1.5f, 12.25f, "Crsr:1.5V, THD:12.2%"},
        {1, 0.5f, 0.5f, "Crsr:0.50V, DIN IMD:0.50%"},
        {2, 0.05f, 0.05f, "Crsr:0.050V, SMPTE IMD:0.050%"},
        {3, 0.005f, 0.005f, "Crsr:0.0050V, CCIF13 IMD:0.0050%"},
        {4, 0.0005f, 0.0005f, "Crsr:0.00050V, CCIF19 IMD:0.00050%"},
        {7, 0.00005f, 0.00005f, "Crsr:0.000050V0.000050%"},  // a foreign mode adds no label
        {0, 0.0f, 1.0f, "Crsr:0.0V, THD:1.00%"},              // 1 itself is not above 1
    };
    for (const Case& c : cases) {
        r = DistortionTarviData();
        r.mode = c.mode;
        r.AddPoint(c.volts, c.volts, c.percent);
        EXPECT_EQ(VoltageStepCursorReadout(r, false), c.expected) << c.mode;
    }
    // With the measured voltages on x the readout shows the measured one.
    EXPECT_EQ(VoltageStepCursorReadout(FixtureDistortion(), true), "Crsr:0.31V, DIN IMD:1.5%");
}

// With the measured voltages on x, a click finds the point drawn under the mouse, not the one
// whose set voltage happens to lie there.
TEST(VoltageStepGraphModel, ClickFindsThePointOnTheAxisShown) {
    DistortionTarviData r;  // a compressing device: the response lags the set voltage
    r.AddPoint(1, 0.5f, 1);
    r.AddPoint(2, 0.9f, 2);
    r.AddPoint(4, 1.6f, 4);
    EXPECT_EQ(SetVoltageStepCursorFromWorldX(r, std::log10(1.6), true, true), 2);
    EXPECT_EQ(r.cursor, 2);
    EXPECT_EQ(SetVoltageStepCursorFromWorldX(r, std::log10(1.6), true, false), 1);  // on set voltages
    EXPECT_EQ(r.cursor, 1);
    EXPECT_EQ(SetVoltageStepCursorFromWorldX(r, 3.0, false, true), -1);  // beyond the last measured
    EXPECT_EQ(r.cursor, 1);
    EXPECT_EQ(SetVoltageStepCursorFromWorldX(r, 0.55, false, true), 0);
}

TEST(VoltageStepGraphModel, ArrowKeysStayWithinThePoints) {
    DistortionTarviData r = FixtureDistortion();
    r.cursor = 0;
    EXPECT_FALSE(MoveVoltageStepCursor(r, -1));
    EXPECT_TRUE(MoveVoltageStepCursor(r, 1));
    EXPECT_TRUE(MoveVoltageStepCursor(r, 1));
    EXPECT_FALSE(MoveVoltageStepCursor(r, 1));
    EXPECT_EQ(r.cursor, 2);
    DistortionTarviData empty;
    EXPECT_FALSE(MoveVoltageStepCursor(empty, 1));
    EXPECT_EQ(empty.cursor, 0);
}

TEST(VoltageStepGraphModel, LegendAndFitToAnOpenedFile) {
    DistortionTarviData current = FixtureDistortion();
    current.path = "/home/me/runs/woofer.vsd";
    std::vector<DistortionTarviData> overlays;
    EXPECT_TRUE(VoltageStepLegend(current, overlays).empty());  // no overlays, no legend
    overlays.resize(3);
    overlays[0].name = "a";
    overlays[1].name = "hidden";
    overlays[1].visible = 0;
    overlays[2].name = "c";
    overlays[2].colorIndex = 16;
    const std::vector<VoltageStepLegendRow> rows = VoltageStepLegend(current, overlays);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "woofer");
    EXPECT_EQ(rows[0].colorIndex, -1);
    EXPECT_EQ(rows[2].text, "c");
    EXPECT_EQ(rows[2].colorIndex, 1);

    tarvi::VStepDistGraphSettings s;  // 0.1 .. 1 V
    EXPECT_FALSE(FitVoltageStepRange(current, s));  // 0.1 .. 1 fits as it is
    current.setVoltage[2] = 2;
    EXPECT_TRUE(FitVoltageStepRange(current, s));
    EXPECT_FLOAT_EQ(s.VStepDistVlow, 0.1f);
    EXPECT_FLOAT_EQ(s.VStepDistVhigh, 2);
    EXPECT_FALSE(FitVoltageStepRange(DistortionTarviData(), s));
}
