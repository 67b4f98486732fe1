// fr/FrAxisSteps.cpp — axis steps of the gated frequency-response graphs.
#include "fr/FrAxisSteps.h"

#include "ui/AxisHelpers.h"

#include <algorithm>

// Works out the next axis value for a single step of the magnitude top, the magnitude range or a
// frequency limit. The caller's values are written only when the step is accepted, so a false
// return leaves the axis as it was. A range step also realigns the top to the new grid.
bool StepMagnitudeTop(float* top, float range, int dir) {
    int decimals = 0, divisions = 0;
    const float step = std::max(GetAxisDivision(range, &decimals, &divisions), 0.1f);
    float next;
    if (dir > 0) {
        if (*top >= 200)
            return false;
        next = RoundUpToStep(*top + step, step);
        // If rounding lands back on the old top, one more step makes it move.
        if (!(next > *top))
            next += step;
        next = std::min(next, 200.0f);
    } else {
        if (*top - range <= -200)
            return false;
        next = RoundUpToStep(*top - step, step);
        if (!(next < *top))
            next -= step;
        next = std::max(next, -200.0f);
    }
    *top = next;
    return true;
}

bool StepMagnitudeRange(float* top, float* range, int dir) {
    const float next = dir < 0 ? GetNextMagnitudeRange(*range) : GetPrevMagnitudeRange(*range);
    if (next == *range || next < 0.1f || next > 200)
        return false;
    *range = next;
    int decimals = 0, divisions = 0;
    *top = std::min(RoundUpToStep(*top, GetAxisDivision(next, &decimals, &divisions)), 200.0f);
    return true;
}

bool StepLowFrequencyLimit(float* low, float high, int dir) {
    const float next = dir > 0 ? GetPrevFrequencyLimit(*low) : GetNextFrequencyLimit(*low);
    // Only a rise is held back: with high at 1000 Hz, low may reach 500 but not pass it.
    if (next == *low || (next > *low && next > high / 2))
        return false;
    *low = next;
    return true;
}

bool StepHighFrequencyLimit(float* high, float low, int dir) {
    const float next = dir > 0 ? GetPrevFrequencyLimit(*high) : GetNextFrequencyLimit(*high);
    if (next == *high || (next < *high && next < 2 * low))
        return false;
    *high = next;
    return true;
}
