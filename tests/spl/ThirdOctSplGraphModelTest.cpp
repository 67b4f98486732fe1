// tests/spl/ThirdOctSplGraphModelTest.cpp — the third-octave SPL graph in numbers: Fit, Top
// and Range in both modes against the level and sone tables and their limits, the cursor's
// limits by keys and mouse, the overlays' pens, and the mode's axes and read-outs.
#include "core/MeterSettingsRecords.h"
#include "spl/ThirdOctSplGraphModel.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Graph {
    CThirdOctSplData record;
    COverlaySet<CThirdOctSplData> overlays;
    ThirdOctSplGraphModel model;
    explicit Graph(bool specific = false, double top = 100, double range = 100, double soneRange = 2) {
        Oct3SplSettings* s = GetOct3SplSettings();
        *s = *GetDefaultOct3SplSettings();
        s->ShowSpecLoudness = specific ? 1 : 0;
        s->MagnTop = top;
        s->MagnRange = range;
        s->SoneRange = soneRange;
        model.RefreshFromSettings();
        model.Attach(&record, &overlays);
        model.ComputeMargins({0, 0, 800, 400}, 56, 14);
    }
    ~Graph() { *GetOct3SplSettings() = *GetDefaultOct3SplSettings(); }
};

}  // namespace

TEST(ThirdOctSplGraphModel, FitTakesTheFirstRangeAboveTheSpreadAndKeepsTheTopAt200) {
    struct Case {
        double lowest, highest;
        double range, top;
    } cases[] = {
        {63.0, 63.75, 1, 63.8},  // under 1 dB: 1 dB, the top on its 0.1 dB step
        {63.0, 64.0, 2, 64.0},    // exactly 1 dB: the next entry
        {20.0, 67.3, 50, 70},     // the top rounded up to the range's 10 dB step
        {150.0, 230.0, 90, 200},  // never above 200
        {-200, 120, 200, 120},    // wider than any entry: 200
    };
    for (const Case& c : cases) {
        Graph g;
        for (int k = 0; k < kThirdOctBands; ++k)
            g.record.bandLevel[k] = c.lowest + (c.highest - c.lowest) * k / (kThirdOctBands - 1);
        g.overlays.AddCopy(g.record).bandLevel[3] = 180;  // overlays take no part in Fit
        g.model.Fit();
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, c.range) << c.lowest << " .. " << c.highest;
        EXPECT_NEAR(GetOct3SplSettings()->MagnTop, c.top, 1e-4) << c.lowest << " .. " << c.highest;
        EXPECT_EQ(g.model.Top(), float(GetOct3SplSettings()->MagnTop));
    }
}

TEST(ThirdOctSplGraphModel, StepTopKeepsTheAxisWithinPlusMinus200AndStepRangeWalksTheTable) {
    struct TopCase {
        double top, range;
        int delta;
        double newTop;
    } tops[] = {
        {100, 100, -1, 90},    // a tenth of the range down
        {100, 100, 1, 110},    // and up
        {-95, 100, -1, -100},  // the bottom reaches -200
        {-100, 100, -1, -100}, // and goes no lower
        {-140, 80, 0, -120},   // delta 0 steps down: the bottom would be -228
        {195, 100, 1, 200},    // the top stops at 200
        {42, 30, -1, 39},      // rounded up to a multiple of range / 10
        {41, 30, 1, 45},
    };
    for (const TopCase& c : tops) {
        Graph g(false, c.top, c.range);
        g.model.StepTop(c.delta);
        EXPECT_NEAR(GetOct3SplSettings()->MagnTop, c.newTop, 1e-4) << c.top << " by " << c.delta;
        EXPECT_GE(GetOct3SplSettings()->MagnTop - GetOct3SplSettings()->MagnRange, -200 - 1e-4);
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, c.range);
    }
    struct RangeCase {
        double top, range;
        int delta;
        double newTop, newRange;
    } ranges[] = {
        {100, 100, 1, 100, 90},   // the next smaller entry
        {100, 100, 0, 100, 120},  // the next larger one for delta <= 0
        {97, 50, -1, 100, 60},    // the top rounded up to the new step
        {199, 180, -1, 200, 200}, // the last entry, the top at most 200
        {30, 1, 1, 30, 1},        // the first entry when none is smaller
        {30, 25, 1, 30, 20},      // a range between entries
    };
    for (const RangeCase& c : ranges) {
        Graph g(false, c.top, c.range);
        g.model.StepRange(c.delta);
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, c.newRange) << c.range << " by " << c.delta;
        EXPECT_NEAR(GetOct3SplSettings()->MagnTop, c.newTop, 1e-4) << c.range << " by " << c.delta;
    }
}

TEST(ThirdOctSplGraphModel, TheSpecificModeWalksTheSoneTableAndLeavesTheLevelAxis) {
    struct Case {
        const char* step;
        double soneRange;
        int delta;
        double expected;
    } cases[] = {
        {"fit", 2, 0, 1},        // largest 0.7: the first entry above it
        {"top", 2, -1, 1},       // Top down: next smaller
        {"top", 2, 0, 5},        // Top 0 or up: next larger
        {"top", 0.1, -1, 0.1},   // the first entry when none is smaller
        {"range", 2, 0, 5},      // Range delta <= 0: next larger
        {"range", 2, 1, 1},      // delta > 0: next smaller
        {"range", 200, 0, 200},  // the last entry when none is larger
        {"range", 3, 1, 2},      // a range between entries
    };
    for (const Case& c : cases) {
        Graph g(true, 80, 60, c.soneRange);
        for (int k = 0; k < kSpecificLoudnessValues; ++k) g.record.specificLoudness[k] = 0.7 * k / 239;
        const std::string step = c.step;
        if (step == "fit")
            g.model.Fit();
        else if (step == "top")
            g.model.StepTop(c.delta);
        else
            g.model.StepRange(c.delta);
        EXPECT_EQ(GetOct3SplSettings()->SoneRange, c.expected) << c.step << " " << c.soneRange << " " << c.delta;
        EXPECT_EQ(GetOct3SplSettings()->MagnTop, 80);
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, 60);
    }
    // A peak of exactly an entry takes the next; one above every entry, the last.
    for (auto [peak, expected] : {std::pair{0.1, 0.2}, {250.0, 200.0}}) {
        Graph g(true);
        g.record.specificLoudness[100] = peak;
        g.model.Fit();
        EXPECT_EQ(GetOct3SplSettings()->SoneRange, expected) << peak;
    }
}

TEST(ThirdOctSplGraphModel, TheCursorStaysOnTheBandsOrPointsByKeysAndMouse) {
    for (bool specific : {false, true}) {
        Graph g(specific);
        const int last = specific ? kSpecificLoudnessValues - 1 : kThirdOctBands - 1;
        auto cursor = [&] { return specific ? g.model.CursorPoint() : g.model.CursorBand(); };
        const IntRect plot = g.model.Layout().plot;
        g.model.SetCursorFromX(plot.left);
        EXPECT_EQ(cursor(), 0) << specific;
        g.model.CursorLeft();
        EXPECT_EQ(cursor(), 0) << specific;
        g.model.SetCursorFromX(plot.right);
        EXPECT_EQ(cursor(), last) << specific;
        g.model.CursorRight();
        EXPECT_EQ(cursor(), last) << specific;
        g.model.SetCursorFromX(plot.right + 500);
        EXPECT_EQ(cursor(), last) << specific;
        g.model.SetCursorFromX(plot.left - 500);
        EXPECT_EQ(cursor(), 0) << specific;
        g.model.CursorRight();
        EXPECT_EQ(cursor(), 1) << specific;
    }
    // Specific mode: the nearest point; SPL mode: the first band at or above the frequency.
    Graph g(true);  // about 3 pixels a point
    for (int dx : {-1, 0, 1}) {
        g.model.SetCursorFromX(g.model.FrequencyToX(100) + dx);
        EXPECT_EQ(g.model.CursorPoint(), 100) << dx;
    }
    Graph bands;
    bands.model.SetCursorFromX(bands.model.FrequencyToX(900));
    EXPECT_EQ(bands.record.bandFreq[bands.model.CursorBand()], 1000);
}

TEST(ThirdOctSplGraphModel, ReadoutsAxesAndTitlesFollowTheMode) {
    Graph g;
    for (int k = 0; k < kThirdOctBands; ++k) g.record.bandLevel[k] = 40 + k;
    g.record.specificLoudness[123] = 1.234;
    g.model.SetCursorBand(17);
    EXPECT_EQ(g.model.ReadoutTexts(), std::vector<std::string>{"Cursor:  1000.0 Hz, 57.00 dB"});
    EXPECT_EQ(g.model.TitleText(), "Third octave SPL");
    EXPECT_EQ(g.model.XUnitText(), "Frequency band (Hz)");
    EXPECT_EQ(g.model.LevelCaption(), "dB");

    GetOct3SplSettings()->ShowSpecLoudness = 1;
    GetOct3SplSettings()->SoneRange = 5;
    g.model.RefreshFromSettings();
    g.model.CursorRight();  // from point 0
    for (int k = 0; k < 122; ++k) g.model.CursorRight();
    EXPECT_EQ(g.model.ReadoutTexts(), std::vector<std::string>{"Cursor:    12.3 Bark, 1.23 Sone/bark"});
    EXPECT_EQ(g.model.TitleText(), "Specific Loudness");
    EXPECT_EQ(g.model.XUnitText(), "z (Bark)");
    EXPECT_EQ(g.model.LevelCaption(), "Sone/Bark");
    // Vertical lines every ten points labelled 0 .. 23; levels from 0 to the sone range.
    const std::vector<AxisTick> x = g.model.XAxisTicks();
    ASSERT_EQ(x.size(), 24u);
    EXPECT_EQ(x.front().pixel, g.model.Layout().plot.left);
    EXPECT_EQ(x[23].label, "23");
    const std::vector<AxisTick> y = g.model.YAxisTicks();
    ASSERT_FALSE(y.empty());
    EXPECT_EQ(y.front().label, "0.00");
    EXPECT_EQ(y.back().label, "5.00");
    EXPECT_EQ(y.back().pixel, g.model.Layout().plot.top);
    EXPECT_EQ(g.model.LevelToY(0), g.model.Layout().plot.bottom);
}

TEST(ThirdOctSplGraphModel, EachOfFifteenOverlaysHasItsOwnPenAndTheSixteenthReusesTheFirst) {
    for (bool specific : {false, true}) {
        Graph g(specific);
        for (int i = 0; i < 16; ++i) g.overlays.AddCopy(g.record);
        g.overlays.At(4).shown = 0;
        const std::vector<GraphStroke> strokes = g.model.Strokes();
        ASSERT_EQ(strokes.size(), 1u + 15) << specific;
        EXPECT_EQ(strokes[0].pen.kind, GraphPenRef::Plot1);
        std::set<int> colours;
        for (std::size_t s = 1; s < strokes.size(); ++s) {
            EXPECT_EQ(strokes[s].pen.kind, GraphPenRef::Overlay);
            colours.insert(strokes[s].pen.overlayIndex);
        }
        EXPECT_EQ(colours.size(), 14u) << specific;  // colour 4 hidden, colour 0 twice
        EXPECT_EQ(strokes.back().pen.overlayIndex, 0);
        // A staircase of 30 treads and 29 risers, or a polyline through the 240 points.
        EXPECT_EQ(strokes[0].lines.size(), specific ? 239u : 59u) << specific;
    }
}
