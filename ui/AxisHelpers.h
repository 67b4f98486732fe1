// ui/AxisHelpers.h — axis arithmetic every graph shares: grid steps and divisions, the
// range lists the spin controls step through, value rounding, unit prefixes and labels.
#pragma once

#include <string>

// 2 .. 5 sub-grid lines per division for a grid step; 5 needs 25 pixels per division and
// 4 needs 20, otherwise 2.
int GetSubGridDivisions(double step, int pixelsPerDivision);

// A 1, 2, 2.5 or 5 times a power of ten step giving 5 to 10 divisions of `range`;
// `decimals` receives the places its labels need. A range of 0 or less (or not finite)
// gives the step 1.
double GetNiceAxisStep(double range, int* decimals);
int GetDecimalPlaces(double step);
// The magnitude-range list's own step and divisions when `range` is one of its entries,
// otherwise the nice step with trunc(range / step) divisions (0 for a range that is not
// a number or too large to count).
float GetAxisDivision(float range, int* decimals, int* divisions);

// Range lists. "Prev" gives the largest entry below the value (the first entry when none
// is), "Next" the smallest above it (the last entry when none is).
float GetPrevUnwrappedPhaseRange(float value);
float GetNextUnwrappedPhaseRange(float value);
float GetPrevPhaseRange(float value);
float GetNextPhaseRange(float value);
float GetPrevFrequencyLimit(float value);
float GetNextFrequencyLimit(float value);
float GetPrevGroupDelayRange(float value);
float GetNextGroupDelayRange(float value);
float GetPrevMagnitudeRange(float value, float* step = nullptr);
float GetNextMagnitudeRange(float value, float* step = nullptr);
float GetNextGroupDelayValue(float value); // 50000 when no entry is above

// Each list and its length, for the dialogs that show them.
const float* GetUnwrappedPhaseRanges(int* count);
const float* GetPhaseRanges(int* count);
const float* GetMagnitudeRanges(int* count);
const float* GetFrequencyLimits(int* count);
const float* GetGroupDelayRanges(int* count);

float RoundUpToStep(float value, float step);

// The steps of a level axis (dB) that the spin controls, keys and wheel take. The top moves
// one grid step up (dir > 0) or down onto a multiple of the step, refused once it (or the
// bottom, top - range) has reached 200 (-200) dB. The range takes the next smaller
// (dir >= 0) or larger entry of the magnitude-range list and the top is rounded up to the
// new step, at most 200. False when refused or unchanged.
bool StepLevelTop(float* top, float range, float step, int dir);
bool StepLevelRange(float* top, float* range, int dir);
// The frequency limits of a logarithmic axis: the next list frequency down (dir > 0) or up
// (dir <= 0); the lower limit does not rise above half the upper one, nor the upper fall
// below twice the lower one. False when refused or unchanged.
bool StepLowFrequencyLimit(float* low, float high, int dir);
bool StepHighFrequencyLimit(float* high, float low, int dir);

// "0.05", "0.5", "20", "1k": the label of a frequency grid line.
std::string FormatFrequencyLabel(double frequency);

// A logarithmic axis labels every decade, and 2 and 5 times each decade too when the
// decade-labels option is on, the axis starts at 1 Hz or above, spans at most a ratio of
// 20000 and the plot is at least 300 pixels wide.
bool UseDecadeMidLabels(double lowHz, double highHz, int plotWidth);

// The SI prefix for a value of magnitude `largest`: "M", "K", " ", "m", "u", "n" or "p",
// with the factor that brings values into that unit.
struct UnitPrefix {
    const char* prefix;
    double factor;
};
UnitPrefix PickUnitPrefix(double largest);
