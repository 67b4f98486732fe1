/*
 * Checks the arithmetic that turns samples into pixels, zoom steps, axis ticks, readout texts and
 * responses to keys and mouse, without creating a window. The first test covers the
 * world-to-device mapping by itself; the others drive a model laid out for a fixed client area, so
 * their expected numbers follow from a plot of 1000 x 508 pixels at (83, 44) unless a test picks
 * another width. Steps within a test build on the zoom, view, cursor and marker left by the steps
 * before them, so inserting or reordering calls shifts later expectations.
 */
#include "ui/GraphModel.h"
#include "ui/PlotMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Client 1113 x 600 with "01234567" 80 x 16 pixels: margins c = 83, b = 48, t = 44 and a
// right margin of 30 leave a plot of 1000 x 508 pixels at (83, 44).
constexpr int kCx = 80;
constexpr int kCy = 16;

// Adds the fixed margins around plotWidth, so the plot comes out exactly that wide: 83 + 1000 + 30
// = 1113 by default. The model is given the vector's raw pointer, and the callers keep the vector
// in a local for as long as they use the model. At the default rate of 1000 one sample lasts 1 ms,
// which makes sample numbers and milliseconds equal.
GraphModel MakeModel(const std::vector<float>& data, int plotWidth = 1000, int sampleRate = 1000) {
    GraphModel m;
    m.ComputeMargins({0, 0, 83 + plotWidth + 30, 600}, kCx, kCy);
    m.SetData(data.data(), static_cast<int>(data.size()), sampleRate, 1.0f, true);
    return m;
}

// A sawtooth from 0 to 0.999 that restarts every 1000 samples. Neighbouring samples differ, so a
// curve point taken from the wrong index can show up as a wrong height.
std::vector<float> Ramp(int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(i % 1000) / 1000.0f;
    return v;
}

}  // namespace

TEST(PlotMapping, RoundsHalfPixelsAwayFromTheBottomLeftCorner) {
    PlotMapping map;
    map.SetDeviceRect(10, 20, 110, 220); // 100 x 200 pixels
    map.SetWorld(0, 0, 100, 200);       // 1 pixel per unit both ways, y up
    // Half a pixel is added to the distance from the left edge, then the fraction is cut: 10 +
    // trunc(50.0 + 0.5) = 60, while 50.5 gives 10 + 51 = 61.
    EXPECT_EQ(map.ToDeviceX(50.0), 60);
    EXPECT_EQ(map.ToDeviceX(50.5), 61);  // half a pixel right goes to the next pixel
    EXPECT_EQ(map.ToDeviceX(50.4), 60);
    // Y is measured up from the bottom edge at 220: 220 - trunc(100.0 + 0.5) = 120, and 100.5
    // gives 220 - 101 = 119.
    EXPECT_EQ(map.ToDeviceY(100.0), 120);
    EXPECT_EQ(map.ToDeviceY(100.5), 119); // half a pixel up goes away from the bottom
    EXPECT_EQ(map.ToDeviceY(100.4), 120);
    // Truncation toward zero: left of the window rounds toward the axis, not down.
    EXPECT_EQ(map.ToDeviceX(-3.0), 8);    // -3 + 0.5 -> trunc(-2.5) = -2
    EXPECT_DOUBLE_EQ(map.ToWorldX(60), 50.0);
    EXPECT_DOUBLE_EQ(map.ToWorldY(120), 100.0);
    EXPECT_DOUBLE_EQ(map.XScale(), 1.0);
    EXPECT_DOUBLE_EQ(map.YScale(), -1.0);

    // The new origin is given relative to the device rectangle, but the old one comes back in
    // absolute device pixels, here the rectangle's corner.
    const IntPoint old = map.SetOrigin(0, 100);
    EXPECT_EQ(old, (IntPoint{10, 20}));
    int px;
    int py;
    map.OffsetToDevice(5, -7, &px, &py);
    // 10 + 0 + 5 = 15 across and 20 + 100 - 7 = 113 down; offsets grow downwards, unlike world y.
    EXPECT_EQ(px, 15);
    EXPECT_EQ(py, 113); // relative to the vertical middle of the plot
    int dx;
    int dy;
    map.DeviceToOffset(px, py, &dx, &dy);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, -7);

    const PlotMapping fresh;
    EXPECT_EQ(fresh.DeviceRect(), (IntRect{0, 0, 100, 100}));
    // A mapping that has been given nothing spans one world unit over 100 pixels, with y negative
    // because world y points up.
    EXPECT_DOUBLE_EQ(fresh.XScale(), 100);
    EXPECT_DOUBLE_EQ(fresh.YScale(), -100);
}

TEST(GraphModel, MarginsFollowTheTextExtent) {
    const std::vector<float> data(4000, 0.0f);
    const GraphModel m = MakeModel(data);
    const GraphLayout& g = m.Layout();
    // The bottom edge is 600 - 48 = 552, which makes the plot 508 pixels high.
    EXPECT_EQ(g.plot, (IntRect{83, 44, 1083, 552}));
    EXPECT_EQ(g.right, (IntRect{1083, 0, 1113, 552}));
    EXPECT_EQ(g.left, (IntRect{0, 0, 83, 600}));
    EXPECT_EQ(g.bottom, (IntRect{83, 552, 1113, 600}));
    EXPECT_EQ(g.top, (IntRect{83, 0, 1113, 44}));
    EXPECT_EQ(g.readout, g.bottom);
    EXPECT_EQ(m.XGridOffsets(), (std::array<int, 5>{0, 200, 400, 600, 800}));
    // Seven lines lie 508 / 6 = 84 pixels apart, placed symmetrically about the middle at 254: 254
    // - 3 * 84 = 2 up to 506.
    EXPECT_EQ(m.YGridOffsets(), (std::array<int, 7>{2, 86, 170, 254, 338, 422, 506}));
}

TEST(GraphModel, ShortRecordStaysAtOneToOne) {
    const std::vector<float> data(500, 0.1f);
    GraphModel m = MakeModel(data);
    // Whole division: 500 samples on 1000 pixels give 0, which marks a record too short to zoom in
    // either direction.
    EXPECT_EQ(m.MaxSamplesPerPixel(), 0);
    m.ZoomIn();
    EXPECT_EQ(m.PixelsPerSample(), 1);
    EXPECT_EQ(m.SamplesPerPixel(), 1);
    EXPECT_FALSE(m.ZoomOut());
    EXPECT_EQ(m.FirstSample(), 0);
    EXPECT_EQ(m.LastSample(), 499);
    // The pixel right of the record selects its last sample, never one beyond it.
    EXPECT_TRUE(m.SetCursorAtPixel(900));
    EXPECT_EQ(m.Cursor(), 499);
}

TEST(GraphModel, ZoomStepsThroughPowersOfTwo) {
    const std::vector<float> data = Ramp(100000);
    GraphModel m = MakeModel(data);
    // 100000 samples / 1000 pixels: the zoom at which the whole record fits the plot.
    EXPECT_EQ(m.MaxSamplesPerPixel(), 100);
    for (int expected : {2, 4, 8}) {
        EXPECT_TRUE(m.ZoomIn());
        EXPECT_EQ(m.PixelsPerSample(), expected);
    }
    EXPECT_FALSE(m.ZoomIn());
    // Zooming out first undoes the magnification; samples per pixel stays at 1 until pixels per
    // sample is back at 1.
    for (int expected : {4, 2, 1}) {
        EXPECT_TRUE(m.ZoomOut());
        EXPECT_EQ(m.PixelsPerSample(), expected);
        EXPECT_EQ(m.SamplesPerPixel(), 1);
    }
    // The last step is cut to the maximum of 100 instead of going to 128, and zooming in from
    // there returns to the power of two below it, 64.
    for (int expected : {2, 4, 8, 16, 32, 64, 100}) {
        EXPECT_TRUE(m.ZoomOut());
        EXPECT_EQ(m.SamplesPerPixel(), expected);
    }
    EXPECT_FALSE(m.ZoomOut());
    EXPECT_TRUE(m.ZoomIn());
    EXPECT_EQ(m.SamplesPerPixel(), 64);
    EXPECT_TRUE(m.ZoomIn());
    EXPECT_EQ(m.SamplesPerPixel(), 32);

    m.SetZoom(1, 1);
    m.SetFirstSample(99500);
    // The furthest start is the record length less the samples the plot spans, less one: 100000 -
    // 1000 - 1 = 98999, so 99500 is pulled back.
    EXPECT_EQ(m.FirstSample(), 100000 - 1000 - 1);
    EXPECT_TRUE(m.ZoomOut()); // 2 samples per pixel: the view is pulled back to fit
    EXPECT_EQ(m.SamplesPerPixel(), 2);
    EXPECT_EQ(m.FirstSample(), 100000 - 2000 - 1);
    EXPECT_EQ(m.LastSample(), 99999);

    EXPECT_TRUE(m.ZoomAll());
    EXPECT_EQ(m.SamplesPerPixel(), 100);
    EXPECT_EQ(m.FirstSample(), 0);
}

TEST(GraphModel, ScrollStopsAtBothEnds) {
    const std::vector<float> data = Ramp(5000);
    GraphModel m = MakeModel(data);
    // The return value tells whether the view moved, so a zero step and a step back from sample 0
    // both give false.
    EXPECT_FALSE(m.Scroll(0));
    EXPECT_FALSE(m.Scroll(-1));
    EXPECT_TRUE(m.Scroll(40));
    EXPECT_EQ(m.FirstSample(), 40);
    // An oversized step is cut to the end and still counts as a move; only the next one, starting
    // from the end, returns false.
    EXPECT_TRUE(m.Scroll(100000));
    EXPECT_EQ(m.FirstSample(), 5000 - 1000 - 1);
    EXPECT_EQ(m.LastSample(), 4999);
    EXPECT_FALSE(m.Scroll(1));
    m.SetZoom(1, 4);
    m.SetFirstSample(0);
    EXPECT_TRUE(m.Scroll(3)); // n pixels move n x samples per pixel
    EXPECT_EQ(m.FirstSample(), 12);
}

TEST(GraphModel, ZoomToGate) {
    const std::vector<float> data = Ramp(100000);
    GraphModel m = MakeModel(data);
    m.ZoomAll();
    EXPECT_TRUE(m.ZoomToGate()); // no marker, zoomed out: back to 1:1
    EXPECT_EQ(m.SamplesPerPixel(), 1);
    EXPECT_EQ(m.PixelsPerSample(), 1);
    m.ZoomToGate(); // no marker at 1:1: the largest zoom
    EXPECT_EQ(m.PixelsPerSample(), 8);

    // The gate may be given in either order and the view starts at its lower end. 400 samples on
    // 1000 pixels allow 2 pixels each, since 4 would need 1600; 100 samples would allow 10, but 8
    // is the limit. 5000 samples take 6 per pixel, one more than 5000 / 1000. A gate near the end
    // of the record has its start pulled back to 98999, and an empty gate gets the largest zoom.
    struct Case { int cursor; int marker; int pps; int spp; int first; };
    for (Case c : {Case{1000, 1400, 2, 1, 1000}, Case{1400, 1000, 2, 1, 1000}, Case{1000, 1100, 8, 1, 1000},
                   Case{1000, 6000, 1, 6, 1000}, Case{99000, 99900, 1, 1, 100000 - 1000 - 1},
                   Case{500, 500, 8, 1, 500}, Case{0, 0, 8, 1, 0}}) {
        m.SetCursor(c.cursor);
        m.SetMarker(c.marker);
        EXPECT_TRUE(m.ZoomToGate());
        EXPECT_EQ(m.PixelsPerSample(), c.pps) << c.cursor << "-" << c.marker;
        EXPECT_EQ(m.SamplesPerPixel(), c.spp) << c.cursor << "-" << c.marker;
        EXPECT_EQ(m.FirstSample(), c.first) << c.cursor << "-" << c.marker;
    }
}

TEST(GraphModel, CursorAndMarkerFromPixels) {
    const std::vector<float> data = Ramp(100000);
    GraphModel m = MakeModel(data);
    m.SetZoom(4, 1);
    m.SetFirstSample(100);
    EXPECT_TRUE(m.SetCursorAtPixel(10));
    // Pixels within one sample's width select that sample: 100 + 10 / 4 = 102 in whole division.
    // The way back gives the sample's left pixel, 8, not the 10 that was clicked.
    EXPECT_EQ(m.Cursor(), 102);
    EXPECT_EQ(m.PixelOfSample(102), 8);
    m.SetZoom(1, 8);
    EXPECT_TRUE(m.SetMarkerAtPixel(10));
    // Zoomed out, the pixel counts eightfold: 100 + 10 * 8 = 180.
    EXPECT_EQ(m.Marker(), 180);
    EXPECT_FALSE(m.SetCursorAtPixel(-1));
    EXPECT_FALSE(m.SetCursorAtPixel(1001));
    // The plot's right edge itself is still accepted; 1001 is the first pixel refused.
    EXPECT_TRUE(m.SetCursorAtPixel(1000));
}

TEST(GraphModel, GainAndOffsetLimits) {
    const std::vector<float> data = Ramp(5000);
    GraphModel m = MakeModel(data);
    // A larger vertical scale means less gain. It starts at 512, the lowest gain, and nine
    // halvings bring it to 1.
    EXPECT_EQ(m.VerticalScale(), 512);
    EXPECT_FALSE(m.GainDown());
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(m.GainUp());
    EXPECT_EQ(m.VerticalScale(), 1);
    EXPECT_FALSE(m.GainUp());
    m.GainMin();
    EXPECT_EQ(m.VerticalScale(), 512);
    EXPECT_TRUE(m.OffsetUp());
    // One step is half a horizontal grid interval: 84 / 2 = 42 pixels.
    EXPECT_EQ(m.VerticalOffset(), (508 / 6) / 2);
    m.SetVerticalOffset(100000);
    // The offset is limited to 32767 less the plot height, 32259 here, and a step from that limit
    // returns false.
    EXPECT_EQ(m.VerticalOffset(), 32767 - 508);
    EXPECT_FALSE(m.OffsetUp());
    m.OffsetNull();
    EXPECT_EQ(m.VerticalOffset(), 0);
}

TEST(GraphModel, CurveScaleFollowsThePeak) {
    std::vector<float> data(2000, 0.0f);
    data[10] = 1.0f;
    data[11] = -0.5f;
    GraphModel m = MakeModel(data);
    // At the smallest gain the peak lies 64 pixels above the middle.
    EXPECT_EQ(m.CurveY(1.0f), -64);
    EXPECT_EQ(m.CurveY(-0.5f), 32);
    m.GainMax(); // 512 times more: clamped to the plot
    // 64 * 512 = 32768 pixels would be far outside, so the result stops at half the plot height,
    // 508 / 2 = 254.
    EXPECT_EQ(m.CurveY(1.0f), -254);

    std::vector<float> flat(2000, 0.0f);
    flat[3] = 0.01f; // a flat record is scaled as if its peak were 0.0625
    GraphModel f = MakeModel(flat);
    // 0.01 / 0.0625 * 64 = 10.24, which becomes 10 pixels; scaled by its own peak of 0.01 it would
    // be 64.
    EXPECT_EQ(f.CurveY(0.01f), -10);
}

// Compares the drawn extent of each tested column with a plain scan over its samples. The
// expectations come from the same data, so the test does not rest on which noise values the
// generator yields. The three steps are an odd one, a power of two, and 131, the most this record
// allows (131072 / 1000).
TEST(GraphModel, DecimatedCurveMatchesBruteForceMinMax) {
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> data(131072);
    for (float& v : data)
        v = noise(rng);
    GraphModel m = MakeModel(data);
    for (int spp : {3, 16, 131}) {
        m.SetZoom(1, spp);
        m.SetFirstSample(17);
        std::vector<IntPoint> points;
        m.BuildCurve(points);
        // Stops before the plot's last column, 999, and compares only columns with a full set of
        // samples behind them.
        const int columns = std::min(999, (m.LastSample() - m.FirstSample()) / spp);
        ASSERT_GT(columns, 100);
        for (int c = 0; c < columns; ++c) {
            float lo = data[static_cast<std::size_t>(m.FirstSample() + c * spp)];
            float hi = lo;
            for (int i = 0; i < spp; ++i) {
                const float v = data[static_cast<std::size_t>(m.FirstSample() + c * spp + i)];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // Start values that any real point replaces; a column without points keeps them and
            // fails the comparison.
            int top = 1 << 30;
            int bottom = -(1 << 30);
            for (const IntPoint& p : points)
                if (p.x == c) {
                    top = std::min(top, p.y);
                    bottom = std::max(bottom, p.y);
                }
            // Pixel rows grow downwards, so the highest sample gives the smallest y.
            EXPECT_EQ(top, m.CurveY(hi)) << "spp " << spp << " column " << c;
            EXPECT_EQ(bottom, m.CurveY(lo)) << "spp " << spp << " column " << c;
        }
        // Each column costs at most four points, whatever the record length.
        EXPECT_LE(points.size(), 4u * 1000u + 1u);
    }
}

TEST(GraphModel, OneToOneAndMagnifiedCurvesVisitEverySample) {
    const std::vector<float> data = Ramp(5000);
    GraphModel m = MakeModel(data);
    m.SetFirstSample(300);
    std::vector<IntPoint> points;
    m.BuildCurve(points);
    ASSERT_EQ(points.size(), 1000u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, static_cast<int>(i));
        EXPECT_EQ(points[i].y, m.CurveY(data[300 + i]));
    }
    m.SetZoom(8, 1);
    EXPECT_TRUE(m.ShowsSampleMarkers());
    m.BuildCurve(points);
    // 1000 pixels / 8 per sample = 125 points. Point 5 is sample 300 + 5 at x = 5 * 8.
    ASSERT_EQ(points.size(), 125u);
    EXPECT_EQ(points[5].x, 40);
    EXPECT_EQ(points[5].y, m.CurveY(data[305]));
    m.SetZoom(4, 1);
    EXPECT_FALSE(m.ShowsSampleMarkers());
}

TEST(GraphModel, AxesAndReadouts) {
    std::vector<float> data(5000, 0.0f);
    data[5] = 0.5f;
    data[7] = 1.0f;
    data[9] = 2.0e-4f;
    GraphModel m;
    m.ComputeMargins({0, 0, 1113, 600}, kCx, kCy);
    m.SetData(data.data(), 5000, 1000, 2.0f, true);
    m.Title = "Time record";
    // Peak 1: u = 512 / 32768 V per pixel, 254 pixels each way from the middle.
    EXPECT_EQ(m.TitleText(), "Time record ( V)");
    // One unit of data stands for 2 V and covers 64 pixels, so 254 pixels reach 254 / 64 * 2 =
    // 7.9375 V. The multiples of 2 inside that range run from -6 to 6, lowest first.
    const std::vector<AxisTick> y = m.YAxisTicks();
    ASSERT_EQ(y.size(), 7u); // 7.9375 V each way, step 2
    EXPECT_EQ(y.front().label, "-6.0");
    EXPECT_EQ(y[3].label, "0.0");
    EXPECT_EQ(y[3].pixel, 298); // the middle of the plot
    EXPECT_EQ(y.back().label, "6.0");

    const std::vector<AxisTick> x = m.XAxisTicks();
    // Ten ticks at a step of 100 run from 0 to 900; the right end at 1000 gets none.
    ASSERT_EQ(x.size(), 10u); // 0 .. 1000 ms at 1 ms per sample, step 100
    EXPECT_EQ(x[1].label, "100");
    EXPECT_EQ(x[1].pixel, 183);
    m.SetTimeAxis(false);
    m.SetZoom(1, 2);
    const std::vector<AxisTick> samples = m.XAxisTicks();
    // 2000 samples are shown with a step of 400. Counted in samples, neither end gets a tick, so
    // the labels start at 400 and stop at 1600.
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0].label, "400");
    EXPECT_EQ(samples[3].label, "1600");
    EXPECT_EQ(m.ZoomLabel(), "Zoom 1:2");
    EXPECT_EQ(m.XUnitText(), "samples");

    // The readouts below still give milliseconds next to the sample number although the axis was
    // switched to samples. The voltage unit follows the value: 2.0e-4 * 2 V reads as 400 uV, and
    // zero ends up in the smallest unit, nV.
    m.SetCursor(5);
    EXPECT_EQ(m.CursorReadout(), "Cursor: 1000.000 mV,    5.000 ms  (5) "); // 0.5 x 2 V is not above 1 V
    m.SetCursor(7);
    EXPECT_EQ(m.CursorReadout(), "Cursor:   2.000 V,    7.000 ms  (7) ");
    m.SetCursor(9);
    EXPECT_EQ(m.CursorReadout(), "Cursor: 400.000 uV,    9.000 ms  (9) ");
    m.SetCursor(0);
    EXPECT_EQ(m.CursorReadout(), "Cursor:   0.000 nV,    0.000 ms  (0) ");
    EXPECT_EQ(m.GateReadout(), "");
    m.SetMarker(12);
    // The gate is the distance from cursor to marker, 12 - 0 samples; without a marker the text is
    // empty.
    EXPECT_EQ(m.GateReadout(), "      Gate:   12.000 ms  (12) ");
}

TEST(GraphModel, KeysFollowTheKeyTable) {
    using K = GraphModel::Key;
    using M = GraphModel::Modifier;
    using R = GraphModel::Repaint;
    const std::vector<float> data = Ramp(5000);
    GraphModel m = MakeModel(data);
    // The return value tells the caller how much to repaint; None means the key changed nothing.
    EXPECT_EQ(m.OnKey(K::PageUp, M::None), R::Redraw);
    EXPECT_EQ(m.PixelsPerSample(), 2);
    EXPECT_EQ(m.OnKey(K::PageDown, M::RightShift), R::Redraw);
    EXPECT_EQ(m.PixelsPerSample(), 1);
    // Left moves the curve left, so the first sample shown goes up. With Ctrl the step is 40
    // pixels, which is 40 samples at 1:1.
    EXPECT_EQ(m.OnKey(K::Left, M::None), R::Redraw);
    EXPECT_EQ(m.FirstSample(), 1);
    EXPECT_EQ(m.OnKey(K::Left, M::Ctrl), R::Redraw);
    EXPECT_EQ(m.FirstSample(), 41);
    EXPECT_EQ(m.OnKey(K::Right, M::Ctrl), R::Redraw);
    EXPECT_EQ(m.FirstSample(), 1);

    m.SetCursor(2);
    // Left Shift moves the cursor; Right Shift moves the marker if there is one and the cursor
    // otherwise. The cursor stops at 1, whereas the marker can go down to 0.
    m.OnKey(K::Left, M::LeftShift);
    EXPECT_EQ(m.Cursor(), 1);
    EXPECT_EQ(m.OnKey(K::Left, M::LeftShift), R::None); // not below 1
    EXPECT_EQ(m.OnKey(K::Right, M::RightShift), R::Redraw); // no marker: the cursor moves
    EXPECT_EQ(m.Cursor(), 2);
    EXPECT_EQ(m.OnKey(K::Insert, M::None), R::None);
    EXPECT_FALSE(m.HasMarker());
    // Ctrl+Insert sets the marker at the cursor's sample, 2 here; Insert alone does nothing.
    EXPECT_EQ(m.OnKey(K::Insert, M::Ctrl), R::Invalidate);
    EXPECT_EQ(m.Marker(), 2);
    m.OnKey(K::Right, M::RightShift);
    EXPECT_EQ(m.Marker(), 3);
    EXPECT_EQ(m.Cursor(), 2);
    m.OnKey(K::Left, M::RightShift);
    m.OnKey(K::Left, M::RightShift);
    m.OnKey(K::Left, M::RightShift);
    EXPECT_EQ(m.Marker(), 0);
    EXPECT_EQ(m.OnKey(K::Left, M::RightShift), R::None); // not below 0
    EXPECT_EQ(m.OnKey(K::Delete, M::Ctrl), R::Invalidate);
    EXPECT_FALSE(m.HasMarker());
    // Without Ctrl, Delete resets the cursor to sample 0 and leaves the marker to Ctrl+Delete.
    EXPECT_EQ(m.OnKey(K::Delete, M::None), R::Invalidate);
    EXPECT_EQ(m.Cursor(), 0);

    EXPECT_EQ(m.OnKey(K::Up, M::None), R::Redraw);
    EXPECT_EQ(m.VerticalScale(), 256);
    EXPECT_EQ(m.OnKey(K::Down, M::LeftShift), R::Redraw);
    EXPECT_EQ(m.VerticalScale(), 512);
    m.OnKey(K::Down, M::Ctrl);
    // Ctrl+Down raises the offset by the same 42 pixels as OffsetUp(); two steps the other way
    // then end at 42 - 84 = -42.
    EXPECT_EQ(m.VerticalOffset(), 42);
    m.OnKey(K::Up, M::Ctrl);
    m.OnKey(K::Up, M::Ctrl);
    EXPECT_EQ(m.VerticalOffset(), -42);
}

TEST(GraphModel, MouseDragsAndClicks) {
    const std::vector<float> data = Ramp(5000);
    GraphModel m = MakeModel(data);
    // Positions are client pixels, so 83, the plot's left edge, is added to reach a given plot
    // pixel.
    EXPECT_TRUE(m.OnLeftDown(83 + 250, 300));
    EXPECT_EQ(m.DragMode(), GraphModel::Drag::Cursor);
    EXPECT_EQ(m.Cursor(), 250);
    EXPECT_TRUE(m.OnMouseMove(83 + 300, 300));
    EXPECT_EQ(m.Cursor(), 300);
    m.OnButtonUp();
    EXPECT_EQ(m.DragMode(), GraphModel::Drag::None);

    EXPECT_TRUE(m.OnRightDown(83 + 100, 300));
    EXPECT_EQ(m.Marker(), 100);
    m.OnButtonUp();
    EXPECT_TRUE(m.OnRightDoubleClick(83 + 10, 300));
    EXPECT_FALSE(m.HasMarker());

    EXPECT_TRUE(m.TimeAxis());
    // Each right press in the bottom margin toggles between time and samples.
    m.OnRightDown(500, 580); // bottom margin
    EXPECT_FALSE(m.TimeAxis());
    m.OnRightDown(500, 580);
    EXPECT_TRUE(m.TimeAxis());

    // Panning in the bottom margin scrolls by the distance moved.
    m.OnLeftDown(500, 580);
    EXPECT_EQ(m.DragMode(), GraphModel::Drag::PanX);
    m.OnMouseMove(450, 580);
    EXPECT_EQ(m.FirstSample(), 50);
    m.OnButtonUp();

    // Dragging the cursor out of the plot on the left scrolls back while it goes further out.
    m.OnLeftDown(83 + 5, 300);
    m.OnMouseMove(70, 300);
    // The view began at 50. One move event scrolls one sample, though the mouse is already 13
    // pixels outside, and the cursor sticks to the first sample shown.
    EXPECT_EQ(m.FirstSample(), 49);
    EXPECT_EQ(m.Cursor(), 49);
    m.OnMouseMove(60, 300);
    EXPECT_EQ(m.FirstSample(), 48);
    m.OnMouseMove(65, 300); // coming back scrolls forward
    // The direction comes from the previous mouse position: 60 to 65 is a move to the right,
    // although both lie outside the plot.
    EXPECT_EQ(m.FirstSample(), 49);
    m.OnButtonUp();

    // Vertical pan in the left margin.
    m.OnLeftDown(10, 300);
    m.OnMouseMove(10, 320);
    EXPECT_EQ(m.VerticalOffset(), 20);
}

TEST(GraphModel, SizedCopyFitsTheShownRange) {
    const std::vector<float> data = Ramp(10000);
    struct Case { int plotWidth; int newWidth; int pps; int spp; };
    // 600 shown samples on 1500 pixels: 2 pixels per sample would leave 300 pixels empty,
    // more than a twentieth, so 1 pixel per sample.
    for (Case c : {Case{600, 1500, 1, 1}, Case{600, 1250, 2, 1}, Case{1000, 300, 1, 4}, Case{1000, 500, 1, 2}}) {
        // On 1250 pixels, 2 per sample leave 50 empty, less than a twentieth (62.5), so 2 is kept.
        // When shrinking, samples per pixel round up: 1000 samples on 300 pixels take 4, as 3
        // would show only 900.
        GraphModel m = MakeModel(data, c.plotWidth);
        // Read before the fit, which changes it: the height goes from 508 to 254.
        const float unit = m.AmplitudeUnit();
        m.FitZoomToPlot(c.newWidth, 254);
        EXPECT_EQ(m.PixelsPerSample(), c.pps) << c.plotWidth << "->" << c.newWidth;
        EXPECT_EQ(m.SamplesPerPixel(), c.spp) << c.plotWidth << "->" << c.newWidth;
        EXPECT_FLOAT_EQ(m.AmplitudeUnit(), unit * 2); // half the height: twice the units per pixel
    }
}

