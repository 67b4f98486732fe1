// tests/directivity/ContourLinesTest.cpp — contour lines of fields with known level lines (a
// plane, a cone), the 99-point pieces, labels, and the closed spline against scipy's.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "directivity/ContourLines.h"

namespace {

// Rows y = 0 .. rows-1 (scaled), columns x = 0 .. columns-1 (scaled), z = field(x, y).
std::vector<GridRow> Grid(int rows, int columns, double step, double (*field)(double, double)) {
    std::vector<GridRow> grid;
    for (int r = 0; r < rows; ++r) {
        std::vector<float> x, z;
        for (int c = 0; c < columns; ++c) {
            x.push_back(static_cast<float>(c * step));
            z.push_back(static_cast<float>(field(c * step, r * step)));
        }
        add_grid_row_f(grid, static_cast<float>(r * step), columns, x.data(), z.data());
    }
    return grid;
}

double Plane(double x, double) { return x; }

// A cone peaking at (5, 5), framed by the map's -20000 dB border.
double FramedCone(double x, double y) {
    if (x <= 0 || y <= 0 || x >= 10 || y >= 10)
        return -20000;
    return -std::hypot(x - 5, y - 5);
}

} // namespace

TEST(ContourLines, PlaneGivesStraightLevelLines) {
    const auto grid = Grid(6, 11, 1.0, Plane);
    const double levels[] = {2.5, 7.25};
    const auto contours = build_contours(6, grid, kContourLinear, 2, kLevelsDiscrete, levels);
    ASSERT_EQ(contours.size(), 2u);
    for (const Contour& c : contours) {
        EXPECT_GE(c.Points.size(), 6u); // one crossing a row
        for (const ContourPoint& p : c.Points)
            EXPECT_NEAR(p.X, p.Z, 1e-6) << "level " << p.Z;
        EXPECT_NEAR(std::fabs(c.Points.front().Y - c.Points.back().Y), 5, 1e-9); // edge to edge
    }
    EXPECT_DOUBLE_EQ(contours[0].Points[0].Z, 7.25); // the last level produced comes first
}

TEST(ContourLines, FramedConeGivesClosedCircles) {
    const auto grid = Grid(41, 41, 0.25, FramedCone);
    set_contour_label_format("%.1f");
    const double levels[] = {-1, -2, -3};
    for (int smoothing : {kContourLinear, kContourCubic}) {
        const auto contours = build_contours(41, grid, smoothing, 3, kLevelsDiscrete, levels);
        int flagged = 0;
        // A level's pieces lie together in the list, the last produced first: the loop starts
        // where the level's last listed piece starts and ends where its first listed one ends.
        std::size_t first = 0;
        for (std::size_t i = 0; i < contours.size(); ++i) {
            const Contour& c = contours[i];
            ASSERT_FALSE(c.Points.empty());
            for (const ContourPoint& p : c.Points)
                EXPECT_NEAR(std::hypot(p.X - 5, p.Y - 5), -p.Z, 0.03) << "level " << p.Z << " smoothing " << smoothing;
            if (c.NewLevel)
                ++flagged;
            else
                EXPECT_TRUE(c.Label.empty());
            if (i + 1 == contours.size() || contours[i + 1].Points[0].Z != c.Points[0].Z) {
                const ContourPoint& end = contours[first].Points.back();
                const ContourPoint& start = c.Points.front();
                EXPECT_NEAR(end.X, start.X, 1e-4) << "level " << start.Z << " smoothing " << smoothing;
                EXPECT_NEAR(end.Y, start.Y, 1e-4) << "level " << start.Z << " smoothing " << smoothing;
                first = i + 1;
            }
        }
        EXPECT_EQ(flagged, 3) << smoothing;
        EXPECT_TRUE(contours.front().NewLevel);
        EXPECT_EQ(contours.front().Label, "-3.0");
    }
}

TEST(ContourLines, LongContoursComeInPiecesThatShareTheirEnds) {
    const auto grid = Grid(201, 201, 0.05, FramedCone); // a circle of radius 3 crosses ~500 edges
    const double level = -3;
    const auto contours = build_contours(201, grid, kContourLinear, 1, kLevelsDiscrete, &level);
    ASSERT_GT(contours.size(), 3u);
    // Pieces are stored head first, so each piece starts where the one after it in the list ended.
    for (std::size_t i = 0; i + 1 < contours.size(); ++i) {
        EXPECT_LE(contours[i].Points.size(), static_cast<std::size_t>(kContourPieceCapacity));
        EXPECT_DOUBLE_EQ(contours[i].Points.front().X, contours[i + 1].Points.back().X) << i;
        EXPECT_DOUBLE_EQ(contours[i].Points.front().Y, contours[i + 1].Points.back().Y) << i;
    }
}

TEST(ContourLines, NothingBelowAndTheCrossingRuleAtEqualValues) {
    const auto grid = Grid(4, 4, 1.0, Plane); // z = 0 .. 3
    const double above = 10;
    EXPECT_TRUE(build_contours(4, grid, kContourLinear, 1, kLevelsDiscrete, &above).empty());
    const double atBottom = 0; // an edge from a value equal to the level to a higher one is not crossed
    EXPECT_TRUE(build_contours(4, grid, kContourLinear, 1, kLevelsDiscrete, &atBottom).empty());
    const double atValue = 1; // crossed between 0 and 1, not between 1 and 2
    const auto contours = build_contours(4, grid, kContourLinear, 1, kLevelsDiscrete, &atValue);
    ASSERT_EQ(contours.size(), 1u);
    for (const ContourPoint& p : contours[0].Points)
        EXPECT_NEAR(p.X, 1, 1e-9);
    const double flat[] = {0, 0};
    std::vector<GridRow> constant = Grid(3, 3, 1.0, [](double, double) { return 4.0; });
    EXPECT_TRUE(build_contours(3, constant, kContourLinear, 5, kLevelsAutomatic, flat).empty());
}

TEST(ContourLines, TwoPointsGiveSixOnTheLine) {
    const auto samples = CubicContourSamples({{0, 0, 1}, {5, 2, 1}}, false, 10, 10);
    ASSERT_EQ(samples.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(samples[i].X, i * 0.9999999, 1e-9);
        EXPECT_NEAR(samples[i].Y, i * 0.4 * 0.9999999, 1e-9);
    }
}

TEST(ContourLines, ClosedSplineMatchesTheReferencePeriodicSpline) {
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/closed_spline.txt");
    int knotCount = 0;
    in >> knotCount;
    std::vector<ContourPoint> knots(knotCount);
    for (auto& k : knots)
        in >> k.X >> k.Y;
    int sampleCount = 0;
    in >> sampleCount;
    const auto samples = CubicContourSamples(knots, true, 100, 100);
    ASSERT_EQ(static_cast<int>(samples.size()), sampleCount);
    for (int i = 0; i < sampleCount; ++i) {
        double x = 0, y = 0;
        in >> x >> y;
        EXPECT_NEAR(samples[i].X, x, 1e-9) << i;
        EXPECT_NEAR(samples[i].Y, y, 1e-9) << i;
    }
}
