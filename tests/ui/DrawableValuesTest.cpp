// tests/ui/DrawableValuesTest.cpp — values with no place on a screen (NaN, infinities, values
// far beyond it) turned into pixels: by the conversion itself, by the world-to-pixel
// mapping and by the sample-record graph, whose curve stays inside its plot.
#include "ui/DrawableValues.h"
#include "ui/GraphModel.h"
#include "ui/PlotMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DrawableValues, CoordinatesBecomeBoundedPixels) {
    struct Case { long double v; int truncated; int rounded; };
    const Case cases[] = {
        {kNaN, 0, -7},                  // -7: the caller's pixel for NaN
        {kInf, kPixelLimit, 100},       {-kInf, -kPixelLimit, -100},
        {1e30, kPixelLimit, 100},       {-1e30, -kPixelLimit, -100},
        {12.7, 12, 13},                 {-12.7, -12, -13},
        {2.5, 2, 3},                    {-2.5, -2, -3}, // truncation toward zero; halves away from it
        {kPixelLimit + 0.5L, kPixelLimit, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelFromCoordinate(c.v), c.truncated) << static_cast<double>(c.v);
        EXPECT_EQ(RoundedPixelWithin(static_cast<double>(c.v), -100, 100, -7), c.rounded) << static_cast<double>(c.v);
    }
}

TEST(DrawableValues, ScaleAndExtremesLeaveOutWhatHasNoValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { std::vector<float> samples; float largestFinite; float smallest; float largest; };
    const Case cases[] = {
        {{0.5f, -2.0f, 1.0f}, 2.0f, -2.0f, 1.0f},
        {{nan, 0.5f, -0.25f}, 0.5f, -0.25f, 0.5f},  // a NaN first does not hide the rest
        {{0.5f, nan, -0.25f}, 0.5f, -0.25f, 0.5f},
        {{inf, 0.5f, -inf}, 0.5f, -inf, inf},        // infinities count as extremes, not as scale
        {{1e30f, -3e38f}, 3e38f, -3e38f, 1e30f},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.samples.size());
        EXPECT_EQ(LargestFiniteMagnitude(c.samples.data(), n), c.largestFinite);
        float lo = 0;
        float hi = 0;
        SampleExtremes(c.samples.data(), n, &lo, &hi);
        EXPECT_EQ(lo, c.smallest);
        EXPECT_EQ(hi, c.largest);
    }
    const float onlyNaN[] = {nan, nan};
    float lo = 0;
    float hi = 0;
    SampleExtremes(onlyNaN, 2, &lo, &hi);
    EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
    EXPECT_EQ(LargestFiniteMagnitude(onlyNaN, 2), 0.0f);
}

TEST(DrawableValues, MappingGivesEveryWorldCoordinateAPixel) {
    PlotMapping map;
    map.SetDeviceRect(10, 20, 110, 220); // 100 x 200 pixels, one per unit, y up
    map.SetWorld(0, 0, 100, 200);
    struct Case { double v; int x; int y; };
    const Case cases[] = {
        {kNaN, 10, 220},                             // on the left and bottom edges
        {kInf, 10 + kPixelLimit, 220 - kPixelLimit}, // far right, far above
        {-kInf, 10 - kPixelLimit, 220 + kPixelLimit},
        {1e30, 10 + kPixelLimit, 220 - kPixelLimit},
        {-1e30, 10 - kPixelLimit, 220 + kPixelLimit},
        {50, 60, 170},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.ToDeviceX(c.v), c.x) << c.v;
        EXPECT_EQ(map.ToDeviceY(c.v), c.y) << c.v;
    }
}

// Client 1113 x 600 with "01234567" 80 x 16 pixels: a plot of 1000 x 508.
GraphModel RecordModel(const std::vector<float>& data) {
    GraphModel m;
    m.ComputeMargins({0, 0, 1113, 600}, 80, 16);
    m.SetData(data.data(), static_cast<int>(data.size()), 1000, 1.0f, true);
    return m;
}

TEST(DrawableValues, RecordCurveHoldsWhatHasNoPlaceInsideThePlot) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> data(4000, 0.0f);
    data[10] = 1.0f; // the finite peak sets the scale: 64 pixels at the smallest gain
    data[20] = nan;
    data[30] = inf;
    data[40] = -inf;
    data[70] = -0.5f;
    GraphModel m = RecordModel(data);
    const int half = m.PlotHeight() / 2;
    struct Case { float value; int y; };
    for (Case c : {Case{nan, 0}, Case{inf, -half}, Case{-inf, half}, Case{1e30f, -half}, Case{-1e30f, half},
                   Case{1.0f, -64}, Case{-0.5f, 32}})
        EXPECT_EQ(m.CurveY(c.value), c.y) << c.value;
    m.SetVerticalOffset(40);
    EXPECT_EQ(m.CurveY(nan), 40) << "NaN lies on the zero line wherever it is";

    // Every zoom, decimating or magnifying, keeps every point inside the plot.
    for (int spp : {1, 2, 3}) {
        m.SetZoom(1, spp);
        std::vector<IntPoint> points;
        m.BuildCurve(points);
        ASSERT_FALSE(points.empty());
        for (const IntPoint& p : points) {
            EXPECT_GE(p.y, -half) << "spp " << spp;
            EXPECT_LE(p.y, half) << "spp " << spp;
        }
    }
    // A column holding a NaN still shows the extremes of the samples beside it.
    m.SetZoom(1, 4);
    m.SetFirstSample(0);
    float lo = 0;
    float hi = 0;
    ASSERT_TRUE(m.ColumnMinMax(17, &lo, &hi)); // samples 68 .. 71
    EXPECT_EQ(lo, -0.5f);
    EXPECT_EQ(hi, 0.0f);
    data[68] = nan;
    ASSERT_TRUE(m.ColumnMinMax(17, &lo, &hi));
    EXPECT_EQ(lo, -0.5f);
}

TEST(DrawableValues, AxisOfARecordThatIsAllInfinite) {
    std::vector<float> data(2000, std::numeric_limits<float>::infinity());
    GraphModel m = RecordModel(data);
    // No finite sample: the smallest scale, and an axis with its usual lines.
    EXPECT_FLOAT_EQ(m.AmplitudeUnit(), 0.0625f / 32768);
    EXPECT_FALSE(m.YAxisTicks().empty());
    m.SetAmplitudeUnit(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(m.YAxisTicks().empty()) << "an axis of infinite extent has no lines to draw";
}

} // namespace
