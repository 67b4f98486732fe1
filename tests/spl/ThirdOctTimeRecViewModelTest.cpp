// tests/spl/ThirdOctTimeRecViewModelTest.cpp — the time recorder's graph in numbers: the
// colour index rule, Fit and the spin steps over both scale tables, the cursor, the waterfall's
// rows and hidden lines read back from the pixel buffer, the sonogram's cells and the axes'
// time labels.
#include "spl/ThirdOctTimeRecViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Drawing tests start their pixel buffer on this colour, so a pixel that still holds it counts as
// not drawn. The curve colour differs from it, so an exact match on one pixel tells the two apart.
constexpr ColorRef kBackground = Rgb(1, 2, 3);
constexpr ColorRef kCurve = Rgb(7, 7, 7);

// Fills only the two per-point arrays; the other fields keep what the record's constructor gave
// them. A record of one level draws as a horizontal line, so its height can be read at whatever
// column a test picks.
CThirdOctTimeRecord Flat(double level, double sone = 0) {
    CThirdOctTimeRecord r;
    std::fill(std::begin(r.bandLevel), std::end(r.bandLevel), level);
    std::fill(std::begin(r.specificLoudness), std::end(r.specificLoudness), sone);
    return r;
}

// The model works on the addresses of the fixture's own members, so a copied Fixture would still
// point into the first one. settings stands before model because model's initializer takes its
// address. A test that writes a setting directly calls ReloadSettings before it uses the model.
struct Fixture {
    TrOct3SplSettings settings;
    CThirdOctTimeRecData set;
    CThirdOctTimeRecord current;
    ThirdOctTimeRecViewModel model{&settings};
    Fixture() {
        model.Attach(&current, &set);
        model.SetLineColors(kCurve, Rgb(9, 9, 9));
    }
};

// The waterfall's world-to-pixel map, as the plot is laid out: x over 1.15 (B - 1), y over 1.9 R.
PlotMapping WaterfallMap(const IntRect& plot, int points, double range) {
    PlotMapping map;
    map.SetDeviceRect(plot);
    // The factors are widened from float on purpose: double(0.15f) is not exactly 0.15, and a
    // different rounding could move an expected pixel by one. With 30 points and a range of 100
    // the world is 29 * 1.15 = 33.35 wide and 190 high.
    map.SetWorld(0, 0, (points - 1) * (1 + double(0.15f)), range * (1 + double(0.9f)));
    return map;
}

// Compares whole strings, so leading blanks count: "  0" and "0" are different labels.
bool HasText(const std::vector<WaterfallText>& texts, const std::string& text) {
    return std::any_of(texts.begin(), texts.end(), [&](const WaterfallText& t) { return t.text == text; });
}

// The expected plot rectangles follow from these sizes: a left edge of 64 is 8 * 8, a top of 42 is
// 3 * 14, and a bottom of 558 is 600 - 42. Changing one of them means working out the rectangles
// again.
const IntRect kClient{0, 0, 900, 600};
constexpr int kCw = 8, kCh = 14;

}  // namespace

TEST(TimeRecColorIndex, RunsFromTheTopToEntry191AtTheBottom) {
    struct Case { double level, top, range; int index; };
    // The expected indices fit 191 * (top - level) / range, cut to a whole number, with levels
    // beyond either end held at 0 or 191. For 75 on 80/20 that is 191 * 0.25 = 47.75, so 47;
    // rounding would give 48 here and 96 for the mid-scale cases.
    for (Case c : {Case{100, 100, 100, 0}, Case{130, 100, 100, 0}, Case{0, 100, 100, 191}, Case{-50, 100, 100, 191},
                   Case{50, 100, 100, 95}, Case{75, 80, 20, 47}, Case{2, 2, 2, 0}, Case{0, 2, 2, 191}, Case{1, 2, 2, 95}})
        EXPECT_EQ(TimeRecColorIndex(c.level, c.top, c.range), c.index) << c.level << " on " << c.top << "/" << c.range;
}

TEST(TimeRecScale, FitAndSpinStepsOverBothTables) {
    // Fit over band levels 20 .. 67.4 dB; the settings take every change at once.
    {
        Fixture f;
        for (int i = 0; i < kThirdOctBands; ++i)
            f.current.bandLevel[i] = 20 + 47.4 * i / (kThirdOctBands - 1);
        f.model.Fit();
        // The largest level, 67.4, goes up to the next whole dB. The range is then 68 - 17 = 51,
        // so Fit is not bound to the stops of the range spin, such as 50 and 60.
        EXPECT_DOUBLE_EQ(f.model.Top(), 68);
        EXPECT_DOUBLE_EQ(f.model.Bottom(), 17);
        EXPECT_DOUBLE_EQ(f.settings.MagnTop, 68);
        EXPECT_DOUBLE_EQ(f.settings.MagnRange, 51);
    }
    {   // A spread within 10 dB keeps the table's range, its top at the largest level.
        Fixture f;
        // The levels run from 60.5 to 63.5, a spread of 3 dB. The top is expected at 63.5 exactly,
        // without the rounding up of the wider case above.
        for (int i = 0; i < kThirdOctBands; ++i)
            f.current.bandLevel[i] = 60.5 + 3.0 * i / (kThirdOctBands - 1);
        f.model.Fit();
        EXPECT_DOUBLE_EQ(f.model.Top(), 63.5);
        EXPECT_DOUBLE_EQ(f.model.Range(), 5);
    }
    struct Step { double top, range; bool top_step; int delta; double newTop, newRange; };
    // A positive delta raises the top, but a positive delta on the range narrows it, while zero or
    // a negative one widens it. Tops stop at 0 and 200, so 198 goes to 200 and not 203. A range
    // between stops goes to its neighbour: 55 becomes 60 or 50. Widening can move the top as well:
    // 93 with range 10 becomes 94 with range 20.
    for (Step s : {Step{95, 50, true, 1, 100, 50}, Step{100, 50, true, -1, 95, 50}, Step{198, 50, true, 1, 200, 50},
                   Step{3, 50, true, -1, 0, 50}, Step{100, 55, false, 0, 100, 60}, Step{100, 55, false, 1, 100, 50},
                   Step{100, 200, false, 0, 100, 200}, Step{95, 20, false, -1, 95, 30}, Step{93, 10, false, 0, 94, 20}}) {
        Fixture f;
        f.settings.MagnTop = s.top;
        f.settings.MagnRange = s.range;
        f.model.ReloadSettings();
        if (s.top_step)
            f.model.StepTop(s.delta);
        else
            f.model.StepRange(s.delta);
        EXPECT_DOUBLE_EQ(f.model.Top(), s.newTop) << s.top << "/" << s.range << " " << s.top_step << s.delta;
        EXPECT_DOUBLE_EQ(f.model.Range(), s.newRange) << s.top << "/" << s.range << " " << s.top_step << s.delta;
        EXPECT_DOUBLE_EQ(f.settings.MagnTop, s.newTop);
    }
    // With loudness shown, both spins move the one sone scale, in opposite senses: from 2, Top +1
    // gives 5 while Range +1 gives 1. The scale is held between 0.1 and 200. Fit needs a stop
    // above the largest value, so 1.7 gives 2 but 2.0 already gives 5. A scale between stops, such
    // as 3, steps down to 2.
    struct Sone { double s; int command; int delta; double largest, expected; };
    // command 0 Fit, 1 Top spin, 2 Range spin.
    for (Sone c : {Sone{2, 0, 0, 1.7, 2}, Sone{2, 0, 0, 2.0, 5}, Sone{2, 0, 0, 250, 200}, Sone{2, 1, -1, 0, 1},
                   Sone{2, 1, 1, 0, 5}, Sone{2, 2, 0, 0, 5}, Sone{2, 2, 1, 0, 1}, Sone{0.1, 1, -1, 0, 0.1},
                   Sone{200, 2, 0, 0, 200}, Sone{3, 2, 1, 0, 2}}) {
        Fixture f;
        f.settings.ShowSpecLoudness = 1;
        f.settings.SoneRange = c.s;
        f.model.ReloadSettings();
        // Assigning into current keeps the address that Attach was given, so the model sees the
        // new values.
        f.current = Flat(50, c.largest);
        if (c.command == 0)
            f.model.Fit();
        else if (c.command == 1)
            f.model.StepTop(c.delta);
        else
            f.model.StepRange(c.delta);
        EXPECT_DOUBLE_EQ(f.model.SoneRange(), c.expected) << c.s << " command " << c.command << " " << c.delta;
        EXPECT_DOUBLE_EQ(f.settings.SoneRange, c.expected);
        EXPECT_DOUBLE_EQ(f.model.Top(), 100) << "the dB scale stays";
    }
}

TEST(TimeRecCursor, ArrowsStopAtTheEndsAndThePointerPicksTheBandAbove) {
    Fixture f;
    // Pointer positions are turned into bands through this layout, so it has to come before the
    // plot is read or the cursor is set by pixel.
    f.model.LayOut2D(kClient, 64, 14);
    const IntRect plot = f.model.Plot2DArea();
    f.model.CursorLeft();
    EXPECT_EQ(f.model.CursorBand(), 0);
    // Forty steps are more than the 29 that lead from the first band to the last, so the surplus
    // ones test the stop.
    for (int i = 0; i < 40; ++i) f.model.CursorRight();
    EXPECT_EQ(f.model.CursorBand(), kThirdOctBands - 1) << "right arrow at the last band leaves it there";

    // Inverts the plot's logarithmic axis, 16 Hz at the left edge to 20 kHz at the right, into a
    // pixel column.
    auto xOf = [&](double hz) {
        return plot.left + int(std::floor(plot.Width() * std::log10(hz / 16) / std::log10(20000.0 / 16)));
    };
    struct Case { int x; int band; };
    // The pointer takes the first band whose centre is at or above its frequency. On this plot 990
    // Hz and 1010 Hz fall two columns apart, on either side of the 1 kHz centre, and give bands 17
    // and 18. Beyond the 16 kHz centre no band lies above, so the last one, 29, is taken.
    for (Case c : {Case{plot.left, 0}, Case{xOf(990), 17}, Case{xOf(1010), 18}, Case{plot.right - 1, 29}}) {
        EXPECT_TRUE(f.model.SetCursorAtPixel(c.x, plot.top + 5));
        EXPECT_EQ(f.model.CursorBand(), c.band) << c.x;
    }
    EXPECT_FALSE(f.model.OnLeftDown(plot.left - 1, plot.top + 5)) << "outside the plot nothing starts";
    EXPECT_FALSE(f.model.Dragging());

    f.settings.ShowSpecLoudness = 1;
    f.model.ReloadSettings();
    EXPECT_TRUE(f.model.OnLeftDown(plot.right - 1, plot.top + 5));
    // The loudness curve has 240 points, so its last index is 239; the band cursor would end at
    // 29.
    EXPECT_EQ(f.model.CursorPoint(), 239);
    EXPECT_TRUE(f.model.OnMouseMove(plot.left, plot.top + 5));
    EXPECT_EQ(f.model.CursorPoint(), 0);
    f.model.OnLeftUp();
    EXPECT_FALSE(f.model.OnMouseMove(plot.left + 50, plot.top + 5)) << "no drag after the release";
    f.model.CursorRight();
    // Reaching 1 also proves that the refused move above left the cursor at 0.
    EXPECT_EQ(f.model.CursorPoint(), 1);
}

TEST(TimeRecPlot2D, StaircaseOverTheBandEdgesAndReadouts) {
    Fixture f;
    for (int i = 0; i < kThirdOctBands; ++i) f.current.bandLevel[i] = 40 + i;
    // Band 17 is the 1 kHz band; its level of 40 + 17 = 57 is what the readout must show.
    for (int i = 0; i < 17; ++i) f.model.CursorRight();
    const TimeRecPlot2D d = f.model.Build2D(kClient, 64, 14);
    EXPECT_EQ(d.plot, (IntRect{64, 42, 868, 558}));
    ASSERT_EQ(d.curve.size(), 2u * kThirdOctBands);
    PlotMapping map;
    map.SetDeviceRect(d.plot);
    map.SetWorld(std::log10(16.0), 0, std::log10(20000.0), 100);
    // Each band is drawn from edge to edge, a sixth of an octave to either side of its centre. The
    // curve therefore starts at about 17.8 Hz and ends at about 17.96 kHz, not at the 20 Hz and 16
    // kHz centres.
    EXPECT_EQ(d.curve.front().x, map.ToDeviceX(std::log10(20 * std::pow(2.0, -1.0 / 6))));
    EXPECT_EQ(d.curve.back().x, map.ToDeviceX(std::log10(16000 * std::pow(2.0, 1.0 / 6))));
    for (int i = 0; i < kThirdOctBands; ++i) {
        EXPECT_EQ(d.curve[2 * i].y, map.ToDeviceY(40 + i)) << i;
        EXPECT_EQ(d.curve[2 * i + 1].y, map.ToDeviceY(40 + i)) << "horizontal across band " << i;
    }
    EXPECT_EQ(d.readout, "Cursor:  1000.0 Hz, 57.00 dB");
    EXPECT_EQ(d.cursor.x0, map.ToDeviceX(3.0));
    EXPECT_TRUE(HasText(d.texts, "Third octave SPL"));
    EXPECT_TRUE(HasText(d.texts, "1k"));
    EXPECT_EQ(d.gridLines.size(), 11u + 11u) << "eleven level lines and eleven labelled frequencies";

    f.settings.ShowSpecLoudness = 1;
    f.model.ReloadSettings();
    f.current.specificLoudness[5] = 0.75;
    // The loudness cursor has its own position: it starts at 0 although the band cursor stands at
    // 17. Points lie 0.1 Bark apart, so five steps land on point 5, read as 0.5 Bark, where the
    // value was just set.
    for (int i = 0; i < 5; ++i) f.model.CursorRight();
    const TimeRecPlot2D loud = f.model.Build2D(kClient, 64, 14);
    EXPECT_EQ(loud.curve.size(), 240u);
    EXPECT_EQ(loud.readout, "Cursor:     0.5 Bark, 0.75 Sone/bark");
    EXPECT_TRUE(HasText(loud.texts, "23"));
    EXPECT_TRUE(HasText(loud.texts, "2.00"));
}

TEST(TimeRecPalette, SteppedColoursMakeThirteenSteps) {
    Fixture f;
    for (int stepped : {0, 1}) {
        f.settings.SteppedColors = stepped;
        f.model.ReloadSettings();
        // The set drops repeated entries, so its size is the number of different colours in the
        // palette; their order is not tested here.
        const std::set<ColorRef> colours(f.model.Palette(), f.model.Palette() + kWaterfallPaletteSize);
        if (stepped)
            EXPECT_EQ(colours.size(), 13u);
        else
            EXPECT_GT(colours.size(), 100u);
    }
}

TEST(TimeRecWaterfall, RowsFromNewestAtTheFrontToOldestAtTheBack) {
    // 10 of 50 records, the oldest the loudest, so that every row rises above the one before.
    Fixture f;
    // Record 0 is the oldest at 95 dB and record 9 the newest at 50 dB.
    for (int n = 0; n < 10; ++n) f.set.AddRecord(Flat(95 - 5 * n));
    PixelBuffer pixels(kClient.Width(), kClient.Height(), kBackground);
    FloatingHorizon horizon;
    const WaterfallDrawing d = f.model.DrawWaterfall(pixels, horizon, kClient, kCw, kCh);
    EXPECT_EQ(d.plot, (IntRect{64, 28, 900 - 56, 600 - 42 - 7}));
    const int keep = 50, points = kThirdOctBands;
    const PlotMapping map = WaterfallMap(d.plot, points, 100);
    // The shift of the rearmost row against the front one: 4.35 points to the right and 90 dB up.
    // A row in between gets the fraction row / (keep - 1) of both.
    const double xd = double(0.15f) * (points - 1), yd = double(0.9f) * 100;
    for (int row = 1; row < keep; ++row) {
        const double depth = double(row) / (keep - 1);
        // Rows 40 .. 49 hold records 9 .. 0 (levels 50 .. 95); the front 40 are flat at their base.
        const double level = row >= 40 ? 95 - 5 * (49 - row) : 0;
        // Samples between points 10 and 11 of the row. From row 40 on, each row stands 5 dB of
        // level plus 90 / 49 = 1.84 dB of shift above the one before, so none of them is hidden at
        // this spot.
        const int x = map.ToDeviceX(depth * xd + 10.5), y = map.ToDeviceY(depth * yd + level);
        const int index = row >= 40 ? TimeRecColorIndex(level, 100, 100) : 191;
        EXPECT_EQ(pixels.GetPixel(x, y), f.model.Palette()[index]) << "row " << row;
    }
    EXPECT_EQ(d.gridLines.size(), 6u + 6u + 6u + 31u + 11u - 2u)
        << "box, time ticks, level ticks, the grid and labelled frequencies inside 18 Hz .. 18 kHz";
    EXPECT_TRUE(HasText(d.texts, "5.00 s"));
    EXPECT_TRUE(HasText(d.texts, "  0"));
    EXPECT_TRUE(HasText(d.texts, "dB"));
    EXPECT_TRUE(HasText(d.texts, "80.0"));
    EXPECT_TRUE(HasText(d.texts, "Third Octave SPL - Time Record"));
}

TEST(TimeRecWaterfall, HorizonHidesWhatLiesBehindAHigherFrontRow) {
    struct Case { double backLevel; bool visible; };
    // With two rows the back one is shifted by the full 90 dB, while the front one stands at 100.
    // A back level of 5 reaches 95 and stays hidden; 20 reaches 110 and shows. The limit therefore
    // lies at a back level of 10.
    for (Case c : {Case{0, false}, Case{5, false}, Case{20, true}, Case{60, true}}) {
        Fixture f;
        // The number of rows is set before the records go in, because setting it empties the set.
        f.set.SetRecordsToKeep(2);
        f.set.AddRecord(Flat(c.backLevel));  // oldest: the back row
        f.set.AddRecord(Flat(100));          // newest: the front row, at the top of the scale
        PixelBuffer pixels(kClient.Width(), kClient.Height(), kBackground);
        FloatingHorizon horizon;
        const WaterfallDrawing d = f.model.DrawWaterfall(pixels, horizon, kClient, kCw, kCh);
        const PlotMapping map = WaterfallMap(d.plot, kThirdOctBands, 100);
        const double xd = double(0.15f) * 29, yd = double(0.9f) * 100;
        // The sampled column is 4.35 + 12.5 = 16.85 points from the left, well inside the front
        // row's 0 to 29, so the front row really covers it.
        const int x = map.ToDeviceX(xd + 12.5), y = map.ToDeviceY(yd + c.backLevel);
        const ColorRef shown = pixels.GetPixel(x, y);
        EXPECT_EQ(shown == f.model.Palette()[TimeRecColorIndex(c.backLevel, 100, 100)], c.visible) << c.backLevel;
        if (!c.visible) {
            EXPECT_EQ(shown, kBackground) << c.backLevel;
            // The horizon is kept per column in device coordinates. A hidden row must leave it
            // alone, or rows further back would be tested against the wrong height.
            EXPECT_EQ(horizon.HorizonAt(x), map.ToDeviceY(100)) << "the front row stays the horizon";
        }
    }
}

TEST(TimeRecWaterfall, PlainCurvesAndAnEmptySet) {
    Fixture f;
    f.settings.ColoredCurves = 0;
    // Stepped colours are on while coloured curves are off: the level ticks must stay, since they
    // go only when both are set. No record is added, yet all rows must be drawn.
    f.settings.SteppedColors = 1;
    f.model.ReloadSettings();
    f.set.SetRecordsToKeep(25);
    f.set.recordInterval = 0.5f;
    PixelBuffer pixels(kClient.Width(), kClient.Height(), kBackground);
    FloatingHorizon horizon;
    const WaterfallDrawing d = f.model.DrawWaterfall(pixels, horizon, kClient, kCw, kCh);
    const PlotMapping map = WaterfallMap(d.plot, kThirdOctBands, 100);
    for (int row = 1; row < 25; ++row) {
        const double depth = row / 24.0;
        const double xo = depth * (double(0.15f) * 29), yo = depth * (double(0.9f) * 100);
        EXPECT_EQ(pixels.GetPixel(map.ToDeviceX(xo + 3.5), map.ToDeviceY(yo)), kCurve)
            << "empty row " << row << " is a flat line in the curve colour";
    }
    EXPECT_EQ(pixels.GetPixel(d.plot.left - 3, d.plot.bottom - 10), kBackground) << "no colour bar without colours";
    EXPECT_EQ(d.gridLines.size(), 6u + 6u + 6u + 31u + 11u - 2u) << "level ticks without colours";
    EXPECT_TRUE(HasText(d.texts, "12.50 s")) << "25 records of 0.5 s";

    // Coloured and stepped together: the stepped bar speaks for itself, the ticks go.
    f.settings.ColoredCurves = 1;
    f.model.ReloadSettings();
    const WaterfallDrawing coloured = f.model.DrawWaterfall(pixels, horizon, kClient, kCw, kCh);
    EXPECT_EQ(coloured.gridLines.size(), 6u + 6u + 31u + 11u - 2u);
    // The bar's lower end carries entry 191, the colour of the scale's bottom.
    EXPECT_EQ(pixels.GetPixel(d.plot.left - 3, d.plot.bottom), f.model.Palette()[191]) << "the colour bar";
}

TEST(TimeRecSonogram, CellsPerRowAndTheLastBandHasNone) {
    for (bool loudness : {false, true}) {
        Fixture f;
        f.settings.ShowSpecLoudness = loudness;
        f.model.ReloadSettings();
        f.set.SetRecordsToKeep(25);
        f.set.recordInterval = 0.5f;
        // Three records; every value in the lower three quarters of the scale, the last point
        // alone at the top, so its colour shows only if it had a cell.
        for (int j = 0; j < 3; ++j) {
            CThirdOctTimeRecord r = Flat(0);
            // The highest values that get a cell are 10 + 40 + 28 = 78 dB and 0.1 + 1 + 238 / 300
            // = 1.89 sone. They give indices 42 and 10, so entry 0 can come only from the last
            // point set below.
            for (int i = 0; i < kThirdOctBands; ++i) r.bandLevel[i] = 10 + j * 20 + i;
            for (int k = 0; k < 240; ++k) r.specificLoudness[k] = 0.1 + 0.5 * j + k / 300.0;
            r.bandLevel[kThirdOctBands - 1] = 100;
            r.specificLoudness[239] = 2;
            f.set.AddRecord(r);
        }
        PixelBuffer pixels(kClient.Width(), kClient.Height(), kBackground);
        const WaterfallDrawing d = f.model.DrawSonogram(pixels, kClient, kCw, kCh);
        const IntRect& plot = d.plot;
        EXPECT_EQ(plot, (IntRect{64, 42, 900 - 80 - 16 - 4, 600 - 42}));
        const double rowHeight = plot.Height() / 25.0;
        // A cell spans from one point to the next, so N points give N - 1 cells. On the band axis
        // the last centre is itself the right edge; on the loudness axis the last of the 240 units
        // stays bare.
        const int cells = loudness ? 239 : 29;
        PlotMapping map;
        map.SetDeviceRect(plot);
        if (loudness)
            map.SetWorld(0, 0, 240, 1);
        else
            map.SetWorld(std::log10(20.0), 0, std::log10(16000.0), 1);
        for (int j = 0; j < 3; ++j) {
            // The middle of row j, away from its rounded edges. Rows run downward from the oldest
            // record: with 516 / 25 = 20.64 pixels each, the first three are read at y = 52, 72
            // and 93.
            const int y = plot.top + int((j + 0.5) * rowHeight);
            const CThirdOctTimeRecord& r = f.set.GetOrderedRecord(j);
            // Every 17th loudness cell is enough to sample, and since 14 * 17 = 238 the last cell
            // is among them.
            for (int i = 0; i < cells; i += loudness ? 17 : 1) {
                const double x0 = loudness ? i : std::log10(f.set.bandFreq[i]);
                const double x1 = loudness ? i + 1 : std::log10(f.set.bandFreq[i + 1]);
                const int x = (map.ToDeviceX(x0) + map.ToDeviceX(x1)) / 2;
                const int index = loudness ? TimeRecColorIndex(r.specificLoudness[i], 2, 2)
                                           : TimeRecColorIndex(r.bandLevel[i], 100, 100);
                ASSERT_EQ(pixels.GetPixel(x, y), f.model.Palette()[index]) << loudness << " row " << j << " cell " << i;
            }
        }
        int topColoured = 0, background = 0;
        for (int y = plot.top; y < plot.bottom; ++y)
            for (int x = plot.left; x < plot.right; ++x) {
                topColoured += pixels.GetPixel(x, y) == f.model.Palette()[0];
                background += pixels.GetPixel(x, y) == kBackground;
            }
        EXPECT_EQ(topColoured, 0) << "the last band's level has no cell";
        // Three rows are filled but four are taken off, which leaves one row of slack for rounding
        // at the edges.
        EXPECT_GT(background, plot.Width() * (plot.Height() - int(4 * rowHeight))) << "rows 3 .. 24 are empty";
        EXPECT_TRUE(HasText(d.texts, loudness ? "t(s)   0" : "t(s)  0"));
        EXPECT_TRUE(HasText(d.texts, loudness ? "/Bark" : "dB"));
        EXPECT_TRUE(HasText(d.texts, loudness ? " 0.20" : "90.00"));
        EXPECT_TRUE(HasText(d.texts, " 1.25")) << "a tenth of 25 records of 0.5 s";
    }
}

TEST(TimeRecAxes, TimeLabelFormatFollowsTheSpan) {
    struct Case { double span; const char* format; };
    // The limits belong to the wider format: 9.99 still takes four characters, 10 takes five.
    // Decimals fall from two to one to none as the span grows, and 10000 needs a sixth character.
    for (Case c : {Case{2.5, "%4.2f"}, Case{9.99, "%4.2f"}, Case{10, "%5.2f"}, Case{99, "%5.2f"}, Case{500, "%5.1f"},
                   Case{5000, "%5.0f"}, Case{10000, "%6.0f"}})
        EXPECT_STREQ(ThirdOctTimeRecViewModel::TimeLabelFormat(c.span), c.format) << c.span;
}
