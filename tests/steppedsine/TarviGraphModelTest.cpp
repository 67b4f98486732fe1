// The view's numbers without a window: divisions and the fit of the level top, the limit
// steps and their refusals, the accelerating cursor keys, the right phase axis, the level
// offset of the pressure units in the title and the read-out, and which plots draw overlays.
#include "TarviRecordBytes.h"

#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviGraphModel.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tarvi;

namespace {

// Every test starts with fresh settings, an empty document and a model laid out in a 900 by 560
// window. The model works on the settings object it is given, so the tests can read its changes
// back through GetTarviGraphSettings().
class TarviGraphModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by the whole process and the model starts from them, so they are
        // reset before it is built.
        InitAllTarviSettings();
        doc_ = std::make_unique<TarviDocData>();
        model_ = std::make_unique<TarviGraphModel>(*GetTarviGraphSettings());
        // The model gets a plain pointer and doc_ stays the owner, so a test can edit m_current
        // directly and the model sees the change.
        model_->SetDocument(doc_.get());
        model_->ComputeMargins({0, 0, 900, 560}, 56, 14);
    }
    // The range, then a paint, which settles the divisions and the grid step.
    void PaintWithRange(float range) {
        model_->SetLevelRange(range);
        // The range alone does not update the divisions. A test that reads Divisions() or
        // GridStep() has to go through a paint first.
        model_->PrepareForPaint();
    }

    // Members are destroyed in reverse order, so the model goes before the document it points to.
    // Keep doc_ declared first.
    std::unique_ptr<TarviDocData> doc_;
    std::unique_ptr<TarviGraphModel> model_;
};

}  // namespace

TEST_F(TarviGraphModelTest, DivisionsFollowTheLevelRange) {
    struct Case {
        float range;
        int divisions;
    };
    for (Case c : {Case{50, 5}, Case{40, 8}, Case{30, 6}, Case{15, 5}, Case{100, 10}, Case{0.25f, 10}, Case{0.5f, 5}}) {
        PaintWithRange(c.range);
        EXPECT_EQ(model_->Divisions(), c.divisions) << c.range;
        EXPECT_FLOAT_EQ(model_->GridStep(), c.range / c.divisions) << c.range;
        // Ticks sit on both edges as well as between divisions, so 5 divisions give 6 ticks.
        EXPECT_EQ(model_->YAxisTicks().size(), std::size_t(c.divisions + 1)) << c.range;
    }
    model_->SetPlotType(kPlotPhase);
    PaintWithRange(50);
    // The Phase plot has its own 10 divisions; the level range of 50 would give 5.
    EXPECT_EQ(model_->Divisions(), 10);
    const std::vector<AxisTick> phase = model_->YAxisTicks();
    // Ticks run from the bottom of the axis to the top, so the front one is the lowest value.
    EXPECT_EQ(phase.front().label, "-180.0");
    EXPECT_EQ(phase.back().label, "180.0");
}

TEST_F(TarviGraphModelTest, FitRoundsTheLargestLevelUpByTheGridStep) {
    EXPECT_FLOAT_EQ(model_->FitGraphTop(), 0.0f);  // no points
    doc_->m_current.AddPoint(100, 80, 0);
    doc_->m_current.AddPoint(200, 87.3f, 0);
    PaintWithRange(100);  // step 10
    model_->FitTop();
    // 87.3 taken up to the next multiple of 10 is 90. The fit stores the new top in the settings
    // too, as the next line checks.
    EXPECT_FLOAT_EQ(model_->LevelTop(), 90.0f);
    EXPECT_FLOAT_EQ(GetTarviGraphSettings()->FRplotDBtop, 90.0f);

    doc_->m_current.magnitude[1] = 87.33f;
    // A step below 1 rounds up to tenths, so 87.33 becomes 87.4 and not 87.5.
    PaintWithRange(4);  // 8 divisions, step 0.5
    EXPECT_NEAR(model_->FitGraphTop(), 87.4f, 1e-4);

    // A file load asks for one fit, made by the next paint only.
    model_->SetLevelTop(0);
    model_->RequestFitTop();
    model_->PrepareForPaint();
    EXPECT_NEAR(model_->LevelTop(), 87.4f, 1e-4);
    // The request is used up by the paint above. This top of 0 must survive the next paint, or
    // each repaint would undo the user's own choice.
    model_->SetLevelTop(0);
    model_->PrepareForPaint();
    EXPECT_FLOAT_EQ(model_->LevelTop(), 0.0f);

    // In the Phase plot the fit resets the phase window and the level top becomes 180.
    model_->SetPlotType(kPlotPhase);
    // In the Phase plot StepTop moves the phase window. The check after it makes sure the window
    // has really left 180, as otherwise the fit would have nothing to reset.
    model_->StepTop(1);
    ASSERT_NE(model_->PhaseTop(), 180.0f);
    model_->FitTop();
    EXPECT_FLOAT_EQ(model_->PhaseTop(), 180.0f);
    EXPECT_FLOAT_EQ(model_->PhaseBottom(), -180.0f);
    EXPECT_FLOAT_EQ(model_->LevelTop(), 180.0f);
}

TEST_F(TarviGraphModelTest, HeldCursorKeyAcceleratesAndStopsAtTheLastPoint) {
    doc_->m_current = MakeRecord(8);
    doc_->m_current.cursor = 0;
    // Each repeat moves one point further than the last: 0 + 1 = 1, + 2 = 3, + 3 = 6. Then + 4
    // would be 10, which is held at 7, the last index of eight points.
    const int expected[] = {1, 3, 6, 7, 7};
    for (int at : expected) {
        model_->MoveCursor(1);
        EXPECT_EQ(doc_->m_current.cursor, at);
    }
    // Releasing the key resets the stride, so the next move is a single point again, from 7 to 6.
    model_->ResetKeyStep();
    model_->MoveCursor(-1);
    EXPECT_EQ(doc_->m_current.cursor, 6);
}

TEST_F(TarviGraphModelTest, FrequencyLimitsKeepAnOctaveApart) {
    model_->SetFrequencyRange(20, 60);
    // For both limits -1 steps up and 1 steps down. A step that is refused returns false and
    // leaves the limit as it was.
    EXPECT_TRUE(model_->StepFrequencyLow(-1));  // up: 30 = 60 / 2 is allowed
    EXPECT_FLOAT_EQ(model_->LowFrequency(), 30.0f);
    EXPECT_FALSE(model_->StepFrequencyLow(-1));  // 40 would pass half of 60
    EXPECT_FLOAT_EQ(model_->LowFrequency(), 30.0f);
    EXPECT_FALSE(model_->StepFrequencyHigh(1));  // 50 would fall below 2 x 30
    EXPECT_FLOAT_EQ(model_->HighFrequency(), 60.0f);
    EXPECT_TRUE(model_->StepFrequencyHigh(-1));
    EXPECT_FLOAT_EQ(model_->HighFrequency(), 70.0f);
    EXPECT_FLOAT_EQ(GetTarviGraphSettings()->FRplotFrHigh, 70.0f);
    EXPECT_FLOAT_EQ(GetTarviGraphSettings()->FRplotFrLow, 30.0f);
    model_->SetFrequencyRange(10000, 100000);
    EXPECT_FALSE(model_->StepFrequencyHigh(-1));  // the table ends at 100 kHz
}

TEST_F(TarviGraphModelTest, LevelTopAndRangeStepWithinTheirLimits) {
    // The step is half a division here, while at a range of 100 it is a whole division of 10 dB.
    PaintWithRange(20);  // 10 divisions of 2 dB: steps of 1 dB
    model_->SetLevelTop(20);
    EXPECT_TRUE(model_->StepTop(1));
    EXPECT_FLOAT_EQ(model_->LevelTop(), 21.0f);
    EXPECT_TRUE(model_->StepTop(-1));
    EXPECT_FLOAT_EQ(model_->LevelTop(), 20.0f);
    PaintWithRange(100);  // steps of 10 dB, rounded up to a multiple of 10
    // 23 + 10 = 33, and rounding up to a multiple of 10 gives 40.
    model_->SetLevelTop(23);
    model_->StepTop(1);
    EXPECT_FLOAT_EQ(model_->LevelTop(), 40.0f);
    model_->SetLevelTop(200);
    EXPECT_FALSE(model_->StepTop(1));
    // The downward limit applies to the bottom of the plot, which is the top less the range: -100
    // - 100 = -200.
    model_->SetLevelTop(-100);  // bottom at -200
    EXPECT_FALSE(model_->StepTop(-1));

    PaintWithRange(50);
    EXPECT_TRUE(model_->StepRange(1));  // smaller
    EXPECT_FLOAT_EQ(model_->LevelRange(), 45.0f);
    EXPECT_FLOAT_EQ(GetTarviGraphSettings()->FRplotDBrange, 45.0f);
    // 0.1 and 200 are the ends of the range table, so a step past either is refused.
    PaintWithRange(0.1f);
    EXPECT_FALSE(model_->StepRange(1));
    PaintWithRange(200);
    EXPECT_FALSE(model_->StepRange(-1));
}

TEST_F(TarviGraphModelTest, PhaseWindowMovesByATenthWithinPlusMinus720) {
    model_->SetPlotType(kPlotPhase);
    model_->PrepareForPaint();
    model_->StepTop(1);  // 360 / 10 = 36
    // Both ends move together, from 180 to 216 and from -180 to -144, so the span stays 360.
    EXPECT_FLOAT_EQ(model_->PhaseTop(), 216.0f);
    EXPECT_FLOAT_EQ(model_->PhaseBottom(), -144.0f);
    // From 216 to 720 takes 14 steps, so 30 run well into the limit. The window must stop there
    // with its span intact, not be squeezed against it.
    for (int i = 0; i < 30; ++i)
        model_->StepTop(1);
    EXPECT_FLOAT_EQ(model_->PhaseTop(), 720.0f);
    EXPECT_FLOAT_EQ(model_->PhaseBottom(), 360.0f);
    // The bottom has 1080 degrees to travel, exactly 30 steps of 36. The other half of the loop
    // pushes against the lower limit.
    for (int i = 0; i < 60; ++i)
        model_->StepTop(-1);
    EXPECT_FLOAT_EQ(model_->PhaseBottom(), -720.0f);
    EXPECT_FLOAT_EQ(model_->PhaseTop(), -360.0f);
    // A narrow window still moves by 5 degrees.
    model_->StepRange(1);  // 360 -> 180
    model_->StepRange(1);  // -> 90
    model_->StepRange(1);  // -> 50
    model_->StepRange(1);  // -> 20
    // A tenth of 20 degrees is only 2, below the smallest step of 5, so the last check depends on
    // this width.
    ASSERT_FLOAT_EQ(model_->PhaseTop() - model_->PhaseBottom(), 20.0f);
    const float top = model_->PhaseTop();
    model_->StepTop(1);
    EXPECT_FLOAT_EQ(model_->PhaseTop(), top + 5);
}

TEST_F(TarviGraphModelTest, RightPhaseAxisFollowsTheDivisions) {
    // A level range of 100 has 10 divisions of 72 degrees each, 720 in all. The labels stop at
    // 180, five divisions up from -180, and are padded to equal width.
    model_->SetPlotType(kPlotMagnitudePhase);
    PaintWithRange(100);
    std::vector<std::string> labels;
    for (const AxisTick& tick : model_->RightPhaseTicks())
        labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"-180.0", "-108.0", " -36.0", "  36.0", " 108.0", " 180.0"}));
    // -180 lies on the bottom edge, +180 halfway up (720 degrees over the plot).
    const IntRect& p = model_->Plot();
    EXPECT_EQ(model_->RightPhaseToY(-180), p.bottom);
    // Pixel rows grow downward, and 360 of 720 degrees reaches the middle. One pixel of tolerance
    // allows for whole-number rounding.
    EXPECT_NEAR(model_->RightPhaseToY(180), (p.top + p.bottom) / 2, 1);
    struct Case {
        float range;
        float span;
    };
    // The span does not simply grow with the range: 30 gives 900 but 35 gives 450. The comma
    // expression paints first, so that the span is read with the new divisions.
    for (Case c : {Case{30, 900}, Case{35, 450}, Case{40, 540}, Case{45, 630}, Case{50, 720}})
        EXPECT_FLOAT_EQ((PaintWithRange(c.range), model_->RightPhaseSpan()), c.span) << c.range;
}

TEST_F(TarviGraphModelTest, PressureUnitsOffsetAndTitle) {
    TarviData& r = doc_->m_current;
    r.AddPoint(1000, -20, 10);
    r.micPosition = 2;
    r.micSensitivity = 0.01f;
    // This sets the units as a side effect, and the titles and read-out checked later use whatever
    // units the last call left behind.
    auto magnitudeOf = [&](int units) {
        model_->SetUnits(units);
        model_->PrepareForPaint();
        return model_->CurrentLevelOffset() + r.magnitude[0];
    };
    // A level measurement: no 2.83 V term, and its title names 20 uPa for both units.
    r.numChannels = 1;
    // The order in which the two arguments are evaluated is unspecified, so either unit may be in
    // force afterwards. The title is the same for both.
    EXPECT_FLOAT_EQ(magnitudeOf(0), magnitudeOf(1));
    EXPECT_EQ(model_->TitleText(), "Magnitude (dB re 20 uPa)");
    model_->SetUnits(0);
    EXPECT_EQ(model_->TitleText(), "Magnitude (dB re 20 uPa)");
    // The offset is -20 log10(0.01 x 0.00002) = 133.98 dB, so -20 becomes 113.98.
    EXPECT_NEAR(magnitudeOf(0), -20 - 20 * std::log10(0.01 * 0.00002), 1e-3);
    // A response: units 1 lies 20 log10(2.83) = 9.04 dB above units 0.
    r.numChannels = 2;
    // Units 0 are read into a variable first, so that units 1 are surely the ones in force for the
    // title and read-out below.
    const float perVolt = magnitudeOf(0);
    EXPECT_NEAR(magnitudeOf(1) - perVolt, 9.04, 0.005);
    EXPECT_EQ(model_->TitleText(), "FR magnitude (dB re 20 uPa/2.83V)");
    // 113.98 + 9.04 = 123.02 dB, so the read-out adds the same offset as the drawn curve.
    EXPECT_EQ(model_->ReadoutLines().front(), "f:1000.00 Hz, Magn:123.02 dB");
    r.micPosition = 0;
    r.smoothing = 3;
    EXPECT_EQ(model_->TitleText(), "FR magnitude (dB V/V - smoothed 1/3 oct)");
    // With the microphone unused no pressure offset applies, and the level comes out as it is
    // stored.
    EXPECT_FLOAT_EQ(magnitudeOf(2), -20.0f);
    model_->SetPlotType(kPlotPhase);
    EXPECT_EQ(model_->TitleText(), "FR phase (\xC2\xB0)");
    // SetUnits and SetPlotType write through to the settings at once.
    EXPECT_EQ(GetTarviGraphSettings()->plotSPLunits, 2);
    EXPECT_EQ(GetTarviGraphSettings()->plotViewType, kPlotPhase);
}

TEST_F(TarviGraphModelTest, DistortionReadoutAndLegendAreRelativeToTheFundamental) {
    doc_->m_current = MakeRecord(6, 4);  // point 2: magnitude 81, d2 38, d3 33, thd 40
    doc_->m_current.cursor = 2;
    model_->SetPlotType(kPlotMagnitudeDistortion);
    model_->SetShow(kCurveThd, true);
    // The second harmonic is shown by default, so it has to be switched off explicitly.
    model_->SetShow(kCurveD2, false);
    model_->SetShow(kCurveD3, true);
    model_->PrepareForPaint();
    std::vector<std::string> lines = model_->ReadoutLines();
    // THD is 40 - 81 = -41 dB and D3 is 33 - 81 = -48 dB. The second line keeps its leading comma
    // although D2, which would come before D3, is hidden.
    EXPECT_EQ(lines[0], "f:112.25 Hz, Magn: 81.00 dB, THD:-41.00  dB");
    EXPECT_EQ(lines[1], ", D3:-48.00 dB");
    std::vector<TarviLegendEntry> legend = model_->Legend();
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].text, "Magn");
    EXPECT_EQ(legend[1].text, "D3");
    EXPECT_EQ(legend[2], (TarviLegendEntry{"THD", TarviColors::kOverlay + 7}));
    // Beyond the harmonics' points the line gives only the fundamental.
    doc_->m_current.cursor = 5;
    lines = model_->ReadoutLines();
    EXPECT_EQ(lines[0], "f:133.48 Hz, Magn: 82.50 dB");
    EXPECT_EQ(lines[1], "");
    // Pens: magnitude, D3 and THD (overlay colour 8).
    std::vector<int> pens;
    for (const TarviStroke& s : model_->Strokes())
        pens.push_back(s.pen);
    EXPECT_EQ(pens, (std::vector<int>{0, 2, kOverlayPen + 7}));
}

TEST_F(TarviGraphModelTest, OverlaysInEveryPlotButPhaseAndOnlyVisibleOnes) {
    doc_->m_current = MakeRecord(5);
    doc_->AddCurrentAsOverlay();
    doc_->AddCurrentAsOverlay();
    doc_->AddCurrentAsOverlay();
    // Hiding the middle overlay shows that a pen belongs to an overlay's place in the list: the
    // third keeps kOverlayPen + 2 and does not move up.
    doc_->m_overlays[1].visible = 0;
    // An overlay with a microphone on the response gets its own offset.
    doc_->m_overlays[2].micPosition = 2;
    struct Case {
        int plot;
        std::vector<int> pens;
    };
    for (const Case& c : {Case{kPlotMagnitude, {0, kOverlayPen, kOverlayPen + 2}},
                          Case{kPlotMagnitudePhase, {0, kOverlayPen, kOverlayPen + 2}},
                          Case{kPlotMagnitudeDistortion, {0, kOverlayPen, kOverlayPen + 2}},
                          Case{kPlotPhase, {0}}}) {
        model_->SetPlotType(c.plot);
        model_->PrepareForPaint();
        std::vector<int> pens;
        for (const TarviStroke& s : model_->Strokes())
            pens.push_back(s.pen);
        EXPECT_EQ(pens, c.pens) << c.plot;
    }
    model_->SetPlotType(kPlotMagnitude);
    model_->SetLevelRange(200);
    model_->SetLevelTop(150);
    model_->PrepareForPaint();
    const std::vector<TarviStroke> strokes = model_->Strokes();
    // Stroke 0 is the current curve, 1 the first overlay and 2 the third, as the hidden one gives
    // no stroke. A smaller y is higher on the screen.
    EXPECT_LT(strokes[2].lines[0].y0, strokes[1].lines[0].y0);  // drawn higher by its offset
}

TEST_F(TarviGraphModelTest, LayoutMarginsAndProgramMark) {
    model_->ComputeMargins({0, 0, 800, 500}, 60, 16);
    // The margins are equal on opposite sides: 62 left and right of 800, 56 above and below in
    // 500.
    EXPECT_EQ(model_->Plot(), (IntRect{62, 56, 738, 444}));
    EXPECT_EQ(model_->Layout().right, (IntRect{738, 0, 800, 444}));
    EXPECT_EQ(model_->MarkPlace(16, 2), ProgramMarkPlace::BesidePlot);
    EXPECT_EQ(model_->MarkPlace(16, 30), ProgramMarkPlace::AbovePlot);
    model_->SetPlotType(kPlotMagnitudePhase);
    // The right margin holds the phase labels in this plot, so the mark goes inside even with a
    // second argument of 0, below the 2 that allowed the place beside the plot.
    EXPECT_EQ(model_->MarkPlace(16, 0), ProgramMarkPlace::InsidePlot);
}
