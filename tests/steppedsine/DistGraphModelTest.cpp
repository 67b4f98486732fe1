// The distortion-against-frequency window without a window: percentages from dB levels in the
// read-out, the range tables and both fits, the accelerating cursor keys and the click, the
// curves and legend of the record and of the first checked overlay, and the log grid.
#include "steppedsine/DistGraphModel.h"
#include "steppedsine/TarviData.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tarvi;

namespace {

// A record at 1/3-octave steps from `first` Hz: fundamental at 0 dB, THD -20 dB (10 %),
// D2 -40 dB (1 %), D3 -60 dB (0.1 %) on the first nD3 points, D4 .. D6+ -80 dB (0.01 %).
void FillRecord(TarviData& r, int points, int distortionPoints, int d3Points, float first = 100) {
    r = TarviData{};
    for (int i = 0; i < points; ++i) {
        r.AddPoint(first * std::pow(2.0f, i / 3.0f), 0, 0);
        if (i >= distortionPoints)
            continue;
        r.SetThd(-20);
        r.SetD2(-40);
        if (i < d3Points)
            r.SetD3(-60);
        if (i < d3Points) {
            r.SetD4(-80);
            r.SetD5(-80);
            r.SetD6Plus(-80);
        }
    }
    r.ComputePercentDistortion();
}

class DistGraphModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = std::make_unique<TarviDocData>();
        model_.SetDocument(doc_.get());
        model_.ComputeMargins({0, 0, 800, 500}, 63, 14);
        model_.SetFrequencyRange(20, 20000);
        model_.SetDistortionRange(100, 0.001f);
    }
    std::unique_ptr<TarviDocData> doc_;
    DistGraphModel model_;
};

}  // namespace

TEST_F(DistGraphModelTest, ReadoutShowsPercentOfTheFundamentalAndOnlyPresentHarmonics) {
    FillRecord(doc_->m_current, 12, 10, 4);
    for (int c = 0; c < kDistCurveCount; ++c)
        model_.SetShow(c, true);
    struct Case {
        int cursor;
        const char* line1;
        const char* line2;
    };
    for (Case c : {Case{2, "THD:10.00000  D2:1.00000  D3:0.10000 %", "D4:0.01000  D5:0.01000  D6+:0.01000 %"},
                   // Beyond nD3 the harmonics above the second have no value to show.
                   Case{6, "THD:10.00000  D2:1.00000   %", ""}}) {
        doc_->m_current.cursor = c.cursor;
        std::string f, l1, l2;
        ASSERT_TRUE(model_.Readout(&f, &l1, &l2));
        EXPECT_EQ(f, "f:" + std::string(c.cursor == 2 ? "158.74" : "400.00") + "Hz  ") << c.cursor;
        EXPECT_EQ(l1, c.line1) << c.cursor;
        EXPECT_EQ(l2, c.line2) << c.cursor;
    }
    // Hidden curves leave their values out.
    model_.SetShow(kDistThd, false);
    model_.SetShow(kDistD2, false);
    std::string f, l1, l2;
    ASSERT_TRUE(model_.Readout(&f, &l1, &l2));
    EXPECT_EQ(l1, "");
    EXPECT_NEAR(doc_->m_current.maxPercent, 10, 1e-4);
    EXPECT_NEAR(doc_->m_current.minPercent, 0.01, 1e-7);
}

TEST(DistGraphRanges, StoredValuesFindTheirComboEntryByExactEquality) {
    EXPECT_EQ(RangeIndex(kDistHighFrequencies, 50000), 6);
    EXPECT_EQ(RangeIndex(kDistHighFrequencies, 25000), 0);  // not listed: 1000 Hz
    EXPECT_EQ(RangeIndex(kDistBottomValues, 0.00001f), 4);
    EXPECT_EQ(RangeIndex(kDistLowFrequencies, 20), 2);
    EXPECT_EQ(RangeIndex(kDistTopValues, 50), 0);
}

TEST(DistGraphRanges, FrequencyFitTakesTheTableEntriesAroundTheDistortionPoints) {
    struct Case {
        float first, last;
        float low, high;
    };
    for (Case c : {Case{25, 40000, 20, 30000},  // 50 kHz is never chosen
                   Case{3, 1500, 5, 2000}, Case{100, 1000, 100, 1000}, Case{600, 20000, 500, 20000},
                   Case{10, 999, 10, 1000}}) {
        TarviData r;
        r.AddPoint(c.first, 0, 0);
        r.SetThd(-40);
        r.SetD2(-40);
        r.AddPoint(c.last, 0, 0);
        r.SetThd(-40);
        r.SetD2(-40);
        r.AddPoint(c.last * 4, 0, 0);  // a point without distortion does not count
        float low = 0, high = 0;
        ASSERT_TRUE(FitFrequencyRange(r, &low, &high)) << c.first;
        EXPECT_EQ(low, c.low) << c.first;
        EXPECT_EQ(high, c.high) << c.last;
    }
    TarviData empty;
    empty.AddPoint(100, 0, 0);
    float low = -1, high = -1;
    EXPECT_FALSE(FitFrequencyRange(empty, &low, &high));
    EXPECT_EQ(low, -1);
}

TEST(DistGraphRanges, DistortionFitTakesTheTableEntriesAroundThePercentages) {
    struct Case {
        float maxPercent, minPercent;
        float top, bottom;
    };
    for (Case c : {Case{12, 0.004f, 100, 0.001f}, Case{0.5f, 0.2f, 1, 0.1f}, Case{150, 0.000001f, 100, 0.00001f},
                   Case{10, 0.01f, 10, 0.01f}}) {
        TarviData r;
        r.AddPoint(100, 0, 0);
        r.SetD2(-40);
        r.maxPercent = c.maxPercent;
        r.minPercent = c.minPercent;
        float top = 0, bottom = 0;
        ASSERT_TRUE(FitDistortionRange(r, &top, &bottom));
        EXPECT_EQ(top, c.top) << c.maxPercent;
        EXPECT_EQ(bottom, c.bottom) << c.minPercent;
    }
    TarviData none;
    float top = 0, bottom = 0;
    EXPECT_FALSE(FitDistortionRange(none, &top, &bottom));
}

TEST_F(DistGraphModelTest, HeldArrowAcceleratesAndStopsAtTheLastDistortionPoint) {
    struct Case {
        int distortionPoints;
        std::vector<int> cursors;
    };
    for (const Case& c : {Case{20, {1, 3, 6, 10}}, Case{8, {1, 3, 6, 7}}}) {
        FillRecord(doc_->m_current, 24, c.distortionPoints, 2);
        doc_->m_current.cursor = 0;
        model_.ResetKeyStep();
        for (int expected : c.cursors) {
            EXPECT_TRUE(model_.ArrowKey(+1));
            EXPECT_EQ(doc_->m_current.cursor, expected) << c.distortionPoints;
        }
    }
    // A release starts at one again; left stops at 0.
    model_.ResetKeyStep();
    model_.ArrowKey(-1);
    EXPECT_EQ(doc_->m_current.cursor, 6);
    model_.ArrowKey(-1);
    model_.ArrowKey(-1);
    model_.ArrowKey(-1);
    EXPECT_EQ(doc_->m_current.cursor, 0);
    // Without distortion points nothing moves.
    FillRecord(doc_->m_current, 5, 0, 0);
    doc_->m_current.cursor = 3;
    model_.ArrowKey(+1);
    EXPECT_EQ(doc_->m_current.cursor, 3);
}

TEST(DistCursor, FrequencyLookUpStaysOnTheDistortionPoints) {
    TarviData r;
    FillRecord(r, 10, 6, 2);  // 100 Hz .. ~1008 Hz, distortion up to point 5 (~317 Hz)
    r.cursor = 4;
    EXPECT_EQ(SetDistCursorAtFrequency(r, 50), 0);
    EXPECT_EQ(r.cursor, 0);
    EXPECT_EQ(SetDistCursorAtFrequency(r, 130), 2);  // first at or above: 158.7 Hz
    EXPECT_EQ(SetDistCursorAtFrequency(r, r.frequency[3]), 3);
    // Above the last distortion point though points follow: none, cursor unchanged.
    EXPECT_EQ(SetDistCursorAtFrequency(r, 500), -1);
    EXPECT_EQ(r.cursor, 3);
    TarviData bare;
    bare.AddPoint(100, 0, 0);
    EXPECT_EQ(SetDistCursorAtFrequency(bare, 50), -1);
    EXPECT_EQ(bare.cursor, 0);
}

TEST_F(DistGraphModelTest, ClickPutsTheCursorOnTheFrequencyUnderTheMouse) {
    FillRecord(doc_->m_current, 12, 12, 12);
    const TarviData& r = doc_->m_current;
    EXPECT_TRUE(model_.CursorAtPixel(model_.XPixel(r.frequency[5]) - 1));
    EXPECT_EQ(r.cursor, 5);
    int x = 0;
    ASSERT_TRUE(model_.CursorX(&x));
    EXPECT_EQ(x, model_.XPixel(r.frequency[5]));
    EXPECT_FALSE(model_.CursorAtPixel(model_.Plot().right - 1));  // 20 kHz, beyond the data
    EXPECT_EQ(r.cursor, 5);
}

TEST_F(DistGraphModelTest, CurvesAndLegendOfRecordAndFirstCheckedOverlay) {
    FillRecord(doc_->m_current, 12, 10, 0);
    TarviData overlay;
    FillRecord(overlay, 6, 6, 6, 1000);
    overlay.name = "older.hsw";
    overlay.visible = 0;
    doc_->m_overlays.push_back(overlay);
    for (int c : {kDistThd, kDistD2, kDistD3})
        model_.SetShow(c, true);
    for (int c : {kDistThd, kDistD3})
        model_.SetShow(kDistOverlayCurve + c, true);

    // No checked overlay: nothing of it is drawn; D3 has no points and draws nothing either.
    EXPECT_EQ(model_.Overlay(), nullptr);
    auto legend = [&] {
        std::vector<std::string> texts;
        for (const DistStroke& row : model_.LegendRows())
            texts.push_back(row.legend);
        return texts;
    };
    EXPECT_EQ(legend(), (std::vector<std::string>{"D2", "THD"}));

    doc_->m_overlays[0].visible = 1;
    EXPECT_EQ(legend(), (std::vector<std::string>{"D2", "THD", "D3o", "THDo"}));
    const std::vector<DistStroke> strokes = model_.Strokes();
    ASSERT_EQ(strokes.size(), 4u);
    // The overlay is drawn first (under the record), each curve over its own count of points.
    EXPECT_EQ(strokes[0].legend, "THDo");
    EXPECT_EQ(strokes[0].points.size(), 6u);
    EXPECT_EQ(strokes[2].legend, "THD");
    EXPECT_EQ(strokes[2].points.size(), 10u);
    // 10 % and 1 % on a 100 % .. 0.001 % axis lie one and two fifths down the plot.
    const IntRect& p = model_.Plot();
    EXPECT_NEAR(strokes[2].points[0].y, p.top + p.Height() / 5.0, 1);
    EXPECT_NEAR(strokes[3].points[0].y, p.top + 2 * p.Height() / 5.0, 1);
    EXPECT_EQ(strokes[3].points[0].x, model_.XPixel(100));
    // Distinct pens: current THD in overlay colour 8, the overlay's THD in overlay colour 1.
    EXPECT_NE(strokes[0].pen, strokes[2].pen);
}

TEST_F(DistGraphModelTest, EmptyRecordDrawsNoCurveCursorOrReadout) {
    for (int c = 0; c < 2 * kDistCurveCount; ++c)
        model_.SetShow(c, true);
    FillRecord(doc_->m_current, 5, 0, 0);
    EXPECT_TRUE(model_.Strokes().empty());
    int x = 0;
    EXPECT_FALSE(model_.CursorX(&x));
    std::string f, l1, l2;
    EXPECT_FALSE(model_.Readout(&f, &l1, &l2));
}

TEST(DistGraphLabels, FrequencyAndPercentTexts) {
    EXPECT_EQ(DistFrequencyLabel(20), "20");
    EXPECT_EQ(DistFrequencyLabel(500), "500");
    EXPECT_EQ(DistFrequencyLabel(999.5), "1k");
    EXPECT_EQ(DistFrequencyLabel(20000), "20k");
    struct Case {
        double percent;
        const char* text;
    };
    for (Case c : {Case{100, "100.0"}, Case{0.1, "0.1"}, Case{0.01, "0.01"}, Case{0.001, "0.001"},
                   Case{0.0001, "0.0001"}, Case{0.00001, "0.00001"}, Case{0.000001, "0.000001"},
                   Case{0.0000001, "0.000000"}})
        EXPECT_EQ(DistPercentLabel(c.percent), c.text) << c.percent;
}

TEST_F(DistGraphModelTest, LogGridThinsWhenDecadesAreNarrow) {
    // 20 Hz .. 20 kHz over ~680 pixels: wide decades, 2 .. 9 drawn, labels at 2 and 5.
    std::vector<DistTick> sub = model_.FrequencySubGrid(4);
    int labelled = 0;
    for (const DistTick& t : sub)
        labelled += !t.label.empty();
    EXPECT_EQ(sub.size(), 8u * 3 + 1);  // 20..90, 200..900, 2k..9k, 20k
    EXPECT_EQ(labelled, 7);             // 20 50 200 500 2k 5k 20k
    const std::vector<DistTick> decades = model_.FrequencyGrid(4);
    ASSERT_EQ(decades.size(), 3u);
    EXPECT_EQ(decades[0].label, "100");
    EXPECT_EQ(decades[2].label, "10k");
    // Eight decades of percent in a 60-pixel plot: 9 and 10 lie under 4 pixels apart.
    model_.ComputeMargins({0, 0, 800, 60 + 7 * 14}, 63, 14);
    model_.SetDistortionRange(100, 0.000001f);
    for (const DistTick& t : model_.PercentSubGrid(4))
        EXPECT_TRUE(t.label.empty());
    EXPECT_EQ(model_.PercentSubGrid(4).size(), 4u * 8);
    EXPECT_EQ(model_.PercentGrid().size(), 9u);
}
