// spl/SplMeterChain.h — the integrating sound level meter's processing of one 100 ms block:
// a DC blocker, the A and C weightings side by side, Fast, Slow and Impulse time weighting
// of the chosen weighting, Leq of its own weighting, LIeq of the Impulse level, the C-weighted
// peak, and the extremes of the run. Headless; the meter window forwards to it.
#pragma once

#include "dsp/Averager.h"
#include "dsp/FrequencyWeighting.h"

// Levels in dB; -200 for a mean square of exactly 0.
struct SplMeterLevels {
    float leq = -200, impulseLeq = -200, impulse = -200, fast = -200, slow = -200, peak = -200;
    float peakSecond = -200;  // LCpk,1s: the largest block peak since the last second mark
    float peakMax = -200;     // LCpk,max: since the start
    float impulseMax = -100, impulseMin = 200, fastMax = -100, fastMin = 200, slowMax = -100, slowMin = 200;
};

class CSplMeterChain {
public:
    // Letters 'A', 'C' or anything else for Z.
    void SetWeightings(int splLetter, int leqLetter);
    int SplLetter() const { return splLetter_; }
    int LeqLetter() const { return leqLetter_; }

    // Coefficients of the DC blocker and the averagers for the rate; clears their states.
    void SetupAveragers(int sampleRate);
    void DesignFilters(int sampleRate);
    // Clears every state and the levels: a new measurement.
    void ResetMeasurement();
    // Clears the DC blocker and the weighting filters only (the long-run refresh).
    void ResetFilters();

    // Runs n samples through the chain; `calibration` turns a mean square into dB SPL.
    void ProcessBlock(const float* x, int n, float calibration);

    const SplMeterLevels& Levels() const { return levels_; }
    // At each second mark the next second's peak starts afresh.
    void StartSecondPeak() { levels_.peakSecond = -200; }

    // The level, maximum and minimum of a time weighting 'S', 'F' or 'I' (else Impulse).
    float TimeWeighted(int letter) const;
    float TimeWeightedMax(int letter) const;
    float TimeWeightedMin(int letter) const;

private:
    int splLetter_ = 'A';
    int leqLetter_ = 'A';
    double dcCoefficient_ = 0;
    double xPrev_ = 0, yPrev_ = 0;
    CWeightingFilter aFilter_, cFilter_;
    LinAverager leq_, impulseLeq_;
    ImpulseAverager impulse_;
    ExpAverager fast_, slow_;
    double msLeq_ = 0, msImpulseLeq_ = 0, msImpulse_ = 0, msFast_ = 0, msSlow_ = 0, msPeak_ = 0;
    SplMeterLevels levels_;
};

// The calibration of the microphone channel: 20 log10(F / G) - 20 log10(S * 0.00002) with
// the channel's full-scale input F (mV), external gain G and the microphone's sensitivity S.
struct DeviceSettings;
float SplCalibration(const DeviceSettings& device);
