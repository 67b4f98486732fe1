// fr/CsdSetupValues.h — the values of the "Cumulative Spectrum Setup" dialog and how the
// cumulative spectrum command stores them (no wx).
#pragma once

struct CsdSettings;

inline constexpr float kCsdMinRange = 10, kCsdMaxRange = 70;
inline constexpr float kCsdMinMaxFrequency = 100, kCsdMaxMaxFrequency = 100000;
inline constexpr int kCsdMinShift = 1, kCsdMaxShift = 1024;
inline constexpr int kCsdMinSlices = 3, kCsdMaxSlices = 200;
inline constexpr float kCsdMinRise = 0.02f, kCsdMaxRise = 3;

struct CsdSetupValues {
    bool logAxis = true;
    bool removeAntialias = true;
    float range = 25;
    float maxFrequency = 20000;
    bool smooth = false;
    int smoothingIndex = 1;  // "1/1", "1/3", "1/6", "1/9", "1/12"
    bool useFrComp = false;
    int analysisKind = 0;    // 0 CSD, 1 STF
    int fftIndex = 1;        // 128 .. 2048
    int shift = 2;
    int maxSlices = 60;
    float riseTime = 0.2f;   // ms

    static CsdSetupValues FromSettings(const CsdSettings& settings);
    // Everything but the maximum frequency, which needs the record's rate.
    void Store(CsdSettings& settings) const;
};

// 1 for the first smoothing entry, 3 x the index for the others.
int CsdSmoothingResFromIndex(int index);
int CsdSmoothingIndexOf(int smoothingRes);
// The highest frequency the analysis shows: the entered value, at most fs / 2.1, and 1000 Hz
// for anything entered below 1000 Hz.
float CsdMaxFrequencyFor(float entered, float sampleRate);
