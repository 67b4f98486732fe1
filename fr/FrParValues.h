// fr/FrParValues.h — the values of the smoothed response's graph setup and what taking them
// does to the settings record and the graph (no wx).
#pragma once

struct FrViewSettings;
class FrGraphModel;

struct FrParValues {
    float MagnitudeTop = 20;
    float MagnitudeRange = 50;
    float PhaseTop = 180;
    float PhaseRange = 360;
    float GroupDelayTop = 50;
    float GroupDelayRange = 100;
    int HighFrequency = 20000;
    int LowFrequency = 20;
    float ImpedanceMax = 50;
    float ImpedanceMin = 0;
    bool TimeBandwidth = false;
    bool ThickLines = false;
    bool ThickGrid = false;
};

// From the record (the phase pair of the graph's unwrapped or wrapped axis) and the
// graph's current magnitude top.
FrParValues FrParFromSettings(const FrViewSettings& settings, const FrGraphModel& graph);
// The built-in defaults, the phase pair by the graph's unwrap flag.
FrParValues FrParDefaults(const FrViewSettings& defaults, const FrGraphModel& graph);
// "View all": from the first bin to the last but one, within 1 .. 50000 Hz.
void FrParViewAll(const FrGraphModel& graph, FrParValues* values);
// "Update" and OK: the magnitude range kept within 0.1 .. 200 dB and an impedance pair given
// the wrong way round swapped (in `values` too); everything stored and given to the graph,
// the frequencies only when low < high.
void FrParApply(FrParValues* values, FrViewSettings& settings, FrGraphModel& graph);
