// The compensation graph in numbers: its frequency axis follows the curve's last point, its
// margins and grids, the cursor that snaps to the table's points, and the interpolated curve.
#include "fr/FrCompGraphModel.h"

#include "fr/FrCompData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CFrCompData Curve(std::vector<float> freq, std::vector<float> mag) {
    CFrCompData c;
    c.FileName = "curve.mic";
    c.Freq = std::move(freq);
    c.Mag = std::move(mag);
    return c;
}

// A graph of 600 x 400 pixels, "123456" 60 x 14 pixels.
FrCompGraphModel Graph(CFrCompData* curve) {
    FrCompGraphModel g;
    g.SetCurve(curve);
    g.ComputeMargins({0, 0, 600, 400}, 60, 14);
    g.PrepareForPaint();
    return g;
}

}  // namespace

TEST(FrCompGraph, TopOfTheFrequencyAxisFollowsTheLastPoint) {
    struct Case { float last; float highest; };
    for (Case c : {Case{20000, 30000}, Case{30000, 30000}, Case{30001, 50000}, Case{50000, 50000},
                   Case{50001, 100000}, Case{96000, 100000}}) {
        CFrCompData curve = Curve({10, 100, 1000, 10000, c.last}, {0, 0, 0, 0, 0});
        EXPECT_EQ(Graph(&curve).HighFrequency(), c.highest) << c.last;
    }
    // No curve, or an empty one: axes and grid up to 30 kHz.
    EXPECT_EQ(Graph(nullptr).HighFrequency(), 30000);
    CFrCompData empty;
    EXPECT_EQ(Graph(&empty).HighFrequency(), 30000);
}

TEST(FrCompGraph, MarginsAndGrids) {
    CFrCompData curve = Curve({20, 200, 2000, 20000, 25000}, {1, 2, 3, 4, 5});
    FrCompGraphModel g = Graph(&curve);
    EXPECT_EQ(g.Plot(), (IntRect{60, 30, 570, 370})); // cx left, cx / 2 right, 2 cy + 2 above and below

    const std::vector<AxisTick> levels = g.YAxisTicks();
    ASSERT_EQ(levels.size(), 11u);
    EXPECT_EQ(levels.front().label, "-10.0");
    EXPECT_EQ(levels[5].label, "  0.0");
    EXPECT_EQ(levels.back().label, " 10.0");
    EXPECT_EQ(levels.front().pixel, g.Plot().bottom);
    EXPECT_EQ(levels.back().pixel, g.Plot().top);
    g.SetSpanDb(60);
    EXPECT_EQ(g.YAxisTicks().front().label, "-30.0");

    // 5 Hz .. 30 kHz: decades labelled, their multiples as sub-grid, nothing outside.
    std::vector<std::string> labels;
    int subGrid = 0;
    for (const AxisTick& t : g.XAxisTicks()) {
        EXPECT_GE(t.value, 5 * 0.9999);
        EXPECT_LE(t.value, 30000 * 1.0001);
        if (t.subGrid)
            ++subGrid;
        else
            labels.push_back(t.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"   10", "  100", " 1000", "10000"}));
    EXPECT_EQ(subGrid, 5 + 8 + 8 + 8 + 2); // 5..9, 20..90, 200..900, 2000..9000, 20000 and 30000

    g.SetLowestFrequency(20); // the artificial mouth's axis
    EXPECT_EQ(g.XAxisTicks().front().value, 20);
    EXPECT_EQ(g.FrequencyToX(20), g.Plot().left);
}

TEST(FrCompGraph, CursorReadsTheTablePoint) {
    CFrCompData curve = Curve({20, 200, 1000, 5000, 20000}, {0.5f, -2, -1.26f, 3, 0});
    curve.CursorIndex = 2;
    FrCompGraphModel g = Graph(&curve);
    EXPECT_EQ(g.CursorReadout(), "Cursor:  1000.0 Hz, -1.3 dB");
    double f = 0;
    ASSERT_TRUE(g.CursorFrequency(&f));
    EXPECT_EQ(f, 1000);
    int x = 0;
    ASSERT_TRUE(g.CursorLineX(&x));
    EXPECT_EQ(x, g.FrequencyToX(1000));

    // Nothing to read without a file name or without points.
    CFrCompData unnamed = curve;
    unnamed.FileName.clear();
    EXPECT_EQ(Graph(&unnamed).CursorReadout(), "");
    EXPECT_FALSE(Graph(&unnamed).CursorFrequency(&f));
    EXPECT_TRUE(Graph(&unnamed).TableLines().empty());
    EXPECT_EQ(Graph(nullptr).CursorReadout(), "");
}

TEST(FrCompGraph, ClicksAndKeysMoveTheCursorOverThePoints) {
    CFrCompData curve = Curve({20, 200, 1000, 5000, 20000}, {0, 0, 0, 0, 0});
    FrCompGraphModel g = Graph(&curve);
    const int y = (g.Plot().top + g.Plot().bottom) / 2;
    curve.CursorIndex = 3;
    EXPECT_TRUE(g.PressAt(g.FrequencyToX(8), y)); // left of the first point: the first point
    EXPECT_EQ(curve.CursorIndex, 0);
    EXPECT_TRUE(g.DragTo(g.FrequencyToX(900), y)); // the first point at or above
    EXPECT_EQ(curve.CursorIndex, 2);
    EXPECT_FALSE(g.DragTo(g.FrequencyToX(25000), y)); // right of the last point: stays
    EXPECT_EQ(curve.CursorIndex, 2);
    g.Release();
    EXPECT_FALSE(g.DragTo(g.FrequencyToX(200), y)); // the button is up
    EXPECT_EQ(curve.CursorIndex, 2);
    EXPECT_FALSE(g.PressAt(g.Plot().left - 5, y)); // outside the plot
    EXPECT_FALSE(g.MouseDown());
    EXPECT_EQ(curve.CursorIndex, 2);

    // A held arrow key speeds up: steps of 1, 2, ...; releasing a key starts again at 1.
    curve.CursorIndex = 0;
    EXPECT_TRUE(g.StepRight());
    EXPECT_EQ(curve.CursorIndex, 1);
    EXPECT_TRUE(g.StepRight());
    EXPECT_EQ(curve.CursorIndex, 3);
    EXPECT_TRUE(g.StepRight());
    EXPECT_EQ(curve.CursorIndex, 4); // held at the last point
    g.KeyReleased();
    EXPECT_TRUE(g.StepLeft());
    EXPECT_EQ(curve.CursorIndex, 3);
    EXPECT_EQ(g.KeyStep(), 2);
}

TEST(FrCompGraph, InterpolatedCurveWhenShownAndAfterANewCurve) {
    CFrCompData curve = Curve({20, 200, 1000, 5000, 20000}, {0, 4, -2, 3, 1});
    FrCompGraphModel g = Graph(&curve);
    EXPECT_EQ(g.TableLines().size(), 4u);
    EXPECT_TRUE(g.InterpolatedLines().empty());
    g.SetShowInterpolated(true);
    g.PrepareForPaint();
    ASSERT_EQ(curve.DisplayFreq.size(), 200u);
    EXPECT_EQ(g.InterpolatedLines().size(), 199u);

    // New points (as a load leaves them): the next paint makes the curve again.
    curve.Freq = {20, 100, 1000, 10000, 20000};
    curve.SplineReady = false;
    g.PrepareForPaint();
    EXPECT_TRUE(curve.SplineReady);
    EXPECT_FLOAT_EQ(curve.DisplayMag[100], curve.GetValueAt(curve.DisplayFreq[100]));
}
