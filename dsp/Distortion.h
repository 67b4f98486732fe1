// dsp/Distortion.h — distortion figures of a power spectrum: THD+N, THD, two-tone
// intermodulation (sum and difference, SMPTE, difference frequency), multitone TD+N and DIM.
#pragma once

// P: power per bin (m bins, bin 0 = DC), df: bin spacing in Hz. Results are percentages.
// weighting: 1 A, 2 B, 3 C, anything else unweighted. relativeToTotal: distortion relative to
// the whole signal (D / (F + D)) instead of the fundamental.

// The largest P[i] within a few bins of k (1 below bin 1500, growing to 5 from bin 4500);
// 0 when k is not above that half-width.
float PeakPowerNearBin(const float* P, int k, int m);

double ComputeThdN(const float* P, int m, float df, int weighting, float fLow, int relativeToTotal);
double ComputeThdAt(const float* P, int m, float df, float f0, int relativeToTotal);
double ComputeThd(const float* P, int m, float df, int relativeToTotal);
double ComputeImd(const float* P, int m, float df, float f1, float f2, int withHarmonics);
double ComputeImdSmpte(const float* P, int m, float df, float f1, float f2, double* md2, double* md3);
double ComputeImdDfd(const float* P, int m, float df, float f1, float f2, double* dfd2, double* dfd3);
// At most 168 tones, ascending. 1000 means out of range.
double ComputeTdn(const float* P, int m, float df, int weighting, int toneCount, const float* toneFreqs);
// toneFreqs[0] the sine, toneFreqs[1] the square wave's fundamental.
double ComputeDim(const float* P, int m, float df, int toneCount, const float* toneFreqs);
