// tests/directivity/ContourLinesTest.cpp — contour lines of fields with known level lines (a
// plane, a cone), the 99-point pieces, labels, logarithmic levels, the closed spline against
// scipy's, and the B-spline smoothing against a B-spline evaluated here by the Cox-de Boor
// recursion of its basis functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "directivity/ContourBSpline.h"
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

// The B-spline basis function N(i, degree) at t, by the Cox-de Boor recursion (0/0 taken as 0).
double Basis(const std::vector<double>& knots, int i, int degree, double t) {
    if (degree == 0)
        return knots[i] <= t && t < knots[i + 1] ? 1 : 0;
    double value = 0;
    if (knots[i + degree] > knots[i])
        value += (t - knots[i]) / (knots[i + degree] - knots[i]) * Basis(knots, i, degree - 1, t);
    if (knots[i + degree + 1] > knots[i + 1])
        value += (knots[i + degree + 1] - t) / (knots[i + degree + 1] - knots[i + 1]) * Basis(knots, i + 1, degree - 1, t);
    return value;
}

// The smoothed contour the B-spline should give for traced points: degree min(n - 1, 3); an
// open contour clamped over knots 0 .. n - degree, a closed one periodic over its distinct
// points; 5 samples a knot interval and one 0.00001 before the end.
std::vector<ContourPoint> ReferenceBSpline(std::vector<ContourPoint> points, bool closed) {
    const int degree = std::min(static_cast<int>(points.size()) - 1, 3);
    std::vector<double> knots;
    if (closed) {
        points.pop_back(); // the traced loop repeats its start
        const int distinct = static_cast<int>(points.size());
        for (int j = 0; j < degree; ++j)
            points.push_back(points[j % distinct]);
        for (int i = 0; i < static_cast<int>(points.size()) + degree + 1; ++i)
            knots.push_back(i);
    } else {
        const int intervals = static_cast<int>(points.size()) - degree;
        knots.assign(degree + 1, 0.0);
        for (int i = 1; i < intervals; ++i)
            knots.push_back(i);
        knots.insert(knots.end(), degree + 1, static_cast<double>(intervals));
    }
    const int count = static_cast<int>(points.size());
    const double start = knots[degree], end = knots[count];
    std::vector<double> parameters;
    for (int s = 0; s < (count - degree) * 5; ++s)
        parameters.push_back(start + s / 5.0);
    parameters.push_back(end - 0.00001);
    std::vector<ContourPoint> curve;
    for (double t : parameters) {
        ContourPoint p{0, 0, points[0].Z};
        for (int i = 0; i < count; ++i) {
            const double weight = Basis(knots, i, degree, t);
            p.X += weight * points[i].X;
            p.Y += weight * points[i].Y;
        }
        curve.push_back(p);
    }
    return curve;
}

void ExpectSameCurve(const std::vector<ContourPoint>& got, const std::vector<ContourPoint>& expected, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].X, expected[i].X, 1e-9) << what << " sample " << i;
        EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-9) << what << " sample " << i;
    }
}

// The pieces of each level joined into one contour, in the list's order of levels: a list
// runs from the last piece produced to the first, and each piece starts on the end of the one
// before it.
std::vector<Contour> JoinPieces(const std::vector<Contour>& list) {
    std::vector<Contour> joined;
    for (auto piece = list.rbegin(); piece != list.rend(); ++piece) {
        if (!joined.empty() && joined.back().Points[0].Z == piece->Points[0].Z)
            joined.back().Points.insert(joined.back().Points.end(), piece->Points.begin() + 1, piece->Points.end());
        else
            joined.push_back(*piece);
    }
    std::reverse(joined.begin(), joined.end());
    return joined;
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

TEST(ContourLines, BSplineSamplesFollowTheBasisFunctions) {
    struct Case {
        const char* name;
        std::vector<ContourPoint> points;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"two points, a straight line", {{0, 0, 2}, {5, 2, 2}}, false},
        {"three points, quadratic", {{0, 0, 2}, {1, 3, 2}, {4, 1, 2}}, false},
        {"seven points, cubic", {{0, 0, 2}, {1, 2, 2}, {3, 3, 2}, {4, 1, 2}, {6, 0, 2}, {7, 2, 2}, {9, 4, 2}}, false},
        {"closed hexagon", {{2, 0, 2}, {1, 1.7, 2}, {-1, 1.7, 2}, {-2, 0, 2}, {-1, -1.7, 2}, {1, -1.7, 2}, {2, 0, 2}}, true},
        {"closed triangle", {{0, 0, 2}, {3, 0, 2}, {0, 4, 2}, {0, 0, 2}}, true},
    };
    for (const Case& c : cases) {
        const auto samples = BSplineContourSamples(c.points, c.closed);
        ExpectSameCurve(samples, ReferenceBSpline(c.points, c.closed), c.name);
        if (samples.empty())
            continue;
        EXPECT_DOUBLE_EQ(samples[0].Z, 2) << c.name;
        // An open curve runs from its first point to its last; a closed one ends where it began.
        const ContourPoint& first = c.closed ? samples.front() : c.points.front();
        const ContourPoint& last = c.closed ? samples.front() : c.points.back();
        EXPECT_NEAR(samples.front().X, first.X, 1e-12) << c.name;
        EXPECT_NEAR(samples.front().Y, first.Y, 1e-12) << c.name;
        EXPECT_NEAR(samples.back().X, last.X, 1e-3) << c.name;
        EXPECT_NEAR(samples.back().Y, last.Y, 1e-3) << c.name;
    }
    EXPECT_EQ(BSplineContourSamples({{0, 0, 1}, {3, 3, 1}}, false).size(), 6u); // 5 a knot interval, one more at the end
    EXPECT_TRUE(BSplineContourSamples({{1, 1, 1}}, false).empty());
}

TEST(ContourLines, BSplineSmoothingApproximatesTheTracedContours) {
    // A coarse cone: one loop a level. The traced loops fit one piece; the smoothed loop of
    // the outer level does not, and its pieces are joined again here.
    const auto cone = Grid(9, 9, 1.25, FramedCone);
    const double levels[] = {-1.5, -3};
    const auto traced = build_contours(9, cone, kContourLinear, 2, kLevelsDiscrete, levels);
    const auto smoothed = JoinPieces(build_contours(9, cone, kContourBSpline, 2, kLevelsDiscrete, levels));
    ASSERT_EQ(traced.size(), 2u);
    ASSERT_EQ(smoothed.size(), 2u);
    for (std::size_t i = 0; i < traced.size(); ++i) {
        const std::string level = "level " + std::to_string(traced[i].Points[0].Z);
        ExpectSameCurve(smoothed[i].Points, ReferenceBSpline(traced[i].Points, true), level);
        EXPECT_NEAR(smoothed[i].Points.back().X, smoothed[i].Points.front().X, 1e-4) << level;
        EXPECT_NEAR(smoothed[i].Points.back().Y, smoothed[i].Points.front().Y, 1e-4) << level;
        EXPECT_DOUBLE_EQ(smoothed[i].Points[0].Z, traced[i].Points[0].Z) << level;
    }
    // Open contours of a plane: clamped, so they start and end on the traced ends, and an
    // approximation of points on a line stays on that line.
    const auto plane = Grid(6, 11, 1.0, Plane);
    const double level = 2.5;
    const auto line = build_contours(6, plane, kContourLinear, 1, kLevelsDiscrete, &level);
    const auto curve = build_contours(6, plane, kContourBSpline, 1, kLevelsDiscrete, &level);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(curve.size(), 1u);
    ExpectSameCurve(curve[0].Points, ReferenceBSpline(line[0].Points, false), "plane");
    for (const ContourPoint& p : curve[0].Points)
        EXPECT_NEAR(p.X, level, 1e-9);
}

TEST(ContourLines, LogarithmicLevelsAndTheirLabels) {
    const auto grid = Grid(4, 4, 1.0, Plane); // z = 0 .. 3
    set_contour_label_format("%.0f");
    const double levels[] = {10, 100};
    set_contour_log_levels(true, 10);
    const auto contours = build_contours(4, grid, kContourLinear, 2, kLevelsDiscrete, levels);
    set_contour_log_levels(false, 10);
    ASSERT_EQ(contours.size(), 2u);
    struct Expected { double level; const char* label; };
    const Expected expected[] = {{2, "100"}, {1, "10"}}; // the last level produced first
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(contours[i].NewLevel) << i;
        EXPECT_EQ(contours[i].Label, expected[i].label) << i;
        for (const ContourPoint& p : contours[i].Points) {
            EXPECT_DOUBLE_EQ(p.Z, expected[i].level) << i;
            EXPECT_NEAR(p.X, expected[i].level, 1e-9) << i;
        }
    }
    // Off again, the same levels lie above the grid.
    EXPECT_TRUE(build_contours(4, grid, kContourLinear, 2, kLevelsDiscrete, levels).empty());
}
