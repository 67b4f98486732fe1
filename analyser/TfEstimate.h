// analyser/TfEstimate.h — the dual-channel estimate: averaged cross and auto spectra, the
// transfer function G_AB/G_AA, the coherence, the channel calibration ratio and the level
// offset of the pressure units (no wx).
#pragma once

#include "core/SettingsRecords.h"

// The averaged spectra of one measurement; the arrays are the caller's and persist from
// block to block. Gab and H are packed like RealFft output (n floats), Gaa, Gbb and
// coherence hold one value per bin (n/2 floats).
struct TfSpectra {
    float* Gab = nullptr;
    float* Gaa = nullptr;
    float* Gbb = nullptr;
    float* H = nullptr;
    float* Coherence = nullptr;
};

// Averaging types of the transfer-function modes.
inline constexpr int kTfAvgNone = 0;
inline constexpr int kTfAvgLinear = 1;
inline constexpr int kTfAvgExp = 2;

// The weight of a new block in the running mean (1 starts afresh) for block counter k, and
// the counter for the next block: k + 1 in linear averaging, 10 in exponential averaging
// (whose mean then weighs a new block 1/10), 1 without averaging.
struct AveragingStep {
    int Weight;
    int Next;
};
AveragingStep NextAveragingStep(int averagingType, int k);

// Takes one block: A the packed spectrum of the reference channel, B the measured
// channel's. k counts blocks from 1 (k = 1 starts afresh); returns the counter for the
// next block: k + 1 in linear averaging, 10 in exponential averaging, 1 without.
// A bin below the smallest normal float is silence, zero in the cross and the auto spectra
// alike: identical channels then read a transfer and a coherence of 1 wherever they carry
// anything, and a silent reference a transfer and a coherence of 0.
// Allocates nothing.
int EstimateTransferFunction(int averagingType, int k, int n, const float* A, const float* B, const TfSpectra& s);

// The ratio that turns the ratio of the two channels' digital values into the ratio of
// the voltages in front of the external amplifiers. measuredRight: the right channel is
// the measured one (input channel 1), the left the reference.
float TfCalibrationRatio(const AnalyzerParams& p, bool measuredRight);

// Pressure units of the transfer-function views.
inline constexpr int kUnitsPaPerV = 0;      // "dB re 20 uPa/V"
inline constexpr int kUnitsPaPer283V = 1;   // "dB re 20 uPa/2.83V"
inline constexpr int kUnitsOnePaPerV = 2;   // "dB re 1 Pa/V"

// Level offset in dB of 10 log10 |H|^2: 20 log10(cal), and with a microphone of
// sensitivity s (V/Pa) the units' reference on top. Without microphone dB V/V.
double TfLevelOffset(float cal, bool mic, float sensitivity, int units);
