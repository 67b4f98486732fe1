// spl/LoudnessTables.h — the constant tables of the stationary loudness method.
#pragma once

constexpr int kLowBandRanges = 8;     // level ranges of the low-frequency correction
constexpr int kLowBands = 11;         // 25 Hz .. 250 Hz
constexpr int kCriticalBands = 20;
constexpr int kSlopeRanges = 18;      // specific-loudness ranges of the upper slopes
constexpr int kSlopeGroups = 8;       // critical-band groups of the upper slopes

extern const double LowRangeLimits[kLowBandRanges];                  // R, dB
extern const double LowBandReductions[kLowBandRanges][kLowBands];    // D, dB
extern const double ThresholdInQuiet[kCriticalBands];                // T, dB
extern const double EarTransmission[kCriticalBands];                 // A, dB
extern const double DiffuseFieldDifference[kCriticalBands];          // F, dB
extern const double CriticalBandAdaptation[kCriticalBands];          // C, dB
extern const double CriticalBandUpperLimits[kCriticalBands + 1];     // U, Bark
extern const double SlopeRangeLimits[kSlopeRanges];                  // S, sone/Bark
extern const double UpperSlopeSteepness[kSlopeRanges][kSlopeGroups]; // G, sone/Bark per Bark
