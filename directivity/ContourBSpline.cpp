// directivity/ContourBSpline.cpp — de Boor evaluation and the B-spline samples of a contour.
#include "directivity/ContourBSpline.h"

#include <algorithm>

// Turns a traced contour into a smooth B-spline curve, sampled at even parameter steps.
// BSplineContourSamples picks the degree, repeats points for a closed contour, chooses a knot
// vector and calls DeBoorPoint for each sample. DeBoorPoint finds the knot span holding the
// parameter, then blends that span's degree + 1 control points down to one.
void DeBoorPoint(const double* x, const double* y, int count, const double* knots, int degree, double t, double* outX,
                 double* outY) {
    // The span [knots[span], knots[span + 1]) holding t, among the domain's spans.
    int span = degree;
    // Stops at the last span, so a t at or beyond the domain's end is still evaluated there.
    while (span + 1 < count && t >= knots[span + 1])
        ++span;
    double dx[4], dy[4]; // degree is at most 3
    for (int j = 0; j <= degree; ++j) {
        dx[j] = x[span - degree + j];
        dy[j] = y[span - degree + j];
    }
    // j runs downwards because each step needs the j - 1 value of the previous round.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const double left = knots[span - degree + j];
            const double right = knots[span + 1 + j - r];
            // Repeated knots, as at clamped ends, could otherwise give 0 / 0.
            const double alpha = right == left ? 0 : (t - left) / (right - left);
            dx[j] = (1 - alpha) * dx[j - 1] + alpha * dx[j];
            dy[j] = (1 - alpha) * dy[j - 1] + alpha * dy[j];
        }
    *outX = dx[degree];
    *outY = dy[degree];
}

// Five points of degree 3 give 0 0 0 0 1 2 2 2 2; the repeated ends make the curve start and
// finish on the outer points.
std::vector<double> ClampedKnots(int count, int degree) {
    std::vector<double> knots(static_cast<std::size_t>(count + degree + 1));
    for (int i = 0; i < count + degree + 1; ++i)
        knots[static_cast<std::size_t>(i)] = std::clamp(i - degree, 0, count - degree);
    return knots;
}

std::vector<double> UniformKnots(int count, int degree) {
    std::vector<double> knots(static_cast<std::size_t>(count + degree + 1));
    for (int i = 0; i < count + degree + 1; ++i)
        knots[static_cast<std::size_t>(i)] = i;
    return knots;
}

std::vector<ContourPoint> BSplineContourSamples(std::vector<ContourPoint> points, bool closed) {
    std::vector<ContourPoint> out;
    const int traced = static_cast<int>(points.size());
    if (traced < 2)
        return out;
    // Two points give a straight line, three a quadratic, four or more a cubic.
    const int degree = std::min(traced - 1, 3);
    if (closed) {
        if (points.front().X == points.back().X && points.front().Y == points.back().Y)
            points.pop_back();
        // A periodic curve: the first `degree` points again after the last.
        const int distinct = static_cast<int>(points.size());
        for (int j = 0; j < degree; ++j)
            points.push_back(points[static_cast<std::size_t>(j % distinct)]);
    }
    const int count = static_cast<int>(points.size());
    std::vector<double> x(static_cast<std::size_t>(count)), y(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        x[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].X;
        y[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].Y;
    }
    const std::vector<double> knots = closed ? UniformKnots(count, degree) : ClampedKnots(count, degree);
    const double start = knots[static_cast<std::size_t>(degree)];
    // Four distinct closed points of degree 3 become seven, so the domain runs from 3 to 7: one
    // interval per distinct point.
    const double end = knots[static_cast<std::size_t>(count)];
    const int samples = (count - degree) * kContourPointsPerInterval;
    const double z = points.front().Z;
    auto sample = [&](double t) {
        ContourPoint p{0, 0, z};
        DeBoorPoint(x.data(), y.data(), count, knots.data(), degree, t, &p.X, &p.Y);
        out.push_back(p);
    };
    // Each parameter from its own index, so that rounding never adds or loses a sample.
    for (int s = 0; s < samples; ++s)
        sample(start + static_cast<double>(s) / kContourPointsPerInterval);
    // The loop stops one step short of the end; this adds the closing sample, just inside the last
    // span.
    sample(end - 0.00001);
    return out;
}
