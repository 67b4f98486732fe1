// The impedance graph's limits: frequency and magnitude stepping at and away from their
// bounds, the fit, what is stored back for the next start, and the readout texts; and the
// graph in pixels: margins, magnitude, frequency and phase scales with their labels, the
// curves in their pens, and the cursor placed by a click.
#include "core/LevelLimits.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"
#include "impedance/ImpedanceGraphModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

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

// A client of 800 x 500 with the label font's "01234567" 64 x 16 pixels: 68-pixel sides,
// 48-pixel top and bottom margins.
constexpr IntRect kClient{0, 0, 800, 500};
constexpr IntRect kPlot{68, 48, 732, 452};

std::vector<std::string> Labels(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> labels;
    for (const AxisTick& t : ticks)
        if (!t.label.empty())
            labels.push_back(t.label);
    return labels;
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

// Open terminals measure up to the files' bound (a float just above 10^30): the read-out
// prints such a magnitude in a few digits, and ordinary ones with two decimals.
TEST(ImpedanceGraphModel, ReadoutPrintsLargeImpedancesShort) {
    struct Case { float magnitude; const char* readout; };
    for (Case c : {Case{kImpedanceLimitOhm, "Cursor: 1000.00 Hz, 1e+30 Ohm, 0.0 deg"},
                   Case{1.6e9f, "Cursor: 1000.00 Hz, 1.6e+09 Ohm, 0.0 deg"},
                   Case{1e6f, "Cursor: 1000.00 Hz, 1e+06 Ohm, 0.0 deg"},
                   Case{999999.5f, "Cursor: 1000.00 Hz, 999999.50 Ohm, 0.0 deg"},
                   Case{0.0f, "Cursor: 1000.00 Hz, 0.00 Ohm, 0.0 deg"}}) {
        CImpCurve curve;
        curve.count = 1;
        curve.cursor = 0;
        curve.frequency[0] = 1000;
        curve.magnitude[0] = c.magnitude;
        curve.phase[0] = 0;
        ZPlotSettings stored = Plot(20, 20000, 0, 50, 1);
        ImpedanceGraphModel model(stored);
        std::string status;
        EXPECT_EQ(model.CursorReadout(curve, status), c.readout);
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

// A new document's cursor starts where the graph's axis does, for the axis the user keeps:
// its readout and its line name a frequency the graph shows.
TEST(ImpedanceGraphModel, ANewDocumentsCursorStartsOnTheAxis) {
    ZPlotSettings& stored = *GetZPlotSettings();
    const ZPlotSettings kept = stored;
    for (const float low : {20.0f, 10.0f, 100.0f}) {
        SCOPED_TRACE(low);
        stored = Plot(low, 20000, 0, 50, 1);
        DunxDocData doc;
        doc.ResetForNewDocument();
        ImpedanceGraphModel model(stored);
        const float f = doc.m_measured.frequency[doc.m_measured.cursor];
        EXPECT_GE(f, low * (1 - 1e-5f));
        EXPECT_LT(f, low * 1.02f);  // the first point on the axis, of 48 an octave
        std::string status;
        char expected[40];
        std::snprintf(expected, sizeof expected, "Cursor: %.2f Hz, ", static_cast<double>(f));
        EXPECT_EQ(model.CursorReadout(doc.m_measured, status).rfind(expected, 0), 0u);
    }
    stored = kept;
}

TEST(ImpedanceGraphLayout, MarginsFollowTheLabelFont) {
    ZPlotSettings stored = Plot(20, 20000, 0, 50);
    ImpedanceGraphModel model(stored);
    model.ComputeMargins(kClient, 64, 16);
    EXPECT_EQ(model.Plot(), kPlot);
    EXPECT_EQ(model.Layout().left, (IntRect{0, 0, 68, 500}));
    EXPECT_EQ(model.Layout().bottom, (IntRect{68, 452, 732, 500}));
    // A client smaller than its margins keeps a plot of one pixel.
    model.ComputeMargins({0, 0, 100, 60}, 64, 16);
    EXPECT_EQ(model.PlotWidth(), 1);
    EXPECT_EQ(model.PlotHeight(), 1);
}

TEST(ImpedanceGraphLayout, MagnitudeLinesFromMinimumToMaximum) {
    struct Case { float min, max; const char* bottom; const char* second; const char* top; };
    for (Case c : {Case{0, 50, "    0.0", "    5.0", "   50.0"}, Case{2, 7, "   2.00", "   2.50", "   7.00"},
                   Case{0, 5.5f, "    0.0", "    0.6", "    5.5"}}) {
        ZPlotSettings stored = Plot(20, 20000, c.min, c.max);
        ImpedanceGraphModel model(stored);
        model.ComputeMargins(kClient, 64, 16);
        const std::vector<AxisTick> ticks = model.YAxisTicks();
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        ASSERT_EQ(ticks.size(), 11u);
        EXPECT_EQ(ticks.front().label, c.bottom);
        EXPECT_EQ(ticks[1].label, c.second);
        EXPECT_EQ(ticks.back().label, c.top);
        EXPECT_EQ(ticks.front().pixel, kPlot.bottom);
        EXPECT_EQ(ticks.back().pixel, kPlot.top);
    }
}

TEST(ImpedanceGraphLayout, DecadeLabelsAloneOnNarrowOrWideRanges) {
    struct Case { float low, high; int clientWidth; std::vector<std::string> labels; };
    const Case cases[] = {
        {20, 20000, 800, {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}},
        {20, 20000, 400, {"100", "1k", "10k"}},             // a plot under 300 pixels
        {1, 100000, 800, {"1", "10", "100", "1k", "10k", "100k"}},  // wider than 20000 : 1
        {1, 20000, 800, {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}},
    };
    for (const Case& c : cases) {
        ZPlotSettings stored = Plot(c.low, c.high, 0, 50);
        ImpedanceGraphModel model(stored);
        model.ComputeMargins({0, 0, c.clientWidth, 500}, 64, 16);
        EXPECT_EQ(Labels(model.XAxisTicks()), c.labels) << c.low << ".." << c.high << " in " << c.clientWidth;
    }
}

TEST(ImpedanceGraphLayout, PhaseFillsTheUpperFortyPercent) {
    ZPlotSettings stored = Plot(20, 20000, 0, 50);
    ImpedanceGraphModel model(stored);
    model.ComputeMargins(kClient, 64, 16);
    const int h = kPlot.Height();
    EXPECT_EQ(model.PhaseToY(90), kPlot.top);
    EXPECT_EQ(model.PhaseToY(-360), kPlot.bottom);
    EXPECT_NEAR(model.PhaseToY(-90), kPlot.top + 0.4 * h, 1);
    const std::vector<AxisTick> ticks = model.PhaseTicks();
    EXPECT_EQ(Labels(ticks), (std::vector<std::string>{" -90.0", " -45.0", "   0.0", "  45.0", "  90.0"}));
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end(),
                               [](const AxisTick& a, const AxisTick& b) { return a.pixel > b.pixel; }));
    EXPECT_EQ(ImpedanceGraphModel::PhaseTitle(), "Phase (\xC2\xB0)");
}

TEST(ImpedanceGraphLayout, CurvesInTheirPensAndOrder) {
    InitDunxSettings();
    DunxDocData doc;
    doc.m_measured.count = 3;
    const float f[] = {20, 632.456f, 20000}, m[] = {0, 25, 50}, p[] = {90, -135, -360};
    for (int i = 0; i < 3; ++i) {
        doc.m_measured.frequency[i] = f[i];
        doc.m_measured.magnitude[i] = m[i];
        doc.m_measured.phase[i] = p[i];
    }
    doc.SetOverlay();
    const std::vector<float> tf{20, 20000}, tm{10, 10}, tp{0, 0};
    doc.AddTarget(tf, tm, tp, 0, false);  // magnitude only
    doc.AddTarget(tf, tm, tp, 0, true);   // with its phase

    ZPlotSettings stored = Plot(20, 20000, 0, 50);
    ImpedanceGraphModel model(stored);
    model.ComputeMargins(kClient, 64, 16);
    using K = GraphPenRef::Kind;
    auto kinds = [](const std::vector<GraphStroke>& strokes) {
        std::vector<K> k;
        for (const GraphStroke& s : strokes)
            k.push_back(s.pen.kind);
        return k;
    };
    const std::vector<GraphStroke> magnitude = model.MagnitudeStrokes(doc);
    EXPECT_EQ(kinds(magnitude), (std::vector<K>{K::Overlay, K::Target, K::Target, K::Plot1}));
    // The measured curve runs from the plot's bottom-left corner through the middle to its
    // top-right corner: the limits are the curve's first and last points.
    const std::vector<IntSegment>& measured = magnitude.back().lines;
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].x0, kPlot.left);
    EXPECT_EQ(measured[0].y0, kPlot.bottom);
    EXPECT_NEAR(measured[0].x1, (kPlot.left + kPlot.right) / 2, 1);
    EXPECT_NEAR(measured[0].y1, (kPlot.top + kPlot.bottom) / 2, 1);
    EXPECT_EQ(measured[1].x1, kPlot.right);
    EXPECT_EQ(measured[1].y1, kPlot.top);

    // The phase: the target that has one, then the measured phase; never the overlay's.
    const std::vector<GraphStroke> phase = model.PhaseStrokes(doc);
    EXPECT_EQ(kinds(phase), (std::vector<K>{K::Target, K::Plot2}));
    EXPECT_EQ(phase.back().lines.front().y0, kPlot.top);     // 90 degrees
    EXPECT_EQ(phase.back().lines.back().y1, kPlot.bottom);  // -360 degrees
    model.SetPhaseView(false);
    EXPECT_TRUE(model.PhaseStrokes(doc).empty());

    // Without an overlay there is no overlay stroke.
    doc.DeleteOverlay();
    doc.DeleteTargets();
    EXPECT_EQ(kinds(model.MagnitudeStrokes(doc)), (std::vector<K>{K::Plot1}));
}

TEST(ImpedanceGraphLayout, ClickPutsTheCursorOnTheNearestPoint) {
    CImpCurve curve;
    curve.count = 4;
    const float f[] = {20, 100, 1000, 10000};
    std::copy(f, f + 4, curve.frequency);
    curve.cursor = 3;
    ZPlotSettings stored = Plot(20, 20000, 0, 50);
    ImpedanceGraphModel model(stored);
    model.ComputeMargins(kClient, 64, 16);
    struct Case { int x, y; bool inside; int cursor; };
    const int y = (kPlot.top + kPlot.bottom) / 2;
    for (Case c : {Case{model.FrequencyToX(110), y, true, 1}, Case{model.FrequencyToX(600), y, true, 2},
                   Case{kPlot.right - 1, y, true, 3}, Case{kPlot.left, y, true, 0},
                   Case{kPlot.left - 5, y, false, 0},        // left of the plot: the cursor stays
                   Case{model.FrequencyToX(1000), kPlot.bottom + 3, false, 0}}) {
        EXPECT_EQ(model.CursorAtPixel(c.x, c.y, curve), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(curve.cursor, c.cursor) << c.x << "," << c.y;
        int x = 0;
        ASSERT_TRUE(model.CursorLineX(curve, &x));
        EXPECT_EQ(x, model.FrequencyToX(curve.frequency[curve.cursor]));
    }
    CImpCurve empty;
    empty.count = 0;
    int x = 0;
    EXPECT_FALSE(model.CursorLineX(empty, &x));
    EXPECT_FALSE(model.CursorAtPixel(kPlot.left + 10, y, empty));
}
