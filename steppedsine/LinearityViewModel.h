// steppedsine/LinearityViewModel.h — what the linearity graph shows, in numbers: the axes
// from the graph settings (log-log in volts or linear in dB), the response or the gain Y/X
// against the measured excitation X in world coordinates, the four cursor readouts, the
// cursor placed from a click or moved by the arrow keys, and the fit of the excitation axis
// to a file just opened. The graph window draws and forwards.
#pragma once

#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageStepGraphModel.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <string>
#include <vector>

struct LinearityAxes {
    bool logLog = true;     // axes in volts, logarithmic; else linear in dB
    bool relative = false;  // y is the gain Y/X
    // In volts (10^(dB/20) of the settings) on log-log axes, else in dB.
    double xLow = 1e-4, xHigh = 10, yLow = 1e-4, yHigh = 10;
};
LinearityAxes LinearityAxesFromSettings(const tarvi::LinearityGraphSettings& s);

// The y value of point i before the axis maps it: Y, or Y/X (0 where X is 0).
double LinearityYValue(const LinearityTarviData& r, int i, bool relative);

// The points in world coordinates: decimal logarithms on log-log axes, 20·log10 on dB axes
// (-200 dB below 1e-10). A point that a logarithmic axis cannot show (not above 0) ends the
// polyline there.
std::vector<VoltageStepPoint> LinearityCurve(const LinearityTarviData& r, const LinearityAxes& axes);

// "Crsr:" with the cursor point's x and y, in dB or volts, absolute or relative; empty
// without points.
std::string LinearityCursorReadout(const LinearityTarviData& r, const LinearityAxes& axes);

// A click or drag at world x becomes an excitation voltage (10^x on log axes, 10^(x/20) on
// dB axes) that is looked up among the measured excitations, the values the x axis shows.
// The new cursor, or -1 (unchanged) when none was found.
int SetLinearityCursorFromWorldX(LinearityTarviData& r, double worldX, const LinearityAxes& axes);

// After a file is opened: when its first excitation lies below the x axis or its last above
// it (in dBV), the axis becomes first to last, in the settings. True when it changed.
bool FitLinearityExcitationRange(const LinearityTarviData& r, tarvi::LinearityGraphSettings& s);
