// directivity/ContourLines.cpp — triangle mesh, tracing, the point buffer and the cubic spline.
#include "directivity/ContourLines.h"

#include "directivity/ContourBSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// Turns a grid of levels into contour lines: build_contours cuts the grid into triangles, picks
// the levels and runs Generator::GenerateLevel for them in turn. A level marks the edges it
// crosses, Trace walks from edge to edge through the triangles they share, and the points reach
// the output through one buffer, either as traced or resampled by EmitSmoothed. Append and Flush
// share that buffer, so a line has to be flushed before the next begins. The label format and
// logarithm settings are file-wide and must be set before build_contours runs.
struct Edge {
    int From = 0, To = 0;        // grid point indices
    // -1 marks a free slot: a boundary edge has one triangle, and an edge of a grid with a single
    // row or column has none.
    int Triangles[2] = {-1, -1};
    int Kind = 1;                // 1 along or between rows, 2 boundary, 3 diagonal
    int Active = 2;              // 1 crossed and not yet traced, 2 otherwise
};

struct Triangle {
    int Edges[3];
};

struct Point2 {
    double X, Y;
};

std::string labelFormat = "%.2g";
bool logLevels = false;
double logBase = 10;

// The state of one generation.
struct Generator {
    // Points to the grid local to build_contours, which outlives this generator; the edges hold
    // indices into it.
    const std::vector<ContourPoint>* grid = nullptr;
    std::vector<Edge> edges;
    std::vector<Triangle> triangles;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    double level = 0;
    int smoothing = kContourLinear;
    std::vector<Contour> produced; // in order of production
    std::vector<Point2> buffer;

    // Compares relative to the grid's extent: with X running from 0 to 360, two points must lie
    // less than 0.0036 apart in X and pass the same test in Y. The 1e-8 keeps the division defined
    // for a grid without extent in one direction.
    bool FuzzyEqual(const Point2& a, const Point2& b) const {
        return std::fabs(a.X - b.X) / (xmax - xmin + 1e-8) < 1e-5 && std::fabs(a.Y - b.Y) / (ymax - ymin + 1e-8) < 1e-5;
    }

    // Interpolates linearly along the edge. End levels of -10 and -4 and a contour level of -6
    // give t = 4/6, so an edge from X 0 to X 30 is crossed at X 20. Equal end levels take t = 0 to
    // avoid dividing by zero.
    Point2 Crossing(const Edge& e) const {
        const ContourPoint& p1 = (*grid)[e.From];
        const ContourPoint& p2 = (*grid)[e.To];
        double t = p2.Z == p1.Z ? 0 : (level - p1.Z) / (p2.Z - p1.Z);
        t = std::clamp(t, 0.0, 1.0);
        return {(1 - t) * p1.X + t * p2.X, (1 - t) * p1.Y + t * p2.Y};
    }

    void Flush() {
        if (buffer.empty())
            return;
        Contour c;
        for (const Point2& p : buffer)
            c.Points.push_back({p.X, p.Y, level});
        produced.push_back(std::move(c));
        buffer.clear();
    }

    // A full buffer is stored, and the next piece starts at its last point.
    void Append(const Point2& p) {
        // A line of 150 points comes out as a piece of 99 and one of 52 whose first point repeats
        // the 99th. The last point is copied first because Flush clears the buffer.
        if (static_cast<int>(buffer.size()) == kContourPieceCapacity) {
            const Point2 last = buffer.back();
            Flush();
            buffer.push_back(last);
        }
        buffer.push_back(p);
    }

    std::vector<Point2> Trace(int start, bool closed, int* activeCount);
    void GenerateLevel();
    void EmitSmoothed(std::vector<Point2> points, bool closed);
};

// Follows the level from the start edge, marking the edges it passes as done and counting them off
// in activeCount. An open line ends at the next boundary edge. A loop leaves its start edge
// active, so that the walk can find it again and close there. An empty result means that no line
// was formed.
std::vector<Point2> Generator::Trace(int start, bool closed, int* activeCount) {
    std::vector<Point2> points;
    if (!closed) {
        edges[start].Active = 2;
        --*activeCount;
    }
    // With one row or one column there are no triangles to walk through. Such an edge is a
    // boundary edge and was counted off just above, so the loop in GenerateLevel still comes to an
    // end.
    if (edges[start].Triangles[0] < 0 && edges[start].Triangles[1] < 0)
        return points;
    points.push_back(Crossing(edges[start]));
    int current = start;
    int from = -1;
    for (;;) {
        const Edge& e = edges[current];
        // Goes on into the triangle on the far side. At the start from is -1, so the first slot is
        // taken; later it is the slot that does not hold the triangle just left.
        const int triangle = e.Triangles[0] != from && e.Triangles[0] >= 0 ? e.Triangles[0] : e.Triangles[1];
        int next = -1;
        for (int side : triangles[triangle].Edges)
            if (side != current && edges[side].Active == 1)
                next = side; // the one listed last when both are
        if (next < 0) {
            std::cerr << "trace_contour: unexpected end of contour\n";
            return {};
        }
        edges[next].Active = 2;
        --*activeCount;
        // A crossed diagonal steers the walk but adds no point, so the points lie on row and
        // column edges.
        if (edges[next].Kind != 3) {
            const Point2 p = Crossing(edges[next]);
            // A level that passes through a grid point crosses several edges at the same place.
            // Repeating that point would give a segment of no length, on which CubicContourSamples
            // gives up.
            if (!FuzzyEqual(p, points.back()))
                points.push_back(p);
        }
        if (closed && next == start) {
            points.front() = points.back();
            return points;
        }
        if (edges[next].Kind == 2)
            return points;
        from = triangle;
        current = next;
    }
}

void Generator::GenerateLevel() {
    int activeCount = 0;
    for (Edge& e : edges) {
        const double z1 = (*grid)[e.From].Z, z2 = (*grid)[e.To].Z;
        // A point exactly on the level counts as above it: for level 3, an edge from 3 to 1 is
        // crossed and one from 3 to 5 is not. With this rule a triangle has either two crossed
        // edges or none, so a walk that enters one can leave it.
        const bool crossed = (level <= z1 && level > z2) || (level <= z2 && level > z1);
        e.Active = crossed ? 1 : 2;
        activeCount += crossed;
    }
    while (activeCount > 0) {
        int start = -1;
        bool closed = false;
        // Open lines go first. Once no crossed boundary edge is left, the remaining crossings
        // belong to loops, and a loop may start on whichever edge comes first.
        for (int i = 0; i < static_cast<int>(edges.size()) && start < 0; ++i)
            if (edges[i].Active == 1 && edges[i].Kind == 2)
                start = i;
        if (start < 0) {
            closed = true;
            for (int i = 0; i < static_cast<int>(edges.size()) && start < 0; ++i)
                if (edges[i].Active == 1)
                    start = i;
        }
        if (start < 0) {
            std::cerr << "gen_one_contour: no contour found\n";
            return;
        }
        std::vector<Point2> points = Trace(start, closed, &activeCount);
        if (points.empty())
            continue;
        if (smoothing == kContourLinear) {
            for (const Point2& p : points)
                Append(p);
            Flush();
        } else {
            // An open line whose ends meet within the tolerance is smoothed as a loop too, so that
            // it gets no kink there.
            const bool loop = closed || (points.size() > 1 && FuzzyEqual(points.front(), points.back()));
            EmitSmoothed(std::move(points), loop);
        }
    }
}

// Solves a tridiagonal system (sub a, diagonal b, super c, right-hand side r) in place; false
// on a pivot of zero or below.
bool SolveTridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c, std::vector<double>& r) {
    // a[0] and c[n - 1] are not read in this function, which lets SolveCyclic keep its corner
    // values in those places. The coefficients are copies; r receives the solution.
    const int n = static_cast<int>(b.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // For the rows 4x + y = 5 and x + 4y = 5, m is 0.25, the second pivot becomes 3.75 and
            // its right-hand side 3.75; going back gives y = 1 and then x = 1.
            const double m = a[i] / b[i - 1];
            b[i] -= m * c[i - 1];
            r[i] -= m * r[i - 1];
        }
        if (b[i] <= 0)
            return false;
    }
    for (int i = n - 1; i >= 0; --i)
        r[i] = (r[i] - (i + 1 < n ? c[i] * r[i + 1] : 0)) / b[i];
    return true;
}

// The cyclic system: the tridiagonal one plus the corners a[0] (row 0, last column) and
// c[n-1] (last row, column 0), by the Sherman-Morrison correction.
bool SolveCyclic(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                 std::vector<double>& r) {
    const int n = static_cast<int>(b.size());
    if (n == 1) {
        if (b[0] + a[0] + c[0] <= 0)
            return false;
        r[0] /= b[0] + a[0] + c[0];
        return true;
    }
    // With gamma = -b[0] the first diagonal value doubles and, for positive coefficients, the last
    // one grows as well, so the altered system keeps positive pivots.
    const double gamma = -b[0];
    std::vector<double> bb = b;
    bb[0] -= gamma;
    bb[n - 1] -= c[n - 1] * a[0] / gamma;
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = c[n - 1];
    std::vector<double> y = r;
    if (!SolveTridiagonal(a, bb, c, y) || !SolveTridiagonal(a, bb, c, u))
        return false;
    // y solves the altered system for r and u solves it for the correction column; subtracting
    // this multiple of u brings the two corners back in.
    const double factor = (y[0] + a[0] * y[n - 1] / gamma) / (1 + u[0] + a[0] * u[n - 1] / gamma);
    for (int i = 0; i < n; ++i)
        r[i] = y[i] - factor * u[i];
    return true;
}

} // namespace

std::vector<ContourPoint> CubicContourSamples(std::vector<ContourPoint> points, bool closed, double xSpan, double ySpan) {
    std::vector<ContourPoint> out;
    if (closed && points.size() > 1 && (points.front().X != points.back().X || points.front().Y != points.back().Y))
        points.push_back(points.front());
    const int n = static_cast<int>(points.size());
    if (n < 2)
        return out;
    std::vector<double> delta(n - 1), slopeX(n - 1), slopeY(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].X - points[i].X, dy = points[i + 1].Y - points[i].Y;
        delta[i] = std::sqrt(dx * dx + dy * dy);
        // Two equal neighbours have no direction, and the division below would fail.
        if (delta[i] <= 0)
            return out;
        slopeX[i] = dx / delta[i];
        slopeY[i] = dy / delta[i];
    }
    std::vector<double> d2x(n, 0.0), d2y(n, 0.0);
    // Two points keep second derivatives of zero, which makes the curve a straight line.
    if (n > 2) {
        const double ux = std::max(xSpan, 1e-8), uy = std::max(ySpan, 1e-8);
        // Right-hand side of knot i from the segments before and after it (cyclic when closed).
        auto rhs = [&](int before, int after, double* rx, double* ry) {
            *rx = 6 * (slopeX[after] - slopeX[before]);
            *ry = 6 * (slopeY[after] - slopeY[before]);
            // With both spans 1, a right-angled turn gives (-6, 6) and a norm of 0.998, which
            // stays as it is; a full reversal gives 12 / 8.5 = 1.41 and is scaled back to 8.5.
            // Both parts are divided alike, so the direction of the bend is kept.
            const double norm = std::sqrt((*rx / ux) * (*rx / ux) + (*ry / uy) * (*ry / uy)) / 8.5;
            if (norm > 1) {
                *rx /= norm;
                *ry /= norm;
            }
        };
        if (closed) {
            const int m = n - 1; // knots 0 .. m-1; knot m is knot 0
            std::vector<double> a(m), b(m), c(m), rx(m), ry(m);
            for (int i = 0; i < m; ++i) {
                const int before = (i + m - 1) % m;
                a[i] = delta[before];
                b[i] = 2 * (delta[before] + delta[i]);
                c[i] = delta[i];
                rhs(before, i, &rx[i], &ry[i]);
            }
            if (!SolveCyclic(a, b, c, rx) || !SolveCyclic(a, b, c, ry))
                return {};
            for (int i = 0; i < m; ++i) {
                d2x[i] = rx[i];
                d2y[i] = ry[i];
            }
            d2x[m] = d2x[0];
            d2y[m] = d2y[0];
        } else {
            const int m = n - 2; // knots 1 .. n-2; the ends equal their neighbours
            std::vector<double> a(m), b(m), c(m), rx(m), ry(m);
            for (int k = 0; k < m; ++k) {
                const int i = k + 1;
                a[k] = delta[i - 1];
                b[k] = 2 * (delta[i - 1] + delta[i]);
                c[k] = delta[i];
                rhs(i - 1, i, &rx[k], &ry[k]);
            }
            // The end derivative equals its neighbour's, so its coefficient moves onto the
            // diagonal. With three points and segments of length 1 the single row has 4 + 1 + 1 =
            // 6.
            b[0] += a[0];
            b[m - 1] += c[m - 1];
            if (!SolveTridiagonal(a, b, c, rx) || !SolveTridiagonal(a, b, c, ry))
                return {};
            for (int k = 0; k < m; ++k) {
                d2x[k + 1] = rx[k];
                d2y[k + 1] = ry[k];
            }
            d2x[0] = d2x[1];
            d2y[0] = d2y[1];
            d2x[n - 1] = d2x[n - 2];
            d2y[n - 1] = d2y[n - 2];
        }
    }
    double total = 0;
    for (double d : delta)
        total += d;
    const int samples = (n - 1) * 5 + 1;
    // Ending slightly short of the total length keeps rounding from carrying the last sample past
    // the curve's end. Three points give 11 samples, so a length of 10 has steps of just under 1.
    const double step = 0.9999999 * total / (samples - 1);
    int segment = 0;
    double segmentStart = 0;
    for (int s = 0; s < samples; ++s) {
        const double t = s * step;
        // t grows from sample to sample, so the search goes on from the current segment; the bound
        // holds it in the last one.
        while (segment < n - 2 && t > segmentStart + delta[segment]) {
            segmentStart += delta[segment];
            ++segment;
        }
        const double h = delta[segment];
        const double after = t - segmentStart, before = h - after;
        // The cubic between two knots with values p0, p1 and second derivatives m0, m1. At after =
        // 0 the m0 terms cancel and p0 remains, so the curve passes through its knots.
        auto value = [&](double p0, double p1, double m0, double m1) {
            return m0 * before * before * before / (6 * h) + m1 * after * after * after / (6 * h) +
                   (p0 / h - m0 * h / 6) * before + (p1 / h - m1 * h / 6) * after;
        };
        out.push_back({value(points[segment].X, points[segment + 1].X, d2x[segment], d2x[segment + 1]),
                       value(points[segment].Y, points[segment + 1].Y, d2y[segment], d2y[segment + 1]), points[0].Z});
    }
    return out;
}

namespace {

// Resamples one traced line and emits it. If the spline returns no samples, the buffer stays empty
// and Flush stores nothing, so that line is left out.
void Generator::EmitSmoothed(std::vector<Point2> points, bool closed) {
    std::vector<ContourPoint> knots;
    for (const Point2& p : points)
        knots.push_back({p.X, p.Y, level});
    if (closed && knots.size() > 1)
        knots.back() = knots.front(); // a traced loop ends on its start within the tolerance
    const std::vector<ContourPoint> samples = smoothing == kContourBSpline
                                                  ? BSplineContourSamples(std::move(knots), closed)
                                                  : CubicContourSamples(std::move(knots), closed, xmax - xmin, ymax - ymin);
    for (const ContourPoint& p : samples)
        Append({p.X, p.Y});
    Flush();
}

// 2 x levels + 2 levels over the range, at a round spacing.
std::vector<double> AutomaticLevels(double zmin, double zmax, int count) {
    const double dz = std::fabs(zmax - zmin);
    if (dz == 0)
        return {};
    // For a range of -42 to 0 and a count of 5, p is 10, m is 4.2 and t is 12 / 4.2 = 2.86, which
    // selects factor 1 and a spacing of 10. The base is then -50 and the levels are -40, -30, -20,
    // -10 and 0.
    const double p = std::pow(10.0, std::floor(std::log10(dz)));
    const double m = dz / p;
    const double t = (2.0 * count + 2) / m;
    const double factor = t > 40 ? 0.05 : t > 20 ? 0.1 : t > 10 ? 0.2 : t > 4 ? 0.5 : t > 1 ? 1 : t > 0.5 ? 2 : std::floor(m) + 1;
    const double spacing = factor * p;
    const double base = std::floor(zmin / spacing) * spacing;
    const int n = static_cast<int>(std::floor((zmax - base) / spacing));
    std::vector<double> levels;
    for (int i = 1; i <= n; ++i)
        levels.push_back(base + i * spacing);
    return levels;
}

} // namespace

// Adds the row at the front, so the row added last becomes rows[0], which sets the column count in
// build_contours.
void add_grid_row_f(std::vector<GridRow>& rows, float y, int count, const float* x, const float* z) {
    GridRow row;
    for (int i = 0; i < count; ++i)
        row.Points.push_back({x[i], y, z[i]});
    rows.insert(rows.begin(), std::move(row));
}

// The format is given a single double by snprintf, so it has to hold exactly one floating-point
// conversion.
void set_contour_label_format(const std::string& format) { labelFormat = format.substr(0, 31); }

void set_contour_log_levels(bool on, double base) {
    logLevels = on;
    logBase = base;
}

std::vector<Contour> build_contours(int rowCount, const std::vector<GridRow>& rows, int smoothing, int levelCount,
                                    int levelKind, const double* levels) {
    rowCount = std::min(rowCount, static_cast<int>(rows.size()));
    if (rowCount < 1 || rows[0].Points.empty())
        return {};
    // The first row sets the width: a longer row is cut to it and a shorter one repeats its last
    // point, which keeps the flat index r * columns + c valid.
    const int columns = static_cast<int>(rows[0].Points.size());
    std::vector<ContourPoint> grid;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            grid.push_back(c < static_cast<int>(rows[r].Points.size()) ? rows[r].Points[c] : rows[r].Points.back());
    Generator g;
    g.grid = &grid;
    g.smoothing = smoothing;
    g.xmin = g.xmax = grid[0].X;
    g.ymin = g.ymax = grid[0].Y;
    g.zmin = g.zmax = grid[0].Z;
    for (const ContourPoint& p : grid) {
        g.xmin = std::min(g.xmin, p.X), g.xmax = std::max(g.xmax, p.X);
        g.ymin = std::min(g.ymin, p.Y), g.ymax = std::max(g.ymax, p.Y);
        g.zmin = std::min(g.zmin, p.Z), g.zmax = std::max(g.zmax, p.Z);
    }

    // Edges along the rows, between the rows and one diagonal a cell; two triangles a cell.
    auto at = [columns](int r, int c) { return r * columns + c; };
    auto addEdge = [&g](int from, int to, int kind) {
        Edge e;
        e.From = from;
        e.To = to;
        e.Kind = kind;
        g.edges.push_back(e);
        return static_cast<int>(g.edges.size()) - 1;
    };
    // Edge indices by the grid point they start from. The last column of along and the last row of
    // between stay -1 and are not looked up. A grid of 3 by 4 points gets 9 edges along, 8
    // between, 6 diagonals and 12 triangles.
    std::vector<int> along(rowCount * columns, -1), between(rowCount * columns, -1);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c + 1 < columns; ++c)
            along[at(r, c)] = addEdge(at(r, c), at(r, c + 1), 1);
    for (int r = 0; r + 1 < rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            between[at(r, c)] = addEdge(at(r, c), at(r + 1, c), 1);
    for (int r = 0; r + 1 < rowCount; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            const int diagonal = addEdge(at(r, c), at(r + 1, c + 1), 3);
            const Triangle upper{{along[at(r, c)], between[at(r, c + 1)], diagonal}};
            const Triangle lower{{between[at(r, c)], along[at(r + 1, c)], diagonal}};
            for (const Triangle& t : {upper, lower}) {
                g.triangles.push_back(t);
                const int index = static_cast<int>(g.triangles.size()) - 1;
                for (int e : t.Edges)
                    g.edges[e].Triangles[g.edges[e].Triangles[0] < 0 ? 0 : 1] = index;
            }
        }
    // Must follow the triangle loop, since a free second slot is what shows a boundary edge. A
    // diagonal has two triangles and so keeps its kind.
    for (Edge& e : g.edges)
        if (e.Triangles[1] < 0)
            e.Kind = 2;

    std::vector<double> chosen;
    if (levelKind == kLevelsAutomatic) {
        chosen = AutomaticLevels(g.zmin, g.zmax, levelCount);
        if (chosen.empty())
            return {};
    } else {
        // Discrete levels alone are converted here: with base 10 a level of 1000 is traced at 3,
        // and its label is raised back to 1000.
        for (int i = 0; i < levelCount; ++i)
            chosen.push_back(levelKind == kLevelsIncremental ? levels[0] + i * levels[1]
                             : logLevels                     ? std::log10(levels[i]) / std::log10(logBase)
                                                             : levels[i]);
    }
    for (double level : chosen) {
        g.level = level;
        const std::size_t before = g.produced.size();
        g.GenerateLevel();
        if (g.produced.size() > before) {
            // The last contour of a level comes first after the reversal below, so it carries the
            // mark and the label. Lines a1, a2 and b1 end up as b1, a2, a1, with b1 and a2 marked.
            Contour& head = g.produced.back();
            head.NewLevel = true;
            char label[64];
            std::snprintf(label, sizeof label, labelFormat.c_str(), logLevels ? std::pow(logBase, level) : level);
            head.Label = std::string(label).substr(0, 38);
        }
    }
    std::reverse(g.produced.begin(), g.produced.end());
    return g.produced;
}
