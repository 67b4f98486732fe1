// steppedsine/DistLimitGraphModel.h — what the graph of the distortion-limited level shows, in
// numbers: the frequency and level axes from the graph settings, the excitation scale on the
// right, the curves in world coordinates (a single point as a line up from the bottom), the
// cursor readout and the cursor placed by a click or moved by the arrow keys. The graph
// window draws and forwards.
#pragma once

#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <string>
#include <vector>

struct DistLimitAxes {
    double frequencyLow = 20, frequencyHigh = 5000;  // Hz, always on a logarithmic axis
    double levelLow = 40, levelHigh = 140;           // dB SPL or dBV, 10 divisions
    bool showExcitation = true;
    double excitationLow = -10, excitationHigh = 40;  // dBV on the right, 10 divisions
};
DistLimitAxes DistLimitAxesFromSettings(const tarvi::DLimitViewSettings& s);

// The left axis' title: SPL when the response comes from the microphone, else a voltage.
std::string DistLimitLevelTitle(bool useMic);

struct DistLimitCurve {
    std::vector<double> x, y;  // log10 frequency, and the level on the left axis
};
// The stored levels over log10 frequency. A single point becomes a vertical line from the
// bottom of the plot up to its level, so that it can be seen at all.
DistLimitCurve DistLimitLevelCurve(const SplDistLimitData& r, const DistLimitAxes& axes);
// The excitation levels, placed on the left axis so that they stand where the right-hand
// dBV scale reads them. Empty unless the scale is shown and the record measured them.
DistLimitCurve DistLimitExcitationCurve(const SplDistLimitData& r, const DistLimitAxes& axes);

// "Crsr:%.1fHz, %.2fdB, %.2fdBV, %.1f%cTHD" with the excitation scale shown and measured,
// else "Crsr:%.1f Hz, %.2fdB, %.1f%cTHD"; empty without points.
std::string DistLimitCursorReadout(const SplDistLimitData& r, bool showExcitation);

// A click or drag at world x (log10 frequency): the cursor goes to the first point at or
// above that frequency; beyond the last point it stays. True when it moved.
bool SetDistLimitCursorFromWorldX(SplDistLimitData& r, double worldX);
// An arrow key: one point left (-1) or right (+1), held within the points. True when it moved.
bool MoveDistLimitCursor(SplDistLimitData& r, int direction);

// Every stored response level of the record raised by `db` (the "Scale level" command).
void ScaleDistLimitLevels(SplDistLimitData& r, float db);
