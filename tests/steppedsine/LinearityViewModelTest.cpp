// The numbers of the linearity graph: axes in volts or dB from the graph settings, a linear
// device drawn flat at its gain with the same readout everywhere, the four readout forms,
// the cursor found by the measured excitation on both kinds of axes, the arrow keys, the
// excitation axis fitted to an opened file, and the legend over the overlays.
#include "steppedsine/LinearityViewModel.h"
#include "steppedsine/SweepOverlayList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A device of gain 2 (6.02 dB) driven at excitations that are not the round set voltages.
LinearityTarviData LinearDevice() {
    LinearityTarviData r;
    r.path = "/data/woofer.vsl";
    for (float x : {0.093f, 0.187f, 0.41f, 0.83f})
        r.AddPoint(x, 2 * x);
    return r;
}

tarvi::LinearityGraphSettings Graph(bool logLog, bool relative) {
    tarvi::LinearityGraphSettings g;
    g.LinearityLogLog = logLog ? 1 : 0;
    g.LinearityRelResp = relative ? 1 : 0;
    return g;
}

TEST(LinearityViewModel, AxesAreVoltsOnLogLogAndDbOtherwise) {
    const LinearityAxes log = LinearityAxesFromSettings(Graph(true, false));
    EXPECT_NEAR(log.xLow, 1e-4, 1e-10);
    EXPECT_NEAR(log.xHigh, 10, 1e-9);
    EXPECT_NEAR(log.yLow, 1e-4, 1e-10);
    const LinearityAxes db = LinearityAxesFromSettings(Graph(false, true));
    EXPECT_EQ(db.xLow, -80);
    EXPECT_EQ(db.yHigh, 20);
    EXPECT_TRUE(db.relative);
}

TEST(LinearityViewModel, LinearDeviceIsFlatAtItsGainWithOneReadout) {
    LinearityTarviData r = LinearDevice();
    const double gainDb = 20 * std::log10(2.0);
    for (bool logLog : {true, false}) {
        const LinearityAxes axes = LinearityAxesFromSettings(Graph(logLog, true));
        const std::vector<VoltageStepPoint> curve = LinearityCurve(r, axes);
        ASSERT_EQ(curve.size(), 4u);
        for (std::size_t i = 0; i < curve.size(); ++i) {
            EXPECT_NEAR(curve[i].y, logLog ? std::log10(2.0) : gainDb, 1e-5);
            const double x = r.excitation[i];
            EXPECT_NEAR(curve[i].x, logLog ? std::log10(x) : 20 * std::log10(x), 1e-4);
        }
        std::string first;
        for (int i = 0; i < r.count; ++i) {
            r.cursor = i;
            const std::string readout = LinearityCursorReadout(r, axes);
            const std::string gain = readout.substr(readout.find(", "));
            if (i == 0)
                first = gain;
            EXPECT_EQ(gain, first) << readout;
        }
        EXPECT_EQ(first, logLog ? ", 2.000000 V/V" : ", 6.02 dBV/V");
    }
}

TEST(LinearityViewModel, FourReadoutForms) {
    LinearityTarviData r = LinearDevice();
    r.cursor = 2;  // X 0.41 V (-7.74 dBV), Y 0.82 V (-1.72 dBV)
    struct Case {
        bool logLog, relative;
        const char* readout;
    } cases[] = {
        {false, false, "Crsr:-7.74 dBV, -1.72 dBV"},
        {false, true, "Crsr:-7.74 dBV, 6.02 dBV/V"},
        {true, false, "Crsr:0.410000 V, 0.820000 V"},
        {true, true, "Crsr:0.410000 V, 2.000000 V/V"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinearityCursorReadout(r, LinearityAxesFromSettings(Graph(c.logLog, c.relative))), c.readout);
    EXPECT_EQ(LinearityCursorReadout(LinearityTarviData(), LinearityAxesFromSettings(Graph(true, true))), "");
}

// The click's voltage is looked up among the measured excitations: at 0.41 V the cursor is on
// point 2, though no round set voltage lies there.
TEST(LinearityViewModel, ClickFindsThePointByItsMeasuredExcitation) {
    struct Case {
        double volts;
        int cursor;  // -1: none found, cursor stays
    } cases[] = {{0.41, 2}, {0.3, 2}, {0.83, 3}, {0.01, 0}, {0.15, 1}, {0.12, 0}, {0.9, -1}};
    for (bool logLog : {true, false}) {
        const LinearityAxes axes = LinearityAxesFromSettings(Graph(logLog, false));
        for (const Case& c : cases) {
            LinearityTarviData r = LinearDevice();
            r.cursor = 1;
            const double worldX = logLog ? std::log10(c.volts) : 20 * std::log10(c.volts);
            EXPECT_EQ(SetLinearityCursorFromWorldX(r, worldX, axes), c.cursor) << c.volts << " log " << logLog;
            EXPECT_EQ(r.cursor, c.cursor < 0 ? 1 : c.cursor) << c.volts;
        }
    }
}

TEST(LinearityViewModel, ArrowsStayWithinThePoints) {
    LinearityTarviData r = LinearDevice();
    r.cursor = 0;
    EXPECT_FALSE(MoveSweepCursor(r.cursor, r.count, -1));
    EXPECT_TRUE(MoveSweepCursor(r.cursor, r.count, 1));
    r.cursor = 3;
    EXPECT_FALSE(MoveSweepCursor(r.cursor, r.count, 1));
    EXPECT_EQ(r.cursor, 3);
    LinearityTarviData empty;
    EXPECT_FALSE(MoveSweepCursor(empty.cursor, empty.count, 1));
}

// A point without excitation has no gain (0, not infinity): a log axis ends the curve before
// it, a dB axis puts it at -200 dB.
TEST(LinearityViewModel, PointWithoutExcitation) {
    LinearityTarviData r = LinearDevice();
    r.excitation[2] = 0;
    EXPECT_EQ(LinearityYValue(r, 2, true), 0);
    EXPECT_EQ(LinearityCurve(r, LinearityAxesFromSettings(Graph(true, true))).size(), 2u);
    const std::vector<VoltageStepPoint> db = LinearityCurve(r, LinearityAxesFromSettings(Graph(false, true)));
    ASSERT_EQ(db.size(), 4u);
    EXPECT_EQ(db[2].y, -200);
    EXPECT_EQ(db[2].x, -200);
}

TEST(LinearityViewModel, FitExcitationRangeAfterOpen) {
    struct Case {
        float xmin, xmax;
        bool changes;
    } cases[] = {{-80, 20, false}, {-10, 20, true}, {-80, -5, true}, {-20.7f, -1.6f, false}, {-20.6f, -1.6f, true}};
    const LinearityTarviData r = LinearDevice();  // -20.63 .. -1.62 dBV
    for (const Case& c : cases) {
        tarvi::LinearityGraphSettings s;
        s.LinearityDBxmin = c.xmin;
        s.LinearityDBxmax = c.xmax;
        EXPECT_EQ(FitLinearityExcitationRange(r, s), c.changes) << c.xmin << " " << c.xmax;
        if (c.changes) {
            EXPECT_NEAR(s.LinearityDBxmin, 20 * std::log10(0.093), 1e-4);
            EXPECT_NEAR(s.LinearityDBxmax, 20 * std::log10(0.83), 1e-4);
        } else {
            EXPECT_EQ(s.LinearityDBxmin, c.xmin);
        }
    }
    tarvi::LinearityGraphSettings untouched;
    EXPECT_FALSE(FitLinearityExcitationRange(LinearityTarviData(), untouched));
}

TEST(LinearityViewModel, LegendAndOverlaysOfLinearityRecords) {
    LinearityTarviData current = LinearDevice();
    std::vector<LinearityTarviData> overlays;
    EXPECT_TRUE(SweepLegend(current, overlays).empty());
    for (int i = 0; i < 16; ++i)
        AddSweepOverlay(current, overlays);
    EXPECT_EQ(overlays[15].colorIndex, 0);
    EXPECT_EQ(overlays[14].colorIndex, 14);
    EXPECT_EQ(overlays[3].name, "woofer");
    EXPECT_EQ(overlays[3].path, "");
    overlays[3].visible = 0;
    overlays[4].colorIndex = 7;
    current.path = "/data/tweeter.vsl";
    EXPECT_TRUE(ReplaceSweepOverlay(current, overlays, 4));
    EXPECT_FALSE(ReplaceSweepOverlay(current, overlays, 16));
    EXPECT_EQ(overlays[4].name, "tweeter");
    EXPECT_EQ(overlays[4].colorIndex, 7);
    const std::vector<VoltageStepLegendRow> legend = SweepLegend(current, overlays);
    ASSERT_EQ(legend.size(), 16u);  // the current record and 15 visible overlays
    EXPECT_EQ(legend[0].text, "tweeter");
    EXPECT_EQ(legend[0].colorIndex, -1);
    EXPECT_EQ(legend[4].text, "tweeter");
    EXPECT_EQ(legend[4].colorIndex, 7);
}

}  // namespace
