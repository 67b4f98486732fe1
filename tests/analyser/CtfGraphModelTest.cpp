// tests/analyser/CtfGraphModelTest.cpp — what the dual-channel graph draws: the strips by
// axis, overlay and targets, the legend rows, and curves that follow the pixel columns.
#include "analyser/CtfGraphModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct GraphBench {
    GraphBench() : h(kTfMaxFftLength), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2), gbb(kTfMaxFftLength / 2),
        model(nullptr, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr}), graph(&model, &targets) {
        for (int j = 1; j < 32768; ++j) h[std::size_t(2 * j)] = 1;
        model.SetAcquisition(65536, 48000, 1, 0, 1);
        model.SetChartMode(3);
        graph.ComputeMargins({0, 0, 800, 500}, 56, 14);
    }
    void AddTarget(int type) {
        auto t = std::make_unique<CTargetFrMag>();
        t->Type = type;
        t->Count = 2;
        t->Freq = {100, 1000};
        t->Mag = {0, 0};
        targets.push_back(std::move(t));
    }
    std::vector<float> h, gab, gaa, gbb;
    TargetFrMagArray targets;
    CSpectrumOverlay overlay;
    CtfModel model;
    CtfGraphModel graph;
};

}  // namespace

TEST(CtfGraphModel, StripsByAxisOverlayAndTargets) {
    struct Case { int axis; bool overlay; bool target; bool phase; bool coherence; int coherenceDivisions; };
    for (Case c : {Case{kTfAxisLog, false, false, true, true, 4}, Case{kTfAxisLinear, false, false, true, true, 4},
                   Case{kTfAxisSmoothing, false, false, true, true, 4}, Case{kTfAxisBands, false, false, false, false, 4},
                   Case{kTfAxisLog, true, false, false, true, 2}, Case{kTfAxisLog, false, true, false, true, 2}}) {
        GraphBench b;
        b.model.SetAxisType(c.axis);
        if (c.overlay) {
            b.model.SetOverlay(&b.overlay);
            b.model.SetAsOverlay(nullptr);
        }
        if (c.target)
            b.AddTarget(0);
        b.model.ComputeDisplayCurves();
        EXPECT_EQ(b.graph.PhaseStripShown(), c.phase) << c.axis << c.overlay << c.target;
        EXPECT_EQ(b.graph.CoherenceStripShown(), c.coherence) << c.axis << c.overlay << c.target;
        EXPECT_EQ(b.graph.StripDivisions(true), c.coherenceDivisions) << c.axis << c.overlay << c.target;
    }
    // A strip maps its range onto the grid lines above the first: -180 .. 180 degrees and
    // 0 .. 1 over four steps of 10 dB from the bottom line.
    GraphBench b;
    b.model.ComputeDisplayCurves();
    EXPECT_DOUBLE_EQ(b.graph.PhaseLevel(-180), b.model.FirstGridLevel());
    EXPECT_DOUBLE_EQ(b.graph.PhaseLevel(180), b.model.FirstGridLevel() + 4 * b.model.GridStep());
    EXPECT_DOUBLE_EQ(b.graph.CoherenceLevel(1), b.model.FirstGridLevel() + 4 * b.model.GridStep());
}

TEST(CtfGraphModel, StripLabelsByAxisAndCompany) {
    // The caption and values of each strip; the phase values' format follows the axis, and
    // beside a target the phase strip goes and the coherence keeps two divisions.
    struct Case { int axis; bool target; std::vector<std::string> phase; std::vector<std::string> coherence; };
    const std::string ph = "Ph (\xC2\xB0)";
    for (const Case& c :
         {Case{kTfAxisLog, false, {ph, "-180.0", " -90.0", "   0.0", "  90.0", " 180.0"}, {"Coh", "0.25", "0.50", "0.75", "1.00"}},
          Case{kTfAxisLinear, false, {ph, "-180.0", " -90.0", "   0.0", "  90.0", " 180.0"}, {"Coh", "0.25", "0.50", "0.75", "1.00"}},
          Case{kTfAxisSmoothing, false, {ph, "-180", "-90", "+0", "+90", "+180"}, {"Coh", "0.25", "0.50", "0.75", "1.00"}},
          Case{kTfAxisBands, false, {}, {}},
          Case{kTfAxisLog, true, {}, {"Coh", "0.50", "1.00"}}}) {
        GraphBench b;
        b.model.SetAxisType(c.axis);
        if (c.target)
            b.AddTarget(0);
        b.model.ComputeDisplayCurves();
        std::vector<std::string> phase, coherence;
        for (const CtfGraphModel::StripLabel& l : b.graph.StripLabels())
            (l.insidePlot ? coherence : phase).push_back(l.text);
        EXPECT_EQ(phase, c.phase) << c.axis << c.target;
        EXPECT_EQ(coherence, c.coherence) << c.axis << c.target;
    }
    // Captions stand one grid step above the strip's top, values at their levels.
    GraphBench b;
    b.model.SetAxisType(kTfAxisLog);
    b.model.ComputeDisplayCurves();
    const auto labels = b.graph.StripLabels();
    ASSERT_EQ(labels.size(), 11u);
    const double g0 = b.model.FirstGridLevel(), s = b.model.GridStep();
    EXPECT_EQ(labels[0].y, b.graph.LevelToY(g0 + 5 * s));
    EXPECT_EQ(labels[1].y, b.graph.LevelToY(g0));          // -180
    EXPECT_EQ(labels[5].y, b.graph.LevelToY(g0 + 4 * s));  // 180
    EXPECT_EQ(labels[6].y, labels[0].y);                   // "Coh"
    EXPECT_EQ(labels[7].y, b.graph.LevelToY(g0 + s));      // 0.25
    EXPECT_GT(labels[1].y, labels[5].y);                   // rows grow downwards
}

TEST(CtfGraphModel, LegendNumbersTargetsAndFixedOverlaysByAxis) {
    GraphBench b;
    b.model.ComputeDisplayCurves();
    EXPECT_TRUE(b.graph.Legend(GraphColors{}).empty()); // neither overlay nor targets
    b.AddTarget(0);
    b.AddTarget(2);
    b.AddTarget(3);
    b.AddTarget(2);
    std::vector<std::string> texts;
    for (const LegendEntry& e : b.graph.Legend(GraphColors{}))
        texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Magn", "Tgt1", "Fov1", "Fov2"}));
    EXPECT_EQ(b.targets[1]->PenIndex, 2); // the third overlay pen on
    EXPECT_EQ(b.targets[3]->PenIndex, 3);
    b.model.SetAxisType(kTfAxisBands);
    b.model.ComputeDisplayCurves();
    texts.clear();
    for (const LegendEntry& e : b.graph.Legend(GraphColors{}))
        texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Magn", "Tgt1", "Fov1"}));
}

TEST(CtfGraphModel, CurvesFollowThePixelColumnsNotTheBins) {
    // 32768 bins on a plot some hundreds of pixels wide: at most a few strokes a column.
    GraphBench b;
    b.model.SetAxisType(kTfAxisLinear);
    b.model.ComputeDisplayCurves();
    const std::vector<GraphStroke> strokes = b.graph.Strokes();
    ASSERT_EQ(strokes.size(), 3u); // magnitude, phase, coherence
    const int width = b.graph.Plot().Width();
    for (const GraphStroke& s : strokes)
        EXPECT_LE(int(s.lines.size()), 3 * width + 4);
}
