// The DFT frequency-response graph in numbers: the bins it draws with and without the
// time-bandwidth requirement, the overlay by kind and over its own bins, the phase band of
// the magnitude + phase plot, the cursor (clamping, peak snapping, accelerating keys), the
// steps and fits of the axes, and the setup dialog's values.
#include "fr/DftFrGraphModel.h"
#include "fr/DftFrParValues.h"

#include "core/SettingsRecords.h"
#include "ir/RecordGraphModel.h"
#include "ui/AxisHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kFs = 48000;
constexpr int kN = 4096;  // df = 11.71875 Hz

PirHeader Header() {
    PirHeader h{};
    h.SampleRate = kFs;
    h.SampleRateKHz = kFs / 1000.0f;
    h.RecordKind = kRecordImpulseResponse;
    h.Sensitivity = 1;
    h.MarkerPos = -1;
    return h;
}

// A packed spectrum (X0, X(N/2), Re1, Im1, ...) of unit magnitude with the bins of `peaks`
// raised by 16.9 dB (7 times) and a phase of `phase` degrees on every bin.
std::vector<float> Spectrum(int n, std::vector<int> peaks = {}, double phaseDeg = 0) {
    std::vector<float> s(static_cast<std::size_t>(n), 0.0f);
    s[0] = 1.0f / n;
    const double p = phaseDeg * M_PI / 180;
    for (int k = 1; k < n / 2; ++k) {
        double a = 1.0 / n;
        for (int peak : peaks)
            if (k == peak)
                a *= 7;
        s[2 * k] = static_cast<float>(a * std::cos(p));
        s[2 * k + 1] = static_cast<float>(a * std::sin(p));
    }
    return s;
}

class DftGraph : public ::testing::Test {
protected:
    void SetUp() override {
        settings = FrViewSettings{};
        DeleteDftOverlay();
    }
    void TearDown() override { DeleteDftOverlay(); }

    std::unique_ptr<DftFrGraphModel> Graph(int kind = kFrMagnitude, int gated = kN, std::vector<int> peaks = {},
                                           int n = kN) {
        settings.PlotKind = kind;
        auto graph = std::make_unique<DftFrGraphModel>(&settings);
        const std::vector<float> spectrum = Spectrum(n, std::move(peaks));
        EXPECT_TRUE(graph->SetResponse(Header(), spectrum.data(), n, gated));
        graph->ComputeMargins({0, 0, 800, 500}, 64, 16);
        graph->PrepareDrawing(0);
        return graph;
    }

    FrViewSettings settings;
};

}  // namespace

// With the requirement on the curve starts at the bin of fs / gated length; with it off it
// starts at the low limit and the band below fs / gated length is marked.
TEST_F(DftGraph, TimeBandwidthRequirementDecidesTheFirstBin) {
    const double df = double(kFs) / kN;
    struct Case { bool requirement; int gated; int firstBin; bool band; };
    const Case cases[] = {
        {false, kN, 1, true},                        // low 20 Hz: bin 1 (int 1.7)
        {true, kN, 1, false},                        // no gate: resolution is one bin
        {true, 480, int(100 / df), false},           // fs/480 = 100 Hz -> bin 8
        {false, 480, 1, true},
    };
    for (const Case& c : cases) {
        settings.TimeBandwidth = c.requirement;
        auto g = Graph(kFrMagnitude, c.gated);
        EXPECT_EQ(g->FirstBin(), c.firstBin) << c.requirement << " " << c.gated;
        int x0 = 0, x1 = 0;
        EXPECT_EQ(g->UnresolvedBand(&x0, &x1), c.band && g->Response().ResolutionFrequency() > 20);
        if (c.band && c.gated == 480) {
            EXPECT_EQ(x0, g->Plot().left);
            EXPECT_EQ(x1, g->FrequencyToX(100.0));
        }
        // The first stroke starts at the first bin's x.
        const std::vector<GraphStroke> strokes = g->Strokes();
        ASSERT_FALSE(strokes.empty());
        ASSERT_FALSE(strokes[0].lines.empty());
        EXPECT_EQ(strokes[0].lines[0].x0, g->FrequencyToX(c.firstBin * df));
    }
}

// The last bin is the high limit's, or N/2 - 2 when the high limit reaches within two bins
// of fs/2.
TEST_F(DftGraph, EndBinFollowsTheHighLimit) {
    struct Case { float high; int end; };
    for (Case c : {Case{20000, int(20000 / (double(kFs) / kN))}, Case{24000, kN / 2 - 2}, Case{23990, kN / 2 - 2}}) {
        settings.HighFr = c.high;
        EXPECT_EQ(Graph()->EndBin(), c.end) << c.high;
    }
}

// A magnitude overlay shows under both magnitude kinds only; phase and group delay show
// their own kind. An overlay of another length keeps its own bin width and bin count.
TEST_F(DftGraph, OverlayShowsByKindOverItsOwnBins) {
    struct Case { int overlayKind; int plotKind; bool shown; };
    const Case cases[] = {
        {kFrMagnitude, kFrMagnitude, true},         {kFrMagnitude, kFrMagnitudePhase, true},
        {kFrMagnitudePhase, kFrMagnitude, true},    {kFrMagnitude, kFrPhase, false},
        {kFrMagnitude, kFrGroupDelay, false},       {kFrPhase, kFrPhase, true},
        {kFrGroupDelay, kFrGroupDelay, true},       {kFrGroupDelay, kFrMagnitude, false},
    };
    for (const Case& c : cases) {
        auto source = Graph(c.overlayKind);
        ASSERT_TRUE(SetDftOverlay(source->Response()));
        auto g = Graph(c.plotKind);
        EXPECT_EQ(g->ShowsOverlay(), c.shown) << c.overlayKind << " under " << c.plotKind;
        const std::vector<GraphStroke> strokes = g->Strokes();
        const bool hasOverlayStroke = !strokes.empty() && strokes.back().pen.kind == GraphPenRef::Overlay;
        EXPECT_EQ(hasOverlayStroke, c.shown);
    }

    // A 256-point overlay at 44.1 kHz under a 4096-point response at 48 kHz: its strokes
    // stand on its own bins (172.27 Hz apart) and stop at its own last bin.
    settings.HighFr = 24000;
    auto small = Graph(kFrMagnitude, 256, {}, 256);
    PirHeader h = Header();
    h.SampleRate = 44100;
    const std::vector<float> spectrum = Spectrum(256);
    ASSERT_TRUE(small->SetResponse(h, spectrum.data(), 256, 256));
    small->PrepareDrawing(0);
    ASSERT_TRUE(SetDftOverlay(small->Response()));
    auto g = Graph();
    const GraphStroke overlay = g->Strokes().back();
    ASSERT_EQ(overlay.pen.kind, GraphPenRef::Overlay);
    const double df = 44100.0 / 256;
    EXPECT_EQ(overlay.lines.front().x0, g->FrequencyToX(1 * df));
    // The high limit lies above 44.1 kHz / 2 - 2 df: the last bin drawn is 128 - 3.
    EXPECT_EQ(overlay.lines.back().x1, g->FrequencyToX((128 - 3) * df));
}

// Magnitude + phase: the phase band starts at the lowest magnitude grid line and spans 2
// divisions (labels -180, 0, 180), or 4 with 7 or more divisions (every 90 degrees).
TEST_F(DftGraph, PhaseBandOfTheMagnitudePlusPhasePlot) {
    struct Case { float range; std::vector<double> labels; };
    const Case cases[] = {{30, {-180, 0, 180}}, {50, {-180, -90, 0, 90, 180}}};
    for (const Case& c : cases) {
        settings.MagnRange = c.range;
        auto g = Graph(kFrMagnitudePhase);
        const LevelGrid grid = MakeLevelGrid(g->MagnitudeTop(), g->MagnitudeRange());
        ASSERT_EQ(grid.divisions < 7, c.labels.size() == 3) << c.range;
        const std::vector<AxisTick> ticks = g->PhaseBandTicks();
        ASSERT_EQ(ticks.size(), c.labels.size()) << c.range;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].value, c.labels[i]);
            EXPECT_EQ(ticks[i].pixel, g->LevelToY(grid.start + grid.step * float(i)));
        }
        EXPECT_EQ(ticks.front().label, "-180.0");
        EXPECT_EQ(g->CornerText(), "Phase (\xC2\xB0)");
        // A phase of 0 everywhere runs along the band's middle line.
        const std::vector<GraphStroke> strokes = g->Strokes();
        ASSERT_GE(strokes.size(), 2u);
        EXPECT_EQ(strokes[1].pen.kind, GraphPenRef::Plot2);
        EXPECT_EQ(strokes[1].lines[0].y0, ticks[ticks.size() / 2].pixel);
    }
    EXPECT_TRUE(Graph(kFrMagnitude)->PhaseBandTicks().empty());
}

// The cursor is clamped into the drawn bins at each paint; one left below the low limit
// after the axis moved goes to the first bin above it.
TEST_F(DftGraph, CursorIsBroughtIntoTheDrawnBins) {
    const double df = double(kFs) / kN;
    auto g = Graph();
    // From 0 to the first bin (1, 11.7 Hz), which lies below 20 Hz: bin 20/df + 1.
    EXPECT_EQ(g->CursorBin(), 2);
    g->SetCursorBin(5000);
    g->PrepareDrawing(0);
    EXPECT_EQ(g->CursorBin(), g->EndBin() - 1);
    g->SetCursorBin(3);  // 35.2 Hz
    ASSERT_TRUE(g->StepLowFrequency(-1));
    ASSERT_TRUE(g->StepLowFrequency(-1));
    ASSERT_FLOAT_EQ(g->LowFrequency(), 40);
    g->PrepareDrawing(0);
    EXPECT_EQ(g->CursorBin(), int(40 / df) + 1);
}

// A click lands on the highest bin among those that share the clicked pixel's
// neighbourhood; the phase plot snaps to the largest absolute phase; the ends give bin 1 and
// N/2 - 1.
TEST_F(DftGraph, MouseSnapsToThePeakOfThePixelColumn) {
    settings.HighFr = 24000;
    const double df = double(kFs) / kN;
    // At 15 kHz a pixel of an 800-pixel log axis from 20 Hz to 24 kHz holds several bins.
    const int peak = int(15000 / df);
    auto g = Graph(kFrMagnitude, kN, {peak});
    const int x = g->FrequencyToX(peak * df);
    ASSERT_TRUE(g->FrequencyToX((peak - 1) * df) == x || g->FrequencyToX((peak + 1) * df) == x)
        << "the fixture needs several bins a column";
    ASSERT_TRUE(g->CursorAtPixel(x));
    EXPECT_EQ(g->CursorBin(), peak);
    // Two columns away the peak is out of reach: the bin lies within half a column of the click.
    for (int dx : {-2, 2, -40}) {
        ASSERT_TRUE(g->CursorAtPixel(x + dx));
        EXPECT_NE(g->CursorBin(), peak) << dx;
        EXPECT_LE(std::abs(g->FrequencyToX(g->CursorBin() * df) - (x + dx)), 1) << dx;
    }
    // Beyond the plot: clamped to the axis (20 Hz: bin 2) and to the last bin.
    ASSERT_TRUE(g->CursorAtPixel(g->Plot().left - 100));
    EXPECT_EQ(g->CursorBin(), 2);
    ASSERT_TRUE(g->CursorAtPixel(g->Plot().right + 100));
    EXPECT_EQ(g->CursorBin(), kN / 2 - 1);

    // Phase: one bin with a phase of -170 degrees among bins of 10 degrees.
    std::vector<float> spectrum = Spectrum(kN, {}, 10);
    const double p = -170 * M_PI / 180;
    spectrum[2 * peak] = static_cast<float>(std::cos(p) / kN);
    spectrum[2 * peak + 1] = static_cast<float>(std::sin(p) / kN);
    settings.PlotKind = kFrPhase;
    DftFrGraphModel phase(&settings);
    ASSERT_TRUE(phase.SetResponse(Header(), spectrum.data(), kN, kN));
    phase.ComputeMargins({0, 0, 800, 500}, 64, 16);
    phase.PrepareDrawing(0);
    ASSERT_TRUE(phase.CursorAtPixel(x));
    EXPECT_EQ(phase.CursorBin(), peak);
    EXPECT_EQ(phase.CursorReadout(), FormatInCLocale("Cursor: %7.1f Hz, %.1f deg", peak * df, -170.0));
}

// Left and right move by a step that grows with every press and goes back to 1 on release;
// right stops at N/2 - 2, left refuses a step not smaller than the cursor.
TEST_F(DftGraph, ArrowKeysAccelerate) {
    settings.HighFr = 24000;
    using K = DftFrGraphModel::CursorKey;
    auto g = Graph();
    g->SetCursorBin(100);
    for (int expected : {101, 103, 106, 110}) {
        EXPECT_TRUE(g->OnKey(K::Right, false));
        EXPECT_EQ(g->CursorBin(), expected);
    }
    g->OnKeyUp();
    EXPECT_EQ(g->KeyStep(), 1);
    for (int expected : {109, 107, 104}) {
        EXPECT_TRUE(g->OnKey(K::Left, false));
        EXPECT_EQ(g->CursorBin(), expected);
    }
    g->OnKeyUp();
    g->SetCursorBin(2);
    EXPECT_TRUE(g->OnKey(K::Left, false));
    EXPECT_EQ(g->CursorBin(), 1);
    EXPECT_FALSE(g->OnKey(K::Left, false)) << "a step of 2 from bin 1";
    EXPECT_EQ(g->CursorBin(), 1);
    g->OnKeyUp();
    g->SetCursorBin(kN / 2 - 3);
    g->OnKey(K::Right, false);
    g->OnKey(K::Right, false);
    EXPECT_EQ(g->CursorBin(), kN / 2 - 2);
}

// Up and down step the top, with Ctrl the range; each kind keeps its own direction rule,
// its step and its limits, and stores what it took.
TEST_F(DftGraph, TopAndRangeStepsByKind) {
    using K = DftFrGraphModel::CursorKey;
    {
        auto g = Graph(kFrMagnitude, kN, {300});  // top fitted to 20 dB, range 50: step 5
        EXPECT_FLOAT_EQ(g->MagnitudeTop(), 20);
        EXPECT_TRUE(g->OnKey(K::Up, false));
        EXPECT_FLOAT_EQ(g->MagnitudeTop(), 25);
        EXPECT_FLOAT_EQ(settings.MagnTop, 25);
        EXPECT_TRUE(g->OnKey(K::Down, false));
        EXPECT_FLOAT_EQ(g->MagnitudeTop(), 20);
        EXPECT_TRUE(g->OnKey(K::Up, true));  // Ctrl+Up: the next larger range, 60 by tens
        EXPECT_FLOAT_EQ(g->MagnitudeRange(), 60);
        EXPECT_FLOAT_EQ(settings.MagnRange, 60);
        EXPECT_FLOAT_EQ(g->MagnitudeTop(), 20);
        g->SetMagnitudeAxis(200, 50);
        EXPECT_FALSE(g->StepGraphTop(1)) << "not raised at 200 dB";
        g->SetMagnitudeAxis(-150, 50);
        EXPECT_FALSE(g->StepGraphTop(-1)) << "not lowered with the bottom at -200 dB";
    }
    {
        auto g = Graph(kFrPhase);  // 180 / 360: 36 degrees a step
        EXPECT_TRUE(g->StepGraphTop(-1));
        EXPECT_FLOAT_EQ(g->PhaseTop(), 216);
        EXPECT_FLOAT_EQ(settings.PhaseTop, 216);
        EXPECT_TRUE(g->StepGraphTop(1));
        EXPECT_FLOAT_EQ(g->PhaseTop(), 180);
        g->SetPhaseAxis(700, 360);
        EXPECT_FALSE(g->StepGraphTop(-1)) << "the top stays at most 720";
        g->SetPhaseAxis(-350, 360);
        EXPECT_FALSE(g->StepGraphTop(1)) << "the bottom stays at least -720";
        g->SetPhaseAxis(180, 360);
        EXPECT_TRUE(g->StepGraphRange(1));
        EXPECT_LT(g->PhaseRange(), 360);
        EXPECT_FLOAT_EQ(g->PhaseTop(), 180) << "the bottom follows the top";
    }
    {
        auto g = Graph(kFrGroupDelay);
        const float top = g->GroupDelayTop();
        EXPECT_TRUE(g->StepGraphTop(-1));
        EXPECT_FLOAT_EQ(g->GroupDelayTop(), top + g->GroupDelayRange() / 10);
        g->SetGroupDelayAxis(20000, 100);
        EXPECT_FALSE(g->StepGraphTop(-1));
        g->SetGroupDelayAxis(-19950, 100);
        EXPECT_FALSE(g->StepGraphTop(1)) << "not lowered with the bottom at -20000";
    }
}

// The low limit is refused above half the high one, the high limit below twice the low one;
// a positive spin delta takes the lower neighbour.
TEST_F(DftGraph, FrequencyLimitsKeepAnOctaveApart) {
    settings.LowFr = 20;
    settings.HighFr = 40;
    auto g = Graph();
    EXPECT_FALSE(g->StepLowFrequency(-1)) << "30 is above half of 40";
    EXPECT_FALSE(g->StepHighFrequency(1)) << "30 is below twice 20";
    EXPECT_FLOAT_EQ(g->LowFrequency(), 20);
    EXPECT_FLOAT_EQ(g->HighFrequency(), 40);
    EXPECT_TRUE(g->StepHighFrequency(-1));
    EXPECT_FLOAT_EQ(g->HighFrequency(), 50);
    EXPECT_FLOAT_EQ(settings.HighFr, 50);
    EXPECT_TRUE(g->StepLowFrequency(1));
    EXPECT_FLOAT_EQ(settings.LowFr, 10);
    EXPECT_TRUE(g->StepLowFrequency(-1));
    EXPECT_FALSE(g->StepLowFrequency(-1)) << "30 is above half of 50";
    EXPECT_FLOAT_EQ(g->LowFrequency(), 20);
}

// Fits: magnitude to the largest bin rounded up to a step; group delay to one step above its
// largest value (rounded down when that sum is not positive), stored; a phase recompute
// resets the axis to -180 .. 180 and stores it.
TEST_F(DftGraph, FitsAndThePhaseReset) {
    auto g = Graph(kFrMagnitude, kN, {300});  // a 16.9 dB peak on 0 dB: step 5
    EXPECT_FLOAT_EQ(g->MagnitudeTop(), 20);
    g->SetMagnitudeAxis(-40, 50);
    g->FitCurrent();
    EXPECT_FLOAT_EQ(g->MagnitudeTop(), 20);

    // A pure delay of 24 samples: 0.5 ms in every bin, less the delay for phase.
    std::vector<float> delay(kN, 0.0f);
    delay[0] = 1.0f / kN;
    delay[1] = 1.0f / kN;  // bin N/2: (-1)^24
    for (int k = 1; k < kN / 2; ++k) {
        const double p = -2 * M_PI * k * 24 / kN;
        delay[2 * k] = static_cast<float>(std::cos(p) / kN);
        delay[2 * k + 1] = static_cast<float>(std::sin(p) / kN);
    }
    int decimals = 0;
    const double step = GetNiceAxisStep(10, &decimals);
    struct Case { float delayForPhase; double top; };
    for (Case c : {Case{0, step * std::ceil((0.5 + step) / step)}, Case{5, step * std::floor((-4.5 + step) / step)}}) {
        settings.PlotKind = kFrGroupDelay;
        settings.GroupDelayRange = 10;
        settings.GroupDelayTop = 99;
        DftFrGraphModel gd(&settings);
        ASSERT_TRUE(gd.SetResponse(Header(), delay.data(), kN, kN));
        gd.ComputeMargins({0, 0, 800, 500}, 64, 16);
        gd.PrepareDrawing(c.delayForPhase);
        EXPECT_NEAR(gd.GroupDelayTop(), c.top, 1e-5) << c.delayForPhase;
        EXPECT_FLOAT_EQ(settings.GroupDelayTop, gd.GroupDelayTop());
    }

    auto phase = Graph(kFrPhase);
    phase->SetPhaseAxis(300, 100);
    settings.PhaseRange = 100;
    phase->SetPlotKind(kFrPhase);  // asks for a recompute
    phase->PrepareDrawing(0);
    EXPECT_FLOAT_EQ(phase->PhaseTop(), 180);
    EXPECT_FLOAT_EQ(phase->PhaseRange(), 360);
    EXPECT_FLOAT_EQ(settings.PhaseRange, 360);
    EXPECT_FLOAT_EQ(settings.PhaseTop, 180);
    phase->SetPhaseAxis(300, 100);
    phase->PrepareDrawing(0);
    EXPECT_FLOAT_EQ(phase->PhaseTop(), 300) << "no recompute, no reset";
}

// Labels and captions by kind, range and calibration.
TEST_F(DftGraph, AxisLabelsAndCaptions) {
    struct Case { int kind; float range; const char* firstLabelFormat; const char* caption; };
    const Case cases[] = {
        {kFrMagnitude, 50, "%6.1f", "FR Magnitude (dB V/V)"},
        {kFrMagnitude, 1, "%6.2f", "FR Magnitude (dB V/V)"},
        {kFrPhase, 360, "%6.1f", "Phase (\xC2\xB0)"},
        {kFrGroupDelay, 0.05f, "%8.5f", "Group delay (ms)"},
        {kFrGroupDelay, 5, "%8.3f", "Group delay (ms)"},
        {kFrGroupDelay, 100, "%8.1f", "Group delay (ms)"},
    };
    for (const Case& c : cases) {
        settings.MagnRange = c.range;
        settings.GroupDelayRange = c.range;
        auto g = Graph(c.kind);
        const std::vector<AxisTick> ticks = g->YAxisTicks();
        ASSERT_GE(ticks.size(), 2u) << c.kind << " " << c.range;
        EXPECT_EQ(ticks[0].label, FormatInCLocale(c.firstLabelFormat, ticks[0].value)) << c.kind << " " << c.range;
        EXPECT_GE(ticks[0].value, g->Bottom() - 1e-4);
        EXPECT_LE(ticks.back().value, g->Top() + 1e-4);
        EXPECT_EQ(g->LevelCaption(), c.caption);
    }
    PirHeader calibrated = Header();
    calibrated.InputDevice = 1;
    calibrated.Sensitivity = 0.05f;
    const std::vector<float> spectrum = Spectrum(kN);
    settings.PlotKind = kFrMagnitude;
    DftFrGraphModel g(&settings);
    ASSERT_TRUE(g.SetResponse(calibrated, spectrum.data(), kN, kN));
    const char* captions[3] = {"FR Magnitude (dB re 20 uPa/V)", "FR Magnitude (dB re 20 uPa/2.83V)",
                               "FR Magnitude (dB re 1 Pa/V)"};
    for (int units = 0; units < 3; ++units) {
        g.SetPressureUnit(units);
        EXPECT_EQ(g.LevelCaption(), captions[units]);
        EXPECT_EQ(settings.PressureUnits, units);
    }
}

// The sub-grid halves each division of the phase and group-delay axes; a magnitude step
// takes the family's count for its height (5 dB: five parts at 41 pixels, two at 11).
TEST_F(DftGraph, SubGridByPlotKind) {
    struct Case { int kind; int clientHeight; int parts; };
    const Case cases[] = {
        {kFrMagnitude, 500, 5}, {kFrMagnitude, 200, 2}, {kFrMagnitudePhase, 500, 5},
        {kFrPhase, 500, 2},     {kFrGroupDelay, 500, 2},
    };
    for (const Case& c : cases) {
        auto g = Graph(c.kind);
        g->ComputeMargins({0, 0, 800, c.clientHeight}, 64, 16);
        const std::vector<AxisTick> ticks = g->YAxisTicks();
        ASSERT_GE(ticks.size(), 2u) << c.kind;
        ASSERT_NEAR(ticks.front().value, g->Bottom(), 1e-3) << c.kind << ": the fitted axis starts on a line";
        ASSERT_NEAR(ticks.back().value, g->Top(), 1e-3) << c.kind;
        std::vector<int> expected;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            for (int j = 1; j < c.parts; ++j)
                expected.push_back(g->LevelToY(ticks[i - 1].value + (ticks[i].value - ticks[i - 1].value) * j / c.parts));
        EXPECT_EQ(g->LevelSubGrid(), expected) << c.kind << " " << c.clientHeight;
        EXPECT_TRUE(g->HasTickMarks());
    }
}

// "View all" fills the frequencies from the bins without touching the graph; applying
// clamps the magnitude range and takes the frequencies only when low < high.
TEST_F(DftGraph, SetupValues) {
    auto g = Graph();
    DftFrParValues v = DftFrParFromSettings(settings, *g);
    DftFrParViewAll(*g, &v);
    EXPECT_EQ(v.LowFrequency, 11);
    EXPECT_EQ(v.HighFrequency, 23988);
    EXPECT_FLOAT_EQ(g->LowFrequency(), 20);
    EXPECT_FLOAT_EQ(g->HighFrequency(), 20000);

    v.MagnitudeRange = 500;
    v.LowFrequency = 30000;  // not below the high one: both stay
    v.ThickLines = true;
    DftFrParApply(&v, settings, *g);
    EXPECT_FLOAT_EQ(v.MagnitudeRange, 200);
    EXPECT_FLOAT_EQ(g->MagnitudeRange(), 200);
    EXPECT_FLOAT_EQ(g->LowFrequency(), 20);
    EXPECT_FLOAT_EQ(settings.LowFr, 20);
    EXPECT_EQ(settings.DftThickLines, 1);
    EXPECT_EQ(settings.ThickLines, 0) << "the smoothed window's own flag is left alone";
    v.LowFrequency = 100;
    DftFrParApply(&v, settings, *g);
    EXPECT_FLOAT_EQ(g->LowFrequency(), 100);
    EXPECT_FLOAT_EQ(g->HighFrequency(), 23988);
}
