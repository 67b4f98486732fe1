// steppedsine/DisplaceViewModel.h — what the graph of distortion and displacement against
// voltage shows, in numbers: the three axes from their settings, the curves in world
// coordinates, the legend rows, the two-line cursor readout, the cursor placed from a click or
// moved by the arrow keys, and the fit of the voltage axis to a file just opened. The graph
// window draws and forwards.
#pragma once

#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <string>
#include <vector>

struct DisplaceAxes {
    double voltageLow = 0.1, voltageHigh = 10;  // V
    bool logVoltage = false;
    double distortionLow = 0, distortionHigh = 20;     // %, left axis
    double displacementLow = 0, displacementHigh = 10;  // mm peak, right axis
    bool logY = false;
};
// A logarithmic voltage axis starts at 1 mV at the lowest; on a logarithmic Y axis each top
// is rounded up to a power of ten and runs over the chosen decades below it.
DisplaceAxes DisplaceAxesFromSettings(const tarvi::DisplacementGraphSettings& s);

// The curves in the order of their plot colours (plot 1 .. plot 6).
enum class DisplaceCurve { Thd, D2, D3, Md2, Md3, Displacement };
struct DisplacePoint {
    double x = 0, y = 0;
};
// Which curves the graph draws for this record and these settings.
std::vector<DisplaceCurve> DisplaceCurvesShown(const DisplacementData& r, const tarvi::DisplacementGraphSettings& s);
// A curve in world coordinates (decimal logarithms on logarithmic axes), over the points the
// curve has (d2Count, d3Count or count). A value a logarithmic axis cannot show ends the
// polyline there rather than drawing to a made-up place.
std::vector<DisplacePoint> DisplaceCurvePoints(const DisplacementData& r, DisplaceCurve curve, const DisplaceAxes& axes);

struct DisplaceLegendRow {
    std::string text;
    DisplaceCurve curve;
};
std::vector<DisplaceLegendRow> DisplaceLegend(const DisplacementData& r, const tarvi::DisplacementGraphSettings& s);

// The readout below the graph, two lines; both empty without points.
struct DisplaceReadout {
    std::string first, second;
};
DisplaceReadout DisplaceCursorReadout(const DisplacementData& r, const tarvi::DisplacementGraphSettings& s);

// A click or drag at world x: the voltage (10^x on a logarithmic axis) placed through the
// record's cursor rule. The new cursor, or -1 (unchanged).
int SetDisplaceCursorFromWorldX(DisplacementData& r, double worldX, bool logVoltage);
// An arrow key: one point left (-1) or right (+1), kept within the points. True when it moved.
bool MoveDisplaceCursor(DisplacementData& r, int direction);

// After a file is read: when the axis's low limit lies above the first voltage or its high
// limit below the last one, the axis becomes first to last voltage. True when it changed.
bool FitDisplaceVoltageRange(const DisplacementData& r, tarvi::DisplacementGraphSettings& s);

// The largest stop voltage the amplifier allows with this excitation, for the label beside
// the stop value.
std::string DisplaceStopLimitLabel(float limitVolts);
