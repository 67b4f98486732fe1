// The impedance graph in pixels: its margins, the magnitude, frequency and phase scales with
// their labels, the curves it draws in which pen, and the cursor placed by a click.
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpedanceGraphModel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dunx;

namespace {

// Builds a graph model from stored plot limits, gives it a client size and label font size, and
// reads back pixels, labels and strokes. ComputeMargins comes before the pixel queries, since it
// fixes the plot rectangle on which the scales are laid. Magnitude is linear and frequency
// logarithmic across that rectangle, and y grows downwards, so larger values have smaller pixel
// numbers. The document supplies the measured curve, overlay and targets for the strokes, while a
// click writes the cursor into the curve it is given.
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
// 800 - 68 = 732 and 500 - 48 = 452, which leaves a plot of 664 x 404 pixels.
constexpr IntRect kPlot{68, 48, 732, 452};

std::vector<std::string> Labels(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> labels;
    for (const AxisTick& t : ticks)
        if (!t.label.empty())
            labels.push_back(t.label);
    return labels;
}

}  // namespace

TEST(ImpedanceGraphLayout, MarginsFollowTheLabelFont) {
    ZPlotSettings stored = Plot(20, 20000, 0, 50);
    ImpedanceGraphModel model(stored);
    model.ComputeMargins(kClient, 64, 16);
    EXPECT_EQ(model.Plot(), kPlot);
    // The left strip takes the full client height, corners included, while the bottom strip spans
    // only the plot's width.
    EXPECT_EQ(model.Layout().left, (IntRect{0, 0, 68, 500}));
    EXPECT_EQ(model.Layout().bottom, (IntRect{68, 452, 732, 500}));
    // A client smaller than its margins keeps a plot of one pixel.
    model.ComputeMargins({0, 0, 100, 60}, 64, 16);
    // 100 - 2 * 68 and 60 - 2 * 48 are both -36; holding the size at 1 keeps the scales from
    // working with a zero or negative extent.
    EXPECT_EQ(model.PlotWidth(), 1);
    EXPECT_EQ(model.PlotHeight(), 1);
}

TEST(ImpedanceGraphLayout, MagnitudeLinesFromMinimumToMaximum) {
    struct Case { float min, max; const char* bottom; const char* second; const char* top; };
    // Eleven lines make ten equal steps: 2 to 7 steps by 0.5 and is printed with two decimals,
    // while 0 to 5.5 steps by 0.55 and shows 0.6 because that range gets one decimal. The labels
    // are padded to a fixed width, so the leading blanks count.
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
    // The 400-pixel client leaves 400 - 136 = 264 pixels of plot. A ratio of exactly 20000 : 1
    // still gets the 2 and 5 labels; only a wider one drops them.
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
    // The scale runs over 450 degrees, from 90 to -360, so the 180 degrees down to -90 take 40
    // percent: 48 + 0.4 * 404 = 209.6. One pixel is allowed for rounding.
    EXPECT_NEAR(model.PhaseToY(-90), kPlot.top + 0.4 * h, 1);
    const std::vector<AxisTick> ticks = model.PhaseTicks();
    EXPECT_EQ(Labels(ticks), (std::vector<std::string>{" -90.0", " -45.0", "   0.0", "  45.0", "  90.0"}));
    // The comparison is reversed because the ticks go from -90 up to 90 while their pixels must
    // fall.
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end(),
                               [](const AxisTick& a, const AxisTick& b) { return a.pixel > b.pixel; }));
    // The two bytes are the degree sign in UTF-8.
    EXPECT_EQ(ImpedanceGraphModel::PhaseTitle(), "Phase (\xC2\xB0)");
}

TEST(ImpedanceGraphLayout, CurvesInTheirPensAndOrder) {
    InitDunxSettings();
    DunxDocData doc;
    doc.m_measured.count = 3;
    // The middle point is the centre of all three scales: 632.456 is sqrt(20 * 20000), the middle
    // of a logarithmic axis, 25 is half of 50, and -135 lies halfway between 90 and -360.
    const float f[] = {20, 632.456f, 20000}, m[] = {0, 25, 50}, p[] = {90, -135, -360};
    for (int i = 0; i < 3; ++i) {
        doc.m_measured.frequency[i] = f[i];
        doc.m_measured.magnitude[i] = m[i];
        doc.m_measured.phase[i] = p[i];
    }
    // SetOverlay is given no curve, so it is called once the measured points are in place.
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
    // The order is the drawing order: the measured curve comes last and so lies over the overlay
    // and the targets.
    EXPECT_EQ(kinds(magnitude), (std::vector<K>{K::Overlay, K::Target, K::Target, K::Plot1}));
    // The measured curve runs from the plot's bottom-left corner through the middle to its
    // top-right corner: the limits are the curve's first and last points.
    const std::vector<IntSegment>& measured = magnitude.back().lines;
    // Three points are joined by two segments.
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].x0, kPlot.left);
    EXPECT_EQ(measured[0].y0, kPlot.bottom);
    EXPECT_NEAR(measured[0].x1, (kPlot.left + kPlot.right) / 2, 1);
    EXPECT_NEAR(measured[0].y1, (kPlot.top + kPlot.bottom) / 2, 1);
    EXPECT_EQ(measured[1].x1, kPlot.right);
    EXPECT_EQ(measured[1].y1, kPlot.top);

    // The phase: the target that has one, then the measured phase; never the overlay's.
    const std::vector<GraphStroke> phase = model.PhaseStrokes(doc);
    // Of the two targets only the one added with its phase appears, and the measured phase uses
    // its own pen, not that of the magnitude.
    EXPECT_EQ(kinds(phase), (std::vector<K>{K::Target, K::Plot2}));
    EXPECT_EQ(phase.back().lines.front().y0, kPlot.top);     // 90 degrees
    EXPECT_EQ(phase.back().lines.back().y1, kPlot.bottom);  // -360 degrees
    model.SetPhaseView(false);
    EXPECT_TRUE(model.PhaseStrokes(doc).empty());

    // Without an overlay there is no overlay stroke.
    doc.DeleteOverlay();
    // The targets go too, so the measured curve must be all that is left.
    doc.DeleteTargets();
    EXPECT_EQ(kinds(model.MagnitudeStrokes(doc)), (std::vector<K>{K::Plot1}));
}

TEST(ImpedanceGraphLayout, ClickPutsTheCursorOnTheNearestPoint) {
    CImpCurve curve;
    curve.count = 4;
    const float f[] = {20, 100, 1000, 10000};
    std::copy(f, f + 4, curve.frequency);
    // Starting on the last point makes the first click prove that the cursor really moves.
    curve.cursor = 3;
    ZPlotSettings stored = Plot(20, 20000, 0, 50);
    ImpedanceGraphModel model(stored);
    model.ComputeMargins(kClient, 64, 16);
    struct Case { int x, y; bool inside; int cursor; };
    const int y = (kPlot.top + kPlot.bottom) / 2;
    // The cases share one curve and depend on their order: the click on the left edge leaves the
    // cursor at 0, and the two clicks outside the plot must then find it still there. 600 Hz is
    // nearer to 1000 than to 100, whether measured in hertz or in pixels.
    for (Case c : {Case{model.FrequencyToX(110), y, true, 1}, Case{model.FrequencyToX(600), y, true, 2},
                   Case{kPlot.right - 1, y, true, 3}, Case{kPlot.left, y, true, 0},
                   Case{kPlot.left - 5, y, false, 0},        // left of the plot: the cursor stays
                   Case{model.FrequencyToX(1000), kPlot.bottom + 3, false, 0}}) {
        EXPECT_EQ(model.CursorAtPixel(c.x, c.y, curve), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(curve.cursor, c.cursor) << c.x << "," << c.y;
        int x = 0;
        ASSERT_TRUE(model.CursorLineX(curve, &x));
        // The line is drawn at the chosen point's own frequency, not at the pixel clicked.
        EXPECT_EQ(x, model.FrequencyToX(curve.frequency[curve.cursor]));
    }
    CImpCurve empty;
    empty.count = 0;
    int x = 0;
    // With no points there is neither a line to place nor a point to choose, even for a click
    // inside the plot, and both calls report false.
    EXPECT_FALSE(model.CursorLineX(empty, &x));
    EXPECT_FALSE(model.CursorAtPixel(kPlot.left + 10, y, empty));
}
