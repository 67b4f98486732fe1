// steppedsine/TarviFormat.h — the number formats, axis and grid arithmetic, up-down value
// tables, rate-combo mapping and graph-font choice that Tarvi's graphs and dialogs share.
#pragma once

#include <string>

namespace tarvi {

// Fixed decimals by the size of |x| ("%.1f" down to "%.6f"), "%g" below that, "0.0" for 0.
std::string FormatAdaptive(float x);
// A grid step of 1, 2, 2.5 or 5 times a power of ten giving 5 to 10 divisions of `range`,
// and the decimals its labels need.
double ComputeGridStep(double range, int* decimals);
// Divisions of a level range that land on round label values (5 to 10).
int PreferredDivisions(double range);
// Sub-grid lines per grid step, fewer for a narrow cell (2 to 5).
int SubGridDivisions(float step, int cellPixels);
// The multiple at or above v of a round step chosen by the range.
float RoundUpByRange(float v, float range);
// The first power of ten (1e-12 .. 1e12) at or above |x|.
float RoundUpToDecade(float x);

// The up-down tables: the next value above (or below) x, held at the table's ends.
float NextFrequencyStepUp(float x);
float NextFrequencyStepDown(float x);
float NextAxisFrequencyUp(float x);
float NextAxisFrequencyDown(float x);
float NextDbRangeUp(float x);
float NextDbRangeDown(float x);
float NextDegreeRangeUp(float x);
float NextDegreeRangeDown(float x);

// The rate combos: 11025, 22050, 44100, 48000, 88200, 96000, 192000; 48000 / index 3 for
// anything else.
int SampleRateFromIndex(int index);
int IndexFromSampleRate(int rate);

// The text after the last '/' (or backslash); the whole path when it has neither.
std::string FileNameFromPath(const std::string& path);

// Graph font sizes in tenths of a point for a graph of w x h pixels at the screen's dots
// per inch (never below 96): 80, 100, 125, 160 normal and 90, 115, 140, 180 large.
int NormalFontTenths(int width, int height, int dpi);
int LargeFontTenths(int width, int height, int dpi);

}  // namespace tarvi
