// tests/ui/FrequencyGraphModelTest.cpp — the level-over-frequency member of the graph
// family, without a window: layout, mapping, grids and the shapes of its curves and legend.
#include "ui/FrequencyGraphModel.h"
#include "ui/DrawableValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A graph that owns its ranges, as the simplest member would.
class TestGraph : public FrequencyGraphModel {
public:
    TestGraph(float low, float high, FrequencyScale scale, float top = 0, float range = 140)
        : low_(low), high_(high), scale_(scale), top_(top), range_(range) {
        // Client 640 x 480, "01234567" 56 x 16: the plot is 528 x 376 at (56, 44).
        ComputeMargins({0, 0, 640, 480}, 56, 16);
    }
    float LowFrequency() const override { return low_; }
    float HighFrequency() const override { return high_; }
    FrequencyScale Scale() const override { return scale_; }
    float Top() const override { return top_; }
    float Range() const override { return range_; }
    // The sub-grid of one step from one line, as a graph would give it.
    std::vector<int> LevelSubGrid() const override { return LevelSubGridLines(subFirst_, subStep_, subParts_); }

    float low_, high_;
    FrequencyScale scale_;
    float top_, range_;
    float subFirst_ = 0, subStep_ = 1;
    int subParts_ = 0;
};

}  // namespace

TEST(FrequencyGraphModel, LayoutLeavesTheMarginsOfTheCaptions) {
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic);
    EXPECT_EQ(g.Plot(), (IntRect{56, 44, 584, 420})); // 2 cy + 3 cy / 4 on top, 3 cy + 3 cy / 4 below
    EXPECT_EQ(g.Layout().client, (IntRect{0, 0, 640, 480}));
    TestGraph tiny(20, 20000, FrequencyScale::Logarithmic);
    tiny.ComputeMargins({0, 0, 50, 40}, 56, 16);
    EXPECT_EQ(tiny.PlotWidth(), 1) << "never less than a pixel";
    EXPECT_EQ(tiny.PlotHeight(), 1);
}

TEST(FrequencyGraphModel, MapsFrequencyAndLevelOntoThePlot) {
    struct Case { FrequencyScale scale; float low, high; double middle; };
    for (Case c : {Case{FrequencyScale::Logarithmic, 20, 20000, std::sqrt(20.0 * 20000)},
                   Case{FrequencyScale::Linear, 0, 10000, 5000}}) {
        const TestGraph g(c.low, c.high, c.scale);
        const IntRect& p = g.Plot();
        EXPECT_EQ(g.FrequencyToX(c.low), p.left) << c.middle;
        EXPECT_EQ(g.FrequencyToX(c.high), p.right) << c.middle;
        EXPECT_EQ(g.FrequencyToX(c.middle), (p.left + p.right) / 2) << c.middle;
        EXPECT_NEAR(g.XToFrequency(g.FrequencyToX(c.middle)), c.middle, c.middle * 1e-6) << c.middle; // float limits
    }
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic, 10, 100);
    EXPECT_EQ(g.LevelToY(10), g.Plot().top);
    EXPECT_EQ(g.LevelToY(-90), g.Plot().bottom);
    EXPECT_EQ(g.LevelToY(-40), g.Plot().top + g.PlotHeight() / 2);
    // Far outside, levels stay two pixels beyond the edges so clipped lines keep their slope.
    EXPECT_EQ(g.LevelToY(1000), g.Plot().top - 2);
    EXPECT_EQ(g.LevelToY(-1000), g.Plot().bottom + 1);
}

TEST(FrequencyGraphModel, ValuesWithoutAPlaceMapToDefinedPixels) {
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic, 10, 100);
    const IntRect& p = g.Plot();
    // A level that is not a number lies below the plot with the lowest levels.
    struct Level { double level; int y; };
    for (Level c : {Level{NAN, p.bottom + 1}, Level{INFINITY, p.top - 2}, Level{-INFINITY, p.bottom + 1},
                    Level{1e30, p.top - 2}, Level{-1e30, p.bottom + 1}, Level{-40, p.top + g.PlotHeight() / 2}})
        EXPECT_EQ(g.LevelToY(c.level), c.y) << c.level;
    const TestGraph linear(0, 10000, FrequencyScale::Linear);
    const int left = linear.Plot().left;
    struct Frequency { const TestGraph* graph; double f; int x; };
    for (Frequency c : {Frequency{&g, NAN, p.left}, Frequency{&g, INFINITY, p.left + kPixelLimit},
                        Frequency{&linear, NAN, left}, Frequency{&linear, INFINITY, left + kPixelLimit},
                        Frequency{&linear, -INFINITY, left - kPixelLimit}, Frequency{&linear, 1e30, left + kPixelLimit},
                        Frequency{&linear, -1e30, left - kPixelLimit}, Frequency{&linear, 5000, left + linear.PlotWidth() / 2}})
        EXPECT_EQ(c.graph->FrequencyToX(c.f), c.x) << c.f << (c.graph == &g ? " log" : " linear");
}

TEST(FrequencyGraphModel, LevelGridFromTopAndRange) {
    struct Case { float top, range; int lines; float first; const char* firstLabel; };
    for (Case c : {Case{0, 140, 8, -140, "-140.0"}, Case{5, 140, 8, -135, "-135.0"}, Case{3, 13, 7, -10, " -10.0"},
                   Case{0, 0.1f, 11, -0.1f, " -0.10"}}) {
        const TestGraph g(20, 20000, FrequencyScale::Logarithmic, c.top, c.range);
        const std::vector<AxisTick> ticks = g.YAxisTicks();
        ASSERT_EQ(static_cast<int>(ticks.size()), c.lines) << c.range;
        EXPECT_NEAR(ticks.front().value, c.first, 1e-4) << c.range;
        EXPECT_EQ(ticks.front().label, c.firstLabel) << c.range;
        EXPECT_EQ(ticks.front().pixel, g.LevelToY(c.first)) << c.range;
        EXPECT_LE(ticks.back().value, c.top + 1e-3) << c.range;
    }
}

TEST(FrequencyGraphModel, LogarithmicGridHasDecadesAndSubGrid) {
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic);
    const std::vector<AxisTick> ticks = g.XAxisTicks();
    ASSERT_EQ(ticks.size(), 8u + 9u + 9u + 2u); // 20 .. 90, 100 .. 900, 1k .. 9k, 10k and 20k
    EXPECT_EQ(ticks.front().pixel, g.Plot().left);
    EXPECT_EQ(ticks.back().pixel, g.Plot().right);
    for (const AxisTick& t : ticks) {
        const bool decade = t.value == 100 || t.value == 1000 || t.value == 10000;
        EXPECT_EQ(t.subGrid, !decade) << t.value;
        if (decade) {
            EXPECT_FALSE(t.label.empty()) << t.value;
        }
        const int m = static_cast<int>(std::lround(t.value / std::pow(10.0, std::floor(std::log10(t.value)))));
        if (m != 1 && m != 2 && m != 5) {
            EXPECT_TRUE(t.label.empty()) << t.value;
        }
    }
    EXPECT_EQ(ticks[17].label, "1k");
}

TEST(FrequencyGraphModel, LinearGridStepsATenthOfTheSpan) {
    struct Case { float low, high; int labelWidth; int lines; double spacing; const char* second; };
    for (Case c : {Case{0, 10000, 40, 11, 1000, " 1000"}, Case{0, 10000, 60, 11, 1000, ""},
                   Case{100, 250, 40, 8, 20, "  120"}, Case{0, 95000, 40, 10, 10000, "10000"}}) {
        TestGraph g(c.low, c.high, FrequencyScale::Linear);
        g.SetLabelWidth(c.labelWidth); // 60 * 10 > 528: every second line is labelled
        const std::vector<AxisTick> ticks = g.XAxisTicks();
        ASSERT_EQ(static_cast<int>(ticks.size()), c.lines) << c.high;
        EXPECT_NEAR(ticks[1].value - ticks[0].value, c.spacing, 1e-9) << c.high;
        EXPECT_EQ(ticks[1].label, c.second) << c.high;
        EXPECT_FALSE(ticks[0].label.empty()) << c.high;
    }
}

// Bins that share a pixel column become one vertical stroke from their lowest to their
// highest level; the cost follows the plot's width, not the bin count.
TEST(FrequencyGraphModel, BinCurveDecimatesPerColumn) {
    const TestGraph g(0, 24000, FrequencyScale::Linear, 0, 100);
    const double df = 24000.0 / 16384; // 16384 bins on 528 columns
    const std::vector<IntSegment> lines =
        g.BinCurve(1, 16383, df, [](int i) { return i % 2 ? -10.0 : -90.0; });
    EXPECT_LE(lines.size(), 2u * 529u);
    int verticals = 0;
    for (const IntSegment& s : lines) {
        EXPECT_GE(s.x0, g.Plot().left);
        EXPECT_LE(s.x1, g.Plot().right);
        if (s.x0 == s.x1 && s.y0 == g.LevelToY(-10) && s.y1 == g.LevelToY(-90) + 1)
            ++verticals;
    }
    EXPECT_GT(verticals, 500);
    // One bin a column: a plain polyline.
    const TestGraph wide(0, 100, FrequencyScale::Linear, 0, 100);
    const std::vector<IntSegment> polyline = wide.BinCurve(1, 10, 10, [](int) { return -50.0; });
    ASSERT_EQ(polyline.size(), 9u);
    EXPECT_EQ(polyline[0], (IntSegment{wide.FrequencyToX(10), wide.LevelToY(-50), wide.FrequencyToX(20), wide.LevelToY(-50)}));
    EXPECT_TRUE(wide.BinCurve(5, 4, 10, [](int) { return 0.0; }).empty());
}

TEST(FrequencyGraphModel, BandShapes) {
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic, 0, 100);
    const double centres[] = {125, 250, 500};
    const double levels[] = {-20, -40, -30};
    auto centre = [&](int i) { return centres[i]; };
    auto level = [&](int i) { return levels[i]; };
    const double half = std::sqrt(2.0); // one band an octave
    // Staircase: flat across each band, then a riser at the next band's lower edge.
    const std::vector<IntSegment> stairs = g.BandStaircase(3, centre, level, 1);
    ASSERT_EQ(stairs.size(), 5u);
    EXPECT_EQ(stairs[0], (IntSegment{g.FrequencyToX(125 / half), g.LevelToY(-20), g.FrequencyToX(125 * half), g.LevelToY(-20)}));
    EXPECT_EQ(stairs[1], (IntSegment{g.FrequencyToX(250 / half), g.LevelToY(-20), g.FrequencyToX(250 / half), g.LevelToY(-40)}));
    // Bars: from the level down to the plot's last row, the top edge doubled below it.
    GraphStroke bars;
    g.BandBars(3, centre, level, 1, &bars);
    ASSERT_EQ(bars.outlines.size(), 3u);
    ASSERT_EQ(bars.lines.size(), 3u);
    EXPECT_EQ(bars.outlines[1].top, g.LevelToY(-40));
    EXPECT_EQ(bars.outlines[1].bottom, g.Plot().bottom - 1);
    EXPECT_EQ(bars.lines[1].y0, g.LevelToY(-40) + 1);
}

TEST(FrequencyGraphModel, LimitedCurveKeepsToTheRange) {
    const TestGraph g(100, 1000, FrequencyScale::Logarithmic);
    const double f[] = {10, 50, 200, 500, 2000, 5000};
    const std::vector<IntSegment> lines = g.LimitedCurve(6, [&](int i) { return f[i]; }, [](int) { return -10.0; });
    // No line into 50 Hz (below the low limit); the curve ends after 2000 Hz.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x0, g.FrequencyToX(50));
    EXPECT_EQ(lines[2].x1, g.FrequencyToX(2000));
}

TEST(FrequencyGraphModel, LegendRowsFitBelowTheTop) {
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic);
    const int row = 18;
    const std::vector<int> rows = g.LegendRowTops(100, row);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), g.Plot().bottom - 1 - row);
    EXPECT_GE(rows.back(), 2 * row);
    EXPECT_LT(rows.back() - row, 2 * row) << "the next row would start too high";
    EXPECT_EQ(g.LegendRowTops(3, row).size(), 3u);
    EXPECT_TRUE(g.SideCaptionFits({}));
    EXPECT_TRUE(g.SideCaptionFits(g.LegendRowTops(3, row)));
    EXPECT_FALSE(g.SideCaptionFits(rows)) << "a full legend leaves no room";
    EXPECT_EQ(g.LegendX(), g.Plot().right + 3);
}

TEST(FrequencyGraphModel, KeepsItsRangeAtAnyImageSize) {
    TestGraph g(20, 20000, FrequencyScale::Logarithmic);
    const int x = g.FrequencyToX(1000);
    g.FitZoomToPlot(2000, 1000);
    EXPECT_EQ(g.FrequencyToX(1000), x);
    int cursor = 0;
    EXPECT_FALSE(g.CursorLineX(&cursor)) << "no cursor unless the graph has one";
}

// Every step from the first grid line is divided, and so is the part of a step below it;
// lines on the plot's top or bottom edge are left to the frame.
TEST(FrequencyGraphModel, LevelSubGridDividesEachStepAndThePartBelowTheFirstLine) {
    struct Case { float top, range, first, step; int parts; std::vector<float> levels; };
    const Case cases[] = {
        {20, 50, -30, 10, 2, {-25, -15, -5, 5, 15}},
        // Bottom -28 and top 22 fall on sub-grid lines; the first grid line is -20.
        {22, 50, -20, 10, 5, {-26, -24, -22, -18, -16, -14, -12, -8, -6, -4, -2, 2, 4, 6, 8, 12, 14, 16, 18}},
        {0, 1, -0.9f, 0.2f, 2, {-0.8f, -0.6f, -0.4f, -0.2f}}, // -1.0 and 0 are the edges
        {20, 50, -30, 10, 1, {}},
        {20, 50, -30, 0, 2, {}},
    };
    for (const Case& c : cases) {
        TestGraph g(20, 20000, FrequencyScale::Logarithmic, c.top, c.range);
        g.subFirst_ = c.first;
        g.subStep_ = c.step;
        g.subParts_ = c.parts;
        std::vector<int> expected;
        for (float level : c.levels)
            expected.push_back(g.LevelToY(level));
        EXPECT_EQ(g.LevelSubGrid(), expected) << c.top << " " << c.range << " " << c.parts;
    }
    // The parts of a magnitude step follow its height: 5 dB steps of 38 pixels take five.
    const TestGraph g(20, 20000, FrequencyScale::Logarithmic, 20, 50);
    EXPECT_EQ(g.MagnitudeSubDivisions(-30, 5), 5);
    const TestGraph flat(20, 20000, FrequencyScale::Logarithmic, 20, 200);
    EXPECT_EQ(flat.MagnitudeSubDivisions(-30, 5), 2) << "9 pixels a step";
}

// Ticks run 1/100 of the plot's width in from its left edge at the level sub-grid, and 1/40
// of its height up from its bottom at the 2 .. 9 multiples of each decade.
TEST(FrequencyGraphModel, TickMarksAtTheSubGridOfBothAxes) {
    TestGraph g(20, 20000, FrequencyScale::Logarithmic, 20, 50); // plot 528 x 376 at (56, 44)
    g.subFirst_ = -30;
    g.subStep_ = 10;
    g.subParts_ = 2;
    std::vector<IntSegment> expected;
    for (float level : {-25, -15, -5, 5, 15})
        expected.push_back({56, g.LevelToY(level), 56 + 5, g.LevelToY(level)});
    for (double decade : {10.0, 100.0, 1000.0, 10000.0})
        for (int m = 2; m <= 9; ++m)
            if (m * decade >= 20 && m * decade <= 20000)
                expected.push_back({g.FrequencyToX(m * decade), 419, g.FrequencyToX(m * decade), 419 - 9});
    EXPECT_EQ(g.TickMarks(), expected);
    EXPECT_EQ(expected.size(), 5u + 25u);

    // A linear axis has no frequency sub-grid; a graph without a level sub-grid no left ticks.
    TestGraph linear(0, 10000, FrequencyScale::Linear, 20, 50);
    EXPECT_TRUE(linear.TickMarks().empty());
    EXPECT_FALSE(linear.HasTickMarks()) << "a graph asks for the tick marks itself";
}
