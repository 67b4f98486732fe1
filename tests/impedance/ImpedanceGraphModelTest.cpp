// The impedance graph's limits: frequency and magnitude stepping at and away from their
// bounds, the fit, what is stored back for the next start, and the readout texts.
#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"
#include "impedance/ImpedanceGraphModel.h"

#include <gtest/gtest.h>

using namespace dunx;

namespace {

ZPlotSettings Plot(float low, float high, float min, float max, int phase = 1) {
    ZPlotSettings z;
    z.ZPlotFrLow = low;
    z.ZPlotFrHigh = high;
    z.ZPlotImpMin = min;
    z.ZPlotImpMax = max;
    z.ZPlotViewPhase = phase;
    return z;
}

}  // namespace

TEST(ImpedanceGraphModel, FrequencySteps) {
    enum Which { Low, High };
    struct Case { float low, high; Which which; int direction; bool changed; float after; };
    for (Case c : {Case{20, 20000, Low, -1, true, 30}, Case{20, 20000, Low, 1, true, 10},
                   Case{1, 20000, Low, 1, false, 1},              // no value below the first
                   Case{5000, 10000, Low, -1, false, 5000},       // 6000 would pass half the high limit
                   Case{20, 20000, High, -1, true, 30000}, Case{20, 20000, High, 1, true, 10000},
                   Case{20, 100000, High, -1, false, 100000},     // Shift+Right at the top stays
                   Case{5000, 10000, High, 1, false, 10000},      // 9000 is less than twice the low limit
                   Case{25, 20000, Low, -1, true, 30}, Case{25, 20000, Low, 1, true, 20}}) {
        ZPlotSettings stored = Plot(c.low, c.high, 0, 50);
        ImpedanceGraphModel model(stored);
        const bool changed = c.which == Low ? model.StepLowFrequency(c.direction) : model.StepHighFrequency(c.direction);
        SCOPED_TRACE(testing::Message() << (c.which == Low ? "low " : "high ") << c.low << ".." << c.high << " by " << c.direction);
        EXPECT_EQ(changed, c.changed);
        const float after = c.which == Low ? model.LowFrequency() : model.HighFrequency();
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(c.which == Low ? stored.ZPlotFrLow : stored.ZPlotFrHigh, c.after);
    }
}

TEST(ImpedanceGraphModel, MagnitudeSteps) {
    enum Which { Max, Min };
    struct Case { float min, max; Which which; int direction; bool changed; float after; };
    for (Case c : {Case{0, 50, Max, -1, true, 60},    // range 50: steps of 10
                   Case{0, 50, Max, 1, true, 40},
                   Case{0, 0.3f, Max, 1, false, 0.3f},  // would come closer than 0.1 to the minimum
                   Case{0, 3, Max, -1, true, 3.5f},    // below 5: halves in tenths
                   Case{0, 3, Max, 1, true, 2.5f},
                   Case{10, 30, Max, -1, true, 35},    // the range 20 picks steps of 5
                   Case{0, 1000000, Max, -1, false, 1000000},
                   Case{0, 50, Min, -1, false, 0},     // Ctrl+Down at 0 keeps 0
                   Case{0, 50, Min, 1, true, 0.5f},
                   Case{8, 50, Min, 1, true, 9}, Case{8, 50, Min, -1, true, 7},
                   Case{49.5f, 50, Min, 1, false, 49.5f}}) {
        ZPlotSettings stored = Plot(20, 20000, c.min, c.max);
        ImpedanceGraphModel model(stored);
        const bool changed = c.which == Max ? model.StepMagnitudeMax(c.direction) : model.StepMagnitudeMin(c.direction);
        SCOPED_TRACE(testing::Message() << (c.which == Max ? "max " : "min ") << c.min << ".." << c.max << " by " << c.direction);
        EXPECT_EQ(changed, c.changed);
        EXPECT_FLOAT_EQ(c.which == Max ? model.MagnitudeMax() : model.MagnitudeMin(), c.after);
        // What was accepted comes back at the next start.
        EXPECT_FLOAT_EQ(c.which == Max ? stored.ZPlotImpMax : stored.ZPlotImpMin, c.after);
    }
}

TEST(ImpedanceGraphModel, FitKeepsThePhaseBandClear) {
    CImpCurve curve;
    curve.count = 3;
    const float magnitudes[] = {6.3f, 41.7f, 7.9f};
    for (int i = 0; i < 3; ++i) {
        curve.frequency[i] = 100.0f * (i + 1);
        curve.magnitude[i] = magnitudes[i];
    }
    struct Case { int phase; float min; float fittedMax, fittedMin; };
    for (Case c : {Case{1, 10, 51, 6}, Case{0, 10, 42, 6}, Case{1, 2, 51, 2}}) {
        ZPlotSettings stored = Plot(20, 20000, c.min, 50, c.phase);
        ImpedanceGraphModel model(stored);
        model.FitGraphRange(curve);
        EXPECT_FLOAT_EQ(model.MagnitudeMax(), c.fittedMax) << c.phase << "/" << c.min;
        EXPECT_FLOAT_EQ(model.MagnitudeMin(), c.fittedMin) << c.phase << "/" << c.min;
        EXPECT_FLOAT_EQ(stored.ZPlotImpMax, c.fittedMax);
    }
}

TEST(ImpedanceGraphModel, ReadoutShowsTheStatusOnce) {
    CImpCurve curve;
    curve.count = 2;
    curve.cursor = 1;
    curve.frequency[1] = 1234.5f;
    curve.magnitude[1] = 7.126f;
    curve.phase[1] = -12.34f;
    ZPlotSettings stored = Plot(20, 20000, 0, 50, 1);
    ImpedanceGraphModel model(stored);
    std::string status = ", THD=-40.0dB (1.00%)";
    EXPECT_EQ(model.CursorReadout(curve, status), "Cursor: 1234.50 Hz, 7.13 Ohm, -12.3 deg, THD=-40.0dB (1.00%)");
    EXPECT_TRUE(status.empty());
    EXPECT_EQ(model.CursorReadout(curve, status), "Cursor: 1234.50 Hz, 7.13 Ohm, -12.3 deg");
    model.SetPhaseView(false);
    EXPECT_EQ(model.CursorReadout(curve, status), "Cursor: 1234.50 Hz, 7.13 Ohm");
    EXPECT_EQ(ImpedanceGraphModel::AveragingText(2, 5), "Avg:Exp");
    EXPECT_EQ(ImpedanceGraphModel::AveragingText(1, 17), "Avg:17");
}
