// fr/DftFrParValues.h — the values of the DFT graph's setup dialog and what taking them does
// to the settings record and the graph (no wx).
#pragma once

struct FrViewSettings;
class DftFrGraphModel;

struct DftFrParValues {
    float MagnitudeTop = 20;
    float MagnitudeRange = 50;
    int HighFrequency = 20000;
    int LowFrequency = 20;
    float PhaseTop = 180;
    float PhaseRange = 360;
    float GroupDelayTop = 50;
    float GroupDelayRange = 100;
    bool TimeBandwidth = false;
    bool ThickLines = false;
    bool ThickGrid = false;
};

// From the record, with the graph's current magnitude top.
DftFrParValues DftFrParFromSettings(const FrViewSettings& settings, const DftFrGraphModel& graph);
DftFrParValues DftFrParDefaults(const FrViewSettings& defaults);
// "View all": low = the bin width (at least 1 Hz), high = fs/2 less one bin (at most
// 50000 Hz), both whole hertz; nothing else changes.
void DftFrParViewAll(const DftFrGraphModel& graph, DftFrParValues* values);
// "Update" and OK: the magnitude range held within 0.1 .. 200 dB (in `values` too); every
// value stored and given to the graph, the frequencies only when low < high.
void DftFrParApply(DftFrParValues* values, FrViewSettings& settings, DftFrGraphModel& graph);
