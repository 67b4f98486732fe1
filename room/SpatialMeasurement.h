// room/SpatialMeasurement.h — the spatial measurement without its window: the choices its
// controls offer, their limits, the header of a measured pair and the deconvolution and
// calibration of both averaged inputs (no wx).
#pragma once

#include "core/PirHeader.h"

#include <string>

struct DeviceSettings;
struct SpatialMeasureSettings;

inline constexpr int kSpatialRates[] = {32000, 44100, 48000, 88200, 96000};
inline constexpr int kSpatialSequenceLengths[] = {65536, 131072, 262144};
inline constexpr const char* kSpatialSequenceLabels[] = {"64k", "128k", "256k"};
inline constexpr int kSpatialVolumeSteps = 21; // " 0", "-1" .. "-20"

// List positions of a stored value; an unknown rate shows the first entry, an unknown
// length the first length.
int SpatialRateIndex(int rate);
int SpatialSequenceIndex(int length);

// The period of one sequence, "%.2f ms".
std::string SpatialPeriodText(int length, int rate);

// What typed entries become: averages at least 1, cut-off 20 .. 2000 Hz, channel
// difference -50 .. 50 dB.
int ClampSpatialAverages(int averages);
float ClampPinkCutoff(float cutoff);
float ClampChannelDifference(float differenceDb);

// The header that the averaging reads (period length and count) and that the calculators
// get for both measured responses.
PirHeader SpatialMeasureHeader(const SpatialMeasureSettings& settings);

// Turns the capture sums of `periods` periods of n samples into the two impulse responses:
// each channel's spectrum divided by the excitation's (the excitation and captures are
// transformed in place), both moved so that the earlier onset (taken round the period) lies at
// sample 300 when it lies later, and calibrated to the device settings with the right channel lowered by
// `channelDifferenceDb`.
void DeconvolveSpatialPair(float* excitation, float* leftCapture, float* rightCapture, int n, int periods,
                           float* left, float* right, const DeviceSettings& device, float channelDifferenceDb);
