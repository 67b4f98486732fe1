// ui/AxisHelpers.cpp — step tables, range lists and labels of graph axes.
#include "ui/AxisHelpers.h"

#include "core/GraphColors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Gives graphs their grid steps, range lists and labels. The lists are ascending, and PrevIndex
// and NextIndex search them for the getters that step to a neighbouring entry. The functions that
// step a limit build on those getters and write through their pointers only when they return true.
// Ranges outside the magnitude table get a computed step from GetNiceAxisStep.
constexpr std::array<float, 18> kUnwrappedPhaseRanges = {5,    10,    20,    50,    90,     180,    360,    720,    1000,
                                                         2000, 5000,  10000, 20000, 50000,  100000, 200000, 500000, 1000000};
constexpr std::array<float, 8> kPhaseRanges = {5, 10, 20, 50, 90, 180, 360, 720};

struct MagnitudeRange {
    float range;
    float step;
    int divisions;
};
// Rows must stay in ascending order of range for the index searches, and step times divisions must
// give the range, as in 25 = 5 x 5.
constexpr std::array<MagnitudeRange, 30> kMagnitudeRanges = {{
    {0.1f, 0.01f, 10}, {0.2f, 0.02f, 10}, {0.5f, 0.1f, 5}, {1, 0.1f, 10}, {2, 0.2f, 10}, {3, 0.5f, 6},
    {4, 0.5f, 8},      {5, 0.5f, 10},     {6, 1, 6},       {7, 1, 7},     {8, 1, 8},     {9, 1, 9},
    {10, 1, 10},       {20, 2, 10},       {25, 5, 5},      {30, 5, 6},    {35, 5, 7},    {40, 5, 8},
    {45, 5, 9},        {50, 5, 10},       {60, 10, 6},     {70, 10, 7},   {80, 10, 8},   {90, 10, 9},
    {100, 10, 10},     {120, 20, 6},      {140, 20, 7},    {160, 20, 8},  {180, 20, 9},  {200, 20, 10},
}};

// The range column alone, in the table's order, so that an index found here is also the row in
// kMagnitudeRanges. It is filled on first use and then stays for the whole run.
const std::array<float, 30>& MagnitudeRangeValues() {
    static const std::array<float, 30> values = [] {
        std::array<float, 30> v{};
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = kMagnitudeRanges[i].range;
        return v;
    }();
    return values;
}

// 1 .. 9 x 10^k for k = -1 .. 4, then 100000.
const std::vector<float>& FrequencyLimits() {
    static const std::vector<float> list = [] {
        std::vector<float> v;
        const double decades[] = {0.1, 1, 10, 100, 1000, 10000};
        // The tenths come from dividing by 10, which is exact in binary, rather than multiplying
        // by 0.1, which is not.
        for (double decade : decades)
            for (int m = 1; m <= 9; ++m)
                v.push_back(static_cast<float>(decade < 1 ? m / 10.0 : m * decade));
        v.push_back(100000);
        return v;
    }();
    return list;
}

// 1, 2, 5 x 10^k for k = -3 .. 4, then 100000.
const std::vector<float>& GroupDelayRanges() {
    static const std::vector<float> list = [] {
        std::vector<float> v;
        // Negative powers divide for the same reason: 5 x 10^-3 is computed as 5 / 1000.
        for (int k = -3; k <= 4; ++k)
            for (int m : {1, 2, 5})
                v.push_back(static_cast<float>(k < 0 ? m / std::pow(10.0, -k) : m * std::pow(10.0, k)));
        v.push_back(100000);
        return v;
    }();
    return list;
}

// Keeps the last entry strictly below the value, so an equal entry does not count: 50 in
// kPhaseRanges gives index 2, the entry 20. With nothing below, or a NaN, the result is index 0.
template <typename List>
int PrevIndex(const List& list, float value) {
    int found = 0;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i] < value)
            found = i;
    return found;
}

// Stops at the first entry strictly above the value: 50 in kPhaseRanges gives index 4, the entry
// 90. At or past the end, or for a NaN, it gives the last index, so the result can always be used
// as a subscript.
template <typename List>
int NextIndex(const List& list, float value) {
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i] > value)
            return i;
    return static_cast<int>(list.size()) - 1;
}

// Indexed by the scaled and rounded step, 0 to 20, from GetSubGridDivisions.
constexpr std::array<int, 21> kSubGridTable = {2, 5, 4, 3, 4, 5, 3, 2, 4, 3, 5, 2, 4, 2, 2, 5, 4, 2, 3, 2, 5};

}  // namespace

// Steps below 1 are scaled up before the lookup, so 0.2 and 0.02 both use entry 2. That entry is
// 4, which becomes 2 when a division has fewer than 20 pixels.
int GetSubGridDivisions(double step, int pixelsPerDivision) {
    double scaled = step;
    if (step < 0.1)
        scaled = step * 100;
    else if (step < 1)
        scaled = step * 10;
    const double index = std::trunc(scaled + 0.5);
    // Written as a negation so that a NaN is caught too, before the conversion to an unsigned
    // index. Steps that round above 20 lie past the table and get 2.
    if (!(index >= 0) || index > 20)
        return 2;
    const int d = kSubGridTable[static_cast<std::size_t>(index)];
    if (d == 5)
        return pixelsPerDivision >= 25 ? 5 : 2;
    if (d == 4)
        return pixelsPerDivision >= 20 ? 4 : 2;
    return d;
}

// One place more than the step's first digit needs: 0.05 gives ceil(1.30) + 1 = 3, 0.5 gives 2 and
// 5 gives 1. Steps of 10 or more, and those that are zero, negative or NaN, give 0.
int GetDecimalPlaces(double step) {
    if (step > 0 && step < 0.1)
        // The tolerance keeps a step held in single precision (0.01f lies just below 0.01)
        // from gaining a place.
        return static_cast<int>(std::ceil(-std::log10(step) - 1e-6)) + 1;
    if (step >= 0.1 && step < 1)
        return 2;
    if (step >= 1 && step < 10)
        return 1;
    return 0;
}

double GetNiceAxisStep(double range, int* decimals) {
    double step = 1;
    if (range > 0 && std::isfinite(range)) {
        double candidates[4] = {1, 2, 2.5, 5};
        int index = 0;
        // Moves through the candidates, scaling all four by ten at either end, until the range
        // holds 5 to 10 steps. For 70, the step 5 still gives 14 divisions, so the set becomes 10,
        // 20, 25, 50 and 10 gives 7. Neighbouring candidates differ by a factor of at most 2, the
        // width of the accepted interval, so the search does not jump over it.
        for (;;) {
            const double q = range / candidates[index];
            if (q > 10) {
                if (++index > 3) {
                    for (double& c : candidates)
                        c *= 10;
                    index = 0;
                }
            } else if (q < 5) {
                if (--index < 0) {
                    for (double& c : candidates)
                        c /= 10;
                    index = 3;
                }
            } else {
                break;
            }
        }
        step = candidates[index];
    }
    const int places = GetDecimalPlaces(step);
    if (places > 0) {
        // Rounded up at the label's places; the tolerance keeps a step such as 0.05,
        // which binary cannot hold exactly, from rounding up to 0.051.
        const double scale = std::pow(10.0, places);
        step = std::ceil(step * scale - 1e-9) / scale;
    }
    if (decimals)
        *decimals = places;
    return step;
}

float GetAxisDivision(float range, int* decimals, int* divisions) {
    // Exact comparison works for ranges taken from this same table. The table can differ from the
    // computed step: 25 has 5 divisions of 5 here, where GetNiceAxisStep would give 10 of 2.5.
    for (const MagnitudeRange& entry : kMagnitudeRanges) {
        if (entry.range == range) {
            *decimals = GetDecimalPlaces(entry.step);
            *divisions = entry.divisions;
            return entry.step;
        }
    }
    const double step = GetNiceAxisStep(range, decimals);
    // A range that is not a number, or too large for a count, has no divisions to draw.
    const double count = range / step;
    *divisions = std::fabs(count) < 2147483647.0 ? static_cast<int>(count) : 0;
    return static_cast<float>(step);
}

// At the end of a list these getters return the end entry itself, so a caller sees that it can go
// no further when the value comes back unchanged.
float GetPrevUnwrappedPhaseRange(float v) { return kUnwrappedPhaseRanges[PrevIndex(kUnwrappedPhaseRanges, v)]; }
float GetNextUnwrappedPhaseRange(float v) { return kUnwrappedPhaseRanges[NextIndex(kUnwrappedPhaseRanges, v)]; }
float GetPrevPhaseRange(float v) { return kPhaseRanges[PrevIndex(kPhaseRanges, v)]; }
float GetNextPhaseRange(float v) { return kPhaseRanges[NextIndex(kPhaseRanges, v)]; }
float GetPrevFrequencyLimit(float v) { return FrequencyLimits()[PrevIndex(FrequencyLimits(), v)]; }
float GetNextFrequencyLimit(float v) { return FrequencyLimits()[NextIndex(FrequencyLimits(), v)]; }
float GetPrevGroupDelayRange(float v) { return GroupDelayRanges()[PrevIndex(GroupDelayRanges(), v)]; }
float GetNextGroupDelayRange(float v) { return GroupDelayRanges()[NextIndex(GroupDelayRanges(), v)]; }

float GetPrevMagnitudeRange(float value, float* step) {
    const MagnitudeRange& e = kMagnitudeRanges[PrevIndex(MagnitudeRangeValues(), value)];
    if (step)
        *step = e.step;
    return e.range;
}

float GetNextMagnitudeRange(float value, float* step) {
    const MagnitudeRange& e = kMagnitudeRanges[NextIndex(MagnitudeRangeValues(), value)];
    if (step)
        *step = e.step;
    return e.range;
}

float GetNextGroupDelayValue(float value) {
    for (float entry : GroupDelayRanges())
        if (entry > value)
            return entry;
    return 50000;
}

// This and the four functions below point into static storage: the caller frees nothing, and the
// pointer stays valid. `count` must not be null.
const float* GetUnwrappedPhaseRanges(int* count) {
    *count = static_cast<int>(kUnwrappedPhaseRanges.size());
    return kUnwrappedPhaseRanges.data();
}
const float* GetPhaseRanges(int* count) {
    *count = static_cast<int>(kPhaseRanges.size());
    return kPhaseRanges.data();
}
const float* GetMagnitudeRanges(int* count) {
    *count = static_cast<int>(MagnitudeRangeValues().size());
    return MagnitudeRangeValues().data();
}
const float* GetFrequencyLimits(int* count) {
    *count = static_cast<int>(FrequencyLimits().size());
    return FrequencyLimits().data();
}
const float* GetGroupDelayRanges(int* count) {
    *count = static_cast<int>(GroupDelayRanges().size());
    return GroupDelayRanges().data();
}

// Rounds towards plus infinity, also below zero: with step 5, 43 becomes 45 and -43 becomes -40.
// The step must not be 0.
float RoundUpToStep(float value, float step) { return std::ceil(value / step) * step; }

bool StepLevelTop(float* top, float range, float step, int dir) {
    float next;
    if (dir > 0) {
        if (*top >= 200)
            return false;
        // Adding a step and then rounding up puts an off-grid top on the second multiple above it:
        // 43 with step 5 goes to 48, then 50.
        next = RoundUpToStep(*top + step, step);
        if (!(next > *top))
            next += step;
        next = std::min(next, 200.0f);
    } else {
        if (*top - range <= -200)
            return false;
        next = RoundUpToStep(*top - step, step);
        // In single precision, top - step can lie a hair above a multiple, and rounding up then
        // returns the old top. The extra step makes sure the axis really moves.
        if (!(next < *top))
            next -= step;
        next = std::max(next, -200.0f);
    }
    *top = next;
    return true;
}

bool StepLevelRange(float* top, float* range, int dir) {
    float step = 1;
    const float next = dir >= 0 ? GetPrevMagnitudeRange(*range, &step) : GetNextMagnitudeRange(*range, &step);
    // An unchanged entry means the end of the list was reached.
    if (next == *range || next < 0.1f || next > 200)
        return false;
    *range = next;
    // The top is aligned to the new range's grid, not the old one: a top of 43 with the range
    // going from 50 to 45 gets step 5 and becomes 45.
    int decimals = 0;
    int divisions = 0;
    *top = std::min(RoundUpToStep(*top, GetAxisDivision(next, &decimals, &divisions)), 200.0f);
    return true;
}

bool StepLowFrequencyLimit(float* low, float high, int dir) {
    const float next = dir <= 0 ? GetNextFrequencyLimit(*low) : GetPrevFrequencyLimit(*low);
    // Only raising the limit can bring the two too close, so only that is checked: with `high` at
    // 1000, 400 may rise to 500, but 500 may not rise to 600.
    if (next == *low || (dir <= 0 && next > high / 2))
        return false;
    *low = next;
    return true;
}

bool StepHighFrequencyLimit(float* high, float low, int dir) {
    const float next = dir <= 0 ? GetNextFrequencyLimit(*high) : GetPrevFrequencyLimit(*high);
    // The mirror case: with `low` at 100 the upper limit may fall from 300 to 200, but not from
    // 200 to 100.
    if (next == *high || (dir > 0 && next < 2 * low))
        return false;
    *high = next;
    return true;
}

// The bounds lie slightly below the round values, so a frequency a little short through arithmetic
// still gets the right form: 0.99999 reads "1" rather than "1.0", and 999.9 reads "1k".
std::string FormatFrequencyLabel(double f) {
    char text[32];
    if (f < 0.09995)
        std::snprintf(text, sizeof text, "%.2f", f);
    else if (f < 0.9995)
        std::snprintf(text, sizeof text, "%.1f", f);
    else if (f >= 999.5)
        std::snprintf(text, sizeof text, "%.0fk", std::floor(f / 1000 + 0.5));
    else // also NaN, printed as such
        std::snprintf(text, sizeof text, "%.0f", std::floor(f + 0.5));
    return text;
}

bool UseDecadeMidLabels(double lowHz, double highHz, int plotWidth) {
    // The test of `lowHz` comes before the division, which therefore never has a zero or negative
    // divisor.
    return GetFrAxisMidLabels() != 0 && lowHz >= 1 && highHz / lowHz <= 20000 && plotWidth >= 300;
}

// The comparisons are strict, so a value exactly on a bound takes the smaller unit: 1000 stays
// without a prefix, and 1 becomes 1000 with "m". Zero, negative values and NaN fall through to
// "p", so pass a magnitude.
UnitPrefix PickUnitPrefix(double largest) {
    if (largest > 1e6)
        return {"M", 1e-6};
    if (largest > 1000)
        return {"K", 0.001};
    if (largest > 1)
        return {" ", 1};
    if (largest > 0.001)
        return {"m", 1000};
    if (largest > 1e-6)
        return {"u", 1e6};
    if (largest > 1e-9)
        return {"n", 1e9};
    return {"p", 1e12};
}
