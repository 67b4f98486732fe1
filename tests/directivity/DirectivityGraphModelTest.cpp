// tests/directivity/DirectivityGraphModelTest.cpp — the directivity view in numbers: colour
// indices at and beyond the scale, polar scale labels and curve points, waterfalls of one
// angle or one frequency, the map's levels, bar labels, tick steps, joined contours and fills.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <array>
#include <map>
#include <set>

#include "directivity/DirectivityGraphModel.h"
#include "directivity/PolarOverlay.h"
#include "support/RecordingMessages.h"
#include "ui/ColorMaps.h"
#include "dsp/MathConstants.h"

namespace {


// A set on the 50 Hz .. 20 kHz list with a level per angle and frequency index.
CDirectivityData MakeSet(float first, float last, float step, double (*level)(double angle, int k)) {
    CDirectivityData set;
    set.SelectBands(50, 20000);
    for (float a = first; a <= last + 1e-3f; a += step) {
        std::vector<float> curve(static_cast<std::size_t>(set.FrequencyCount()));
        for (int k = 0; k < set.FrequencyCount(); ++k)
            curve[static_cast<std::size_t>(k)] = static_cast<float>(level(a, k));
        set.AddCurve(a, curve);
    }
    set.ComputeBandPolars(true, kDirectivityCylindrical);
    return set;
}

// A peak in the middle of the map: 0 dB at 0 degrees and index 104, falling 0.2 dB a degree
// and 0.25 dB a frequency step.
double Cone(double angle, int k) { return -0.2 * std::fabs(angle) - 0.25 * std::abs(k - 104); }
double Flat(double, int) { return -3; }

struct Fixture {
    std::array<ColorRef, kDirectivityColorCount> table{};
    DirectivityPalette palette;
    Fixture() {
        MakeColorMap(table.data(), 0, true);
        palette.Table = table.data();
        palette.Background = Rgb(1, 2, 3);
        palette.Paired = Rgb(9, 9, 9);
        palette.Plot = Rgb(200, 0, 0);
        palette.Grid = Rgb(0, 200, 0);
    }
};

} // namespace

TEST(DirectivityGraphModel, ColourIndicesStayInTheTable) {
    struct Case { double level, range; int index; };
    for (Case c : {Case{0, 25, 0}, Case{-25, 25, 249}, Case{-12.5, 25, 124}, Case{6, 25, 0}, Case{300, 50, 0},
                   Case{-80, 25, 249}, Case{NAN, 25, 249}})
        EXPECT_EQ(DirectivityColorIndex(c.level, c.range), c.index) << c.level << " in " << c.range;
    // The stepped fill: one step further down inside a dip, off the scale past its foot.
    struct Step { double level, range; bool dip; int index; };
    for (Step s : {Step{-5, 50, false, 24}, Step{-5, 50, true, 49}, Step{3, 50, false, 0}, Step{3, 50, true, 9},
                   Step{-50, 50, true, 273}})
        EXPECT_EQ(SteppedFillIndex(s.level, s.range, s.dip), s.index) << s.level << (s.dip ? " dip" : "");
}

TEST(DirectivityGraphModel, PolarScaleLabels) {
    struct Case { int top; double range; std::vector<std::string> labels; };
    const Case cases[] = {
        {2, 50, {"0\xC2\xB0/ 20 dB", "10", "0", "-10", "-20", "-30"}},
        {0, 10, {"0\xC2\xB0/ 0 dB", "-2", "-4", "-6", "-8", "-10"}},
        {1, 25, {"0\xC2\xB0/ 5 dB", "0", "-5", "-10", "-15", "-20"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolarRingLabels(c.top, c.range), c.labels) << c.top << " / " << c.range;
    EXPECT_DOUBLE_EQ(PolarTop(2, 50) - 50, -30); // the clamp floor
}

TEST(DirectivityGraphModel, PolarCurveThroughWholeDegreesAndClampedToTheDisc) {
    PolarLayout full{500, 400, 300, false};
    std::vector<float> angles, levels;
    for (int a = -180; a <= 180; a += 5) {
        angles.push_back(static_cast<float>(a));
        levels.push_back(-10);
    }
    const std::vector<IntPoint> points = PolarCurvePoints(full, angles, levels, 0, 0, 25);
    // 73 measured angles and 4 whole degrees between each pair; the last point is 180, with
    // no segment back to -180.
    ASSERT_EQ(points.size(), 73u + 72u * 4u);
    EXPECT_NEAR(points.back().x, 500, 1);
    EXPECT_GT(points.back().y, 400);

    PolarLayout half = full;
    half.Half = true;
    const std::vector<IntPoint> upper = PolarCurvePoints(half, angles, levels, 0, 0, 25);
    ASSERT_EQ(upper.size(), 37u + 36u * 4u);
    EXPECT_LT(upper.front().x, 500);  // -90: left
    EXPECT_NEAR(upper.front().y, 400, 1);
    EXPECT_GT(upper.back().x, 500);   // +90 is the last point
    for (const IntPoint& p : upper)
        EXPECT_LE(p.y, 400);

    // Above the top sits on the outer ring, below the floor on the innermost one.
    const std::vector<IntPoint> clamped = PolarCurvePoints(full, {0, 180}, {12, -300}, 0, 0, 25);
    EXPECT_NEAR(400 - clamped.front().y, 300, 1);
    EXPECT_NEAR(clamped.back().y - 400, 300 / 11, 1);
}

TEST(DirectivityGraphModel, BandLabels) {
    struct Case { float frequency; const char* label; };
    for (Case c : {Case{31.5f, " 31.5"}, Case{1000, "1000"}, Case{12.5f, "12"}})
        EXPECT_EQ(PolarBandLabel(c.frequency), c.label);
}

TEST(DirectivityGraphModel, DiLineOnlyForASymmetricRange) {
    DirectivityViewState state;
    state.ShowDI = true;
    const CDirectivityData symmetric = MakeSet(-90, 90, 10, Flat);
    state.BandIndex = symmetric.NearestBandIndex(1000);
    const std::string full = PolarDiText(symmetric, state, false);
    EXPECT_EQ(full.rfind("f =1000 Hz,  Q = ", 0), 0u) << full;
    EXPECT_NE(full.find(", Angle(-6dB) = 360.0"), std::string::npos) << full; // never drops 6 dB
    EXPECT_NE(PolarDiText(symmetric, state, true).find(",  Angle(-6dB)"), std::string::npos);
    EXPECT_EQ(PolarDiText(MakeSet(-30, 30, 10, Flat), state, false), "");
    state.ShowDI = false;
    EXPECT_EQ(PolarDiText(symmetric, state, false), "");
}

// One angle (no angle span) and one frequency (no frequency span) give the plain curve: the
// front face only, one depth label, and pixels of the curve.
TEST(DirectivityGraphModel, WaterfallsOfOneAngleOrOneFrequencyHaveNoDepth) {
    Fixture f;
    CDirectivityData oneAngle;
    oneAngle.SelectBands(50, 20000);
    oneAngle.AddCurve(0, std::vector<float>(static_cast<std::size_t>(oneAngle.FrequencyCount()), -6.0f));
    CDirectivityData oneFrequency;
    oneFrequency.SelectBands(1000, 1000);
    for (float a : {-90.0f, 0.0f, 90.0f})
        oneFrequency.AddCurve(a, {-6.0f});
    struct Case { const CDirectivityData* data; int mode; };
    for (Case c : {Case{&oneAngle, kDirWaterfallByAngle}, Case{&oneFrequency, kDirWaterfallByFrequency}}) {
        DirectivityViewState state;
        state.DrawMode = c.mode;
        PixelBuffer pixels(800, 600, f.palette.Background);
        FloatingHorizon horizon;
        const DirectivityDrawing d = DrawDirectivityWaterfall(pixels, horizon, *c.data, state, f.palette, {0, 0, 800, 600}, {});
        int frame = 0;
        for (const DirectivityLine& l : d.Lines)
            frame += l.X0 >= d.Plot.left && l.X1 >= d.Plot.left && l.Y0 <= d.Plot.bottom && l.Y1 <= d.Plot.bottom &&
                     (l.X0 != l.X1 || l.Y0 != l.Y1) && l.Y0 >= d.Plot.top;
        EXPECT_GE(frame, 4) << c.mode;
        int curvePixels = 0;
        for (int y = d.Plot.top; y < d.Plot.bottom; ++y)
            for (int x = d.Plot.left; x <= d.Plot.right; ++x)
                curvePixels += pixels.GetPixel(x, y) != f.palette.Background;
        EXPECT_GT(curvePixels, 0) << c.mode;
        // The -6 dB curve of a 25 dB range stands at its height on the front face.
        if (c.mode == kDirWaterfallByAngle) {
            const int y = d.Plot.bottom - static_cast<int>(std::lround((25 - 6) / 25.0 * d.Plot.Height()));
            const int x = (d.Plot.left + d.Plot.right) / 2;
            bool found = false;
            for (int dy = -2; dy <= 2; ++dy)
                found |= pixels.GetPixel(x, y + dy) != f.palette.Background;
            EXPECT_TRUE(found);
        }
    }
}

TEST(DirectivityGraphModel, WaterfallColoursOfLevelsAboveTheScaleStayInTheTable) {
    Fixture f;
    CDirectivityData set = MakeSet(-30, 30, 10, [](double, int) { return 12.0; }); // made elsewhere: above 0 dB
    DirectivityViewState state;
    state.ColoredCurves = true;
    PixelBuffer pixels(800, 600, f.palette.Background);
    FloatingHorizon horizon;
    DrawDirectivityWaterfall(pixels, horizon, set, state, f.palette, {0, 0, 800, 600}, {});
    std::set<ColorRef> table(f.table.begin(), f.table.end());
    table.insert({f.palette.Background, f.palette.Grid}); // the hidden rear edge is in the grid colour
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_TRUE(table.count(pixels.GetPixel(x, y))) << x << "," << y;
}

TEST(DirectivityGraphModel, MapLevelsAndColourBar) {
    CDirectivityData plain = MakeSet(-90, 90, 10, Flat);
    float top = -1;
    EXPECT_EQ(DirectivityMap::Levels(plain, 50, &top),
              (std::vector<double>{-5, -10, -15, -20, -25, -30, -35, -40, -45, -50}));
    EXPECT_EQ(top, 0);
    DirectivityMap map;
    map.BuildContourGrid(plain);
    map.BuildContours(plain, 50);
    EXPECT_EQ(map.ColorBarLabels(50), (std::vector<std::string>{"dB", "-5.0", "-10.0", "-15.0", "-20.0", "-25.0", "-30.0",
                                                                 "-35.0", "-40.0", "-45.0", "-50.0"}));
    CDirectivityData normalised = plain;
    normalised.Normalized = 1;
    normalised.NormalizationLevel = 0;
    EXPECT_EQ(DirectivityMap::Levels(normalised, 50, &top), (std::vector<double>{0, -5, -10, -15, -20, -25, -30, -35, -40, -45}));
    EXPECT_EQ(top, 5);
    map.BuildContourGrid(normalised);
    map.BuildContours(normalised, 50);
    EXPECT_EQ(map.ColorBarLabels(50).at(1), " 0.0");
    EXPECT_EQ(map.ColorBarLabels(50).at(10), "-45.0");
}

TEST(DirectivityGraphModel, AngleTickSteps) {
    struct Case { double span, step; };
    for (Case c : {Case{10, 1}, Case{20, 2}, Case{30, 3}, Case{45, 5}, Case{90, 10}, Case{180, 20}, Case{270, 30}, Case{360, 50}})
        EXPECT_EQ(MapAngleStep(c.span), c.step) << c.span;
}

// A cone's level lines are long enough to come from the generator in pieces; joined, each
// level is one closed contour and none is reported open.
TEST(DirectivityGraphModel, ConeContoursRejoinAndClose) {
    RecordingMessages messages;
    set_contour_label_format("%.1f");
    CDirectivityData cone = MakeSet(-180, 180, 5, Cone);
    DirectivityMap map;
    map.BuildContourGrid(cone);
    ASSERT_EQ(map.Rows().size(), 73u + 2u);
    EXPECT_EQ(map.BuildContours(cone, 25), 0);
    std::map<double, int> perLevel;
    for (const Contour& c : map.Contours()) {
        EXPECT_EQ(c.State, kContourClosed);
        EXPECT_GT(c.Area, 0);
        ++perLevel[c.Points.front().Z];
    }
    ASSERT_EQ(perLevel.size(), 10u);
    for (const auto& [level, count] : perLevel)
        EXPECT_EQ(count, 1) << level;
    EXPECT_EQ(map.Contours().front().Label.empty(), !map.Contours().front().NewLevel);
}

TEST(DirectivityGraphModel, MapFillsKeepToTheTable) {
    Fixture f;
    RecordingMessages messages;
    // Levels above the scale's top (a file made elsewhere) in both fills.
    CDirectivityData set = MakeSet(-90, 90, 10, [](double a, int k) { return 6 - 0.2 * std::fabs(a) - 0.1 * std::abs(k - 100); });
    DirectivityMap map;
    map.BuildContourGrid(set);
    map.BuildContours(set, 25);
    for (bool stepped : {false, true}) {
        // The stepped map holds ten runs of 25 entries, each in its first entry's colour.
        if (stepped)
            MakeSteppedColorMap(f.table.data(), 0, true, 10);
        std::set<ColorRef> allowed(f.table.begin(), f.table.end());
        allowed.insert({f.palette.Background, f.palette.Paired, f.palette.Plot, f.palette.Grid});
        DirectivityViewState state;
        state.DrawMode = kDirColorMap;
        state.Stepped = stepped;
        state.Range = 25;
        PixelBuffer pixels(900, 600, f.palette.Background);
        const DirectivityDrawing d = DrawDirectivityMap(pixels, set, map, state, f.palette, {0, 0, 900, 600}, {}, false);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 900; ++x)
                ASSERT_TRUE(allowed.count(pixels.GetPixel(x, y))) << x << "," << y << (stepped ? " stepped" : "");
        // The peak's cell is the top of the scale (stepped: inside the -2.5 dB contour, the
        // first run of the table).
        const PlotMapping world = [&] {
            PlotMapping m;
            m.SetDeviceRect(d.Plot);
            m.SetWorld(std::log10(50.0), 90, std::log10(20000.0), -90);
            return m;
        }();
        const int px = world.ToDeviceX(std::log10(set.Frequencies[100]) + 0.001), py = world.ToDeviceY(1);
        EXPECT_EQ(pixels.GetPixel(px, py), f.table[0]) << (stepped ? "stepped" : "continuous");
    }
}

// A -10 dB contour inside the -5 dB region (a dip on a plateau) is filled one step darker.
TEST(DirectivityGraphModel, SteppedFillOfADipIsOneStepDown) {
    Fixture f;
    RecordingMessages messages;
    CDirectivityData set = MakeSet(-90, 90, 5, [](double a, int k) {
        // A hill falling away from 0 degrees and index 104, with a pit of -12 dB in its top.
        const double r = std::hypot(a / 5.0, (k - 104) / 5.0);
        return r < 4 ? -12.0 + r : -2 - 0.1 * std::fabs(a) - 0.05 * std::abs(k - 104);
    });
    DirectivityMap map;
    map.BuildContourGrid(set);
    map.BuildContours(set, 50);
    DirectivityViewState state;
    state.DrawMode = kDirFilledContour;
    state.Stepped = true;
    state.Range = 50;
    PixelBuffer pixels(900, 600, f.palette.Background);
    const DirectivityDrawing d = DrawDirectivityMap(pixels, set, map, state, f.palette, {0, 0, 900, 600}, {}, false);
    PlotMapping world;
    world.SetDeviceRect(d.Plot);
    world.SetWorld(std::log10(50.0), 90, std::log10(20000.0), -90);
    // The hill's top around the pit lies inside the -5 contour: index trunc(249 x 5 / 50) = 24.
    EXPECT_EQ(pixels.GetPixel(world.ToDeviceX(std::log10(set.Frequencies[104])), world.ToDeviceY(-25)), f.table[24]);
    // The pit's floor lies inside the -10 contour, which encloses a dip: trunc(249 x 0.3) = 74.
    EXPECT_EQ(pixels.GetPixel(world.ToDeviceX(std::log10(set.Frequencies[104])), world.ToDeviceY(0)), f.table[74]);
}

TEST(DirectivityGraphModel, EmptySetShowsTheBackgroundOnly) {
    Fixture f;
    CDirectivityData empty;
    DirectivityMap map;
    for (int mode = 0; mode < kDirectivityModeCount; ++mode) {
        DirectivityViewState state;
        state.DrawMode = mode;
        PixelBuffer pixels(300, 200, Rgb(50, 50, 50));
        FloatingHorizon horizon;
        const DirectivityDrawing d = DrawDirectivityView(pixels, horizon, empty, map, {}, state, f.palette, {0, 0, 300, 200}, {});
        EXPECT_TRUE(d.Lines.empty() && d.Texts.empty() && d.Curves.empty()) << mode;
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 7)
                ASSERT_EQ(pixels.GetPixel(x, y), f.palette.Background) << mode;
    }
}

TEST(DirectivityGraphModel, SmallGraphLabelsOneContourPerLevel) {
    Fixture f;
    RecordingMessages messages;
    set_contour_label_format("%.1f");
    CDirectivityData cone = MakeSet(-180, 180, 5, Cone);
    DirectivityMap map;
    map.BuildContourGrid(cone);
    map.BuildContours(cone, 25);
    DirectivityViewState state;
    state.DrawMode = kDirContourPlot;
    for (bool small : {false, true}) {
        PixelBuffer pixels(699, 600, f.palette.Background);
        const DirectivityDrawing d = DrawDirectivityMap(pixels, cone, map, state, f.palette, {0, 0, 699, 600}, {}, small);
        int labels = 0;
        for (const DirectivityText& t : d.Texts)
            labels += t.Font == DirFont::Small;
        EXPECT_LE(labels, 10) << small;
        EXPECT_GT(labels, 0) << small;
    }
    EXPECT_TRUE(IsSmallDirectivityGraph({0, 0, 699, 600}));
    EXPECT_FALSE(IsSmallDirectivityGraph({0, 0, 700, 500}));
}

TEST(DirectivityGraphModel, WideLineCoversItsSpanWithoutGaps) {
    PixelBuffer pixels(40, 40, 0);
    const ColorRef ink = Rgb(255, 255, 255);
    DrawWideLine(pixels, 5, 20, 30, 20, 1.2, ink, {0, 0, 40, 40});
    for (int x = 5; x <= 30; ++x) {
        int column = 0;
        for (int y = 0; y < 40; ++y)
            column += pixels.GetPixel(x, y) == ink;
        EXPECT_GE(column, 1) << x;
        EXPECT_LE(column, 3) << x;
    }
    // A polygon fill keeps to its clip rectangle.
    PixelBuffer fill(40, 40, 0);
    FillPolygon(fill, {{-10, -10}, {50, -10}, {50, 50}, {-10, 50}}, ink, {10, 10, 20, 20});
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            (x >= 10 && x < 20 && y >= 10 && y < 20 ? inside : outside) += fill.GetPixel(x, y) == ink;
    EXPECT_EQ(inside, 100);
    EXPECT_EQ(outside, 0);
}
