// Tests of the meters' band-staircase graph model: Fit, the Top and Range steps within their
// limits, the band cursor from a position and the keys, staircases of the valid series only,
// and the third-octave sub-grid.
#include "ui/BandLevelGraphModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The list has ten entries to match the signal and noise arrays of OctaveGraph, so band indices in
// these tests run from 0 (31.5 Hz) to 9 (16000 Hz), and 1000 Hz is index 5.
const std::vector<double> kOctaves = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// The model is given the addresses of this object's own arrays, flags and axis values. A test
// therefore sets up a case by writing to the fields, with no further call to bind them, and reads
// the model's answer back from top and range. The object must stay where it was constructed, since
// a copy's model would still refer to the first one's fields.
struct OctaveGraph {
    BandLevelGraphModel model;
    double signal[10] = {};
    double noise[10] = {};
    int signalValid = 0;
    int noiseValid = 0;
    float top = 100, range = 100;
    OctaveGraph() {
        model.SetBands(kOctaves, 1);
        model.BindLevelAxis(&top, &range);
        model.SetSeries({{signal, &signalValid, {GraphPenRef::Plot1, 0}}, {noise, &noiseValid, {GraphPenRef::Plot2, 0}}});
        model.ComputeMargins({0, 0, 640, 400}, 56, 14);
    }
};

}  // namespace

TEST(BandLevelGraphModel, FitOverTheValidSeries) {
    struct Case {
        const char* name;
        double signalLow, signalHigh;
        int signalValid;
        double noiseLevel;
        int noiseValid;
        float top, range;
    };
    // The noise column counts only when its flag is 1. In the first row the noise holds 0 and 1
    // dB, which would pull the bottom of the axis far below 40 if the flag were ignored. The top's
    // step goes with the range: 83 is rounded up to 85 under a range of 50, but 61.5 goes to 62
    // under a range of 20.
    const Case cases[] = {
        {"40 .. 85 dB: range 50, top on its 5 dB step", 40, 85, 1, 0, 0, 85, 50},
        {"40 .. 83 dB", 40, 83, 1, 0, 0, 85, 50},
        {"a narrow spread takes at least 10 dB: 20", 60, 61.5, 1, 0, 0, 62, 20},
        {"neither valid: as from 100 and 0", 40, 85, 0, 0, 0, 100, 120},
        {"the noise alone", 40, 85, 0, 33, 1, 34, 20},
        {"a band without energy pulls the range to 200", 40, 85, 1, -200, 1, 100, 200},
        {"the top stays at 200", 150, 250, 1, 0, 0, 200, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OctaveGraph g;
        for (int b = 0; b < 10; ++b) {
            // The signal climbs in a straight line, band 0 holding the low value and band 9 the
            // high one. The noise has its level in band 0 and 1 dB more elsewhere, so the
            // noise-alone row spans 33 to 34 and gets the top 34.
            g.signal[b] = c.signalLow + (c.signalHigh - c.signalLow) * b / 9;
            g.noise[b] = b == 0 ? c.noiseLevel : c.noiseLevel + 1;
        }
        g.signalValid = c.signalValid;
        g.noiseValid = c.noiseValid;
        g.model.Fit();
        EXPECT_FLOAT_EQ(g.top, c.top);
        EXPECT_FLOAT_EQ(g.range, c.range);
    }
}

TEST(BandLevelGraphModel, SpinStepsKeepTheirLimits) {
    OctaveGraph g;
    g.top = 195;
    g.range = 50;
    g.model.StepTop(1);  // + 5, then held at 200
    EXPECT_FLOAT_EQ(g.top, 200);
    g.model.StepTop(1);
    EXPECT_FLOAT_EQ(g.top, 200);
    g.model.StepTop(-1);
    EXPECT_FLOAT_EQ(g.top, 195);
    EXPECT_FLOAT_EQ(g.range, 50);
    // A step down from 3 would give -2, and the lower limit holds it at 0.
    g.top = 3;
    g.model.StepTop(-1);
    EXPECT_FLOAT_EQ(g.top, 0);

    g.top = 87;
    g.range = 50;
    g.model.StepRange(1);  // smaller: 40, the top rounded up to its 5 dB step
    EXPECT_FLOAT_EQ(g.range, 40);
    EXPECT_FLOAT_EQ(g.top, 90);
    g.model.StepRange(-1);
    EXPECT_FLOAT_EQ(g.range, 50);
    // 1 and 200 are the two ends of the range steps: a step past either end leaves the value as it
    // is and does not wrap round.
    g.range = 1;
    g.model.StepRange(1);
    EXPECT_FLOAT_EQ(g.range, 1);
    g.range = 200;
    g.model.StepRange(-1);
    EXPECT_FLOAT_EQ(g.range, 200);
    g.range = 190;  // not in the table: the next one up or down
    g.model.StepRange(-1);
    EXPECT_FLOAT_EQ(g.range, 200);
    g.top = 199;
    g.range = 140;
    g.model.StepRange(-1);
    EXPECT_FLOAT_EQ(g.range, 160);
    EXPECT_FLOAT_EQ(g.top, 200);  // rounded up to 200, never beyond
}

TEST(BandLevelGraphModel, CursorNeverLeavesTheBands) {
    OctaveGraph g;
    const IntRect& p = g.model.Plot();
    // Positions outside the plot, as from a pointer dragged past its edge, must give the nearest
    // end band and not an index outside the arrays.
    for (int x : {-1000, p.left - 5, p.left, p.left + 1}) {
        g.model.SetCursorFromX(x);
        EXPECT_EQ(g.model.CursorBand(), 0) << x;
    }
    for (int x : {p.right - 1, p.right + 50, 100000}) {
        g.model.SetCursorFromX(x);
        EXPECT_EQ(g.model.CursorBand(), 9) << x;
    }
    // Just above a centre: the next band.
    g.model.SetCursorFromX(g.model.FrequencyToX(1000) + 2);
    // 1000 Hz is index 5, yet two pixels to the right of its centre the cursor is already on 6,
    // whose centre lies an octave higher. The choice is the next centre upwards, not the nearest
    // one.
    EXPECT_EQ(g.model.CursorBand(), 6);
    g.model.SetCursorFromX(g.model.FrequencyToX(1000) - 2);
    EXPECT_EQ(g.model.CursorBand(), 5);
    g.model.SetCursorBand(9);
    g.model.CursorRight();
    EXPECT_EQ(g.model.CursorBand(), 9);
    g.model.SetCursorBand(0);
    g.model.CursorLeft();
    EXPECT_EQ(g.model.CursorBand(), 0);
    g.model.SetCursorBand(42);
    EXPECT_EQ(g.model.CursorBand(), 9);
}

TEST(BandLevelGraphModel, StaircasesOfTheValidSeriesOnly) {
    OctaveGraph g;
    // Each band differs from its neighbour by 1 dB, so every pair of steps has a real riser
    // between them.
    for (int b = 0; b < 10; ++b) g.signal[b] = 50 + b;
    g.signalValid = 1;
    std::vector<GraphStroke> strokes = g.model.Strokes();
    ASSERT_EQ(strokes.size(), 1u);  // only the signal: the noise has not been measured
    EXPECT_EQ(strokes[0].pen.kind, GraphPenRef::Plot1);
    // Ten flat steps from fc / sqrt(2) to fc sqrt(2), joined by nine risers.
    EXPECT_EQ(strokes[0].lines.size(), 19u);
    // The first step belongs to the 31.5 Hz band: it runs level at 50 dB from about 22.3 Hz to
    // about 44.5 Hz.
    const IntSegment first = strokes[0].lines[0];
    EXPECT_EQ(first.x0, g.model.FrequencyToX(31.5 / std::sqrt(2.0)));
    EXPECT_EQ(first.x1, g.model.FrequencyToX(31.5 * std::sqrt(2.0)));
    EXPECT_EQ(first.y0, g.model.LevelToY(50));
    // The noise levels are still all zero here. The flag alone brings in the second staircase, not
    // the values.
    g.noiseValid = 1;
    EXPECT_EQ(g.model.Strokes().size(), 2u);
}

TEST(BandLevelGraphModel, OctaveLabelsAndThirdOctaveSubGrid) {
    OctaveGraph g;
    int labelled = 0, sub = 0;
    for (const AxisTick& t : g.model.XAxisTicks()) {
        if (t.subGrid) {
            ++sub;
            EXPECT_TRUE(t.label.empty());
        } else {
            ++labelled;
        }
    }
    EXPECT_EQ(labelled, 10);  // 31.5 .. 16000
    // The third-octave centres from 20 to 20000 Hz number 31, and the 10 octave centres among them
    // carry the labels, which leaves 21.
    EXPECT_EQ(sub, 21);       // 20, 25, 40, 50 .. 12500, 20000
}
