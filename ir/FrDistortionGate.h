// ir/FrDistortionGate.h — what the impulse-response view asks of a response before the
// frequency response with distortion opens, and the gate positions it hands over (no wx).
#pragma once

#include <string>

struct FrDistParams;
struct PirHeader;

// The message refusing the analysis, or empty when it may open: the response must be a
// single-channel logarithmic-sweep response (record kind 1, excitation 14) of more than
// 65535 samples with its peak within 100 samples of the middle. `peak` receives the peak's
// index when the record kind and excitation pass.
std::string FrDistortionRefusal(const PirHeader& header, const float* samples, int count, int* peak);

// Fills the record from the response, the analysis FFT length (requested and used) and the
// peak, with the sweep from the header's start frequency to fs/2, then places the gates.
void FillFrDistParams(FrDistParams& params, const PirHeader& header, int count, int fftLength, int peak);
