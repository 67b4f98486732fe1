// The smoothed frequency-response graph in numbers: axes and their steps and fits, the
// edited state, overlays and targets made from the curves, the in-place edits (box
// diffraction against the baffle shelf, power average, subtraction, merges, cuts), the
// cursor and keys, and what is drawn with the time-bandwidth option.
#include "fr/FrGraphModel.h"

#include "core/SettingsRecords.h"
#include "ir/ResponseGating.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

// Overlays and targets live in arrays shared by all graphs, so they survive the model that made
// them. Run before and after each test, this keeps leftovers from changing overlay counts, color
// slots or the curves drawn.
void ClearArrays() {
    for (int kind : {1, 2, 4})
        GetFrOverlayArray(kind)->clear();
    GetFrTargetArray(1)->clear();
    GetFrTargetArray(2)->clear();
    DeleteImpedanceOverlays();
}

// Graph() returns a model already taken through gating, InitResponse, layout and a first drawing,
// so tests can read curves and axes at once. Settings and record belong to the fixture: a second
// Graph() in the same test starts from the settings the first one left behind.
class FrGraph : public ::testing::Test {
protected:
    void SetUp() override {
        ClearArrays();
        settings = FrViewSettings{};
        FrUnwrapSetting(settings) = 0;
        // A unit impulse with a weaker echo five samples later. The spectrum ripples between 1.3
        // and 0.7 times the direct level, once per 48000 / 5 = 9600 Hz, so neither magnitude nor
        // phase is flat and a wrong index or sign can show.
        record.assign(8192, 0.0f);
        record[0] = 1;
        record[5] = 0.3f;
    }
    void TearDown() override { ClearArrays(); }

    // A graph over the record, gated from sample 0 over 4096 points (or to the marker, zero
    // padded), laid out 800 x 500.
    std::unique_ptr<FrGraphModel> Graph(int plotKind = kFrMagnitude, int marker = -1) {
        // Set before the model is constructed, since the model is given its plot kind through the
        // settings.
        settings.PlotKind = plotKind;
        auto graph = std::make_unique<FrGraphModel>(&settings);
        PirHeader header{};
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.NumSamples = 8192;
        header.Sensitivity = 1;
        PirAnalysisSettings analysis;
        // Cleared on every call, because a test may build several graphs and the buffer would
        // still hold the previous record.
        work.assign(4096, 0.0f);
        // Catches whatever gating reports. It ends with this function, so a test that checks
        // messages creates its own recorder and starts with an empty list.
        RecordingMessages quiet;
        EXPECT_TRUE(GateSingle({record.data(), 8192, 0, marker, 48000, 48}, analysis, kLongGateQuestionView, work.data()));
        EXPECT_TRUE(graph->InitResponse(header, work.data(), analysis));
        graph->DocumentTitle = "room.pir";
        // The layout has to come before the drawing and before any conversion between frequency
        // and pixels. The drawing then computes the curves and fits the axis.
        graph->ComputeMargins({0, 0, 800, 500}, 64, 16);
        graph->PrepareDrawing(0);
        return graph;
    }

    FrViewSettings settings;
    std::vector<float> record;
    std::vector<float> work;
};

}  // namespace

TEST_F(FrGraph, FirstDrawingFitsTheMagnitudeAxisOnce) {
    auto graph = Graph();
    const FrResponse& r = graph->Response();
    float maximum = -1e9f;
    for (int i = 0; i < r.Count(); ++i)
        maximum = std::max(maximum, r.Magnitude()[i]);
    // 50 dB range: 5 dB divisions; the top is the maximum rounded up to one.
    EXPECT_FLOAT_EQ(graph->MagnitudeTop(), std::ceil(maximum / 5) * 5);
    EXPECT_FLOAT_EQ(graph->Bottom(), graph->MagnitudeTop() - 50);
    // The fitted top already lies on a division, so one step adds exactly 5 dB. A repeated fit in
    // the next PrepareDrawing would take that step back.
    graph->StepGraphTop(1);
    graph->PrepareDrawing(0);
    EXPECT_FLOAT_EQ(graph->MagnitudeTop(), std::ceil(maximum / 5) * 5 + 5);  // no second fit
    EXPECT_FLOAT_EQ(settings.MagnTop, graph->MagnitudeTop());
}

TEST_F(FrGraph, MagnitudeAxisSteps) {
    auto graph = Graph();
    struct Case { float top, range; int dir; bool changed; float newTop; };
    // The top is first rounded up to a division, then moved by one. 22 with 5 dB divisions becomes
    // 25, so up gives 30 and down gives 20. With a 1 dB range the division is 0.1: 3.05 becomes
    // 3.1, then 3.2 or 3.0. The result is held within -150 .. 200, so 198 ends at 200, and a step
    // that cannot move the top returns false.
    const Case cases[] = {
        {20, 50, 1, true, 25},  {22, 50, 1, true, 30},  {20, 50, -1, true, 15}, {22, 50, -1, true, 20},
        {200, 50, 1, false, 200}, {198, 50, 1, true, 200}, {-150, 50, -1, false, -150}, {-140, 50, -1, true, -145},
        {3.05f, 1, 1, true, 3.2f}, {3.05f, 1, -1, true, 3.0f},
    };
    for (const Case& c : cases) {
        graph->SetMagnitudeAxis(c.top, c.range);
        EXPECT_EQ(graph->StepGraphTop(c.dir), c.changed) << c.top << " " << c.dir;
        // Compared with a tolerance, as multiples of 0.1 have no exact float value.
        EXPECT_NEAR(graph->MagnitudeTop(), c.newTop, 1e-4) << c.top << " " << c.dir;
    }
    // Ranges step through the table, the top aligned to the new division.
    graph->SetMagnitudeAxis(22, 50);
    // Direction -1 widens the range and +1 narrows it. At 60 dB the divisions are 10 dB, so the
    // top of 22 goes up to 30.
    EXPECT_TRUE(graph->StepGraphRange(-1));
    EXPECT_FLOAT_EQ(graph->MagnitudeRange(), 60);
    EXPECT_FLOAT_EQ(graph->MagnitudeTop(), 30);
    EXPECT_TRUE(graph->StepGraphRange(1));
    EXPECT_FLOAT_EQ(graph->MagnitudeRange(), 50);
    // 200 and 0.1 are the ends of the range table, and a step beyond either one is refused.
    graph->SetMagnitudeAxis(0, 200);
    EXPECT_FALSE(graph->StepGraphRange(-1));
    graph->SetMagnitudeAxis(0, 0.1f);
    EXPECT_FALSE(graph->StepGraphRange(1));
    // The settings still hold the range of the last step that took effect. Neither
    // SetMagnitudeAxis nor the refused steps wrote to them.
    EXPECT_FLOAT_EQ(settings.MagnRange, 50);
}

TEST_F(FrGraph, KeysAndFrequencySteps) {
    auto graph = Graph();
    graph->SetCursorIndex(100);
    graph->OnKey(FrGraphModel::CursorKey::Right, false);
    graph->OnKey(FrGraphModel::CursorKey::Right, false);
    graph->OnKey(FrGraphModel::CursorKey::Right, false);
    EXPECT_EQ(graph->CursorIndex(), 106);  // 1 + 2 + 3 while the key repeats
    // Releasing the key starts the step again at 1, so the next press moves from 106 to 105.
    graph->OnKeyUp();
    graph->OnKey(FrGraphModel::CursorKey::Left, false);
    EXPECT_EQ(graph->CursorIndex(), 105);
    // Two repeated steps add up to more than the two points left, so the index has to be held at 0
    // rather than go negative.
    graph->SetCursorIndex(2);
    graph->OnKey(FrGraphModel::CursorKey::Left, false);
    graph->OnKey(FrGraphModel::CursorKey::Left, false);
    EXPECT_EQ(graph->CursorIndex(), 0);  // stops at the end

    graph->SetMagnitudeAxis(20, 50);
    graph->OnKey(FrGraphModel::CursorKey::Up, false);
    EXPECT_FLOAT_EQ(graph->MagnitudeTop(), 25);
    // The second argument makes the same key change the range instead of the top.
    graph->OnKey(FrGraphModel::CursorKey::Up, true);
    EXPECT_FLOAT_EQ(graph->MagnitudeRange(), 60);

    // For both limits +1 lowers the frequency and -1 raises it. A step is refused if the high
    // limit would then be less than twice the low one.
    EXPECT_TRUE(graph->StepLowFrequency(-1));
    EXPECT_FLOAT_EQ(graph->LowFrequency(), 30);
    EXPECT_TRUE(graph->StepLowFrequency(1));
    EXPECT_FLOAT_EQ(graph->LowFrequency(), 20);
    EXPECT_TRUE(graph->StepHighFrequency(1));
    EXPECT_FLOAT_EQ(graph->HighFrequency(), 10000);
    EXPECT_FLOAT_EQ(settings.HighFr, 10000);
    graph->SetFrequencies(4000, 8000);
    EXPECT_FALSE(graph->StepLowFrequency(-1));   // 5000 is above half the high limit
    EXPECT_FALSE(graph->StepHighFrequency(1));   // 7000 is below twice the low limit
}

TEST_F(FrGraph, PhaseAndGroupDelayAxes) {
    auto graph = Graph(kFrPhase);
    // The wrapped axis fits to 180 over the stored range.
    EXPECT_FLOAT_EQ(graph->PhaseTop(), 180);
    EXPECT_FLOAT_EQ(graph->PhaseRange(), 360);
    EXPECT_TRUE(graph->StepGraphTop(1));  // lowers by a tenth of the range
    EXPECT_FLOAT_EQ(graph->PhaseTop(), 144);
    // The range halves while the top stays at 144, which puts the bottom at 144 - 180 = -36.
    EXPECT_TRUE(graph->StepGraphRange(1));
    EXPECT_FLOAT_EQ(graph->PhaseRange(), 180);
    EXPECT_FLOAT_EQ(settings.PhaseRange, 180);
    // Ten divisions of 18 degrees give 11 ticks, starting from the bottom of the axis. The label
    // is padded on the left, hence the leading space.
    const std::vector<AxisTick> ticks = graph->YAxisTicks();
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks.front().label, " -36.0");

    // The new kind has its own curve and axis, so it is drawn once before they are read.
    graph->SetPlotKind(kFrGroupDelay);
    graph->PrepareDrawing(0);
    EXPECT_FLOAT_EQ(graph->GroupDelayRange(), 100);
    EXPECT_TRUE(graph->StepGraphRange(1));
    EXPECT_FLOAT_EQ(graph->GroupDelayRange(), 50);
    EXPECT_EQ(graph->LevelCaption(), "Group delay (ms) - averaged in 1/3 oct.");
}

TEST_F(FrGraph, CaptionsAndReadouts) {
    auto graph = Graph();
    EXPECT_EQ(graph->LevelCaption(), "FR Magnitude (dB V/V - 1/3 oct)");
    graph->SetCursorIndex(300);
    const float f = graph->Response().Freq()[300];
    char expected[96];
    // The trailing space belongs to the readout and is compared too.
    std::snprintf(expected, sizeof expected, "Cursor: %.2f Hz, %.2f dB ", f, graph->Response().Magnitude()[300]);
    EXPECT_EQ(graph->CursorReadout(), expected);
    graph->SetPlotKind(kFrMagnitudePhase);
    graph->TogglePhaseKind(kFrMinimumPhase);
    graph->PrepareDrawing(0);
    // The two escaped bytes are the degree sign in UTF-8.
    EXPECT_EQ(graph->CornerText(), "Min.Phase (\xC2\xB0)");
    // The right-hand axis of the magnitude + phase view always reads -180 .. 180.
    const std::vector<AxisTick> right = graph->RightAxisTicks();
    ASSERT_FALSE(right.empty());
    EXPECT_FLOAT_EQ(static_cast<float>(right.front().value), -180);
    EXPECT_FLOAT_EQ(static_cast<float>(right.back().value), 180);
    // Index 1 is the phase curve, drawn after the magnitude and with its own pen.
    EXPECT_EQ(graph->Curves()[1].pen.kind, GraphPenRef::Plot2);
    graph->SetPlotKind(kFrPhase);
    graph->TogglePhaseKind(kFrPhaseIntercept);
    EXPECT_EQ(graph->Response().PhaseKind, kFrPhaseIntercept);
    EXPECT_EQ(graph->LevelCaption(), "Phase intercept distortion (\xC2\xB0)");
    // Choosing the phase kind that is already active switches back to plain phase, and the
    // settings follow.
    graph->TogglePhaseKind(kFrPhaseIntercept);
    EXPECT_EQ(graph->Response().PhaseKind, kFrPlainPhase);
    EXPECT_EQ(FrPhaseKindSetting(settings), 0);
}

TEST_F(FrGraph, TimeBandwidthOptionMovesTheCurveAndCursorStart) {
    // The marker limits the gate to 512 samples, so nothing below 48000 / 512 = 93.75 Hz is
    // resolved.
    auto graph = Graph(kFrMagnitude, 512);
    const float fr = graph->Response().ResolutionFrequency();
    EXPECT_FLOAT_EQ(fr, 48000.0f / 512);
    // Starts the axis below 93.75 Hz, otherwise there would be no unresolved band inside the plot
    // to measure.
    graph->SetFrequencies(10, 20000);
    int x0 = 0, x1 = 0;
    ASSERT_TRUE(graph->UnresolvedBand(&x0, &x1));
    EXPECT_EQ(x0, graph->Plot().left);
    EXPECT_EQ(x1, graph->FrequencyToX(fr));
    EXPECT_EQ(graph->FirstDrawnPoint(), 0);
    // With the option on, the band is no longer reported. Instead the curve starts at the first
    // point that is not below the resolution frequency.
    graph->SetTimeBandwidth(true);
    EXPECT_FALSE(graph->UnresolvedBand(&x0, &x1));
    const int first = graph->FirstDrawnPoint();
    // Has to stop the test when it fails, because first - 1 is used as an index below.
    ASSERT_GT(first, 0);
    EXPECT_GE(graph->Response().Freq()[first], fr);
    EXPECT_LT(graph->Response().Freq()[first - 1], fr);
    // Point 0 is no longer drawn, so PrepareDrawing must move the cursor to the first visible
    // point.
    graph->SetCursorIndex(0);
    graph->PrepareDrawing(0);
    EXPECT_EQ(graph->CursorIndex(), first);
    EXPECT_EQ(settings.TimeBandwidth, 1);
}

TEST_F(FrGraph, OverlaysFromTheCurve) {
    auto graph = Graph();
    graph->SetCursorIndex(0);
    EXPECT_FALSE(graph->AddOverlayToCursor());  // below a cursor at point 0: nothing
    EXPECT_EQ(graph->GetOverlayCount(), 0);
    // A start below 0, an end past the 720 points and a start equal to the end are all refused,
    // and none of them leaves an entry in the array.
    EXPECT_FALSE(graph->AddOverlay(-1, 10));
    EXPECT_FALSE(graph->AddOverlay(0, 721));
    EXPECT_FALSE(graph->AddOverlay(10, 10));
    ASSERT_TRUE(graph->AddOverlayWhole());
    graph->SetCursorIndex(200);
    ASSERT_TRUE(graph->AddOverlayFromCursor());
    const FrOverlayArray& overlays = *GetFrOverlayArray(kFrMagnitude);
    ASSERT_EQ(overlays.size(), 2u);
    // Refers to the overlay as it was added. After ReplaceOverlay the test reads overlays[1] again
    // instead of relying on this reference.
    const CSavedFr& above = *overlays[1];
    // From the cursor to the end: 720 - 200 = 520 points, with the point under the cursor as the
    // first.
    EXPECT_EQ(above.Count, 520);
    EXPECT_EQ(above.ColorSlot, 1);
    EXPECT_EQ(above.Name, "room.pir");
    // The gate covers the full 4096 samples here, which gives 48000 / 4096 = 11.72 Hz.
    EXPECT_FLOAT_EQ(above.TimeBandwidth, 48000.0f / 4096);
    EXPECT_EQ(above.Freq[0], graph->Response().Freq()[200]);
    EXPECT_EQ(above.Values[0], graph->Response().Magnitude()[200]);
    EXPECT_EQ(above.Phases[0], graph->Response().WrappedPhase()[200]);
    // The slot counts the overlays already there, modulo 15.
    for (int i = 0; i < 14; ++i)
        graph->AddOverlayWhole();
    // Two overlays plus these 14 make 16. The last one found 15 already there, so it wraps round
    // to slot 0.
    EXPECT_EQ(overlays.back()->ColorSlot, 15 % 15);
    // Replacing keeps the slot.
    graph->DocumentTitle = "other.pir";
    ASSERT_TRUE(graph->ReplaceOverlay(1));
    EXPECT_EQ(overlays[1]->ColorSlot, 1);
    EXPECT_EQ(overlays[1]->Count, 720);
    EXPECT_EQ(overlays[1]->Name, "other.pir");
    // Valid indices are 0 .. 15 at this point, so 17 is refused.
    EXPECT_FALSE(graph->ReplaceOverlay(17));
    graph->DeleteLastOverlay();
    EXPECT_EQ(graph->GetOverlayCount(), 15);
    graph->DeleteAllOverlays();
    EXPECT_EQ(graph->GetOverlayCount(), 0);
}

TEST_F(FrGraph, TargetsAndImpedanceOverlays) {
    auto graph = Graph();
    const std::vector<float> magnitudes(720, 3.0f), phases(720, 45.0f);
    graph->AddTargetResponse(magnitudes, phases);
    // A user target brings its own frequencies and may have any number of points; this one has
    // three against the 720 of the response.
    graph->AddUserTargetResponse({100, 200, 300}, {1, 2, 3}, {10, 20, 30});
    const FrTargetArray& targets = *GetFrTargetArray(kFrMagnitude);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->Name, "TargetResponse");
    EXPECT_EQ(targets[0]->Count, 720);
    EXPECT_EQ(targets[0]->Values[0], 3.0f);
    EXPECT_EQ(targets[1]->Name, "UserTargetResponse");
    EXPECT_EQ(targets[1]->Values[2], 3.0f);
    graph->SetPlotKind(kFrPhase);
    graph->AddTargetResponse(magnitudes, phases);
    // The same call files the target under the current plot kind and stores the phases as its
    // values, where the magnitude view stored the magnitudes.
    EXPECT_EQ((*GetFrTargetArray(kFrPhase))[0]->Values[0], 45.0f);
    graph->SetPlotKind(kFrGroupDelay);
    graph->AddTargetResponse(magnitudes, phases);  // no targets in the group-delay view
    // Deletes for the current view only. Called in the group-delay view, it must leave the two
    // magnitude targets alone.
    graph->DeleteAllTargets();
    EXPECT_EQ(GetFrTargetArray(kFrMagnitude)->size(), 2u);

    // Impedance overlays only in the magnitude view.
    graph->SetPlotKind(kFrMagnitudePhase);
    EXPECT_FALSE(graph->AddImpedanceOverlay({10, 100, 1000}, {8, 30, 6}));
    graph->SetPlotKind(kFrMagnitude);
    ASSERT_TRUE(graph->AddImpedanceOverlay({10, 100, 1000}, {8, 30, 6}));
    ASSERT_TRUE(graph->AddImpedanceOverlay({10, 100, 1000}, {8, 30, 6}));
    // Numbers count from 1, so the second overlay, at index 1, has number 2.
    EXPECT_EQ(GetImpedanceOverlayArray()[1]->Number, 2);
    EXPECT_EQ(GetImpedanceOverlayArray()[1]->Name, "Impedance");
    EXPECT_EQ(graph->CornerText(), "Z(ohm)");
    const std::vector<FrGraphModel::Curve> curves = graph->Curves();
    EXPECT_EQ(curves.back().pen.kind, GraphPenRef::Overlay);
    EXPECT_EQ(curves.back().pen.overlayIndex, 12);  // 13 - (1 mod 14)
}

// The correction is the baffle shelf 0.5 (1 + 2 s/wa) / (1 + s/wa): -6 dB far below the
// corner and 0 dB far above it, added to magnitude and phase of the magnitude views.
TEST_F(FrGraph, BoxDiffractionIsTheBaffleShelf) {
    // The two forms differ only in the corner frequency: for a width of 0.3 it is 2 * 42.7 / 0.3 =
    // 284.7 Hz for form 0 and 2 * 34.16 / 0.3 = 227.7 Hz for form 1.
    for (int form : {0, 1}) {
        auto graph = Graph(kFrMagnitudePhase);
        const FrResponse& r = graph->Response();
        // Copied, because r refers to the live response that ApplyBoxDiffraction edits in place.
        const std::vector<float> before(r.Magnitude(), r.Magnitude() + r.Count());
        const std::vector<float> phaseBefore(r.WrappedPhase(), r.WrappedPhase() + r.Count());
        const float width = 0.3f;
        ASSERT_TRUE(graph->ApplyBoxDiffraction(width, form));
        const double fa = 2 * (form == 0 ? 42.7 : 34.16) / width;
        for (int i = 0; i < r.Count(); i += 13) {
            const std::complex<double> s(0, r.Freq()[i] / fa);
            const std::complex<double> shelf = 0.5 * (1.0 + 2.0 * s) / (1.0 + s);
            ASSERT_NEAR(r.Magnitude()[i] - before[i], 20 * std::log10(std::abs(shelf)), 1e-3) << i;
            double dp = r.WrappedPhase()[i] - phaseBefore[i];
            // Both phases are wrapped, so their difference may be off by a full turn. Taking out
            // the nearest multiple of 360 turns 350, for example, into -10, which can be compared
            // with the shelf.
            dp -= 360 * std::round(dp / 360);
            ASSERT_NEAR(dp, std::arg(shelf) * 180 / 3.14159265358979, 1e-3) << i;
        }
        // At very low frequencies the shelf tends to a gain of 0.5, which is -6.02 dB, inside the
        // tolerance around -6.
        EXPECT_NEAR(r.Magnitude()[0] - before[0], -6.0, 0.05);  // far below the corner
    }
    auto graph = Graph(kFrPhase);
    RecordingMessages messages;
    EXPECT_FALSE(graph->ApplyBoxDiffraction(0.3f, 0));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"This operation allowed in Magnitude View!"});
}

TEST_F(FrGraph, PowerAverageOfIdenticalOverlaysReproducesTheCurve) {
    auto graph = Graph();
    RecordingMessages messages;
    EXPECT_FALSE(graph->PowerAverageOverlays());
    EXPECT_EQ(messages.shown.back(), "You must have one or more visible overlays!");
    graph->AddOverlayWhole();
    graph->AddOverlayWhole();
    const std::vector<float> before(graph->Response().Magnitude(), graph->Response().Magnitude() + 720);
    // The recorder replies to the question with this value: first no, so the overlays stay, later
    // yes, so they are all deleted.
    messages.answer = false;
    ASSERT_TRUE(graph->PowerAverageOverlays());
    EXPECT_EQ(messages.asked, std::vector<std::string>{"Delete all overlays after averaging?"});
    EXPECT_EQ(graph->GetOverlayCount(), 3);  // the current curve joined them
    // Averaging equal curves must change nothing, but the way from dB to power and back leaves
    // rounding errors, hence the tolerance.
    for (int i = 0; i < 720; ++i)
        ASSERT_NEAR(graph->Response().Magnitude()[i], before[i], 1e-3) << i;
    messages.answer = true;
    ASSERT_TRUE(graph->PowerAverageOverlays());
    EXPECT_EQ(graph->GetOverlayCount(), 0);

    // A visible overlay on another grid is refused.
    graph->AddOverlayWhole();
    (*GetFrOverlayArray(1))[0]->Freq[0] *= 1.02f;
    // One frequency off by two percent is enough for a refusal, since the average combines the
    // curves point by point.
    EXPECT_FALSE(graph->PowerAverageOverlays());
    EXPECT_EQ(messages.shown.back(), "Overlay and current plot differ in frequency!");
    graph->SetPlotKind(kFrMagnitudePhase);
    EXPECT_FALSE(graph->PowerAverageOverlays());
    EXPECT_EQ(messages.shown.back(), "This operation valid only for magnitude plot!");
}

TEST_F(FrGraph, SubtractionEntersTheEditedStateAndOnlyCoarserSmoothingFollows) {
    auto graph = Graph();
    RecordingMessages messages;
    graph->AddOverlayWhole();
    graph->AddOverlayWhole();
    EXPECT_FALSE(graph->SubtractOverlay());
    EXPECT_EQ(messages.shown.back(), "You must have only one visible overlay!");
    (*GetFrOverlayArray(1))[1]->Visible = 0;
    // Works now that the second overlay is hidden: the operation needs exactly one visible overlay
    // to know which to subtract.
    ASSERT_TRUE(graph->SubtractOverlay());
    EXPECT_EQ((*GetFrOverlayArray(1))[0]->Visible, 0);  // hidden after use
    EXPECT_TRUE(graph->Response().Edited);
    // The overlay is an exact copy of the curve, so every difference is exactly 0 and no tolerance
    // is needed.
    for (int i = 0; i < 720; ++i)
        ASSERT_EQ(graph->Response().Magnitude()[i], 0.0f) << i;
    EXPECT_EQ(graph->LevelCaption(), "Level (dBr - 1/3 oct)");
    // Drawing in the magnitude view keeps the edited curve even when a recompute is asked.
    graph->AddLevelOffset(0);
    graph->PrepareDrawing(0);
    EXPECT_EQ(graph->Response().Magnitude()[100], 0.0f);
    // 1/24 octave is finer than the 1/3 octave already applied, and detail that was smoothed away
    // cannot be recovered from an edited curve. The refusal must also leave the settings at 3.
    EXPECT_FALSE(graph->SetSmoothing(24));
    EXPECT_EQ(messages.shown.back(), "Only smaller resolution is acceptable!");
    EXPECT_EQ(settings.Smoothing, 3);
    ASSERT_TRUE(graph->SetSmoothing(1));  // re-smooths the edited curve: still flat
    EXPECT_NEAR(graph->Response().Magnitude()[100], 0.0f, 1e-4);
    EXPECT_EQ(settings.Smoothing, 1);
    // Another plot kind leaves the edited state and recomputes.
    graph->SetPlotKind(kFrPhase);
    graph->PrepareDrawing(0);
    EXPECT_FALSE(graph->Response().Edited);
}

TEST_F(FrGraph, SubtractFromOverlayAndMerges) {
    auto graph = Graph();
    graph->AddOverlayWhole();
    CSavedFr& overlay = *(*GetFrOverlayArray(1))[0];
    // Raises the overlay by 2 dB and gives it a constant phase of 7, which serves below as a
    // marker for points taken from the overlay.
    for (int i = 0; i < 720; ++i) {
        overlay.Values[i] += 2;
        overlay.Phases[i] = 7;
    }
    // The reverse of SubtractOverlay: overlay minus curve, so the result is +2 and not -2.
    ASSERT_TRUE(graph->SubtractFromOverlay());
    EXPECT_NEAR(graph->Response().Magnitude()[50], 2.0f, 1e-4);

    // Made visible again for the merges, as a subtraction hides the overlay it used.
    overlay.Visible = 1;
    graph->SetCursorIndex(0);
    EXPECT_FALSE(graph->MergeOverlayBelow());  // a cursor at point 0: nothing
    graph->SetCursorIndex(300);
    ASSERT_TRUE(graph->MergeOverlayBelow());
    // Merging below the cursor replaces points 0 .. 299 and leaves point 300, the one under the
    // cursor, with its own phase.
    EXPECT_EQ(graph->Response().Magnitude()[299], overlay.Values[299]);
    EXPECT_EQ(graph->Response().WrappedPhase()[299], 7.0f);
    EXPECT_NE(graph->Response().WrappedPhase()[300], 7.0f);
    ASSERT_TRUE(graph->MergeOverlayAbove());
    EXPECT_EQ(graph->Response().WrappedPhase()[719], 7.0f);
    // The cursor is on the last of the 720 points, so nothing lies above it to merge.
    graph->SetCursorIndex(719);
    EXPECT_FALSE(graph->MergeOverlayAbove());
}

TEST_F(FrGraph, CutsAndTheFullRangeAfterwards) {
    auto graph = Graph();
    const FrResponse& r = graph->Response();
    // Saved by value before the cut, because r shows the shortened response afterwards.
    const float f100 = r.Freq()[100];
    const float m100 = r.Magnitude()[100];
    graph->SetCursorIndex(100);
    ASSERT_TRUE(graph->CutBelowCursor());
    EXPECT_EQ(r.Count(), 619);
    EXPECT_EQ(r.Freq()[0], f100);
    EXPECT_EQ(r.Magnitude()[0], m100);
    // The point under the cursor has become the first one, so index 0 keeps the cursor on the same
    // frequency.
    EXPECT_EQ(graph->CursorIndex(), 0);
    graph->SetCursorIndex(400);
    ASSERT_TRUE(graph->CutAboveCursor());
    // The point under the cursor is kept: 0 .. 400 makes 401 points.
    EXPECT_EQ(r.Count(), 401);
    graph->SetCursorIndex(2);
    EXPECT_FALSE(graph->CutAboveCursor());
    graph->SetCursorIndex(398);
    EXPECT_FALSE(graph->CutBelowCursor());  // 398 is not below count - 3
    // A recomputation lays the reduced count over the full range.
    graph->SetPlotKind(kFrMagnitude);
    graph->PrepareDrawing(0);
    // Index 400 is the last of the 401 points. It now lies a twelfth of an octave below half the
    // sampling rate, at about 22653 Hz, although the cut had removed the top of the range.
    EXPECT_NEAR(r.Freq()[400], 24000 * std::pow(2.0, -1.0 / 12), 1);
}

TEST_F(FrGraph, DelayForPhaseChangeRecomputes) {
    // Replaces the fixture's record with a single delayed impulse. This has to happen before
    // Graph(), which gates the record while building the model.
    record.assign(8192, 0.0f);
    record[48] = 1;  // 1 ms
    auto graph = Graph(kFrPhase);
    graph->SetUnwrap(true);
    graph->PrepareDrawing(0);
    // A delay of 1 ms turns the phase by -360 degrees per 1000 Hz, so only the unwrapped curve can
    // fall below -1000.
    EXPECT_LT(graph->Response().UnwrappedPhase()[600], -1000);
    // The argument is a delay in ms taken out of the phase. It matches the impulse exactly, so the
    // phase becomes flat at 0, and the changed value alone is enough to trigger the recomputation.
    graph->PrepareDrawing(1.0f);
    EXPECT_NEAR(graph->Response().UnwrappedPhase()[600], 0, 0.5);
    EXPECT_EQ(FrUnwrapSetting(settings), 1);
}
