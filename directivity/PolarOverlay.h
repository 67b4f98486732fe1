// directivity/PolarOverlay.h — frozen copies of one band's polar curve, kept process-wide to
// compare bands and data sets in the polar plots (no wx).
#pragma once

#include "directivity/DirectivityData.h"

#include <memory>
#include <string>
#include <vector>

struct CPolarCurve {
    int Checked = 1;       // shown and listed in the legend
    int ColorIndex = 0;    // overlay colour 0 .. 14
    float Reference = 0;   // the band's polar value at 0 degrees (dB)
    float BandFrequency = 0;
    std::vector<float> Levels; // dB, one per angle
    std::vector<float> Angles; // degrees
    std::string Label;
};

using PolarCurveArray = std::vector<std::unique_ptr<CPolarCurve>>;

// The overlays of the process; they outlive the plot window and the data sets.
PolarCurveArray& GetPolarCurves();

// A curve of band `band` of the set, or null when the band is out of range or the set has
// no angles.
std::unique_ptr<CPolarCurve> MakePolarCurve(const CDirectivityData& data, int band, int colorIndex);
// Appends the band's curve with the next colour (count before the addition, modulo 15).
bool AddPolarOverlay(PolarCurveArray& overlays, const CDirectivityData& data, int band);
// Makes overlay `index` anew from the band, keeping its colour; false for an index outside
// the array, a band out of range or an empty set.
bool ReplacePolarOverlay(PolarCurveArray& overlays, int index, const CDirectivityData& data, int band);
