// The distortion-and-displacement graph in numbers: the axes on either scale, the curves over
// their own counts, the legend and readout with the harmonics that were not measured, the
// cursor from a click and from the keys, and the fit of the voltage axis to an opened file.
#include "VoltageSweepFixtures.h"

#include "steppedsine/DisplaceViewModel.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DisplaceViewModel, AxesOnLinearAndLogarithmicScales) {
    tarvi::DisplacementGraphSettings s;
    s.DisplacementVoltLow = 0;
    s.DisplacementVoltHigh = 10;
    s.DisplacementDistTop = 20;
    s.DisplacementDisplTop = 3;
    s.DisplacementNumDecadesYaxis = 2;
    DisplaceAxes a = DisplaceAxesFromSettings(s);
    EXPECT_DOUBLE_EQ(a.voltageLow, 0);
    EXPECT_DOUBLE_EQ(a.distortionHigh, 20);
    EXPECT_DOUBLE_EQ(a.displacementHigh, 3);
    EXPECT_DOUBLE_EQ(a.distortionLow, 0);

    s.DisplacementLogXaxis = 1;
    s.DisplacementLogYaxis = 1;
    a = DisplaceAxesFromSettings(s);
    EXPECT_DOUBLE_EQ(a.voltageLow, 0.001);  // 0 cannot stand on a logarithmic axis
    EXPECT_DOUBLE_EQ(a.distortionHigh, 100);
    EXPECT_NEAR(a.distortionLow, 1, 1e-9);
    EXPECT_DOUBLE_EQ(a.displacementHigh, 10);
    EXPECT_NEAR(a.displacementLow, 0.1, 1e-9);
}

TEST(DisplaceViewModel, CurvesFollowTheirOwnCountsAndStopAtUnshowableValues) {
    DisplacementData r = FixtureDisplacement();  // 4 points, 3 D2, 2 D3
    tarvi::DisplacementGraphSettings s;
    s.DisplacementShowD2D3 = 1;
    ASSERT_EQ(DisplaceCurvesShown(r, s).size(), 6u);
    DisplaceAxes linear;
    EXPECT_EQ(DisplaceCurvePoints(r, DisplaceCurve::Thd, linear).size(), 4u);
    EXPECT_EQ(DisplaceCurvePoints(r, DisplaceCurve::D2, linear).size(), 3u);
    EXPECT_EQ(DisplaceCurvePoints(r, DisplaceCurve::D3, linear).size(), 2u);
    EXPECT_FLOAT_EQ(DisplaceCurvePoints(r, DisplaceCurve::Displacement, linear)[3].y, 3.0f);

    DisplaceAxes log;
    log.logVoltage = log.logY = true;
    const auto thd = DisplaceCurvePoints(r, DisplaceCurve::Thd, log);
    EXPECT_NEAR(thd[0].x, -1, 1e-6);
    EXPECT_NEAR(thd[3].y, 1, 1e-6);
    r.thd[1] = 0;  // a value the log axis cannot show ends the curve there
    EXPECT_EQ(DisplaceCurvePoints(r, DisplaceCurve::Thd, log).size(), 1u);

    // A d2Count larger than count (a damaged record) never reads past the points.
    r.d2Count = 7;
    EXPECT_EQ(DisplaceCurvePoints(r, DisplaceCurve::D2, linear).size(), 4u);

    r.imdMeasured = 0;
    r.displacementMeasured = 0;
    s.DisplacementShowD2D3 = 0;
    EXPECT_EQ(DisplaceCurvesShown(r, s), std::vector<DisplaceCurve>{DisplaceCurve::Thd});
    r.count = 0;
    EXPECT_TRUE(DisplaceCurvesShown(r, s).empty());
}

TEST(DisplaceViewModel, LegendRowsFollowWhatWasMeasured) {
    DisplacementData r = FixtureDisplacement();
    tarvi::DisplacementGraphSettings s;
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& row : DisplaceLegend(r, s))
            out.push_back(row.text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"THD", "MD2", "MD3", "Dx"}));
    s.DisplacementShowD2D3 = 1;
    r.d3Count = 0;  // a 3rd harmonic above half the rate was never measured
    r.imdMeasured = 0;
    r.displacementMeasured = 0;
    EXPECT_EQ(texts(), (std::vector<std::string>{"THD", "D2"}));
}

TEST(DisplaceViewModel, ReadoutDecimalsAndMissingHarmonics) {
    struct Case {
        float volts, thd;
        const char* first;
    };
    const Case cases[] = {
        {2.5f, 12.5f, "Crsr:2.50V, THD:12.50%"},
        {0.5f, 0.5f, "Crsr:0.500V, THD:0.500%"},
        {0.05f, 0.05f, "Crsr:0.0500V, THD:0.0500%"},
        {0.005f, 0.005f, "Crsr:0.00500V, THD:0.00500%"},
        {0.0005f, 0.0005f, "Crsr:0.000500V, THD:0.000500%"},
        {0.0f, 0.0f, "Crsr:0.0V, THD:0.000000%"},
    };
    tarvi::DisplacementGraphSettings s;
    for (const Case& c : cases) {
        DisplacementData r;
        r.displacementMeasured = 0;
        r.imdMeasured = 0;
        r.AddVoltage(c.volts);
        r.SetThd(c.thd);
        EXPECT_EQ(DisplaceCursorReadout(r, s).first, c.first) << c.volts;
        EXPECT_EQ(DisplaceCursorReadout(r, s).second, "");
    }

    DisplacementData r = FixtureDisplacement();
    s.DisplacementShowD2D3 = 1;
    r.cursor = 1;
    DisplaceReadout out = DisplaceCursorReadout(r, s);
    EXPECT_EQ(out.first, "Crsr:0.200V, THD:1.25%, Dx:0.50mm ");
    // exactly 1 % is not above 1: five decimals
    EXPECT_EQ(out.second, "D2:1.00000%, D3:0.75000%, MD2:2.00%, MD3:0.20000%");
    r.cursor = 3;  // beyond d2Count and d3Count: only the modulation values are shown
    EXPECT_EQ(DisplaceCursorReadout(r, s).second, "MD2:4.25%, MD3:0.42500%");
    r.count = 0;
    EXPECT_EQ(DisplaceCursorReadout(r, s).first, "");
}

TEST(DisplaceViewModel, CursorFromClickAndKeys) {
    DisplacementData r = FixtureDisplacement();  // 0.1, 0.2, 0.5, 1.0 V
    struct Case {
        double worldX;
        bool log;
        int expected;
    };
    const Case cases[] = {
        {0.05, false, 0},          // below the first point
        {0.16, false, 1},          // nearer the second of the first two
        {0.3, false, 2},           // the first at or above
        {std::log10(0.5), true, 2},
        {2.0, false, -1},          // above every point: unchanged
    };
    for (const Case& c : cases) {
        r.cursor = 3;
        EXPECT_EQ(SetDisplaceCursorFromWorldX(r, c.worldX, c.log), c.expected) << c.worldX;
        EXPECT_EQ(r.cursor, c.expected < 0 ? 3 : c.expected);
    }
    r.cursor = 0;
    EXPECT_FALSE(MoveDisplaceCursor(r, -1));
    EXPECT_TRUE(MoveDisplaceCursor(r, +1));
    EXPECT_EQ(r.cursor, 1);
    r.cursor = 3;
    EXPECT_FALSE(MoveDisplaceCursor(r, +1));
    EXPECT_EQ(r.cursor, 3);
    DisplacementData empty;
    EXPECT_FALSE(MoveDisplaceCursor(empty, +1));
}

TEST(DisplaceViewModel, FitVoltageRangeOnlyWhenThePointsLieOutside) {
    const DisplacementData r = FixtureDisplacement();  // 0.1 .. 1.0 V
    tarvi::DisplacementGraphSettings s;
    s.DisplacementVoltLow = 0.05f;
    s.DisplacementVoltHigh = 2;
    EXPECT_FALSE(FitDisplaceVoltageRange(r, s));
    EXPECT_FLOAT_EQ(s.DisplacementVoltHigh, 2);
    s.DisplacementVoltHigh = 0.5f;
    EXPECT_TRUE(FitDisplaceVoltageRange(r, s));
    EXPECT_FLOAT_EQ(s.DisplacementVoltLow, 0.1f);
    EXPECT_FLOAT_EQ(s.DisplacementVoltHigh, 1.0f);
}
