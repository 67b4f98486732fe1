// steppedsine/VoltageStepGraphModel.h — what the graph of distortion against voltage shows, in
// numbers: the axis limits from its settings, the curve in world coordinates, the cursor
// readout, the cursor placed from a click or moved by the arrow keys, the legend rows and the
// fit of the voltage axis to a file just opened. The graph window draws and forwards.
#pragma once

#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <string>
#include <vector>

// The limits of one axis of a voltage-step graph, in the axis unit.
struct VoltageStepRange {
    double low = 0, high = 1;
};
// The voltage axis: a logarithmic one starts at 1 mV at the lowest.
VoltageStepRange VoltageStepVoltageRange(double low, double high, bool log);
// A value axis from its top: linear from 0; logarithmic with the top rounded up to a power of
// ten and `decades` decades below it.
VoltageStepRange VoltageStepValueRange(double top, bool log, int decades);

struct VoltageStepAxes {
    double voltageLow = 0.1, voltageHigh = 1;  // V
    bool logVoltage = true;
    double distortionLow = 0, distortionHigh = 20;  // %
    bool logDistortion = true;
};
// A logarithmic voltage axis starts at 1 mV at the lowest; a logarithmic distortion axis
// runs over its decades below the top rounded up to a power of ten.
VoltageStepAxes VoltageStepAxesFromSettings(const tarvi::VStepDistGraphSettings& s);

// The x values of a record's points: the measured response voltage or the set voltage.
const float* VoltageStepXValues(const DistortionTarviData& r, bool measuredOnX);

struct VoltageStepPoint {
    double x = 0, y = 0;
};
// The points in world coordinates (decimal logarithms on logarithmic axes). A point that a
// logarithmic axis cannot show (not above 0) ends the polyline there, so the curve never
// jumps to a made-up place.
std::vector<VoltageStepPoint> VoltageStepCurve(const DistortionTarviData& r, const VoltageStepAxes& axes,
                                               bool measuredOnX);

// The readout label of each mode: ", THD:", ", DIN IMD:", ... ; empty outside 0..4.
std::string DistortionModeReadoutLabel(int mode);
// "Crsr:" with the cursor point's x, the mode's label and the distortion, each with the
// decimals its size needs; empty without points.
std::string VoltageStepCursorReadout(const DistortionTarviData& r, bool measuredOnX);

// A click or drag at world x: the voltage on the axis shown (10^x on a logarithmic axis) is
// looked up among the values that axis shows, so with the measured voltages on x the cursor
// lands on the point under the mouse. The new cursor, or -1 (unchanged) when none was found.
int SetVoltageStepCursorFromWorldX(DistortionTarviData& r, double worldX, bool logVoltage, bool measuredOnX);
// An arrow key: one point left (-1) or right (+1), held within the points. True when it moved.
bool MoveVoltageStepCursor(DistortionTarviData& r, int direction);
// The same for any record's cursor over its `count` points.
bool MoveSweepCursor(std::int32_t& cursor, int count, int direction);

// The current record's file title first, then every visible overlay's name.
struct VoltageStepLegendRow {
    std::string text;
    int colorIndex = -1;  // -1 the first plot colour, else the overlay colour
};
std::vector<VoltageStepLegendRow> VoltageStepLegend(const DistortionTarviData& current,
                                         const std::vector<DistortionTarviData>& overlays);
// The same for any record with overlays; no legend without overlays.
template <class Record>
std::vector<VoltageStepLegendRow> SweepLegend(const Record& current, const std::vector<Record>& overlays) {
    std::vector<VoltageStepLegendRow> rows;
    if (overlays.empty())
        return rows;
    rows.push_back({SweepFileTitle(current.path), -1});
    for (const Record& o : overlays)
        if (o.visible != 0)
            rows.push_back({o.name, o.colorIndex % 15});
    return rows;
}

// After a file is opened: when its first set voltage lies below the axis or its last above
// it, the axis becomes first to last (stored in the settings too). True when it changed.
bool FitVoltageStepRange(const DistortionTarviData& r, tarvi::VStepDistGraphSettings& s);
