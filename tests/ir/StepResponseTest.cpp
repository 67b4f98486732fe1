// The step response: running sum of a known FIR with the start by the cursor, the impulse
// peak on ties, where the view starts, the overlay's sampling rate, zoom and the exports.
#include "ir/StepResponse.h"

#include "ir/EtcCurve.h"

#include "ExportTestSupport.h"
#include "GraphModelTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <vector>

namespace {

// A short FIR at sample 400 (peak 0.5 there) with a small arrival ahead of it at 50.
std::vector<float> KnownFir() {
    std::vector<float> h(1000, 0.0f);
    h[50] = 0.01f;
    h[400] = 0.5f;
    h[401] = 0.3f;
    h[402] = -0.2f;
    h[403] = 0.1f;
    return h;
}

}  // namespace

TEST(StepResponse, RunningSumOfAKnownFirStartsAtTheCursorBeforeThePeak) {
    struct Case { int cursor; int start; float before; }; // `before`: the sum over 51 .. 399
    const Case cases[] = {
        {0, 0, 0.01f},    // from the first sample
        {300, 300, 0.0f}, // cursor ahead of the peak: the arrival at 50 is left out
        {51, 51, 0.0f},
        {50, 50, 0.01f},
        {400, 0, 0.01f},  // on the peak: from sample 0
        {700, 0, 0.01f},  // after it
        {-1, 0, 0.01f},
    };
    const std::vector<float> h = KnownFir();
    for (const Case& c : cases) {
        std::vector<float> step(h.size(), 99.0f);
        const StepResult r = ComputeStepResponse(h.data(), 1000, c.cursor, step.data());
        EXPECT_EQ(r.impulsePeakIndex, 400);
        EXPECT_EQ(r.startIndex, c.start) << c.cursor;
        for (int i = 0; i < c.start; ++i)
            ASSERT_EQ(step[static_cast<std::size_t>(i)], 0.0f) << c.cursor << " at " << i;
        EXPECT_FLOAT_EQ(step[49], 0.0f) << c.cursor;
        EXPECT_FLOAT_EQ(step[399], c.before) << c.cursor;
        const float expected[] = {0.5f, 0.8f, 0.6f, 0.7f};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(step[static_cast<std::size_t>(400 + k)], c.before + expected[k], 1e-6f) << c.cursor << " " << k;
        EXPECT_NEAR(step[999], c.before + 0.7f, 1e-6f) << c.cursor;
        EXPECT_EQ(r.stepPeakIndex, 401);
        EXPECT_NEAR(r.stepPeak, c.before + 0.8f, 1e-6f);
    }
}

TEST(StepResponse, PeakFloorsAndTies) {
    std::vector<float> h(600, 0.0f);
    h[200] = -0.01f;
    h[500] = 0.01f; // the same magnitude later: the first one is the impulse peak
    std::vector<float> step(600);
    const StepResult r = ComputeStepResponse(h.data(), 600, 0, step.data());
    EXPECT_EQ(r.impulsePeakIndex, 200);
    EXPECT_EQ(r.stepPeakIndex, 200);
    EXPECT_FLOAT_EQ(r.stepPeak, 0.0625f); // a small response is scaled as if its peak were 0.0625
    EXPECT_FLOAT_EQ(step[499], -0.01f);
    EXPECT_FLOAT_EQ(step[500], 0.0f);

    std::vector<float> silence(100, 0.0f);
    const StepResult quiet = ComputeStepResponse(silence.data(), 100, 10, step.data());
    EXPECT_EQ(quiet.impulsePeakIndex, 0);
    EXPECT_EQ(quiet.stepPeakIndex, 0);
    EXPECT_EQ(quiet.startIndex, 0);
}

TEST(StepResponse, FirstShownSample) {
    struct Case { int impulsePeak, stepPeak, n, first; };
    const Case cases[] = {
        {100, 401, 4096, 101},   // 300 before the step peak
        {100, 300, 4096, 0},     // the step peak must lie after sample 300
        {100, 2048, 4096, 0},    // ... and in the first half
        {1748, 1800, 4096, 1500}, // the impulse peak at n/2 - 300 still counts as early
        {1749, 1800, 4096, 1749}, // later: the view starts at the impulse peak itself
        {3000, 100, 4096, 3000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepFirstShownSample(c.impulsePeak, c.stepPeak, c.n), c.first) << c.impulsePeak << " " << c.stepPeak;
}

TEST(StepGraphModel, ViewAndZoomAfterACalculation) {
    struct Case { int storedSpp, storedPps, spp, pps; };
    std::vector<float> h(65536, 0.0f);
    h[5000] = 0.25f;
    h[5001] = 0.25f;
    for (Case c : {Case{4, 1, 4, 1}, Case{4, 8, 4, 1}, Case{1, 2, 1, 2}, Case{0, 4, 1, 4}, Case{-2, 16, 1, 8}}) {
        StepGraphModel m;
        m.SetRecord(h.data(), 65536, 48000, 0, c.storedSpp, c.storedPps);
        EXPECT_EQ(m.TitleText().substr(0, 13), "Step response");
        LayOut(m, 500, 300);
        m.FitView();
        EXPECT_EQ(m.SamplesPerPixel(), c.spp) << c.storedSpp << " " << c.storedPps;
        EXPECT_EQ(m.PixelsPerSample(), c.pps) << c.storedSpp << " " << c.storedPps;
        EXPECT_EQ(m.FirstSample(), 4701); // 300 before the step's peak at 5001
        EXPECT_EQ(m.VerticalScale(), 512);
        EXPECT_EQ(m.VerticalOffset(), 0);
        EXPECT_FALSE(m.HasMarker());
        // The step's peak of 0.5 lies 64 pixels above the middle at the smallest gain.
        EXPECT_EQ(m.CurveY(m.Step()[5001]), -64);
    }
}

// A response holding NaN or an infinity sums to them from that sample on; the curve keeps
// the scale of its finite part and stays inside the plot.
TEST(StepGraphModel, NonFiniteStepsAreDrawnInsideThePlot) {
    struct Case { const char* name; float value; float unitPeak; int y; };
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.5f, 0},
        {"infinity", std::numeric_limits<float>::infinity(), 0.5f, -150},
        {"minus infinity", -std::numeric_limits<float>::infinity(), 0.5f, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> h(8192, 0.0f);
        h[300] = 0.5f;
        h[400] = c.value;
        StepGraphModel m;
        m.SetRecord(h.data(), 8192, 48000, 0, 1, 1);
        LayOut(m, 500, 300);
        m.FitView();
        EXPECT_FLOAT_EQ(m.AmplitudeUnit(), c.unitPeak / 32768.0f);
        EXPECT_EQ(m.CurveY(m.Step()[350]), -64);
        EXPECT_EQ(m.CurveY(m.Step()[500]), c.y);
        for (int spp : {1, 3, 16}) {
            m.SetZoom(1, spp);
            std::vector<IntPoint> points;
            m.BuildCurve(points);
            for (const IntPoint& p : points)
                EXPECT_TRUE(p.y >= -150 && p.y <= 150) << "spp " << spp << ": " << p.y;
        }
    }
}

TEST(StepGraphModel, TitleUnitAndReadout) {
    std::vector<float> h(2000, 0.0f);
    h[10] = 0.5f;
    StepGraphModel m;
    m.SetRecord(h.data(), 2000, 48000, 0, 1, 1);
    LayOut(m, 500, 300);
    m.FitView();
    // At scale 512 the plot's half height of 150 pixels holds 150 / 64 * 0.5 V/V.
    EXPECT_EQ(m.TitleText(), "Step response ( V/V)");
    m.SetCursor(20);
    EXPECT_EQ(m.CursorReadout(), "Cursor: 500.000 mV,    0.417 ms  (20) ");
}

// The step response and the envelope keep overlays of their own: taking or deleting one
// leaves the other as it was.
TEST(StepOverlay, IsApartFromTheEnvelopeOverlay) {
    const std::vector<float> step(300, 0.25f);
    const std::vector<float> envelope(200, -6.0f);
    StepOverlay::Assign(step.data(), 300, 48000);
    EtcOverlay::Assign(envelope.data(), 200, 44100);
    EXPECT_EQ(StepOverlay::Count(), 300);
    EXPECT_EQ(StepOverlay::SampleRate(), 48000);
    EXPECT_EQ(StepOverlay::Samples()[0], 0.25f);
    EXPECT_EQ(EtcOverlay::Count(), 200);
    EXPECT_EQ(EtcOverlay::SampleRate(), 44100);
    EXPECT_EQ(EtcOverlay::Samples()[0], -6.0f);

    StepOverlay::Free();
    EXPECT_EQ(StepOverlay::Count(), 0);
    EXPECT_EQ(EtcOverlay::Count(), 200);
    EtcOverlay::Free();
}

TEST(StepOverlay, DrawnOnlyAtTheResponsesSamplingRateAndUpToItsEnd) {
    std::vector<float> h(4096, 0.0f);
    h[100] = 0.5f;
    StepGraphModel at48;
    at48.SetRecord(h.data(), 4096, 48000, 0, 1, 1);
    // An overlay of 300 samples of a constant 0.25.
    const std::vector<float> overlay(300, 0.25f);
    StepOverlay::Assign(overlay.data(), 300, 48000);
    ASSERT_EQ(StepOverlay::Count(), 300);

    StepGraphModel at44;
    at44.SetRecord(h.data(), 4096, 44100, 0, 1, 1);
    LayOut(at44, 500, 300);
    at44.FitView();
    std::vector<IntPoint> points;
    EXPECT_FALSE(at44.OverlayDrawable());
    at44.BuildOverlayCurve(points);
    EXPECT_TRUE(points.empty());

    LayOut(at48, 500, 300);
    at48.FitView();
    ASSERT_EQ(at48.FirstSample(), 0);
    EXPECT_TRUE(at48.OverlayDrawable());
    at48.BuildOverlayCurve(points);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().x, 299); // one point a sample at 1:1, up to the overlay's last
    for (const IntPoint& p : points)
        ASSERT_EQ(p.y, -32); // 0.25 of a peak of 0.5: half of 64 pixels

    // Scrolled beyond the overlay's end nothing of it is drawn.
    at48.SetFirstSample(1000);
    at48.BuildOverlayCurve(points);
    EXPECT_TRUE(points.empty());

    StepOverlay::Free();
    EXPECT_EQ(StepOverlay::Count(), 0);
    EXPECT_FALSE(at48.OverlayDrawable());
}

TEST(StepGraphModel, HomePutsCursorOrMarkerOnSample300) {
    std::vector<float> h(1000, 0.0f);
    h[5] = 1;
    StepGraphModel m;
    m.SetRecord(h.data(), 1000, 48000, 0, 1, 1);
    EXPECT_TRUE(m.OnHomeKey(false));
    EXPECT_EQ(m.Cursor(), 300);
    EXPECT_TRUE(m.OnHomeKey(true));
    EXPECT_EQ(m.Marker(), 300);
}

TEST(StepResponse, ExportTextLayout) {
    const float step[] = {0.5f, 0.8f, -0.6f};
    const std::vector<std::string> expected = {
        "Step Response",
        "NumSamples = 3",
        "SamplingRate = 1000 Hz",
        "FullScale = 1.000000 V",
        "Time(s)             StepResponse(V)",
        "0.000000E+00\t5.000000E-01",
        "1.000000E-03\t8.000000E-01",
        "2.000000E-03\t-6.000000E-01",
    };
    EXPECT_EQ(StepExportLines(step, 3, 1000, false), expected);
}

TEST(StepResponse, CsvExportFollowsTheDecimalSeparator) {
    const float step[] = {0.5f, 0.25f};
    struct Case { int separator; const char* file; };
    for (Case c : {Case{'.', "NumSamples, 2\r\nSamplingRate(Hz), 48000\r\nFullScale(V), 1.000000\r\n"
                             "Time(s), StepResponse(V)\r\n0.000000E+00, 5.000000E-01\r\n2.083333E-05, 2.500000E-01\r\n"},
                   Case{',', "NumSamples; 2\r\nSamplingRate(Hz); 48000\r\nFullScale(V); 1,000000\r\n"
                             "Time(s); StepResponse(V)\r\n0,000000E+00; 5,000000E-01\r\n2,083333E-05; 2,500000E-01\r\n"}}) {
        EXPECT_EQ(WrittenExport(StepExportLines(step, 2, 48000, true), true, c.separator), c.file) << static_cast<char>(c.separator);
    }
}
