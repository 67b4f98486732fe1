// directivity/DirectivityPlotSteps.cpp — spins, titles and file information of the plot window.
#include "directivity/DirectivityPlotSteps.h"

#include <algorithm>
#include <cstdio>

// Holds the window's step rules, titles and information text as functions without state: each
// takes the current value and returns the next, and the dialog stores and shows it.
float StepDirectivityRange(float range, int step) {
    if (step < 0 && range < kDirectivityRangeMax)
        return range + kDirectivityRangeStep;
    // Stepping down stops at one step: with a step of 5, 12 becomes 7, and 7 stays.
    if (step > 0 && range >= 2 * kDirectivityRangeStep)
        return range - kDirectivityRangeStep;
    return range;
}

// Steps from the band nearest to frequency and stops at either end; of 30 bands, index 29 stays 29
// on -1. Returns -1 without data.
int StepPolarBand(const CDirectivityData& data, float frequency, int step) {
    if (data.AngleCount() == 0 || data.ThirdOctaveCount <= 0)
        return -1;
    const int band = data.NearestBandIndex(frequency);
    if (step < 0)
        return std::min(band + 1, data.ThirdOctaveCount - 1);
    if (step > 0)
        return std::max(band - 1, 0);
    return band;
}

// Keeps the division within 0..2; a step of 0 counts as down.
int StepTopDivision(int topDivision, int step) {
    return step <= 0 ? std::max(topDivision - 1, 0) : std::min(topDivision + 1, 2);
}

int ToggledTopDivision(int topDivision) { return topDivision == 0 ? 1 : 0; }

std::string DirectivitySavedTitle(const std::string& fileName) { return "Directivity pattern (" + fileName + ")"; }

std::string DirectivityLoadedTitle(const std::string& fileName) { return "Directivity Pattern  (" + fileName + ")"; }

std::string FileNameOfPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DifInfoText(const CDirectivityData& data) {
    std::string text = "Directivity Data:\n";
    // Must precede the formatting, since front() and back() need a non-empty list.
    if (data.AngleCount() == 0)
        return text + "Empty";
    char body[160];
    std::snprintf(body, sizeof body, "%d responses\nAngles: %5.1f to %5.1f deg.\nSmoothed: 1/%d oct.", data.AngleCount(),
                  data.Angles.front(), data.Angles.back(), data.Smoothing);
    return text + body;
}
