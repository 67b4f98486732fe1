// fr/FrDistSetup.h — the values of the distortion graph's setup dialog and what its buttons
// do with them: start from the graph, "View all", "Default", and "Update" / OK (no wx).
#pragma once

struct FrViewSettings;
class FrDistGraphModel;

struct FrDistSetupValues {
    int HighFrequency = 20000; // whole Hz, 10 .. 100000
    int LowFrequency = 20;     // whole Hz, 1 .. 50000
    float Top = 20;            // dB, -200 .. 300
    float Range = 80;          // dB, 0.1 .. 200
    bool TimeBandwidth = false;
    bool ThickLines = false;
    bool Show[3] = {true, true, true}; // 2nd, 3rd, 4th
    bool PercentMode = true;
    float LowestPercent = 0.0001f; // 0.000001 .. 1
};

// Limits from the graph, line and percentage options from the settings.
FrDistSetupValues FrDistSetupFromGraph(const FrDistGraphModel& graph, const FrViewSettings& settings);
// The whole band the gates resolve: lower ⌊df⌋ but at least 1, upper ⌊fs/2 - df⌋ but at most 50000.
void FrDistSetupViewAll(const FrDistGraphModel& graph, FrDistSetupValues* values);
FrDistSetupValues FrDistSetupDefaults(const FrViewSettings& defaults);
// Clamps top and range, stores the values in the settings and gives them to the graph; the
// frequency limits only when the lower lies below the upper.
void FrDistSetupApply(FrDistSetupValues* values, FrViewSettings& settings, FrDistGraphModel& graph);
