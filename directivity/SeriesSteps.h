// directivity/SeriesSteps.h — the angles a recorded series steps through and the names its
// files get (no wx).
#pragma once

#include <string>

inline constexpr const char* kSeriesOrderMessage = "Please enter angles in order of step increment direction!";

// The refusal of a start, step and stop that do not lead from start to stop ("" when they
// do). Start = stop passes only with step 0.
std::string SeriesAnglesRefusal(int start, int step, int stop);

// Whether the series goes on at `angle` (the angle after a step): within stop and one turn in
// the step's direction; a step of 0 goes on for ever.
bool SeriesGoesOn(int angle, int step, int stop);

// folder/base_deg<angle><extension>, the angle as a plain signed integer.
std::string SeriesFileName(const std::string& folder, const std::string& base, int angle, const std::string& extension);

// The large "next" text: "Next: " and the angle with a degree sign.
std::string SeriesNextText(int angle);
