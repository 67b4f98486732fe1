// ui/DrawableValues.cpp — pixels from values that may be NaN, infinite or huge.
#include "ui/DrawableValues.h"

#include <limits>

// Turns samples and coordinates that may be NaN or infinite into defined results: NaN is singled
// out because comparisons with it are false, and the range is cut before the conversion to int.
int RoundedPixelWithin(double v, int low, int high, int ifNaN) {
    if (std::isnan(v))
        return ifNaN;
    if (v <= low)
        return low;
    if (v >= high)
        return high;
    return static_cast<int>(std::round(v));
}

float LargestFiniteMagnitude(const float* samples, int count) {
    float largest = 0;
    for (int i = 0; i < count; ++i) {
        const float a = std::fabs(samples[i]);
        if (a > largest && std::isfinite(a))
            largest = a;
    }
    return largest;
}

void SampleExtremes(const float* samples, int count, float* smallest, float* largest) {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    // An infinite sample may equal the starting lo or hi and replace nothing, so this flag, not
    // the bounds, tells whether a sample counted.
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const float v = samples[i];
        if (std::isnan(v))
            continue;
        any = true;
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    if (!any)
        lo = hi = std::numeric_limits<float>::quiet_NaN();
    *smallest = lo;
    *largest = hi;
}
