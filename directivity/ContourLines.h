// directivity/ContourLines.h — iso-level lines of a grid of levels: the grid is cut into
// triangles, each level's crossings are traced from triangle to triangle, and each traced line
// is kept as it is or replaced by points of an interpolating cubic spline or of an
// approximating B-spline (no wx).
#pragma once

#include <string>
#include <vector>

struct ContourPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// One grid row: every row has the first row's point count.
struct GridRow {
    std::vector<ContourPoint> Points;
};

struct Contour {
    std::vector<ContourPoint> Points; // Z is the contour's level
    int State = 0;                    // for the caller
    double Area = 0;                  // for the caller
    bool NewLevel = false;            // the first contour of its level in list order
    std::string Label;                // set on the new-level contour only
};

inline constexpr int kContourLinear = 0;
inline constexpr int kContourCubic = 1;
inline constexpr int kContourBSpline = 2;

inline constexpr int kLevelsAutomatic = 0;
inline constexpr int kLevelsIncremental = 1; // levels[0] first, levels[1] increment
inline constexpr int kLevelsDiscrete = 2;

// Points a contour is emitted in at most; longer ones come as pieces sharing end points.
inline constexpr int kContourPieceCapacity = 99;

// A row of y, with x and z given per point.
void add_grid_row_f(std::vector<GridRow>& rows, float y, int count, const float* x, const float* z);

// The contours of `rowCount` rows at the levels, the last produced first (as a list that
// grows at its head). Empty when nothing crosses or an automatic range is empty.
// With logarithmic levels, discrete levels are taken as their logarithms to the base, and
// the labels show the base raised to the level.
std::vector<Contour> build_contours(int rowCount, const std::vector<GridRow>& rows, int smoothing, int levelCount,
                                    int levelKind, const double* levels);

// The parametric cubic spline through `points` over chord length, sampled (points - 1) x 5 + 1
// times at equal steps from the first point. A closed one is periodic (the first point is
// appended when the last differs), an open one has no third derivative at its ends. A bend
// sharper than the spans allow is flattened. Empty when the system cannot be solved.
std::vector<ContourPoint> CubicContourSamples(std::vector<ContourPoint> points, bool closed, double xSpan, double ySpan);

// The printf format of the labels ("%.2g" until set), at most 31 characters.
void set_contour_label_format(const std::string& format);

// Logarithmic levels (off until set) and their base (10 until set).
void set_contour_log_levels(bool on, double base);
