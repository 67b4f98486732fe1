// fr/CsdSetupValues.cpp — the cumulative spectrum setup's values to and from the settings.
#include "fr/CsdSetupValues.h"

#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"

#include <algorithm>

// Converts the cumulative spectrum setup between the settings record and the dialog's values,
// which hold list indices for smoothing and FFT length and bools for the switches. Smoothing
// indices 0 to 4 give 1, 3, 6, 9 and 12; an index past either end counts as the nearest end.
int CsdSmoothingResFromIndex(int index) { return index <= 0 ? 1 : 3 * std::min(index, 4); }

int CsdSmoothingIndexOf(int smoothingRes) {
    for (int i = 0; i <= 4; ++i)
        if (CsdSmoothingResFromIndex(i) == smoothingRes)
            return i;
    // A stored number outside that series, such as 5, becomes entry 1, so a later Store writes 3
    // in its place.
    return 1;
}

float CsdMaxFrequencyFor(float entered, float sampleRate) {
    if (entered < 1000)
        return 1000;
    // At 48000 Hz the ceiling is about 22857 Hz, a little below half the rate, so 30000 entered
    // gives 22857.
    return std::min(entered, sampleRate / 2.1f);
}

CsdSetupValues CsdSetupValues::FromSettings(const CsdSettings& s) {
    CsdSetupValues v;
    v.logAxis = s.LogFrAxis != 0;
    v.removeAntialias = s.RemoveAntialias != 0;
    v.range = s.DbRange;
    v.maxFrequency = s.HighFr;
    v.smooth = s.Smoothing != 0;
    v.smoothingIndex = CsdSmoothingIndexOf(s.SmoothingRes);
    v.useFrComp = s.UseFrComp != 0;
    v.analysisKind = s.AnalysisKind;
    v.fftIndex = GetCsdFftLengthIndex(s.FftLength);
    v.shift = s.Shift;
    v.maxSlices = s.MaxSlices;
    v.riseTime = s.RiseTime;
    return v;
}

void CsdSetupValues::Store(CsdSettings& s) const {
    s.Smoothing = smooth ? 1 : 0;
    s.SmoothingRes = CsdSmoothingResFromIndex(smoothingIndex);
    s.LogFrAxis = logAxis ? 1 : 0;
    s.RemoveAntialias = removeAntialias ? 1 : 0;
    s.FftLength = GetCsdFftLengthByIndex(fftIndex);
    s.DbRange = range;
    s.MaxSlices = maxSlices;
    s.RiseTime = riseTime;
    s.Shift = shift;
    s.UseFrComp = useFrComp ? 1 : 0;
    s.AnalysisKind = analysisKind;
}
