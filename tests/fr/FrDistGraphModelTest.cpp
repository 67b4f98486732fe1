// The distortion graph in numbers: the percentage axis's decades, the top and range steps at
// their limits, the read-out beyond a harmonic's end, the time-bandwidth start, the setup's
// apply rule, and the checks the impulse-response view makes before the window opens.
#include "fr/FrDistGraphModel.h"
#include "fr/FrDistSetup.h"

#include "core/PirHeader.h"
#include "core/ViewSettingsRecords.h"
#include "ir/FrDistortionGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A response of a pure gain measured with a centred sweep: an impulse in the middle.
struct Response {
    std::vector<float> samples = std::vector<float>(65536, 0.0f);
    PirHeader header{};
    FrDistParams params;
    Response() {
        samples[32768] = 1;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.NumSamples = 65536;
        header.Sensitivity = 1;
        header.RecordKind = kRecordImpulseResponse;
        header.ExcitationType = 14;
        header.ExcitationVariant = 5;
        FillFrDistParams(params, header, 65536, 16384, 32768);
    }
};

class FrDistGraph : public ::testing::Test {
protected:
    void SetUp() override {
        settings = FrViewSettings{};
        model = std::make_unique<FrDistGraphModel>(&settings);
        ASSERT_TRUE(model->SetData(r.header, r.samples.data(), 65536, r.params));
        model->ComputeMargins({0, 0, 800, 500}, 56, 14);
        model->PrepareDrawing();
    }
    Response r;
    FrViewSettings settings;
    std::unique_ptr<FrDistGraphModel> model;
};

}  // namespace

TEST_F(FrDistGraph, PercentAxisFitsItsDecadesToTheMagnitudeDivisions) {
    struct Case { float top; float range; float lowest; int lowDecade; int decades; };
    const Case cases[] = {
        {20, 25, 0.001f, -3, 5},    // 5 divisions of 5 dB: the five decades fit exactly
        {20, 25, 0.0001f, -4, 10},  // six decades on 5 divisions: doubled, two decades a division
        {20, 80, 0.0001f, -4, 8},   // 8 divisions for the 6 decades of 0.0001 .. 100 %
        {20, 30, 0.0001f, -4, 6},   // 6 divisions: one decade each
    };
    for (const Case& c : cases) {
        model->SetMagnitudeAxis(c.top, c.range);
        model->SetLowestPercent(c.lowest);
        const PercentAxis axis = model->MakePercentAxis();
        EXPECT_EQ(axis.lowDecade, c.lowDecade) << c.range;
        EXPECT_EQ(axis.decades, c.decades) << c.range;
        // The band runs from the lowest grid line (the bottom here) to the top.
        EXPECT_EQ(axis.yLow, model->LevelToY(c.top - c.range)) << c.range;
        EXPECT_EQ(axis.yHigh, model->LevelToY(c.top)) << c.range;
        // 1 % lies two decades above 0.01 %, n decades over the band.
        const double oneDecade = double(axis.yLow - axis.yHigh) / axis.decades;
        EXPECT_NEAR(model->PercentToY(axis, 1.0), axis.yLow - (0 - c.lowDecade) * oneDecade, 1e-9);
        // Labels only up to 100 %, and none in the legend's four top text lines.
        for (const AxisTick& label : axis.labels) {
            EXPECT_LE(label.value, 100.0001);
            EXPECT_GE(label.pixel - 7, model->Plot().top + 4 * 14);
        }
    }
    // A label's decimals follow its decade.
    model->SetMagnitudeAxis(20, 80);
    model->SetLowestPercent(0.0001f);
    std::vector<std::string> texts;
    for (const AxisTick& label : model->MakePercentAxis().labels)
        texts.push_back(label.label);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "0.0001");
    EXPECT_EQ(texts[1], "0.001");
    EXPECT_EQ(texts[2], "0.01");
    EXPECT_EQ(texts[3], "0.1");
}

TEST_F(FrDistGraph, TopStepsAreRefusedAtTheirLimitsAndStoredApart) {
    settings.MagnTop = 7;
    model->SetMagnitudeAxis(200, 80);
    EXPECT_FALSE(model->StepGraphTop(1));
    EXPECT_TRUE(model->StepGraphTop(-1));
    EXPECT_EQ(model->Top(), 190);
    model->SetMagnitudeAxis(-120, 80);
    EXPECT_FALSE(model->StepGraphTop(-1));
    EXPECT_TRUE(model->StepGraphTop(1));
    EXPECT_EQ(model->Top(), -110);
    EXPECT_EQ(settings.DistMagnTop, -110);
    // The smoothed window's own top is not touched.
    EXPECT_EQ(settings.MagnTop, 7);
    // Ctrl+Up: the next larger range; Ctrl+Down the next smaller.
    EXPECT_TRUE(model->OnKey(FrDistGraphModel::CursorKey::Up, true));
    EXPECT_EQ(model->Range(), 90);
    EXPECT_TRUE(model->OnKey(FrDistGraphModel::CursorKey::Down, true));
    EXPECT_EQ(model->Range(), 80);
    EXPECT_EQ(settings.DistMagnRange, 80);
}

TEST_F(FrDistGraph, ReadoutShowsOnlyTheHarmonicsThatExistAtTheCursor) {
    const FrDistAnalysis& a = model->Analysis();
    model->SetFrequencies(1, 30000);
    model->SetCursorIndex(10);
    ASSERT_LT(10, a.HarmonicCount(4));
    const std::string first = model->CursorReadout();
    EXPECT_EQ(first.rfind("Freq: ", 0), 0u);
    ASSERT_EQ(model->ReadoutTexts().size(), 1u);
    EXPECT_NE(model->ReadoutTexts()[0].find("D4:"), std::string::npos);
    EXPECT_NE(model->ReadoutTexts()[0].find(" %"), std::string::npos);
    model->SetPercentMode(false);
    EXPECT_NE(model->ReadoutTexts()[0].find(" dB"), std::string::npos);
    // Between the 3rd's and the 2nd's end: D2 only; beyond the 2nd's: no second line.
    model->SetCursorIndex(a.HarmonicCount(3));
    EXPECT_EQ(model->ReadoutTexts()[0].find("D3:"), std::string::npos);
    EXPECT_NE(model->ReadoutTexts()[0].find("D2:"), std::string::npos);
    model->SetCursorIndex(a.HarmonicCount(2));
    EXPECT_TRUE(model->ReadoutTexts().empty());
    EXPECT_FALSE(model->CursorReadout().empty());
    // Hidden harmonics leave the line too.
    model->SetCursorIndex(10);
    for (int k = 2; k <= 4; ++k)
        model->SetShowHarmonic(k, false);
    EXPECT_TRUE(model->ReadoutTexts().empty());
}

TEST_F(FrDistGraph, TimeBandwidthFlagStartsCurvesAndCursorAtTheResolution) {
    const float df = 48000.0f / r.params.WindowLength;
    model->SetFrequencies(1, 20000);
    model->SetTimeBandwidth(false);
    EXPECT_EQ(model->FirstDrawnPoint(), 0);
    int x0 = 0, x1 = 0;
    EXPECT_TRUE(model->UnresolvedBand(&x0, &x1));
    EXPECT_EQ(x1, model->FrequencyToX(df));
    model->SetTimeBandwidth(true);
    EXPECT_FALSE(model->UnresolvedBand(&x0, &x1));
    const int first = model->FirstDrawnPoint();
    EXPECT_GE(model->Analysis().Grid()[first], df);
    model->SetCursorIndex(0);
    EXPECT_EQ(model->CursorIndex(), first);
    // Left stops at the first point drawn.
    EXPECT_FALSE(model->OnKey(FrDistGraphModel::CursorKey::Left, false));
}

TEST_F(FrDistGraph, UnitsAndScalingMoveTheMagnitude) {
    r.header.InputDevice = 1;
    r.header.Sensitivity = 0.01f;
    ASSERT_TRUE(model->SetData(r.header, r.samples.data(), 65536, r.params));
    model->PrepareDrawing();
    const float unit0 = model->Analysis().Curve(1)[300];
    model->SetUnit(1);
    EXPECT_EQ(settings.PressureUnits, 1);
    model->PrepareDrawing();
    EXPECT_NEAR(model->Analysis().Curve(1)[300] - unit0, 20 * std::log10(2.83), 1e-3);
    EXPECT_EQ(model->LevelCaption(), "FR Magnitude (dB re 20 uPa/2.83V - 1/3 oct)");
    // Two "Apply" of 3 dB raise it by 6 dB.
    model->AddLevelOffset(3);
    model->AddLevelOffset(3);
    model->PrepareDrawing();
    EXPECT_NEAR(model->Analysis().Curve(1)[300] - unit0, 20 * std::log10(2.83) + 6, 1e-3);
    // The fit puts the top on the grid step above the magnitude's maximum.
    EXPECT_EQ(model->Top(), std::ceil(model->Analysis().Curve(1)[300] / 10) * 10);
}

TEST_F(FrDistGraph, SetupStoresLimitsOnlyInOrderAndViewAllTakesTheGatesBand) {
    FrDistSetupValues v = FrDistSetupFromGraph(*model, settings);
    v.LowFrequency = 1000;
    v.HighFrequency = 500;
    v.Top = 400;
    v.Range = 0.01f;
    v.PercentMode = false;
    v.Show[1] = false;
    FrDistSetupApply(&v, settings, *model);
    EXPECT_EQ(model->LowFrequency(), 20);
    EXPECT_EQ(model->HighFrequency(), 20000);
    EXPECT_EQ(settings.LowFr, 20);
    EXPECT_EQ(model->Top(), 300);
    EXPECT_FLOAT_EQ(model->Range(), 0.1f);
    EXPECT_FALSE(model->PercentMode());
    EXPECT_EQ(settings.ShowPercentageDist, 0);
    EXPECT_FALSE(model->ShowsHarmonic(3));
    EXPECT_EQ(settings.ShowH3, 0);
    FrDistSetupViewAll(*model, &v);
    const float df = 48000.0f / r.params.WindowLength;
    EXPECT_EQ(v.LowFrequency, int(df));
    EXPECT_EQ(v.HighFrequency, int(24000 - df));
    const FrDistSetupValues d = FrDistSetupDefaults(FrViewSettings{});
    EXPECT_EQ(d.Top, 20);
    EXPECT_EQ(d.Range, 80);
    EXPECT_FLOAT_EQ(d.LowestPercent, 0.0001f);
}

TEST(FrDistortionGate, RefusesWhatTheAnalysisCannotRead) {
    Response r;
    int peak = 0;
    EXPECT_EQ(FrDistortionRefusal(r.header, r.samples.data(), 65536, &peak), "");
    EXPECT_EQ(peak, 32768);
    const std::string notSweep =
        "This analysis applies only to IR obtained with;\n - Single channel measurement,\n - Swept-sine excitation !";
    const std::string notCentred = "To use this command:\n - PIR must be recorded with swept-sine length >= 64k\n - "
                                   "and with option: Center peak of impulse response!";
    struct Case { const char* what; int kind; int excitation; int peakAt; int count; std::string message; };
    const Case cases[] = {
        {"MLS", 1, 12, 32768, 65536, notSweep},
        {"dual channel", 2, 14, 32768, 65536, notSweep},
        {"signal record", 0, 14, 32768, 65536, notSweep},
        {"peak 101 late", 1, 14, 32869, 65536, notCentred},
        {"peak 100 early", 1, 14, 32668, 65536, ""},
        {"too short", 1, 14, 32767, 65534, notCentred},
    };
    for (const Case& c : cases) {
        Response x;
        x.header.RecordKind = c.kind;
        x.header.ExcitationType = c.excitation;
        x.samples.assign(65536, 0.0f);
        x.samples[c.peakAt] = 1;
        EXPECT_EQ(FrDistortionRefusal(x.header, x.samples.data(), c.count, &peak), c.message) << c.what;
    }
    // The gates: the analysis FFT length is kept when it fits between the 3rd and 4th.
    FrDistParams p;
    FillFrDistParams(p, r.header, 65536, 1024, 32768);
    EXPECT_EQ(p.WindowLength, 1024);
    EXPECT_EQ(p.AnalysisLength, 1024);
    EXPECT_EQ(p.StartFr, 5);
    EXPECT_EQ(p.EndFr, 24000);
    EXPECT_EQ(p.FundamentalWindowStart, 32668);
}
