// Tests of the room-parameter graph in numbers: the axis fit, step and shift of each axis
// group as tables of cases, the kind's bottom lowered to its values, the curves of the record
// and of the checked overlays, and the overlay array's add, replace and delete.
#include "room/AcParamsGraphModel.h"

#include "core/MeterSettingsRecords.h"
#include "room/AcParamsOverlays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the graph settings as they were for the next test.
class AcParams : public testing::Test {
protected:
    void SetUp() override {
        saved_ = *GetAcParGraphSettings();
        DeleteAllRoomParamOverlays();
    }
    void TearDown() override {
        *GetAcParGraphSettings() = saved_;
        DeleteAllRoomParamOverlays();
    }

    // An octave record whose bands 0 .. count-1 take `values` for the kind.
    static CRevEstData Record(int kind, const std::vector<double>& values) {
        CRevEstData r;
        r.SetBandMode(1, 1);
        // The probe only names the kind's array; selecting the kind stores an axis, which
        // is put back.
        const AcParGraphSettings axis = *GetAcParGraphSettings();
        AcParamsGraphModel probe;
        probe.SetData(&r, kind);
        *GetAcParGraphSettings() = axis;
        double* v = const_cast<double*>(probe.Values(r));
        for (int b = 0; b < r.nBands; ++b) {
            v[b] = values[std::size_t(b) % values.size()];
            r.valid[b] = 1;
        }
        return r;
    }

    static void Layout(AcParamsGraphModel& m) { m.ComputeMargins({0, 0, 640, 400}, 64, 16); }

    AcParGraphSettings saved_;
};

}  // namespace

TEST(AcParamsSteps, NextAboveAndBelow) {
    const double seconds[] = {0.1, 0.2, 0.3, 0.5, 1, 2, 3, 5, 10, 20};
    EXPECT_EQ(NextStepAbove(seconds, 0.95, 10), 1);
    EXPECT_EQ(NextStepAbove(seconds, 1, 10), 2);
    EXPECT_EQ(NextStepAbove(seconds, 20, 10), 20);
    EXPECT_EQ(NextStepBelow(seconds, 1, 10), 0.5);
    EXPECT_EQ(NextStepBelow(seconds, 0.1, 10), 0.1);
}

TEST_F(AcParams, FitAxisPerGroup) {
    struct Case { int kind; std::vector<double> values; double bottom, top; };
    const Case cases[] = {
        {kAcT30, {0.42, 1.37, 0.8}, 0.37, 1.37},       // span 0.95: range 1
        {kAcEdt, {0.05, 0.25}, 0.0, 0.3},              // span 0.2: range 0.3, bottom raised to 0
        {kAcC80, {-3.2, 4.9}, -5.1, 4.9},              // range 10, not rounded
        {kAcC50, {-12.4, 9.3}, -41, 10},               // range 50, then floor and ceil: 51
        {kAcTs, {40, 95}, 0, 100},                     // span 55: 100 ms
    };
    for (const Case& c : cases) {
        CRevEstData r = Record(c.kind, c.values);
        AcParamsGraphModel m;
        m.SetData(&r, c.kind);
        m.FitAxis();
        EXPECT_NEAR(m.Bottom(), c.bottom, 1e-9) << c.kind;
        EXPECT_NEAR(m.AxisTop(), c.top, 1e-9) << c.kind;
        double range = 0, bottom = 0;
        GetAcParAxisRange(c.kind, &range, &bottom);
        EXPECT_NEAR(bottom, c.bottom, 1e-9) << "stored";
        EXPECT_NEAR(range, c.top - c.bottom, 1e-9) << "stored";
    }
    // D50 keeps its bottom and spans the values.
    CRevEstData r = Record(kAcD50, {30, 72.5});
    AcParamsGraphModel m;
    m.SetData(&r, kAcD50);
    m.FitAxis();
    EXPECT_EQ(m.Bottom(), 0);
    EXPECT_DOUBLE_EQ(m.AxisTop(), 42.5);
}

TEST_F(AcParams, StepAndShiftPerGroup) {
    enum Op { StepUp, StepDown, ShiftDown, ShiftUp };
    struct Case { int kind; double bottom, range; Op op; double newBottom, newTop; };
    const Case cases[] = {
        {kAcT30, 0, 20, StepUp, 0, 20},          // top 20 is the last entry
        {kAcT30, 0, 0.1, StepDown, 0, 0.1},      // 0.1 the first
        {kAcT30, 0, 2, StepUp, 0, 3},
        {kAcT30, 0.5, 1.5, StepDown, 0.5, 1},
        {kAcTs, 0, 100, StepUp, 0, 200},
        {kAcC80, -10, 20, StepUp, -40, 10},      // range 20 -> 50 below the top
        {kAcC80, 0, 5, StepDown, 3, 5},          // range 5 -> 2
        {kAcT30, 0, 2, ShiftUp, 0.2, 2.2},
        {kAcT30, 0, 2, ShiftDown, 0, 2},         // bottom held at 0
        {kAcTs, 0, 100, ShiftUp, 0, 100},        // the top is held at 100
        {kAcC80, 0, 50, ShiftDown, -5, 45},      // decibels may go below 0
        {kAcC80, -2.5, 5, ShiftUp, -2, 3},
    };
    for (const Case& c : cases) {
        SetAcParAxisRange(c.kind, c.range, c.bottom);
        CRevEstData r = Record(c.kind, {c.bottom + c.range / 2});
        AcParamsGraphModel m;
        m.SetData(&r, c.kind);
        switch (c.op) {
        case StepUp: m.StepAxisTop(-1); break;
        case StepDown: m.StepAxisTop(1); break;
        case ShiftDown: m.ShiftAxis(-1); break;
        case ShiftUp: m.ShiftAxis(1); break;
        }
        EXPECT_NEAR(m.Bottom(), c.newBottom, 1e-9) << c.kind << " op " << c.op << " range " << c.range;
        EXPECT_NEAR(m.AxisTop(), c.newTop, 1e-9) << c.kind << " op " << c.op << " range " << c.range;
    }
    // D50 never moves.
    CRevEstData r = Record(kAcD50, {50});
    AcParamsGraphModel m;
    m.SetData(&r, kAcD50);
    m.StepAxisTop(-1);
    m.ShiftAxis(1);
    EXPECT_EQ(m.Bottom(), 0);
    EXPECT_EQ(m.AxisTop(), 100);
}

TEST_F(AcParams, SelectingAKindLowersTheBottomToItsValues) {
    SetAcParAxisRange(kAcC80, 50, 0);
    CRevEstData r = Record(kAcC80, {2, -3.4, 5});
    AcParamsGraphModel m;
    m.SetData(&r, kAcC80);
    EXPECT_EQ(m.Bottom(), -4);  // -3.4 rounded down, the range being 10 or more
    EXPECT_EQ(m.AxisTop(), 46);
    double range = 0, bottom = 0;
    GetAcParAxisRange(kAcC80, &range, &bottom);
    EXPECT_EQ(bottom, -4);
    SetAcParAxisRange(kAcC80, 5, 0);
    m.SetParameterType(kAcC80);
    EXPECT_DOUBLE_EQ(m.Bottom(), -3.4);  // a range below 10 keeps the value
    m.SetParameterType(kAcD50);
    EXPECT_EQ(m.Bottom(), 0);
    EXPECT_EQ(m.AxisTop(), 100);
    EXPECT_EQ(m.TitleText(), "Definition - D50(%)");
}

TEST_F(AcParams, CurvesOfTheRecordAndTheCheckedOverlays) {
    CRevEstData r = Record(kAcT30, {1.0});
    r.SetBandMode(1, 0);
    r.nBands = 2;  // the wide band and 125 Hz
    for (bool stepped : {true, false}) {
        GetAcParGraphSettings()->Stepped = stepped;
        AcParamsGraphModel m;
        m.SetData(&r, kAcT30);
        m.ApplyAxisSettings();
        Layout(m);
        const std::vector<GraphStroke> strokes = m.Strokes();
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].lines.size(), stepped ? 1u : 0u) << "one step, or no line through one point";
        EXPECT_EQ(m.CursorRecordBand(), 1);
    }
    GetAcParGraphSettings()->Stepped = 1;
    CRevEstData full = Record(kAcT30, {1.0, 1.5});
    AcParamsGraphModel m;
    m.SetData(&full, kAcT30);
    Layout(m);
    AddRoomParamOverlay(full);
    AddRoomParamOverlay(full);
    GetRoomParamOverlays()[0]->overlayShown = 0;
    const std::vector<GraphStroke> strokes = m.Strokes();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[1].pen, (GraphPenRef{GraphPenRef::Overlay, 1}));
    // Eight bands above the wide one: eight flats and seven risers.
    EXPECT_EQ(strokes[0].lines.size(), 15u);
    m.SetCursorBand(1);  // the second band above the wide one: 63, then 125 Hz
    EXPECT_EQ(m.ReadoutTexts(), std::vector<std::string>{"Cursor:   125.0 Hz, 1.00 s"});
    const std::vector<AxisTick> y = m.YAxisTicks();
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y.front().label, "0.00");
    EXPECT_EQ(y.back().label, "2.00");
    EXPECT_EQ(y.back().pixel, m.Plot().top);
}

TEST_F(AcParams, OverlayArrayAddReplaceDelete) {
    CRevEstData shown = Record(kAcT30, {1.0});
    shown.name = "hall";
    shown.colorIndex = 7;
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(AddRoomParamOverlay(shown));
    RoomParamOverlayArray& overlays = GetRoomParamOverlays();
    EXPECT_EQ(overlays[0]->colorIndex, 0);
    EXPECT_EQ(overlays[1]->colorIndex, 1);
    EXPECT_EQ(overlays[14]->colorIndex, 14);
    EXPECT_EQ(overlays[15]->colorIndex, 0);
    EXPECT_EQ(overlays[1]->overlayShown, 1);
    EXPECT_EQ(overlays[1]->name, "hall");

    shown.name = "studio";
    shown.t30[3] = 2.5;
    struct Case { int index; bool replaced; };
    for (const Case& c : {Case{3, true}, Case{-1, false}, Case{16, false}, Case{17, false}}) {
        EXPECT_EQ(ReplaceRoomParamOverlay(shown, c.index), c.replaced) << c.index;
        EXPECT_EQ(overlays.size(), 16u) << c.index;
    }
    EXPECT_EQ(overlays[3]->name, "studio");
    EXPECT_EQ(overlays[3]->colorIndex, 3);
    EXPECT_EQ(overlays[3]->t30[3], 2.5);

    EXPECT_TRUE(DeleteLastRoomParamOverlay());
    EXPECT_EQ(overlays.size(), 15u);
    DeleteAllRoomParamOverlays();
    EXPECT_FALSE(DeleteLastRoomParamOverlay());
    EXPECT_TRUE(overlays.empty());
}

// The copy header names the checked overlays only, in array order, each in its own colour of
// the set or, when the set has one colour for all, in the first.
TEST_F(AcParams, CopyHeaderNamesTheCheckedOverlaysInTheirColours) {
    CRevEstData shown = Record(kAcT30, {1.0});
    AcParamsGraphModel m;
    m.SetData(&shown, kAcT30);
    GraphColors colors{};
    EXPECT_TRUE(m.OverlayHeaderNames(colors).empty());
    for (int i = 0; i < kOverlayColorCount; ++i)
        colors.overlay[i] = Rgb(10 * i + 5, 0, 0);
    for (const char* name : {"hall", "foyer", "studio", "attic"}) {
        shown.name = name;
        AddRoomParamOverlay(shown);
    }
    GetRoomParamOverlays()[1]->overlayShown = 0;
    GetRoomParamOverlays()[3]->colorIndex = 9;
    struct Case { std::uint32_t individual; std::vector<CopyHeaderName> names; };
    for (const Case& c : {Case{1, {{"hall", Rgb(5, 0, 0)}, {"studio", Rgb(25, 0, 0)}, {"attic", Rgb(95, 0, 0)}}},
                          Case{0, {{"hall", Rgb(5, 0, 0)}, {"studio", Rgb(5, 0, 0)}, {"attic", Rgb(5, 0, 0)}}}}) {
        colors.individualOverlayColors = c.individual;
        EXPECT_EQ(m.OverlayHeaderNames(colors), c.names) << c.individual;
    }
    for (auto& overlay : GetRoomParamOverlays())
        overlay->overlayShown = 0;
    EXPECT_TRUE(m.OverlayHeaderNames(colors).empty());
}
