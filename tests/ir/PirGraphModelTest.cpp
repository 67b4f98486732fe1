// The impulse-response view's numbers: load placement, unit prefixes, read-outs, the key
// table with left and right Shift, zoom arithmetic and the gate-coloured curve.
#include "ir/PirGraphModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

// A model with a plot of `width` x `height` pixels: client (0,0)-(width + 59 + 42, ...)
// with "01234567" 56 x 14 pixels gives a plot 59 pixels in and 42 from the right edge.
PirGraphModel MakeModel(const std::vector<float>& samples, int width = 500, int height = 400, int rate = 48000,
                        int kind = 1, int onLoad = 0, int headerCursor = 0, int headerMarker = -1) {
    // The margins are computed before the record is loaded, so the plot already has its size when
    // the load places the view.
    PirGraphModel m;
    const int cx = 56, cy = 14;
    // Integer division: 28 + 42 / 4 = 38 pixels above the plot. With 42 below it and a plot of
    // 400, the client area is 480 high; its width is 59 + 500 + 42 = 601.
    const int top = 2 * cy + (3 * cy) / 4;
    m.ComputePirMargins({0, 0, cx + 3 + width + (3 * cx) / 4, top + height + 3 * cy}, cx, cy);
    m.LoadRecord(samples.data(), static_cast<int>(samples.size()), rate, kind, headerCursor, headerMarker, onLoad);
    return m;
}

// A peak position outside the record leaves it all zeros.
std::vector<float> Impulse(int count, int peakAt, float peak = 1.0f) {
    std::vector<float> s(static_cast<std::size_t>(count), 0.0f);
    if (peakAt >= 0 && peakAt < count)
        s[static_cast<std::size_t>(peakAt)] = peak;
    return s;
}

}  // namespace

TEST(PirGraphModel, PlotLeavesTheWiderRightMargin) {
    const PirGraphModel m = MakeModel(Impulse(1000, 10));
    EXPECT_EQ(m.PlotWidth(), 500);
    EXPECT_EQ(m.PlotHeight(), 400);
    EXPECT_EQ(m.Layout().plot.left, 59);
    // The right margin begins exactly where the plot ends, with neither gap nor overlap.
    EXPECT_EQ(m.Layout().right.left, m.Layout().plot.right);
}

// An impulse response opens with the view 300 samples ahead of its peak when the peak lies far
// enough in: 5000 - 300 = 4700, and 301 gives 1. Otherwise the view starts at sample 0.
TEST(PirGraphModel, LoadPutsTheViewBeforeThePeak) {
    struct Case { int count, peakAt, first; };
    const Case cases[] = {
        {65536, 250, 0},      // peak too close to the start
        {6000, 5000, 0},      // 5000 > 6000 - 1000
        {65536, 5000, 4700},  // 300 samples before the peak
        {65536, 301, 1},
        {65536, 300, 0},      // the test is strictly above 300
    };
    for (const Case& c : cases) {
        const std::vector<float> s = Impulse(c.count, c.peakAt, 0.5f);
        const PirGraphModel m = MakeModel(s);
        EXPECT_EQ(m.PeakIndex(), c.peakAt);
        EXPECT_EQ(m.FirstSample(), c.first) << c.count << " " << c.peakAt;
    }
    const std::vector<float> record = Impulse(65536, 5000);
    // The peak at 5000 would give 4700 for kind 1, so the 0 here comes from the record kind alone.
    EXPECT_EQ(MakeModel(record, 500, 400, 48000, 0).FirstSample(), 0);  // a signal record starts at 0
}

TEST(PirGraphModel, LoadOptionPlacesCursorAndMarker) {
    // Option 0 sets the cursor to 0 and removes the marker, option 1 sets the cursor 10 samples
    // before the peak (500 - 10 = 490), and option 2 takes both from the header. A marker of -1
    // means there is none.
    struct Case { int kind, option, peakAt, headerCursor, headerMarker, cursor, marker; };
    const Case cases[] = {
        {1, 0, 500, 77, 88, 0, -1},
        {1, 1, 500, 77, 88, 490, -1},
        {1, 1, 4, 77, 88, 0, -1},       // -6 lies outside the record
        {1, 2, 500, 77, 88, 77, 88},
        {1, 2, 500, 5000, 88, 0, 88},   // a header cursor behind the end goes to 0
        {1, 2, 500, 77, 1000, 77, -1},  // a marker behind the end is removed
        {0, 1, 500, 77, 88, 0, -1},     // a signal record starts at 0 with option 1
        {0, 2, 500, 77, 88, 77, 88},
    };
    for (const Case& c : cases) {
        // With 1000 samples the last valid position is 999, so the header marker of 1000 is the
        // first one outside.
        const std::vector<float> s = Impulse(1000, c.peakAt);
        const PirGraphModel m = MakeModel(s, 500, 400, 48000, c.kind, c.option, c.headerCursor, c.headerMarker);
        EXPECT_EQ(m.Cursor(), c.cursor) << c.kind << " " << c.option << " " << c.peakAt;
        EXPECT_EQ(m.Marker(), c.marker) << c.kind << " " << c.option << " " << c.peakAt;
    }
}

// Option 7 is none of the known ones. The positions from the earlier load then survive as long as
// they fit the new record.
TEST(PirGraphModel, AnUnknownLoadOptionKeepsCursorAndMarkerInsideTheNewRecord) {
    const std::vector<float> longRecord = Impulse(1000, 10);
    const std::vector<float> shortRecord = Impulse(100, 10);
    PirGraphModel m = MakeModel(longRecord, 500, 400, 48000, 1, 2, 400, 600);
    // The header values 0 and -1 differ from the kept 400 and 600, so the test would notice if
    // they were used.
    m.LoadRecord(longRecord.data(), 1000, 48000, 1, 0, -1, 7);
    EXPECT_EQ(m.Cursor(), 400);
    EXPECT_EQ(m.Marker(), 600);
    // Both 400 and 600 lie behind the end of 100 samples: the cursor falls back to 0 and the
    // marker is removed.
    m.LoadRecord(shortRecord.data(), 100, 48000, 1, 0, -1, 7);
    EXPECT_EQ(m.Cursor(), 0);
    EXPECT_EQ(m.Marker(), -1);
}

TEST(PirGraphModel, LoadResetsZoomGainAndOffset) {
    const std::vector<float> s = Impulse(65536, 1000);
    PirGraphModel m = MakeModel(s);
    // Zoom, gain and offset are moved away from their defaults first; without that the checks
    // would pass even if the load reset nothing.
    m.ZoomAll();
    m.GainUp();
    m.OffsetUp();
    m.LoadRecord(s.data(), 65536, 48000, 1, 0, -1, 0);
    EXPECT_EQ(m.PixelsPerSample(), 1);
    EXPECT_EQ(m.SamplesPerPixel(), 1);
    EXPECT_EQ(m.VerticalScale(), 512);
    EXPECT_EQ(m.VerticalOffset(), 0);
}

TEST(PirGraphModel, AmplitudeScaleFollowsThePeak) {
    const std::vector<float> zeros(1000, 0.0f);
    const PirGraphModel flat = MakeModel(zeros);
    // A silent record gets a floor of 1e-9 as its peak, which keeps the amplitude unit above zero,
    // so a sample can still be divided by it.
    EXPECT_FLOAT_EQ(flat.PeakMagnitude(), 1e-9f);
    EXPECT_FLOAT_EQ(flat.AmplitudeUnit(), 1e-9f / 32767.0f);
    EXPECT_EQ(flat.CurveY(0.0f), 0);

    const std::vector<float> s = Impulse(1000, 100, -0.25f);
    // The unit is the peak's magnitude / 32767, so a negative peak sets the scale just as a
    // positive one does. Pixels count downwards, so the sample -0.25 lies at +63.
    PirGraphModel m = MakeModel(s);
    // At scale 512 the peak lies trunc(32767 / 512) = 63 pixels from the middle.
    EXPECT_EQ(m.CurveY(-0.25f), 63);
    EXPECT_EQ(m.CurveY(0.25f), -63);
    m.GainMax();  // 32767 pixels away: held at the plot's edge
    // The plot is 400 pixels high, so its edges lie 200 pixels from the middle.
    EXPECT_EQ(m.CurveY(0.25f), -200);
    EXPECT_EQ(m.CurveY(-0.25f), 200);
}

TEST(PirGraphModel, AxisPrefixes) {
    struct Case { double magnitude; const char* prefix; double factor; };
    // A magnitude exactly on a limit takes the smaller unit: 1000 has no prefix while 1001 gets K,
    // and 1.0 is already shown in milli. The factor turns volts into the prefixed unit: 0.0011 x
    // 1e3 = 1.1 mV.
    const Case cases[] = {
        {2e6, "M", 1e-6}, {1e6, "K", 1e-3}, {1001, "K", 1e-3}, {1000, "", 1},   {1.5, "", 1},
        {1.0, "m", 1e3},  {0.0011, "m", 1e3}, {0.001, "u", 1e6}, {1e-6, "n", 1e9}, {1e-9, "p", 1e12},
        {0, "p", 1e12},
    };
    for (const Case& c : cases) {
        std::string prefix;
        double factor = 0;
        AmplitudeAxisPrefix(c.magnitude, &prefix, &factor);
        EXPECT_EQ(prefix, c.prefix) << c.magnitude;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.magnitude;
    }
}

TEST(PirGraphModel, TitleNamesTheRecordKindAndUnit) {
    // Peak 32767 / 512 / 200 V puts the top of a 400-pixel plot at exactly 1 V: "mV".
    const float peak = 32767.0f / 512.0f / 200.0f;
    const std::vector<float> s = Impulse(1000, 100, peak);
    PirGraphModel ir = MakeModel(s);
    double top, bottom;
    ir.VerticalRangeVolts(&top, &bottom);
    ASSERT_NEAR(top, 1.0, 1e-6);
    std::string prefix;
    double factor;
    // The top may land a rounding error above or below 1 V, and the limit lies exactly there, so
    // the prefix is derived from the computed value instead of being written out.
    AmplitudeAxisPrefix(top, &prefix, &factor);
    EXPECT_EQ(ir.TitleText(), "Impulse response (" + prefix + "V/V)");
    ir.GainMax();  // 1/512 of that range
    // 1 V / 512 is about 0.00195 V, well inside the milli range, so here the text can be fixed.
    EXPECT_EQ(ir.TitleText(), "Impulse response (mV/V)");
    ir.ToggleAmplitudeUnit();
    EXPECT_EQ(ir.TitleText(), "Impulse response (x LSB/V)");

    // The top lies at peak * 512 * 200 / 32767: 6.25 V for a peak of 2, 1250 V for 400.
    const std::vector<float> two = Impulse(1000, 100, 2.0f);
    EXPECT_EQ(MakeModel(two, 500, 400, 48000, 0).TitleText(), "Time record (V)");
    const std::vector<float> big = Impulse(1000, 100, 400.0f);
    EXPECT_EQ(MakeModel(big, 500, 400, 48000, 0).TitleText(), "Time record (KV)");
}

TEST(PirGraphModel, ReadoutTexts) {
    std::vector<float> s(2000, 0.0f);
    // The samples are chosen so that each unit from V down to nV appears once the cursor stands on
    // them.
    s[441] = 0.0123f;
    s[100] = -2.5f;
    s[200] = 4e-6f;
    s[300] = 5e-7f;
    struct Case { int cursor, marker; bool metres; const char* text; };
    // Time is index / rate: 441 / 44100 = 10 ms. The gate is the distance between cursor and
    // marker in either order: 882 - 441 and 441 - 0 both give 441 samples. In metres it is 0.01 s
    // x 344 m/s = 3.44 m, printed as 344.00 cm.
    const Case cases[] = {
        {441, -1, false, "Cursor: 12.300 mV, 10.000ms (441)"},
        {100, -1, false, "Cursor: -2.500 V, 2.268ms (100)"},
        {200, -1, false, "Cursor: 4.000 uV, 4.535ms (200)"},
        {300, -1, false, "Cursor: 500.000 nV, 6.803ms (300)"},
        {441, 882, false, "Cursor: 12.300 mV, 10.000ms (441)  Gate: 10.000ms (441)"},
        {441, 0, true, "Cursor: 12.300 mV, 10.000ms (441)  Gate: 10.000ms (344.00 cm@344m/s)"},
    };
    for (const Case& c : cases) {
        PirGraphModel m = MakeModel(s, 500, 400, 44100);
        m.SetCursor(c.cursor);
        m.SetMarker(c.marker);
        m.SetGateInMetres(c.metres, 344.0f);
        EXPECT_EQ(m.CursorReadout(), c.text) << c.cursor << " " << c.marker;
    }
}

TEST(PirGraphModel, OverlayIsReadOutOnlyAtTheRecordsRate) {
    std::vector<float> s(2000, 0.0f);
    s[441] = 0.0123f;
    std::vector<float> overlay(1000, 0.0f);
    overlay[441] = -0.005f;
    PirGraphModel m = MakeModel(s, 500, 400, 44100);
    m.SetCursor(441);
    // At another rate the same index means another time: 441 samples are 10 ms at 44100 Hz but
    // about 9.2 ms at 48000 Hz. The overlay is then neither read out nor drawn.
    m.SetOverlay(overlay.data(), 1000, 48000);
    EXPECT_FALSE(m.HasDrawableOverlay());
    EXPECT_EQ(m.CursorReadout(), "Cursor: 12.300 mV, 10.000ms (441)");
    EXPECT_TRUE(m.OverlayCurve().Strokes.empty());

    m.SetOverlay(overlay.data(), 1000, 44100);
    EXPECT_TRUE(m.HasDrawableOverlay());
    EXPECT_EQ(m.CursorReadout(), "Crs:12.300mV (-5.000mV), 10.000ms (441)");
    EXPECT_FALSE(m.OverlayCurve().Strokes.empty());
    // Sample 1500 exists in the record of 2000 but not in the overlay of 1000.
    m.SetCursor(1500);  // behind the overlay's end: the plain read-out
    // rfind with position 0 tests just the start of the text, which is enough to tell the plain
    // form from the one with the overlay value.
    EXPECT_EQ(m.CursorReadout().rfind("Cursor: ", 0), 0u);
}

TEST(PirGraphModel, KeyTable) {
    using K = PirKey;
    using R = PirKeyResult;
    // The flags stand for Ctrl, left Shift and right Shift, in this order. The two Shift keys are
    // kept apart because left moves the cursor and right moves the marker.
    const PirKeyModifiers none{}, ctrl{true, false, false}, left{false, true, false}, right{false, false, true},
        both{false, true, true};
    struct Case { int count, cursor, marker; K key; PirKeyModifiers mods; int newCursor, newMarker; R result; const char* what; };
    // Home aims at sample 300 and takes the last sample if the record is shorter: 199 of 200.
    // Single steps stop at 0 on the left and at count - 2 on the right, which is 998 for 1000
    // samples.
    const Case cases[] = {
        {1000, 50, -1, K::Home, none, 300, -1, R::Invalidate, "Home"},
        {1000, 50, -1, K::Home, left, 300, -1, R::Invalidate, "Shift+Home as plain"},
        {1000, 50, -1, K::Home, ctrl, 50, 300, R::Invalidate, "Ctrl+Home sets the marker"},
        {200, 50, -1, K::Home, none, 199, -1, R::Invalidate, "Home on a short record"},
        {200, 50, -1, K::Home, ctrl, 50, 199, R::Invalidate, "Ctrl+Home on a short record"},
        {1000, 5, -1, K::Left, left, 4, -1, R::Redraw, "left Shift moves the cursor"},
        {1000, 1, -1, K::Left, left, 0, -1, R::Redraw, "down to sample 0"},
        {1000, 0, -1, K::Left, left, 0, -1, R::Redraw, "not below 0"},
        {1000, 5, 10, K::Left, right, 5, 9, R::Redraw, "right Shift moves the marker"},
        {1000, 5, 0, K::Left, right, 5, 0, R::Redraw, "marker not below 0"},
        {1000, 5, -1, K::Left, right, 4, -1, R::Redraw, "right Shift without marker moves the cursor"},
        {1000, 5, 10, K::Left, both, 4, 10, R::Redraw, "left Shift is tested first"},
        {1000, 997, -1, K::Right, left, 998, -1, R::Redraw, "right with left Shift"},
        {1000, 998, -1, K::Right, left, 998, -1, R::Redraw, "cursor stops at count - 2"},
        {1000, 5, 998, K::Right, right, 5, 998, R::Redraw, "marker stops at count - 2"},
        {1000, 5, 10, K::Right, right, 5, 11, R::Redraw, "marker right"},
        {1000, 40, -1, K::Insert, ctrl, 40, 40, R::Invalidate, "Ctrl+Insert marks the cursor"},
        {1000, 40, -1, K::Insert, none, 40, -1, R::Invalidate, "Insert alone"},
        {1000, 40, 60, K::Delete, none, 0, 60, R::Invalidate, "Delete: cursor to 0"},
        {1000, 40, 60, K::Delete, ctrl, 40, -1, R::Invalidate, "Ctrl+Delete clears the marker"},
        {1000, 40, 60, K::F4, none, 40, 60, R::Swallowed, "F4"},
        {1000, 40, 60, K::F5, ctrl, 40, 60, R::Swallowed, "F5"},
        {1000, 40, 60, K::F6, left, 40, 60, R::Swallowed, "F6"},
        {1000, 40, 60, K::F12, none, 40, 60, R::Swallowed, "F12 alone does nothing"},
        {1000, 40, 60, K::F12, ctrl, 40, 60, R::Swallowed, "Ctrl+F12 does nothing"},
        {1000, 40, 60, K::F12, left, 40, 60, R::FrDistortion, "left Shift+F12"},
        {1000, 40, 60, K::F12, right, 40, 60, R::FrDistortion, "right Shift+F12"},
        {1000, 40, 60, K::End, none, 40, 60, R::Default, "End"},
        {1000, 40, 60, K::Other, none, 40, 60, R::Default, "other keys"},
    };
    for (const Case& c : cases) {
        const std::vector<float> s = Impulse(c.count, 10);
        // Each case gets its own model, so no key press depends on an earlier one.
        PirGraphModel m = MakeModel(s);
        m.SetCursor(c.cursor);
        m.SetMarker(c.marker);
        // The result tells the caller what has to follow, so it is checked even for keys that
        // leave cursor and marker alone.
        EXPECT_EQ(m.KeyDown(c.key, c.mods), c.result) << c.what;
        EXPECT_EQ(m.Cursor(), c.newCursor) << c.what;
        EXPECT_EQ(m.Marker(), c.newMarker) << c.what;
    }
}

TEST(PirGraphModel, KeysMoveTheView) {
    const std::vector<float> s = Impulse(65536, 10);
    PirGraphModel m = MakeModel(s);
    const PirKeyModifiers none{}, ctrl{true, false, false};
    // A plain arrow scrolls by one sample and Ctrl by 40, so 0 goes to 1 and then to 41, and the
    // two Right presses undo both steps.
    m.KeyDown(PirKey::Left, none);  // the curve moves left: later samples
    EXPECT_EQ(m.FirstSample(), 1);
    m.KeyDown(PirKey::Left, ctrl);
    EXPECT_EQ(m.FirstSample(), 41);
    m.KeyDown(PirKey::Right, ctrl);
    m.KeyDown(PirKey::Right, none);
    EXPECT_EQ(m.FirstSample(), 0);
    m.KeyDown(PirKey::Right, none);  // already at the start
    EXPECT_EQ(m.FirstSample(), 0);

    // The scale is display units per pixel, so halving it makes the curve twice as tall.
    m.KeyDown(PirKey::Up, none);
    EXPECT_EQ(m.VerticalScale(), 256);
    m.KeyDown(PirKey::Down, none);
    // The second press finds the scale already at 512, its upper limit, and must leave it there.
    m.KeyDown(PirKey::Down, none);
    EXPECT_EQ(m.VerticalScale(), 512);
    m.KeyDown(PirKey::Up, ctrl);  // half a tenth of 400 pixels
    EXPECT_EQ(m.VerticalOffset(), -20);
    m.KeyDown(PirKey::Down, ctrl);
    m.KeyDown(PirKey::Down, ctrl);
    // Two steps of 20 from -20 pass through 0 and end at +20.
    EXPECT_EQ(m.VerticalOffset(), 20);

    m.KeyDown(PirKey::PageUp, none);
    EXPECT_EQ(m.PixelsPerSample(), 2);
    m.KeyDown(PirKey::PageDown, none);
    EXPECT_EQ(m.PixelsPerSample(), 1);
}

TEST(PirGraphModel, ZoomArithmetic) {
    const std::vector<float> s = Impulse(65536, 10);
    // In each of these steps at least one of the two numbers is 1: either a sample spans several
    // pixels or a pixel holds several samples.
    struct Step { const char* op; int pps, spp; };
    // Showing all takes 65536 / 500 = 131 samples a pixel. Zooming in from there goes to the next
    // lower power of two, 128, and zooming out from 128 stops at 131 instead of 256. At the close
    // end 8 pixels a sample is the limit.
    const Step steps[] = {
        {"all", 1, 131}, {"in", 1, 128}, {"in", 1, 64},  {"out", 1, 128}, {"out", 1, 131}, {"out", 1, 131},
        {"in", 1, 128},  {"in", 1, 64},  {"in", 1, 32},  {"in", 1, 16},   {"in", 1, 8},    {"in", 1, 4},
        {"in", 1, 2},    {"in", 1, 1},   {"in", 2, 1},   {"in", 4, 1},    {"in", 8, 1},    {"in", 8, 1},
        {"out", 4, 1},   {"out", 2, 1},  {"out", 1, 1},  {"out", 1, 2},
    };
    // One model runs through the whole table, so the order of the steps matters.
    PirGraphModel m = MakeModel(s);
    for (const Step& st : steps) {
        const std::string op = st.op;
        if (op == "all")
            m.ZoomAll();
        else if (op == "in")
            m.ZoomIn();
        else
            m.ZoomOut();
        EXPECT_EQ(m.PixelsPerSample(), st.pps) << op;
        EXPECT_EQ(m.SamplesPerPixel(), st.spp) << op;
    }
}

TEST(PirGraphModel, ZoomToGate) {
    const std::vector<float> s = Impulse(65536, 10);
    // A gate narrower than the plot is stretched to 500 / length pixels a sample, at most 8. A
    // longer one is compressed, and the + 1 makes up for the integer division: 500 x 11 = 5500
    // covers the 5000 samples. The view starts at the lower end of the gate, whichever of cursor
    // and marker that is.
    struct Case { int cursor, marker, pps, spp, first; };
    const Case cases[] = {
        {1000, 1100, 5, 1, 1000},  // 500 / 100
        {1100, 1000, 5, 1, 1000},
        {1000, 1010, 8, 1, 1000},  // 50 is held at 8
        {1000, 1000, 8, 1, 1000},  // an empty gate: the closest look at the cursor
        {1000, 6000, 1, 11, 1000}, // 5000 / 500 + 1
        {1000, -1, 8, 1, 0},       // no marker, not zoomed out: 8:1
    };
    for (const Case& c : cases) {
        PirGraphModel m = MakeModel(s);
        m.SetCursor(c.cursor);
        m.SetMarker(c.marker);
        m.ZoomToGate();
        EXPECT_EQ(m.PixelsPerSample(), c.pps) << c.cursor << " " << c.marker;
        EXPECT_EQ(m.SamplesPerPixel(), c.spp) << c.cursor << " " << c.marker;
        EXPECT_EQ(m.FirstSample(), c.first) << c.cursor << " " << c.marker;
    }
    PirGraphModel out = MakeModel(s);
    out.ZoomAll();
    out.ZoomToGate();  // no marker, zoomed out: back to 1:1
    EXPECT_EQ(out.PixelsPerSample(), 1);
    EXPECT_EQ(out.SamplesPerPixel(), 1);
}

// All 300 samples already fit into 500 pixels, so zooming has no effect either way and the view
// covers samples 0 to 299.
TEST(PirGraphModel, ARecordNarrowerThanThePlotStaysAtOneToOne) {
    const std::vector<float> s = Impulse(300, 10);
    PirGraphModel m = MakeModel(s);
    m.ZoomIn();
    EXPECT_EQ(m.PixelsPerSample(), 1);
    EXPECT_FALSE(m.ZoomOut());
    EXPECT_EQ(m.FirstSample(), 0);
    EXPECT_EQ(m.LastSample(), 299);
}

TEST(PirGraphModel, SideBarScrollAndCursorToPeak) {
    const std::vector<float> s = Impulse(65536, 30000);
    PirGraphModel m = MakeModel(s, 500, 400, 48000, 1, 0);
    // 30000 - 300 = 29700, from the load rule; the scroll checks need a view at 0, so it is set
    // back next.
    ASSERT_EQ(m.FirstSample(), 29700);
    m.SetFirstSample(0);
    EXPECT_FALSE(m.SpinScroll(0));  // already at the start
    // The return value says whether the view moved, so it is false at both ends of the record.
    EXPECT_TRUE(m.SpinScroll(1));
    EXPECT_EQ(m.FirstSample(), 40);
    EXPECT_TRUE(m.SpinScroll(-1));
    EXPECT_EQ(m.FirstSample(), 0);
    m.SetFirstSample(65536);  // to the end
    // The largest start is count - plot width - 1 = 65035; a request beyond it is held there.
    EXPECT_EQ(m.FirstSample(), 65536 - 500 - 1);
    EXPECT_FALSE(m.SpinScroll(1));

    m.SetFirstSample(0);
    EXPECT_TRUE(m.CursorToPeak());
    EXPECT_EQ(m.Cursor(), 30000);
    // The peak is outside the shown part, so the view moves to start 128 samples ahead of it.
    EXPECT_EQ(m.FirstSample(), 30000 - 128);
    // From 29900 the plot reaches about sample 30400, so the peak at 30000 is in sight.
    m.SetFirstSample(29900);  // peak shown: the view stays
    m.CursorToPeak();
    EXPECT_EQ(m.FirstSample(), 29900);
}

TEST(PirGraphModel, OffsetStepsAndDisplayUnitLabels) {
    const std::vector<float> s = Impulse(1000, 10);
    PirGraphModel m = MakeModel(s);
    EXPECT_TRUE(m.OffsetUp());
    EXPECT_EQ(m.VerticalOffset(), 20);
    EXPECT_TRUE(m.OffsetNull());
    // With the offset already at 0 nothing changes, and the return value reports that.
    EXPECT_FALSE(m.OffsetNull());
    EXPECT_TRUE(m.OffsetDown());
    EXPECT_EQ(m.VerticalOffset(), -20);
    m.OffsetNull();

    const std::vector<int> grid = m.PirYGridOffsets();
    // The lines start at the middle, 200, and then alternate below and above it in steps of 40, a
    // tenth of the plot height, out to both edges.
    const std::vector<int> expected{200, 240, 160, 280, 120, 320, 80, 360, 40, 400, 0};
    EXPECT_EQ(grid, expected);
    EXPECT_EQ(m.LsbLabel(200), 0);
    // A label is the distance above the middle times the scale of 512 units a pixel; below the
    // middle it is negative.
    EXPECT_EQ(m.LsbLabel(160), 40 * 512);
    EXPECT_EQ(m.LsbLabel(240), -40 * 512);
    m.ToggleAmplitudeUnit();
    const std::vector<AxisTick> ticks = m.YAxisTicks();
    ASSERT_EQ(ticks.size(), 9u);
    // The third tick belongs to the third grid line, at 160: (200 - 160) x 512 = 20480. Grid
    // offsets count from the plot's top, so the tick's pixel adds plot.top.
    EXPECT_EQ(ticks[2].label, "20480");
    EXPECT_EQ(ticks[2].pixel, m.Layout().plot.top + 160);
}

TEST(PirGraphModel, CurveIsDrawnInTheGatePens) {
    std::vector<float> s(20);
    for (int i = 0; i < 20; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(i % 3) * 0.1f;
    PirGraphModel m = MakeModel(s);
    // The cursor lies after the marker here, so the gate's ends have to be put in order before the
    // pens are chosen.
    m.SetCursor(10);
    m.SetMarker(5);
    const PirCurve curve = m.Curve();
    // Each stroke joins two neighbouring samples, so 20 samples give 19 strokes.
    ASSERT_EQ(curve.Strokes.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        // Stroke i starts at sample i: outside 5..10 plot-3, inside plot-1, on 5 or 10 the pen before.
        const int pen = i < 5 ? 3 : i == 5 ? 3 : i < 10 ? 1 : i == 10 ? 1 : 3;
        EXPECT_EQ(curve.Strokes[static_cast<std::size_t>(i)].Pen, pen) << i;
        EXPECT_EQ(curve.Strokes[static_cast<std::size_t>(i)].X1, i + 1);
    }
    // Without a marker there is no gate, and the whole curve takes the pen otherwise used inside
    // it.
    m.ClearMarker();
    for (const PirStroke& stroke : m.Curve().Strokes)
        EXPECT_EQ(stroke.Pen, 1);
}

TEST(PirGraphModel, ZoomedOutColumnsSpanTheirMinimumAndMaximum) {
    std::vector<float> s(4000, 0.0f);
    s[4] = 0.5f;   // column 1 holds samples 4..7
    s[6] = -0.5f;
    PirGraphModel m = MakeModel(s);
    // At four samples a pixel both extremes fall into column 1. Drawing single samples could miss
    // one of them; the vertical stroke from minimum to maximum keeps both visible.
    m.SetZoom(1, 4);
    const PirCurve curve = m.Curve();
    bool spansColumn = false;
    for (const PirStroke& st : curve.Strokes)
        if (st.X0 == 1 && st.X1 == 1 && st.Y0 == m.CurveY(-0.5f) && st.Y1 == m.CurveY(0.5f))
            spansColumn = true;
    EXPECT_TRUE(spansColumn);
    EXPECT_TRUE(curve.SampleMarks.empty());
    m.SetZoom(8, 1);
    // Single samples are marked when they are 8 pixels apart, not when four share one column.
    EXPECT_FALSE(m.Curve().SampleMarks.empty());
}

// A record holding values with no place on the screen: the scale follows the largest
// finite sample, and at every zoom each stroke stays inside the plot (NaN on the zero line).
TEST(PirGraphModel, NonFiniteSamplesAreDrawnInsideThePlot) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last field is the magnitude that must set the scale: infinities and NaN are passed over,
    // a huge finite value counts, and with nothing but zeros left the floor of 1e-9 applies.
    struct Case { const char* name; std::vector<std::pair<int, float>> values; float scalePeak; };
    const Case cases[] = {
        {"NaN", {{400, 0.25f}, {500, nan}, {501, nan}}, 0.25f},
        {"infinities", {{400, 0.25f}, {500, inf}, {600, -inf}}, 0.25f},
        {"huge", {{400, 0.25f}, {500, 1e30f}, {600, -1e30f}}, 1e30f},
        {"nothing finite but zeros", {{500, inf}, {501, nan}}, 1e-9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> s(4000, 0.0f);
        for (auto [index, value] : c.values)
            s[static_cast<std::size_t>(index)] = value;
        PirGraphModel m = MakeModel(s);
        EXPECT_FLOAT_EQ(m.AmplitudeUnit(), c.scalePeak / 32767.0f);
        const int half = m.PlotHeight() / 2;
        // At one sample a pixel the plot covers about the first 500 samples; the coarser zooms
        // bring the values at 500 and 600 into view and draw them by column.
        for (int spp : {1, 2, 3, 8}) {
            m.SetZoom(1, spp);
            m.SetFirstSample(0);
            const PirCurve curve = m.Curve();
            ASSERT_FALSE(curve.Strokes.empty());
            for (const PirStroke& st : curve.Strokes) {
                // Y counts from the middle of the plot, so for 400 pixels both ends of a stroke
                // must lie within -200 and 200.
                EXPECT_TRUE(st.Y0 >= -half && st.Y0 <= half && st.Y1 >= -half && st.Y1 <= half)
                    << "spp " << spp << ": " << st.Y0 << " " << st.Y1;
            }
        }
    }
    std::vector<float> s(4000, 0.0f);
    s[400] = 0.25f;
    s[500] = std::numeric_limits<float>::quiet_NaN();
    const PirGraphModel m = MakeModel(s);
    // NaN has no size or sign to place it by, so it goes on the zero line, while the finite peak
    // of 0.25 keeps its usual 63 pixels.
    EXPECT_EQ(m.CurveY(s[500]), 0);
    EXPECT_EQ(m.CurveY(0.25f), -63);
}

TEST(PirGraphModel, RestoringCursorAndMarkerAfterANewRecord) {
    const std::vector<float> s = Impulse(1000, 10);
    PirGraphModel m = MakeModel(s);
    EXPECT_FALSE(m.RestoreCursorAndMarker(500, 700));
    EXPECT_EQ(m.Cursor(), 500);
    EXPECT_EQ(m.Marker(), 700);
    // Valid positions are 0 to 999, so 1500 and 1000 are both outside. The cursor goes to 0, the
    // marker is removed, and the result is true because the old positions could not be kept.
    EXPECT_TRUE(m.RestoreCursorAndMarker(1500, 1000));
    EXPECT_EQ(m.Cursor(), 0);
    EXPECT_EQ(m.Marker(), -1);
}
