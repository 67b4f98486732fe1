// tests/analyser/RtaGraphModelTest.cpp — the analyser's model on the graph record (one owner
// of the graph's settings) and its graph on the family's level-over-frequency member.
#include "RtaTestSignals.h"

#include "analyser/RtaGraphModel.h"

#include <gtest/gtest.h>

namespace {

// The bench's arrays under a model that reads and writes `record` itself.
struct RecordBench : RtaBench {
    explicit RecordBench(int n, int sampleRate = 48000) : RtaBench(n, sampleRate), onRecord(&record, analyzer, P.data(), Pc.data(), L.data()) {}
    bool FeedOnRecord(std::vector<float> x) {
        ApplyWindow(analyzer.WindowType, x.data(), int(x.size()));
        RealFft(x.data(), int(x.size()));
        SetRecord(0, x);
        doc.NewBlockFlag = 1;
        return onRecord.TakeBlock(doc, analyzer);
    }
    RtaViewSettings record;
    RtaModel onRecord;
};

}  // namespace

TEST(RtaModelOnRecord, TheRecordIsTheOneOwnerOfTheSettings) {
    RecordBench b(64);
    RtaModel& m = b.onRecord;
    EXPECT_EQ(&m.Settings(), &b.record);
    m.Settings().FrAxisType = 3; // a command writes the record, nothing else
    EXPECT_EQ(b.record.FrAxisType, 3);
    ASSERT_TRUE(m.StepGraphTop(1));
    EXPECT_EQ(b.record.Top, 20);
    ASSERT_TRUE(m.StepGraphRange(1));
    EXPECT_EQ(b.record.Range, 120);
    RtaScaleValues scale = ScaleFromSettings(b.record);
    scale.SpectrumMode = 2;
    m.TakeScale(scale, false);
    EXPECT_EQ(b.record.SpectrumMode, 2);
    RtaGraphSetupValues setup = GraphSetupFromSettings(b.record);
    setup.Low = 100;
    setup.High = 5000;
    m.TakeGraphSetup(setup);
    EXPECT_EQ(b.record.LowFr, 100);
    EXPECT_EQ(m.LowFr(), 100);
}

// A move on the linear axis changes what is shown but is not stored; a stored change of the
// pair replaces it.
TEST(RtaModelOnRecord, LinearMovesAreShownNotStored) {
    struct Case { const char* name; bool setupTakesPair; float shownLow; };
    for (Case c : {Case{"log move", false, 0}, Case{"setup with low < high", true, 50},
                   Case{"setup with low >= high", false, -1}}) {
        RecordBench b(64);
        RtaModel& m = b.onRecord;
        m.Settings().FrAxisType = 0;
        m.Settings().LowFr = 100;
        m.Settings().HighFr = 1100;
        ASSERT_TRUE(m.StepLowFrequency(-1)) << c.name;
        EXPECT_EQ(m.LowFr(), 200) << c.name;
        EXPECT_EQ(m.HighFr(), 1100) << c.name;
        EXPECT_EQ(b.record.LowFr, 100) << c.name;
        if (std::string(c.name) == "log move") {
            m.Settings().FrAxisType = 1;
            ASSERT_TRUE(m.StepHighFrequency(-1)) << c.name;
            EXPECT_EQ(b.record.LowFr, 200) << "the shown pair is stored with the move";
            EXPECT_EQ(m.LowFr(), b.record.LowFr);
            EXPECT_EQ(m.HighFr(), b.record.HighFr);
            continue;
        }
        RtaGraphSetupValues v = GraphSetupFromSettings(b.record);
        v.AxisType = 0;
        v.Low = c.setupTakesPair ? 50 : 5000;
        v.High = 1000;
        m.TakeGraphSetup(v);
        EXPECT_EQ(m.LowFr(), c.setupTakesPair ? 50 : 200) << c.name;
        EXPECT_EQ(b.record.LowFr, c.setupTakesPair ? 50 : 100) << c.name;
    }
}

TEST(RtaGraphModel, AxesReadTheAnalyserState) {
    RecordBench b(64);
    RtaGraphModel graph(&b.onRecord);
    b.record.FrAxisType = 0;
    b.record.Top = -10;
    b.record.Range = 60;
    EXPECT_EQ(graph.Scale(), FrequencyScale::Linear);
    EXPECT_EQ(graph.Top(), -10);
    EXPECT_EQ(graph.Range(), 60);
    ASSERT_TRUE(b.onRecord.StepHighFrequency(1));
    EXPECT_EQ(graph.HighFrequency(), b.onRecord.HighFr()) << "the unstored pair is what the graph shows";
    EXPECT_NE(graph.HighFrequency(), b.record.HighFr);
    for (int axis : {1, 2, 3}) {
        b.record.FrAxisType = axis;
        EXPECT_EQ(graph.Scale(), FrequencyScale::Logarithmic) << axis;
    }
    EXPECT_EQ(graph.TitleText(), "Spectrum");
    EXPECT_EQ(graph.XUnitText(), "F(Hz)");
    EXPECT_TRUE(graph.CursorReadout().empty()) << "no spectrum, no cursor";
    EXPECT_TRUE(graph.ReadoutTexts().empty()) << "no document, no read-outs";
    int x = 0;
    EXPECT_FALSE(graph.CursorLineX(&x));
}

// A click on the linear axis snaps to the bin of the peak under the pixels either side.
TEST(RtaGraphModel, CursorFollowsThePixel) {
    RecordBench b(256, 25600); // df = 100 Hz
    b.record.FrAxisType = 0;
    b.record.LowFr = 0;
    b.record.HighFr = 12800;
    RtaGraphModel graph(&b.onRecord, &b.doc);
    graph.ComputeMargins({0, 0, 1400, 600}, 56, 16); // 1288 columns: about ten a bin
    ASSERT_TRUE(b.FeedOnRecord(Sines(256, {{0.5, 20}})));
    graph.PlaceCursorAtPixel(graph.FrequencyToX(2000));
    EXPECT_EQ(b.onRecord.CursorBin(), 20);
    int x = 0;
    ASSERT_TRUE(graph.CursorLineX(&x));
    EXPECT_EQ(x, graph.FrequencyToX(2000));
    EXPECT_EQ(graph.CursorReadout().rfind("Cursor: 2000.00 Hz", 0), 0u) << graph.CursorReadout();
    ASSERT_FALSE(graph.ReadoutTexts().empty());
}

TEST(RtaGraphModel, CurvesAndLegendByAxis) {
    RecordBench b(4096);
    CSpectrumOverlay overlay;
    RtaModel& m = b.onRecord;
    m.SetOverlay(&overlay);
    RtaGraphModel graph(&m, &b.doc);
    graph.ComputeMargins({0, 0, 800, 600}, 56, 16);
    const GraphColors colors = *GetGraphColors();
    EXPECT_TRUE(graph.Strokes().empty()) << "nothing before the first block";
    ASSERT_TRUE(b.FeedOnRecord(Sines(4096, {{0.5, 100}})));
    EXPECT_TRUE(graph.Legend(colors).empty()) << "the legend is shown only with an overlay or targets";

    ASSERT_TRUE(m.SetAsOverlay());
    m.SetShowDifference(true);
    ASSERT_TRUE(b.FeedOnRecord(Sines(4096, {{0.25, 100}})));
    const std::vector<LegendEntry> legend = graph.Legend(colors);
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].text, "Magn");
    EXPECT_EQ(legend[1].text, "Over");
    EXPECT_EQ(legend[2].text, "Diff");
    EXPECT_EQ(legend[2].colour, colors.overlay[1]);

    struct Case { int axis; bool bars; };
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}}) {
        m.Settings().FrAxisType = c.axis;
        m.ComputeLevels();
        const std::vector<GraphStroke> strokes = graph.Strokes();
        ASSERT_EQ(strokes.size(), 3u) << c.axis;
        EXPECT_EQ(strokes[0].pen, (GraphPenRef{GraphPenRef::Overlay, 0})) << "the overlay under the spectrum";
        EXPECT_EQ(strokes[1].pen, (GraphPenRef{GraphPenRef::Plot1, 0})) << c.axis;
        EXPECT_EQ(strokes[2].pen, (GraphPenRef{GraphPenRef::Overlay, 1})) << "the difference over it";
        EXPECT_EQ(strokes[1].outlines.size(), c.bars ? std::size_t(m.Axis().Count()) : 0u) << c.axis;
        EXPECT_FALSE(strokes[1].lines.empty()) << c.axis; // (the window clips them to the plot)
    }
    m.SetOverlay(nullptr);
}

// At the analyser's start, before any block, the cursor stands on the first bin the axis
// shows (not at 0 Hz below it) and names that frequency alone, and no read-out shows a
// figure computed from no data; the first block brings the level and the read-outs.
TEST(RtaGraphModel, BeforeTheFirstBlockTheCursorStandsOnTheAxisAndNoFigureShows) {
    struct Case { int n; float low; int axisType; };
    // 48 kHz: df from 1.46 Hz (a low edge between bins) to 46.9 Hz (the first bin above it).
    for (Case c : {Case{32768, 20, 1}, Case{32768, 20, 0}, Case{1024, 20, 1}, Case{4096, 100, 0},
                   Case{4096, 93.75f, 1}, Case{8192, 20, 2}, Case{8192, 20, 3}}) {
        SCOPED_TRACE(testing::Message() << "N " << c.n << ", low " << c.low << ", axis " << c.axisType);
        RtaBench b(c.n);
        b.model.Settings().LowFr = c.low;
        b.model.Settings().FrAxisType = c.axisType;
        b.model.Settings().ShowThd = 1;
        RtaGraphModel graph(&b.model, &b.doc);
        b.doc.NewBlockFlag = 0;
        ASSERT_FALSE(b.model.TakeBlock(b.doc, b.analyzer));  // the view's first update: no data yet
        b.model.ComputeLevels();                               // as the first paint does
        b.model.ComputeReadouts();
        double f = 0;
        ASSERT_TRUE(graph.CursorFrequency(&f));
        const double df = 48000.0 / c.n;
        EXPECT_GE(f, c.low * (1 - 1e-5));
        if (c.axisType <= 1) {
            EXPECT_LT(f - df, c.low) << "the first bin on the axis";
        }
        const std::string readout = graph.CursorReadout();
        EXPECT_EQ(readout.rfind("Cursor: ", 0), 0u) << readout;
        EXPECT_EQ(readout.find("dB"), std::string::npos) << readout;
        EXPECT_NEAR(std::stod(readout.substr(8)), f, 0.006) << readout;
        EXPECT_TRUE(graph.ReadoutTexts().empty()) << graph.ReadoutTexts().front();

        ASSERT_TRUE(b.Feed(Sines(c.n, {{0.5, c.n / 48.0}})));  // 1 kHz
        EXPECT_NE(graph.CursorReadout().find(" dB"), std::string::npos) << graph.CursorReadout();
        const std::vector<std::string> readouts = graph.ReadoutTexts();
        ASSERT_FALSE(readouts.empty());
        EXPECT_EQ(readouts.front().rfind("RMS = ", 0), 0u) << readouts.front();
    }
}
