// analyser/RtaSetupValues.h — the values of the analyser's "Spectrum Graph Setup" and
// "Spectrum Scaling" dialogs and what their buttons do with them (no wx).
#pragma once

#include "core/ViewSettingsRecords.h"

#include <string>

// "Spectrum Graph Setup".
struct RtaGraphSetupValues {
    float Top = 0, Range = 140, High = 20000, Low = 20;
    int FilteredSmoothing = 0;
    int AxisType = 1;
    int ResolutionIndex = 1; // into 1, 3, 6, 9, 12, 24; 6 = no selection
    int ThickLines = 0, ThickGrid = 0;
};

// The resolution list's index of b; a b the list does not hold gives 6 (no selection).
int ResolutionIndexOf(int bandsPerOctave);
// b of a list index; an index above 5 gives 3.
int BandsPerOctaveAt(int index);

RtaGraphSetupValues GraphSetupFromSettings(const RtaViewSettings& s);
// The range check of the edits: empty when every value is inside its range, else the
// message naming the first value outside.
std::string CheckGraphSetup(const RtaGraphSetupValues& v);
// OK and "Update": the values into the graph record (the frequency pair only when
// low < high; the range clamped to 0.1 .. 200 dB).
void ApplyGraphSetup(const RtaGraphSetupValues& v, RtaViewSettings* record);
// "View all": low = df, high = fs/2 - df, within 0.1 .. 100000 Hz.
void GraphSetupViewAll(float df, float fs, RtaGraphSetupValues* v);
// "Default": the axis values of the default record.
void GraphSetupDefaults(const RtaViewSettings& defaults, RtaGraphSetupValues* v);

// "Spectrum Scaling".
struct RtaScaleValues {
    int SpectrumMode = 0, LevelUnits = 0, SplUnits = 0, Weighting = 0;
    int ShowRms = 1, ShowThd = 0, ShowThdN = 0, ShowImd = 0, ShowLowOrderImd = 0, ShowMultitoneDist = 0;
    int NormalizeThdFullPower = 0, FrWeightedDist = 0;
    int LowCutIndex = 2; // into 0, 10, 20, 100, 400 Hz
};

// A stored cut-off that the list does not hold gives index 0.
int LowCutIndexOf(float hz);
RtaScaleValues ScaleFromSettings(const RtaViewSettings& s);
// OK and "Update": every value into the record; the cut-off is 0 Hz for an index outside 1 .. 4.
void ApplyScale(const RtaScaleValues& v, RtaViewSettings* record);
