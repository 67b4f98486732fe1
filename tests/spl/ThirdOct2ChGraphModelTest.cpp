// tests/spl/ThirdOct2ChGraphModelTest.cpp — the two-channel graph's numbers: what each display
// kind draws, the overlays' pen pairs, the level axis's fit and spins with their limits, and the
// cursor read-out.
#include "spl/ThirdOct2ChGraphModel.h"

#include "core/MeterSettingsRecords.h"

#include <gtest/gtest.h>

namespace {

// Runs the two-channel graph model without a window: two sloping level curves go in, and the
// series, pens, axis and texts come back out. The settings record and the overlay set are shared
// by the whole process, so SetUp puts both back to a known state before each test and fills the
// live record. Show stores the display mode in those settings before it attaches the record, and
// the tests read the graph after that. Changes to the axis are checked both on the graph and in
// the settings.
struct GraphFixture : ::testing::Test {
    void SetUp() override {
        DeleteAllThirdOct2ChOverlays();
        *Get2Ch3OctSettings() = *GetDefault2Ch3OctSettings();
        // The left ramp falls by 1 dB a band and the right one rises by 0.5 dB, so a swapped
        // channel or a wrong band gives a different number. At 1 kHz, band 17, left is -37 and
        // right is -21.5.
        for (int k = 0; k < kThirdOctBands; ++k) {
            live.leftLevel[k] = -20 - k;
            live.rightLevel[k] = -30 + 0.5 * k;
        }
    }
    void TearDown() override { DeleteAllThirdOct2ChOverlays(); }
    void Show(int mode) {
        Get2Ch3OctSettings()->DisplayMode = mode;
        graph.Attach(&live);
    }
    CThirdOct2ChData live;
    ThirdOct2ChGraphModel graph;
};

GraphPenRef Overlay(int pen) { return {GraphPenRef::Overlay, pen}; }

}  // namespace

TEST_F(GraphFixture, DisplayKindsDrawTheirLevels) {
    struct Case { int mode; std::vector<double> firstBand; const char* title; };
    const Case cases[] = {
        {kShowLeft, {-20}, "Left channel 1/3-octave levels"},
        {kShowRight, {-30}, "Right channel 1/3-octave levels"},
        {kShowBoth, {-20, -30}, "Left & Right channels 1/3-octave levels"},
        {kShowLeftMinusRight, {10}, "Left/Right channels 1/3-octave level differences"},
        {kShowRightMinusLeft, {-10}, "Right/Left channels 1/3-octave level differences"},
    };
    for (const Case& c : cases) {
        Show(c.mode);
        const auto& series = graph.AllSeries();
        // A fatal check, because the loop below indexes firstBand by the series number.
        ASSERT_EQ(series.size(), c.firstBand.size()) << c.mode;
        for (std::size_t s = 0; s < series.size(); ++s) {
            EXPECT_EQ(series[s].levels[0], c.firstBand[s]) << c.mode;
            // The right levels keep the second pen when they are drawn alone.
            const bool right = s == 1 || c.mode == kShowRight;
            EXPECT_EQ(series[s].pen.kind, right ? GraphPenRef::Plot2 : GraphPenRef::Plot1) << c.mode;
        }
        EXPECT_EQ(graph.TitleText(), c.title);
        // The read-out shows the live left level whatever is drawn.
        graph.SetCursorBand(17);
        EXPECT_EQ(graph.ReadoutTexts(), std::vector<std::string>{"Cursor:  1000.0 Hz, -37.00 dB"}) << c.mode;
    }
}

// Overlay k draws in pens 2k mod 14 and the next; a hidden overlay keeps its place.
TEST_F(GraphFixture, OverlayPenPairs) {
    for (int k = 0; k < 8; ++k) AddThirdOct2ChOverlayFromCurrent(live);
    // Hiding index 2 takes out two series but must not move later overlays to other pens: index 3
    // still draws in pens 6 and 7, where renumbering would give it 4 and 5.
    ThirdOct2ChOverlays()[2]->shown = 0;
    Show(kShowBoth);
    std::vector<GraphPenRef> pens;
    for (const auto& s : graph.AllSeries()) pens.push_back(s.pen);
    // Two live curves come first, then two for each of the seven shown overlays, so overlay 3
    // starts at position 6.
    ASSERT_EQ(pens.size(), 2u + 2 * 7);
    EXPECT_EQ(pens[2], Overlay(0));
    EXPECT_EQ(pens[5], Overlay(3));
    EXPECT_EQ(pens[6], Overlay(6)) << "the fourth overlay after the hidden third";
    EXPECT_EQ(pens[7], Overlay(7));
    EXPECT_EQ(pens[14], Overlay(0)) << "the eighth overlay";
    EXPECT_EQ(pens[15], Overlay(1));
    Show(kShowRightMinusLeft);
    // A difference needs one curve per record: live, then overlays 0, 1 and 3, which puts overlay
    // 3 at position 3 with the first pen of its pair.
    ASSERT_EQ(graph.AllSeries().size(), 1u + 7);
    EXPECT_EQ(graph.AllSeries()[3].pen, Overlay(6));
    EXPECT_EQ(graph.AllSeries()[3].levels[0], -10);
}

TEST_F(GraphFixture, FitTakesWhatTheKindShows) {
    struct Case { int mode; float top, range; };
    // Left -20 .. -49 (29 dB), both -15.5 .. -49, right -30 .. -15.5, left - right 10 .. -33.5.
    for (Case c : {Case{kShowLeft, -20, 30}, Case{kShowBoth, -15, 40}, Case{kShowRight, -14, 20},
                   Case{kShowLeftMinusRight, 10, 50}}) {
        // The top is not simply the next whole decibel: a peak of -15.5 gives -15 for both
        // channels but -14 for the right alone. The bottoms, -50, -55, -34 and -40 in the order of
        // the cases, all lie below the lowest level shown.
        Show(c.mode);
        graph.Fit();
        EXPECT_EQ(graph.Top(), c.top) << c.mode;
        EXPECT_EQ(graph.Range(), c.range) << c.mode;
        EXPECT_EQ(Get2Ch3OctSettings()->MagnTop, c.top);
        EXPECT_EQ(Get2Ch3OctSettings()->MagnRange, c.range);
    }
    // A flat curve spans 0 dB, and the fit must still leave an axis with some height, here 1 dB.
    for (double& l : live.leftLevel) l = -12.3;  // flat
    Show(kShowLeft);
    graph.Fit();
    EXPECT_EQ(graph.Range(), 1);
    EXPECT_GE(graph.Top(), -12.3f - 1e-4f);  // rounded up to the 0.1 dB step
    EXPECT_LE(graph.Top(), -12.2f + 1e-4f);
}

TEST_F(GraphFixture, SpinsStopAtTheLimits) {
    Show(kShowLeft);
    graph.SetLevelAxis(-80, 100);
    // From a bottom of -180 the top goes down until the bottom meets -200; the range must stay at
    // 100 instead of being squeezed.
    for (int i = 0; i < 30; ++i) graph.StepTop(-1);
    EXPECT_EQ(graph.Bottom(), -200);
    EXPECT_EQ(graph.Range(), 100);
    graph.SetLevelAxis(185, 100);
    graph.StepTop(1);
    EXPECT_EQ(graph.Top(), 195);
    // One more step of 10 from 195 would give 205, so the top stops at 200 and stays there on the
    // further steps.
    for (int i = 0; i < 5; ++i) graph.StepTop(1);
    EXPECT_EQ(graph.Top(), 200);
    EXPECT_EQ(Get2Ch3OctSettings()->MagnTop, 200);

    graph.SetLevelAxis(10, 100);
    // A positive step narrows the range and leaves the top where it is.
    graph.StepRange(1);
    EXPECT_EQ(graph.Range(), 90);
    EXPECT_EQ(graph.Top(), 10);
    graph.StepRange(0);
    graph.StepRange(-1);
    EXPECT_EQ(graph.Range(), 120);
    // Ranges of 1 and 200 are the two ends: a step outward from either changes nothing.
    graph.SetLevelAxis(10, 1);
    graph.StepRange(1);
    EXPECT_EQ(graph.Range(), 1);
    graph.SetLevelAxis(10, 200);
    graph.StepRange(-1);
    EXPECT_EQ(graph.Range(), 200);
}
