// ui/DrawableValues.h — sample values and world coordinates turned into pixels whatever
// they hold: NaN, infinities and values far beyond any screen included.
#pragma once

#include <cmath>

// Farthest a pixel may lie from the device origin. Points beyond any screen are held
// there: a line towards one still leaves the plot in its direction, and the drawing
// layer's fixed-point coordinates (24.8 bits) cannot overflow.
inline constexpr int kPixelLimit = 1 << 20;

// `v` truncated toward zero and held within ±kPixelLimit; infinities go to the limit of
// their sign and NaN, which has no place, to 0. (Converting NaN, an infinity or a value
// beyond int's range to int is undefined.)
inline int PixelFromCoordinate(long double v) {
    if (std::isnan(v))
        return 0;
    if (v >= kPixelLimit)
        return kPixelLimit;
    if (v <= -kPixelLimit)
        return -kPixelLimit;
    return static_cast<int>(v);
}

// `v` rounded to the nearest pixel (halves away from zero) and held within [low, high];
// NaN gives `ifNaN`.
int RoundedPixelWithin(double v, int low, int high, int ifNaN);

// The largest magnitude among the finite samples (0 when there is none): the scale of a
// graph, which one infinite sample would otherwise flatten to a line.
float LargestFiniteMagnitude(const float* samples, int count);

// Smallest and largest of `count` samples with NaN left out; both NaN when every sample
// is NaN (or count is 0).
void SampleExtremes(const float* samples, int count, float* smallest, float* largest);
