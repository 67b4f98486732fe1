// analyser/CorrEstimate.h — the single-channel estimate: the response of a system driven by
// the program's own periodic noise, from the known excitation spectrum and one input
// channel, and that channel's calibration ratio (no wx).
#pragma once

#include "core/SettingsRecords.h"

// Takes one block. X: the packed spectrum of one excitation period as played, Y: the
// packed spectrum of the captured block (both n floats, RealFft packing). S receives the
// cross spectrum conj(X)·Y averaged by the averaging type, H the response S / |X|^2 with
// |X|^2 floored at 1e-20, so that bins the excitation leaves empty stay finite; H's DC and
// Nyquist slots are 0. k counts blocks from 1 (k = 1 starts afresh); returns the counter
// for the next block: k + 1 in linear averaging, 10 in exponential averaging, 1 without.
// Only the cross spectrum is averaged: the excitation repeats exactly every period.
// Allocates nothing.
int EstimateSingleChannelResponse(int averagingType, int k, int n, const float* X, const float* Y, float* S, float* H);

// The ratio that turns the ratio of the digital input to the digital excitation into the
// ratio of the voltage in front of the external input amplifier to the voltage at the power
// amplifier's output. inputChannel: 0 left, 1 right.
float SingleChannelCalibrationRatio(const AnalyzerParams& p, int inputChannel);
