// Tests of the energy decay graph in numbers: an ideal exponential decay evaluated against its
// closed form, the cursor and marker placed at the 5 and 15 dB points, a short decay reporting
// T30 as its user time, a silent response, the dialog's zoom, and the read-outs.
#include "room/EnergyDecayGraphModel.h"

#include "core/PirHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

PirHeader Header(int fs, int n) {
    PirHeader h{};
    h.SampleRate = fs;
    h.SampleRateKHz = fs / 1000.0f;
    h.NumSamples = n;
    h.MarkerPos = -1;
    return h;
}

// Amplitude falling 60 dB in t60 from sample 0.
std::vector<float> ExponentialDecay(int fs, int n, double t60) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = static_cast<float>(std::pow(10.0, -3.0 * i / (t60 * fs)));
    return x;
}

// C80 of an energy a^i over n samples, from the geometric sums.
double ClosedFormC80(int fs, int n, double t60) {
    const double a = std::pow(10.0, -6.0 / (t60 * fs));
    const int early = static_cast<int>(0.08 * fs);
    return 10 * std::log10((1 - std::pow(a, early)) / (std::pow(a, early) - std::pow(a, n)));
}

}  // namespace

TEST(EnergyDecayGraph, IdealDecayMatchesItsClosedForm) {
    struct Case { int fs; double t60; int tail; };
    const Case cases[] = {{48000, 0.5, 0}, {48000, 1.2, 0}, {44100, 0.8, -1}};
    for (const Case& c : cases) {
        const int n = static_cast<int>(2.2 * c.t60 * c.fs);  // 132 dB of decay, no noise
        const std::vector<float> x = ExponentialDecay(c.fs, n, c.t60);
        EnergyDecayGraphModel m;
        m.ComputeMargins({0, 0, 800, 500}, 64, 16);
        m.Band.tail = c.tail;
        m.SetData(Header(c.fs, n), x.data());
        m.Compute(x.data());
        const DecayBandResults& r = m.Results();
        SCOPED_TRACE(testing::Message() << c.fs << " " << c.t60 << " tail " << c.tail);
        EXPECT_NEAR(r.t30, c.t60, 0.01 * c.t60);
        EXPECT_NEAR(r.t20, c.t60, 0.01 * c.t60);
        EXPECT_NEAR(r.edt, c.t60, 0.01 * c.t60);
        EXPECT_NEAR(r.tUser, c.t60, 0.01 * c.t60) << "no marker: the user range is T10";
        EXPECT_LT(r.rT30, -0.999);
        EXPECT_NEAR(r.c80, ClosedFormC80(c.fs, n, c.t60), 0.02);
        // Ts of a^i is 1/ln(1/a) seconds for a long response.
        EXPECT_NEAR(r.ts, 1000 * c.t60 / (6 * std::log(10.0)), 0.5);
        const std::vector<float>& d = m.DecayCurve();
        EXPECT_NEAR(d[std::size_t(m.Cursor())], -5.0, 0.05);
        EXPECT_NEAR(d[std::size_t(m.Marker())], -15.0, 0.05);
        EXPECT_TRUE(m.HasMarkerInside());
    }
}

TEST(EnergyDecayGraph, ShortDecayReportsT30AsTheUserTime) {
    const int fs = 48000, n = 24000;
    const std::vector<float> x = ExponentialDecay(fs, n, 0.03);
    EnergyDecayGraphModel m;
    m.Band.tail = 0;
    m.SetData(Header(fs, n), x.data());
    m.Compute(x.data());
    EXPECT_NEAR(m.Results().t30, 0.03, 0.001);
    EXPECT_EQ(m.Results().tUser, m.Results().t30);
    EXPECT_EQ(m.Results().rUser, m.Results().rT30);
}

TEST(EnergyDecayGraph, SilentResponseGivesFloorCurvesAndZeros) {
    const int n = 4800;
    const std::vector<float> x(std::size_t(n), 0.0f);
    EnergyDecayGraphModel m;
    m.SetData(Header(48000, n), x.data());
    m.Compute(x.data());
    for (float v : m.DecayCurve()) ASSERT_EQ(v, -100.0f);
    for (float v : m.EnergyCurve()) ASSERT_EQ(v, -100.0f);
    const DecayBandResults& r = m.Results();
    for (double v : {r.ts, r.c80, r.c50, r.d50, r.edt, r.tUser, r.rUser, r.t20, r.rT20, r.t30, r.rT30})
        EXPECT_EQ(v, 0.0);
}

TEST(EnergyDecayGraph, ZoomOfTheDialog) {
    const int fs = 48000, n = 48000;
    const std::vector<float> x = ExponentialDecay(fs, n, 0.5);
    EnergyDecayGraphModel m;
    m.ComputeMargins({0, 0, 800, 500}, 64, 16);
    m.SetData(Header(fs, n), x.data());
    const int whole = m.MaxSamplesPerPixel();
    EXPECT_EQ(m.SamplesPerPixel(), whole);
    EXPECT_FALSE(m.ShowAll());
    ASSERT_TRUE(m.DecayZoomIn());
    EXPECT_EQ(m.SamplesPerPixel(), whole / 2);
    m.Scroll(m.PlotWidth() / 2);  // half a window later: doubling would pass the end
    ASSERT_GT(m.FirstSample(), 0);
    m.DecayZoomOut();
    EXPECT_EQ(m.FirstSample(), 0) << "back to the start";
    EXPECT_EQ(m.SamplesPerPixel(), 2 * (whole / 2));
    while (m.DecayZoomIn()) {}
    EXPECT_EQ(m.SamplesPerPixel(), 1);
    EXPECT_EQ(m.PixelsPerSample(), 1);

    m.Compute(x.data());  // cursor and marker at 5 and 15 dB: 1250 samples apart
    m.ShowRange();
    EXPECT_EQ(m.FirstSample(), std::min(m.Cursor(), m.Marker()));
    EXPECT_EQ(m.SamplesPerPixel(), std::abs(m.Marker() - m.Cursor()) / m.PlotWidth() + 1);
    EXPECT_TRUE(m.ShowAll());
}

// The graph's own keys: Page Up and Page Down zoom by whole samples a column as the dialog's
// zoom does, never into pixels per sample; the right Shift key moves the marker, also while
// there is none, and leaves the cursor alone.
TEST(EnergyDecayGraph, KeysZoomBySamplesAndRightShiftMovesTheMarker) {
    using K = GraphModel::Key;
    using M = GraphModel::Modifier;
    const int fs = 48000, n = 48000;
    const std::vector<float> x = ExponentialDecay(fs, n, 0.5);
    EnergyDecayGraphModel m;
    m.ComputeMargins({0, 0, 800, 500}, 64, 16);
    m.SetData(Header(fs, n), x.data());
    const int whole = m.MaxSamplesPerPixel();
    for (int i = 0; i < 12; ++i)
        m.OnKey(K::PageUp, M::None);
    EXPECT_EQ(m.SamplesPerPixel(), 1);
    EXPECT_EQ(m.PixelsPerSample(), 1) << "never more than one pixel a sample";
    EXPECT_EQ(m.OnKey(K::PageUp, M::None), GraphModel::Repaint::None);
    m.OnKey(K::PageDown, M::None);
    EXPECT_EQ(m.SamplesPerPixel(), 2);
    while (m.SamplesPerPixel() < whole / 2)
        m.OnKey(K::PageDown, M::None);
    const int perColumn = m.SamplesPerPixel();
    m.Scroll(m.PlotWidth() / 2);
    ASSERT_GT(m.FirstSample(), 0);
    m.OnKey(K::PageDown, M::None);  // the doubled window would pass the end
    EXPECT_EQ(m.FirstSample(), 0);
    EXPECT_EQ(m.SamplesPerPixel(), std::min(2 * perColumn, whole));

    struct Case { int marker; K key; int cursorAfter; int markerAfter; };
    const Case cases[] = {
        {-1, K::Right, 500, 0},        // no marker: the first step sets it on sample 0
        {-1, K::Left, 500, -1},        // and there is none to move back
        {0, K::Left, 500, 0},          // not below 0
        {700, K::Left, 500, 699},
        {n - 3, K::Right, 500, n - 2},
        {n - 2, K::Right, 500, n - 2}, // not beyond n - 2
    };
    for (const Case& c : cases) {
        m.SetCursor(500);
        m.ClearMarker();
        if (c.marker >= 0)
            m.SetMarker(c.marker);
        m.OnKey(c.key, M::RightShift);
        EXPECT_EQ(m.Cursor(), c.cursorAfter) << c.marker;
        EXPECT_EQ(m.Marker(), c.markerAfter) << c.marker;
    }
    m.SetCursor(500);
    m.OnKey(K::Left, M::LeftShift);
    EXPECT_EQ(m.Cursor(), 499) << "the left Shift key still moves the cursor";
}

TEST(EnergyDecayGraph, ReadoutsAndTailReport) {
    const int fs = 1000, n = 1000;
    const std::vector<float> x = ExponentialDecay(fs, n, 0.5);
    EnergyDecayGraphModel m;
    m.ComputeMargins({0, 0, 800, 500}, 64, 16);
    m.Band.tail = 0;
    m.SetData(Header(fs, n), x.data());
    m.SetCursor(100);
    m.ClearMarker();
    EXPECT_EQ(m.CursorReadout(), "Cursor: -12.000 dB,  100.000 ms  ");
    EXPECT_EQ(m.GateReadout(), "");
    m.SetMarker(200);
    EXPECT_EQ(m.GateReadout(), "      Diff:   12.000 dB,   100.000 ms ");
    m.SetCursor(n - 1);
    EXPECT_NE(m.TailReport().find("peak level = "), std::string::npos);
    m.SetCursor(n + 5);  // held at the last sample
    EXPECT_EQ(m.Cursor(), n - 1);
    // The energy curve sums 64 samples a point; its last point is one sample's energy.
    const double last = m.EnergyCurve().back();
    char expected[96];
    std::snprintf(expected, sizeof expected, "Tail rms level = %4.2f dB,  peak level = %4.2f dB", last, last);
    EXPECT_EQ(m.TailReport(), expected);
}
