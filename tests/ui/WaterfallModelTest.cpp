// Waterfalls and sonograms: the colour index of a level, the floating-horizon lines on small
// pixel buffers, the axis and bar label tables, tables too small to draw, sonogram cells and
// the range spin. Pictures of a small waterfall and sonogram are kept as test artifacts.
#include "ui/WaterfallModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr ColorRef kBackground = Rgb(255, 255, 255);
constexpr ColorRef kFront = Rgb(0, 0, 255);
constexpr ColorRef kBack = Rgb(0, 255, 0);

// Index i is Rgb(i, 0, 0), so a pixel tells which index painted it.
std::vector<ColorRef> RampPalette() {
    std::vector<ColorRef> palette(kWaterfallPaletteSize);
    for (int i = 0; i < kWaterfallPaletteSize; ++i)
        palette[static_cast<std::size_t>(i)] = Rgb(i, 0, 0);
    return palette;
}

int CountColor(const PixelBuffer& b, ColorRef c, int left = 0, int top = 0, int right = -1, int bottom = -1) {
    if (right < 0) right = b.Width();
    if (bottom < 0) bottom = b.Height();
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += b.GetPixel(x, y) == c;
    return n;
}

void SavePpm(const PixelBuffer& b, const std::string& name) {
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    std::FILE* f = std::fopen((KELVO_BINARY_DIR "/artifacts/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n%d %d\n255\n", b.Width(), b.Height());
    std::fwrite(b.Data(), 3, static_cast<std::size_t>(b.Width()) * b.Height(), f);
    std::fclose(f);
}

bool HasText(const WaterfallDrawing& d, const std::string& text) {
    for (const WaterfallText& t : d.texts)
        if (t.text == text)
            return true;
    return false;
}

}  // namespace

// K = min(-level, R); index trunc(249 K / (1.3 R)): the range ends at 191, not at 249.
TEST(Waterfall, ColorIndexOfALevel) {
    struct Case { float level, range; int index; };
    const Case cases[] = {
        {0, 30, 0},        {-15, 30, 95},     // 249 x 15 / 39 = 95.8
        {-30, 30, 191},    {-300, 30, 191},   // clipped to the range
        {-5, 50, 19},      {-70, 70, 191},    {-1, 5, 38},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaterfallColorIndex(c.level, c.range), c.index) << c.level << " in " << c.range;
}

// A line that dips behind a nearer one disappears in those columns and comes back where it
// rises above everything drawn before there.
TEST(Waterfall, HiddenLineDisappearsBehindANearerOneAndReappears) {
    PixelBuffer pixels(24, 16, kBackground);
    FloatingHorizon horizon;
    horizon.Bind(&pixels, nullptr);
    horizon.Reset(15);
    horizon.DrawHiddenLine(4, 9, 16, 9, kFront);           // the nearer line
    horizon.DrawHiddenLine(0, 4, 10, 14, kBack);           // falls through it ...
    horizon.DrawHiddenLine(10, 14, 20, 4, kBack);          // ... and rises again
    SavePpm(pixels, "waterfall-horizon.ppm");

    EXPECT_EQ(CountColor(pixels, kFront), 13) << "the nearer line is whole";
    EXPECT_EQ(CountColor(pixels, kBack, 4, 9, 17, 16), 0) << "nothing shows below the nearer line";
    EXPECT_GT(CountColor(pixels, kBack, 0, 0, 4, 16), 0) << "visible before it";
    EXPECT_GT(CountColor(pixels, kBack, 17, 0, 24, 16), 0) << "visible again after it";
    EXPECT_EQ(pixels.GetPixel(17, 7), kBack) << "reappears on the rising side";
    EXPECT_EQ(pixels.GetPixel(10, 14), kBackground) << "the dip is hidden";
    for (int x = 4; x <= 16; ++x)
        EXPECT_LE(horizon.HorizonAt(x), 9) << x;
    EXPECT_EQ(horizon.HorizonAt(23), 15) << "untouched columns keep the bottom";
}

// Ends included, one pixel per step of the longer axis, neighbours 8-connected.
TEST(Waterfall, LineStepsReachBothEnds) {
    struct Case { int x0, y0, x1, y1; };
    for (Case c : {Case{1, 1, 13, 5}, Case{2, 12, 6, 0}, Case{12, 3, 0, 3}, Case{5, 0, 5, 11}, Case{0, 0, 11, 11}}) {
        PixelBuffer pixels(16, 16, kBackground);
        FloatingHorizon horizon;
        horizon.Bind(&pixels, nullptr);
        horizon.DrawLine(c.x0, c.y0, c.x1, c.y1, kFront);
        EXPECT_EQ(pixels.GetPixel(c.x0, c.y0), kFront);
        EXPECT_EQ(pixels.GetPixel(c.x1, c.y1), kFront);
        const int length = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)) + 1;
        EXPECT_EQ(CountColor(pixels, kFront), length) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (pixels.GetPixel(x, y) == kFront && !(x == c.x0 && y == c.y0)) {
                    bool neighbour = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            neighbour |= (dx || dy) && pixels.GetPixel(x + dx, y + dy) == kFront;
                    EXPECT_TRUE(neighbour) << x << "," << y;
                }
    }
}

// The index moves with the y steps from c0 at one end to c1 at the other, whichever end
// is given first; a flat segment keeps its first index; the plain gradient line neither
// reads nor moves the horizon.
TEST(Waterfall, GradientLinesFollowTheirEnds) {
    const std::vector<ColorRef> palette = RampPalette();
    for (bool reversed : {false, true}) {
        PixelBuffer pixels(8, 12, kBackground);
        FloatingHorizon horizon;
        horizon.Bind(&pixels, palette.data());
        horizon.Reset(11);
        if (reversed)
            horizon.DrawHiddenGradientLine(3, 0, 3, 10, 100, 0);
        else
            horizon.DrawHiddenGradientLine(3, 10, 3, 0, 0, 100);
        for (int y = 0; y <= 10; ++y)
            EXPECT_EQ(pixels.GetPixel(3, y), Rgb(10 * (10 - y), 0, 0)) << y << (reversed ? " reversed" : "");
        EXPECT_EQ(horizon.HorizonAt(3), 0);
    }
    PixelBuffer pixels(12, 6, kBackground);
    FloatingHorizon horizon;
    horizon.Bind(&pixels, palette.data());
    horizon.Reset(5);
    horizon.DrawHiddenGradientLine(0, 2, 10, 2, 20, 80);
    EXPECT_EQ(CountColor(pixels, Rgb(20, 0, 0)), 11) << "a flat segment keeps its left index";
    horizon.DrawGradientLine(5, 4, 5, 0, 0, 40);
    EXPECT_EQ(pixels.GetPixel(5, 4), Rgb(0, 0, 0)) << "drawn below the horizon";
    EXPECT_EQ(horizon.HorizonAt(5), 2) << "and the horizon is unchanged";
}

TEST(Waterfall, HorizonGrowsForAWideClient) {
    FloatingHorizon horizon;
    EXPECT_EQ(horizon.Columns(), 2000);
    PixelBuffer narrow(1200, 4);
    horizon.Bind(&narrow, nullptr);
    EXPECT_EQ(horizon.Columns(), 2000);
    PixelBuffer wide(2400, 4, kBackground);
    horizon.Bind(&wide, nullptr);
    EXPECT_EQ(horizon.Columns(), 2401);
    horizon.Reset(3);
    horizon.DrawHiddenLine(2390, 1, 2399, 1, kFront);
    EXPECT_EQ(CountColor(wide, kFront), 10);
}

TEST(Waterfall, LabelTables) {
    EXPECT_EQ(LevelAxisLabels(30), (std::vector<std::string>{"dB", "-6.0", "-12.0", "-18.0", "-24.0", "-30.0"}));
    EXPECT_EQ(LevelAxisLabels(5), (std::vector<std::string>{"dB", "-1.0", "-2.0", "-3.0", "-4.0", "-5.0"}));
    const std::vector<std::string> bar = SonogramBarLabels(25);
    ASSERT_EQ(bar.size(), 11u);
    EXPECT_EQ(bar[0], "-0.0 dB");
    EXPECT_EQ(bar[1], "-2.5");
    EXPECT_EQ(bar[10], "-25.0");

    // 40 Hz .. 20 kHz: 6 ticks below 100 Hz, 9 in each of the next two decades, 10k and 20k.
    const std::vector<FrequencyTick> log = LogFrequencyTicks(40, 20000);
    EXPECT_EQ(log.size(), 26u);
    std::vector<std::string> labels;
    int decades = 0;
    for (const FrequencyTick& t : log) {
        if (!t.label.empty())
            labels.push_back(t.label);
        decades += t.decade;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}));
    EXPECT_EQ(decades, 3);
    EXPECT_TRUE(LogFrequencyTicks(1000, 1000).empty());
    EXPECT_TRUE(LogFrequencyTicks(0, 1000).empty());

    struct Case { double top; std::size_t count; const char* first; const char* last; };
    for (Case c : {Case{4000, 7, "0.5k", "3.5k"}, Case{5000, 9, "0.5k", "4.5k"}, Case{10000, 9, "1k", "9k"},
                   Case{22857, 11, "2k", "22k"}, Case{30000, 7, "4k", "28k"}}) {
        const std::vector<FrequencyTick> ticks = LinearFrequencyTicks(c.top);
        ASSERT_EQ(ticks.size(), c.count) << c.top;
        EXPECT_EQ(ticks.front().label, c.first) << c.top;
        EXPECT_EQ(ticks.back().label, c.last) << c.top;
    }
}

TEST(Waterfall, RangeSpinStepsInFives) {
    struct Case { float shown; int direction; float range; };
    for (Case c : {Case{10, -1, 5}, Case{5, -1, 5}, Case{70, +1, 70}, Case{65, +1, 70}, Case{33, +1, 40},
                   Case{33, -1, 30}, Case{30, +1, 35}})
        EXPECT_EQ(StepWaterfallRange(c.shown, c.direction), c.range) << c.shown << " " << c.direction;
}

TEST(Waterfall, AxisFontFollowsTheClient) {
    EXPECT_TRUE(WaterfallUsesLargeAxisFont({0, 0, 700, 500}));
    EXPECT_FALSE(WaterfallUsesLargeAxisFont({0, 0, 699, 800}));
    EXPECT_FALSE(WaterfallUsesLargeAxisFont({0, 0, 1200, 499}));
}

namespace {

// Four slices of five frequencies decaying 6 dB a slice, with a dip at the middle frequency.
struct SmallTable {
    std::vector<float> levels;
    std::vector<float> frequencies{100, 200, 400, 800, 1600};
    WaterfallTable table;
    SmallTable() {
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 5; ++k)
                levels.push_back(-6.0f * s - (k == 2 ? 12.0f : 0.0f));
        table = {levels.data(), 4, 5, 5, frequencies.data()};
    }
};

WaterfallOptions PlainOptions() {
    WaterfallOptions o;
    o.range = 30;
    o.colored = false;
    o.curveColor = kFront;
    o.edgeColor = kBack;
    o.fLow = 100;
    o.fHigh = 1600;
    o.title = "Burst Decay";
    o.depthLabels = {"d0", "d1", "d2", "d3", "d4", "d5"};
    o.timeLabels = std::vector<std::string>(11, "t");
    o.periods = 4;
    return o;
}

}  // namespace

// Fewer than two frequencies (an empty grid, or a single point) leave the curves out and
// keep the box, the axes and their texts.
TEST(Waterfall, TablesTooSmallShowTheAxesOnly) {
    SmallTable small;
    const std::vector<ColorRef> palette = RampPalette();
    const IntRect client{0, 0, 400, 300};
    for (int frequencies : {0, 1}) {
        WaterfallTable table = small.table;
        table.frequencies = frequencies;
        if (frequencies == 0)
            table.levels = nullptr;
        for (int mode = 0; mode < 3; ++mode) {
            PixelBuffer pixels(400, 300, kBackground);
            FloatingHorizon horizon;
            WaterfallOptions o = PlainOptions();
            if (frequencies == 0)
                o.fLow = o.fHigh = 0;
            const WaterfallDrawing d =
                mode == 0 ? DrawWaterfallByFrequency(pixels, horizon, palette.data(), table, o, client, 7, 14)
                : mode == 1 ? DrawWaterfallByPeriods(pixels, horizon, palette.data(), table, o, client, 7, 14)
                            : DrawSonogram(pixels, palette.data(), table, o, client, 7, 14);
            EXPECT_EQ(CountColor(pixels, kFront), 0) << "no curve; mode " << mode << ", F " << frequencies;
            EXPECT_GE(d.gridLines.size(), 6u) << mode;
            EXPECT_TRUE(HasText(d, "Burst Decay")) << mode;
            EXPECT_TRUE(HasText(d, "F(Hz)")) << mode;
        }
    }
}

// The front slice is the last one, its points on the plot's baseline at the attenuation;
// a level of -300 dB draws at the floor of its slice; the colour bar spans 0 .. 191.
TEST(Waterfall, ByFrequencyPlacesTheFrontSliceOnTheBaseline) {
    SmallTable small;
    small.levels[3 * 5 + 4] = -300;  // front slice, last frequency
    const std::vector<ColorRef> palette = RampPalette();
    PixelBuffer pixels(600, 400, kBackground);
    FloatingHorizon horizon;
    WaterfallOptions o = PlainOptions();
    const WaterfallDrawing d =
        DrawWaterfallByFrequency(pixels, horizon, palette.data(), small.table, o, {0, 0, 600, 400}, 8, 16);
    SavePpm(pixels, "waterfall-by-frequency.ppm");
    const IntRect p = d.plot;
    EXPECT_EQ(p.left, 64);
    EXPECT_EQ(p.top, 32);
    EXPECT_EQ(p.right, 600 - 56);
    EXPECT_EQ(p.bottom, 400 - 48 - 8);
    PlotMapping map;
    map.SetDeviceRect(p);
    map.SetWorld(0, 0, 4 + 0.6, 30 + 27);
    // Front slice (s = 3): level -18 dB at k = 0, at y = R - 18; -300 dB at k = 4, on the floor.
    EXPECT_EQ(pixels.GetPixel(map.ToDeviceX(0), map.ToDeviceY(12)), kFront);
    EXPECT_EQ(pixels.GetPixel(map.ToDeviceX(4), map.ToDeviceY(0)), kFront);
    // Back slice (s = 0) at 0 dB, shifted by the full depth, above everything in front.
    EXPECT_EQ(pixels.GetPixel(map.ToDeviceX(0.6), map.ToDeviceY(30 + 27)), kFront);
    // Without colours no bar; the level-axis ticks stand even with stepped colours.
    EXPECT_EQ(CountColor(pixels, Rgb(0, 0, 0)), 0);
    EXPECT_TRUE(HasText(d, "d0") && HasText(d, "d5") && HasText(d, "dB") && HasText(d, "-30.0"));
    EXPECT_TRUE(HasText(d, "1k"));

    o.colored = true;
    o.stepped = true;
    PixelBuffer colored(600, 400, kBackground);
    const WaterfallDrawing c =
        DrawWaterfallByFrequency(colored, horizon, palette.data(), small.table, o, {0, 0, 600, 400}, 8, 16);
    const int yTop = map.ToDeviceY(30);
    EXPECT_EQ(colored.GetPixel(p.left - 3, yTop), Rgb(0, 0, 0));
    EXPECT_EQ(colored.GetPixel(p.left - 3, p.bottom), Rgb(kWaterfallFloorIndex, 0, 0));
    EXPECT_EQ(c.gridLines.size(), d.gridLines.size() - 6) << "no level ticks with coloured stepped curves";
    SavePpm(colored, "waterfall-by-frequency-colored.ppm");
}

TEST(Waterfall, ByPeriodsDrawsEachFrequencyAsACurve) {
    SmallTable small;
    const std::vector<ColorRef> palette = RampPalette();
    PixelBuffer pixels(600, 400, kBackground);
    FloatingHorizon horizon;
    WaterfallOptions o = PlainOptions();
    o.stepsPerPeriod = 1;
    const WaterfallDrawing d =
        DrawWaterfallByPeriods(pixels, horizon, palette.data(), small.table, o, {0, 0, 600, 400}, 8, 16);
    SavePpm(pixels, "waterfall-by-periods.ppm");
    PlotMapping map;
    map.SetDeviceRect(d.plot);
    map.SetWorld(0, 0, 10, 75);
    // Front curve (k = 0): 0 dB at period 0, -18 dB at period 3.
    EXPECT_EQ(pixels.GetPixel(map.ToDeviceX(0), map.ToDeviceY(30)), kFront);
    EXPECT_EQ(pixels.GetPixel(map.ToDeviceX(3), map.ToDeviceY(12)), kFront);
    EXPECT_TRUE(HasText(d, "Periods"));
    EXPECT_TRUE(HasText(d, "  0.0") && HasText(d, "  4.0"));
    EXPECT_TRUE(HasText(d, "1k") && HasText(d, "100"));
}

// Slice 0 at the top; a cell per frequency but the last, in the colour of its level.
TEST(Waterfall, SonogramCells) {
    SmallTable small;
    const std::vector<ColorRef> palette = RampPalette();
    PixelBuffer pixels(500, 400, kBackground);
    WaterfallOptions o = PlainOptions();
    const WaterfallDrawing d = DrawSonogram(pixels, palette.data(), small.table, o, {0, 0, 500, 400}, 8, 16);
    SavePpm(pixels, "sonogram.ppm");
    const IntRect p = d.plot;
    EXPECT_EQ(p, (IntRect{64, 48, 500 - 96 - 4, 400 - 48}));
    PlotMapping map;
    map.SetDeviceRect(p);
    map.SetWorld(std::log10(100.0), 0, std::log10(1600.0), 1);
    const int h = p.Height();
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) {
            const int x = (map.ToDeviceX(std::log10(small.frequencies[k])) + map.ToDeviceX(std::log10(small.frequencies[k + 1]))) / 2;
            const int y = p.top + (2 * s + 1) * h / 8;
            EXPECT_EQ(pixels.GetPixel(x, y), Rgb(WaterfallColorIndex(small.table.Level(s, k), 30), 0, 0)) << s << "/" << k;
        }
    // The colour bar: index 0 at its top, about 191 at its bottom.
    const int barX = 500 - 9 * 8;
    EXPECT_EQ(pixels.GetPixel(barX, p.top), Rgb(0, 0, 0));
    EXPECT_EQ(pixels.GetPixel(barX, p.bottom - 1), Rgb(static_cast<int>(std::floor((h - 1) * 250.0 / (1.3 * h))), 0, 0));
    EXPECT_TRUE(HasText(d, "-0.0 dB") && HasText(d, "-30.0"));
    EXPECT_EQ(d.caption, (IntPoint{p.right + 4, p.top}));
}
