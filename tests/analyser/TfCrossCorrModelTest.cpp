// tests/analyser/TfCrossCorrModelTest.cpp — the delay-estimation graph: delay, accept
// decisions, navigation limits and lag labels.
#include "analyser/TfCrossCorrModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// conj(A) B for a measured channel that is the reference `delay` samples late.
std::vector<float> DelayedCrossSpectrum(int n, int delay, float polarity = 1) {
    std::vector<float> g(std::size_t(n), 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        const double phase = -2 * M_PI * k * delay / n;
        g[std::size_t(2 * k)] = float(polarity * std::cos(phase));
        g[std::size_t(2 * k + 1)] = float(polarity * std::sin(phase));
    }
    return g;
}

}  // namespace

TEST(TfCrossCorrModel, DelayAndAccept) {
    struct Case { int delay; float polarity; bool silent; bool accepted; const char* message; const char* edit; };
    for (Case c : {Case{0, 1, false, true, "", "0.000"}, Case{48, 1, false, true, "", "1.000"},
                   Case{48, -1, false, true, "", "1.000"},
                   Case{-48, 1, false, false, "Warning: Delay negative!\r\nExchange channels!", "-1.000"},
                   Case{0, 1, true, false, "Error:Low cross-correlation", "-170.667"}}) {
        const int n = 16384;
        std::vector<float> r(n);
        TfCrossCorrModel m(r.data());
        const std::vector<float> g = c.silent ? std::vector<float>(n, 0.0f) : DelayedCrossSpectrum(n, c.delay, c.polarity);
        m.ComputeFromCrossSpectrum(g.data(), n, 48000);
        const TfCrossCorrModel::AcceptDecision d = m.Accept();
        EXPECT_EQ(d.accepted, c.accepted) << c.delay;
        EXPECT_EQ(d.message, c.message) << c.delay;
        EXPECT_EQ(m.DelayEditText(), c.edit) << c.delay;
        if (d.accepted) {
            EXPECT_FLOAT_EQ(d.delayMs, c.delay / 48.0f);
        }
    }
}

TEST(TfCrossCorrModel, TextsOfTheGraph) {
    const int n = 16384;
    std::vector<float> r(n);
    TfCrossCorrModel m(r.data());
    m.SetPlotSize(600, 300);
    const std::vector<float> g = DelayedCrossSpectrum(n, 48);
    m.ComputeFromCrossSpectrum(g.data(), n, 48000);
    EXPECT_EQ(m.DelayText(), "Est. delay: 48 samples (1.00 ms)");
    EXPECT_EQ(m.XLabel(0), " -170.67");      // the whole record from its left edge
    EXPECT_EQ(m.ZoomText(), "Zoom 1:27");
    m.ToggleUnits();
    EXPECT_EQ(m.XLabel(0), "-8192");
    m.SetCursor(n / 2); // Home: zero lag
    EXPECT_EQ(m.CursorText(), "Cursor: -0.000122,    0.000 ms  (0) "); // -2/(n-2) off the peak
    m.SetCursor(n / 2 + 48);
    EXPECT_EQ(m.CursorText(), "Cursor: 1.000000,    1.000 ms  (48) ");
    m.SetMarker(n / 2);
    EXPECT_EQ(m.MarkerText(), "      Gate:    1.000 ms  (48) ");
    EXPECT_EQ(m.YLabel(150), "0.0000");
    EXPECT_EQ(m.YLabel(100), "0.7812"); // 50 px above the middle at g = 512
    // Export: the header and one normalised value a lag.
    const std::vector<std::string> lines = m.ExportLines();
    ASSERT_EQ(lines.size(), std::size_t(n + 3));
    EXPECT_EQ(lines[1], "NumSamples = 16384");
    EXPECT_EQ(lines[2], "SamplingRate = 48000 Hz");
    EXPECT_EQ(lines[3 + n / 2 + 48], "1.000000E+00");
}

TEST(TfCrossCorrModel, NavigationLimits) {
    const int n = 16384;
    std::vector<float> r(n);
    TfCrossCorrModel m(r.data());
    m.SetPlotSize(512, 300);
    const std::vector<float> g = DelayedCrossSpectrum(n, 5);
    m.ComputeFromCrossSpectrum(g.data(), n, 48000);
    // The whole record: no zoom out, no scroll back; zoom in halves q down to 1, then z up to 8.
    EXPECT_EQ(m.SamplesPerColumn(), 32);
    EXPECT_FALSE(m.ZoomOut());
    EXPECT_FALSE(m.Scroll(-40));
    std::vector<std::pair<int, int>> steps;
    while (m.ZoomIn())
        steps.emplace_back(m.SamplesPerColumn(), m.PixelsPerSample());
    const std::vector<std::pair<int, int>> want = {{16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}};
    EXPECT_EQ(steps, want);
    EXPECT_FALSE(m.ZoomIn()); // Page Up at z = 8 changes nothing
    EXPECT_TRUE(m.ZoomOut());
    EXPECT_EQ(m.PixelsPerSample(), 4);
    // Scrolling stops at the record's end.
    ASSERT_TRUE(m.ZoomWhole());
    m.ZoomIn();
    while (m.Scroll(40)) {}
    EXPECT_EQ(m.LastVisible(), n - 1);
    // Gain between 1 and 512.
    EXPECT_FALSE(m.GainDown());
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(m.GainUp());
    EXPECT_FALSE(m.GainUp());
    EXPECT_EQ(m.Gain(), 1);
}

TEST(TfCrossCorrModel, ZoomToCursorAndMarker) {
    const int n = 16384;
    std::vector<float> r(n);
    TfCrossCorrModel m(r.data());
    m.SetPlotSize(512, 300);
    const std::vector<float> g = DelayedCrossSpectrum(n, 5);
    m.ComputeFromCrossSpectrum(g.data(), n, 48000);
    struct Case { int cursor; int marker; int q; int z; int first; };
    for (Case c : {Case{8000, 8000, 1, 8, 8000},  // one sample: the closest look, no division by zero
                   Case{8000, 8100, 1, 5, 8000}, Case{8100, 8000, 1, 5, 8000}, Case{0, 16383, 32, 1, 0},
                   Case{16000, 16380, 1, 1, 16384 - 512}}) {
        m.ZoomWhole();
        m.SetCursor(c.cursor);
        m.SetMarker(c.marker);
        m.ZoomToCursorAndMarker();
        EXPECT_EQ(m.SamplesPerColumn(), c.q) << c.cursor << " " << c.marker;
        EXPECT_EQ(m.PixelsPerSample(), c.z) << c.cursor << " " << c.marker;
        EXPECT_EQ(m.FirstVisible(), c.first) << c.cursor << " " << c.marker;
    }
    // Without a marker the button toggles between 1:1 and the closest look.
    m.SetMarker(-1);
    m.ZoomWhole();
    m.ZoomToCursorAndMarker();
    EXPECT_EQ(m.PixelsPerSample(), 1);
    EXPECT_EQ(m.SamplesPerColumn(), 1);
    m.ZoomToCursorAndMarker();
    EXPECT_EQ(m.PixelsPerSample(), 8);
}
