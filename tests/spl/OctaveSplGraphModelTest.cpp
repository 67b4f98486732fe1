// tests/spl/OctaveSplGraphModelTest.cpp — the octave SPL graph in numbers: the rating curve
// families and which labels fit, staircase or line by scheme, the shown overlays in their
// pens, the read-out, and the level axis steps in the meter's settings.
#include "core/MeterSettingsRecords.h"
#include "spl/NoiseRatings.h"
#include "spl/OctaveSplGraphModel.h"

#include <gtest/gtest.h>

namespace {

struct Graph {
    COctaveSplData record;
    COverlaySet<COctaveSplData> overlays;
    OctaveSplGraphModel model;
    Graph() {
        *GetOctSplSettings() = *GetDefaultOctSplSettings();
        model.Attach(&record, &overlays);
        model.ComputeMargins({0, 0, 640, 400}, 56, 14);
    }
    ~Graph() { *GetOctSplSettings() = *GetDefaultOctSplSettings(); }
};

}  // namespace

TEST(OctaveSplGraphModel, EachSchemesCurveFamilyAndTheLabelsThatFit) {
    struct Case {
        int scheme;
        std::size_t curves;  // with NCB's two vibration lines
        const char* first;
        const char* last;
        int segments;  // of each rating curve
    } cases[] = {{kRatingNR, 14, "NR0", "NR130", 8},   {kRatingNC, 12, "NC15", "NC70", 7},
                 {kRatingPNC, 11, "PNC15", "PNC65", 8}, {kRatingRC, 6, "RC25", "RC50", 8},
                 {kRatingNCB, 14, "NCB10", "NCB65", 8}, {kRatingNone, 0, "", "", 0}};
    for (const Case& c : cases) {
        Graph g;
        g.model.SetScheme(c.scheme);
        const std::vector<RatingCurve> curves = g.model.RatingCurves(14);
        ASSERT_EQ(curves.size(), c.curves) << c.scheme;
        if (curves.empty())
            continue;
        EXPECT_EQ(curves.front().label, c.first);
        const std::size_t lastRated = c.scheme == kRatingNCB ? curves.size() - 3 : curves.size() - 1;
        EXPECT_EQ(curves[lastRated].label, c.last);
        EXPECT_EQ(int(curves.front().lines.size()), c.segments);
        const IntRect plot = g.model.Layout().plot;
        for (const RatingCurve& curve : curves) {
            const int top = curve.labelY - 7;
            EXPECT_EQ(curve.labelShown, !curve.label.empty() && top > plot.top && top < plot.bottom) << curve.label;
        }
    }
    // Top 100, range 100: NR 130 ends above the plot at 8 kHz (its row there is 126 dB) and
    // has no label; NR 50 ends at 44 dB, inside.
    Graph g;
    g.model.SetScheme(kRatingNR);
    const std::vector<RatingCurve> nr = g.model.RatingCurves(14);
    EXPECT_FALSE(nr.back().labelShown);
    EXPECT_TRUE(nr[5].labelShown);
}

TEST(OctaveSplGraphModel, NoSchemeDrawsStaircasesAndAnySchemeALineThroughTheCentres) {
    Graph g;
    for (int k = 0; k < 10; ++k) g.record.bandLevel[k] = 40 + k;
    g.overlays.AddCopy(g.record);
    g.overlays.AddCopy(g.record).shown = 0;
    g.overlays.AddCopy(g.record);
    g.overlays.At(2).colorIndex = 7;
    g.model.SetScheme(kRatingNC);
    std::vector<GraphStroke> strokes = g.model.Strokes();
    ASSERT_EQ(strokes.size(), 3u);  // the record and the two shown overlays
    EXPECT_EQ(strokes[0].pen.kind, GraphPenRef::Plot1);
    EXPECT_EQ(strokes[2].pen.kind, GraphPenRef::Overlay);
    EXPECT_EQ(strokes[2].pen.overlayIndex, 7);
    EXPECT_EQ(strokes[0].lines.size(), 9u);  // a line through ten centres
    EXPECT_EQ(strokes[0].lines.front().x0, g.model.FrequencyToX(31.5));
    g.model.SetScheme(kRatingNone);
    strokes = g.model.Strokes();
    // Flat across each octave, from fc / sqrt 2 to fc sqrt 2.
    EXPECT_GT(strokes[0].lines.size(), 10u);
    EXPECT_EQ(strokes[0].lines.front().x0, g.model.FrequencyToX(31.5 / std::sqrt(2.0)));
    EXPECT_EQ(strokes[0].lines.front().y0, strokes[0].lines.front().y1);
}

TEST(OctaveSplGraphModel, ReadoutFitAndCursorKeepToTheRecord) {
    Graph g;
    for (int k = 0; k < 10; ++k) g.record.bandLevel[k] = 20 + (67.3 - 20) * k / 9;
    g.overlays.AddCopy(g.record).bandLevel[0] = 150;  // overlays take no part in Fit
    g.model.SetCursorBand(5);
    EXPECT_EQ(g.model.ReadoutTexts(), std::vector<std::string>{"Cursor:  1000.0 Hz, 46.28 dB"});
    g.model.Fit();
    EXPECT_EQ(GetOctSplSettings()->MagnRange, 50);
    EXPECT_EQ(GetOctSplSettings()->MagnTop, 70);
    // A narrow spread takes the first range above it, with no floor under it.
    for (int k = 0; k < 10; ++k) g.record.bandLevel[k] = 60 + 0.47 * k;  // 60 .. 64.23 dB
    g.model.Fit();
    EXPECT_EQ(GetOctSplSettings()->MagnRange, 5);
    EXPECT_EQ(GetOctSplSettings()->MagnTop, 64.5);  // up to the 0.5 dB grid step of that range
    for (int k = 0; k < 10; ++k) g.record.bandLevel[k] = 20 + (67.3 - 20) * k / 9;
    const IntRect plot = g.model.Layout().plot;
    g.model.SetCursorFromX(plot.left + 1);
    EXPECT_EQ(g.model.CursorBand(), 0);
    g.model.SetCursorFromX(plot.right - 1);
    EXPECT_EQ(g.model.CursorBand(), 9);
}
