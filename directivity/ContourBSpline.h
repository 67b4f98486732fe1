// directivity/ContourBSpline.h — the approximating uniform B-spline that smooths a traced
// contour: de Boor evaluation over a knot vector, and the contour's samples (no wx).
#pragma once

#include <vector>

#include "directivity/ContourLines.h"

// Points per knot interval of a smoothed contour.
inline constexpr int kContourPointsPerInterval = 5;

// The point at parameter t of the B-spline of `degree` with control points (x[i], y[i]),
// i < count, over `knots` (count + degree + 1 non-decreasing values), by de Boor's recursion.
// t lies in [knots[degree], knots[count]); t at or beyond the end is taken in the last span.
void DeBoorPoint(const double* x, const double* y, int count, const double* knots, int degree, double t, double* outX,
                 double* outY);

// The knots of a B-spline of `degree` over `count` control points: clamped (degree + 1 equal
// knots at each end, so the curve starts and ends on the end points) or uniform 0, 1, 2, ...
std::vector<double> ClampedKnots(int count, int degree);
std::vector<double> UniformKnots(int count, int degree);

// The traced points as control points of a B-spline of degree min(points - 1, 3), sampled at
// steps of 1/5 of a knot interval from the start of its domain ((controls - degree) x 5
// samples) and once more 0.00001 before its end. An open contour is clamped, so it starts on
// its first point and ends on its last. A closed one is periodic: its first points are
// repeated after the last (a last point equal to the first is not used twice), so the curve
// ends where it started. Z of every sample is Z of the first point. Empty for fewer than two points.
std::vector<ContourPoint> BSplineContourSamples(std::vector<ContourPoint> points, bool closed);
