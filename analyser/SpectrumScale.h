// analyser/SpectrumScale.h — what the spectrum views (the analyser and the spectrum of a
// signal record) share in numbers: levels on the smoothing and band axes, the levels of the
// spectrum overlay, and the steps and fit of the level axis and of the logarithmic
// frequency limits (no wx).
#pragma once

#include "analyser/RtaReadouts.h"
#include "analyser/SpectrumOverlay.h"
#include "dsp/FrequencyAxis.h"

class CFrCompData;

// How a view's fractional-octave axis is laid: axis type 2 smoothing (512 points), 3 bands.
struct SpectrumAxisOptions {
    int AxisType = 1;
    int BandsPerOctave = 3;
    int FilteredSmoothing = 0;
    int Density = 0; // PSD: the mean bin power of a point instead of the sum
};

// Lays `axis` for fs and n and smooths `power` (bins 1 .. n/2-1) into its levels with
// `offset` dB; a compensation curve (may be nullptr) is subtracted at the points' own
// frequencies. Returns the highest level, -200 without points.
double ComputeAxisLevels(CLogFreqAxis& axis, const SpectrumAxisOptions& options, const float* power, float fs, int n,
                         double offset, CFrCompData* compensation);

// The overlay's levels in the view's mode and units but with the overlay's own
// calibration (full scale, microphone, bin width): on `overlayAxis` for the smoothing and
// band axes, else per bin into the overlay's level half. The stored power already carries
// the window correction, so no window term enters.
void ComputeOverlayLevels(CSpectrumOverlay& overlay, const RtaCalibration& viewCalibration,
                          const SpectrumAxisOptions& options, CLogFreqAxis& overlayAxis);

// The graph's top one grid step up (dir > 0, while below 200 dB) or down (while the bottom
// is above -200 dB), on the grid of the current range; false when it cannot move.
bool StepSpectrumTop(float* top, float range, int dir);
// The next smaller (dir >= 0) or larger range of the range table, and the top rounded up to
// the new grid step (at most 200 dB); false at the table's ends.
bool StepSpectrumRange(float* top, float* range, int dir);
// The top a fit chooses for a curve whose highest level is maxLevel: unchanged when the
// maximum lies within the top grid division, else the maximum rounded up to the grid; at
// most 200 dB, and low enough that the bottom stays at or above `bottomFloor`.
float FittedSpectrumTop(float top, float range, double maxLevel, float bottomFloor);
// The logarithmic axis's limits along the 1 .. 9 x 10^k list: dir > 0 the next lower value,
// else the next higher; the low limit stays at most high/2 and the high limit at least
// 2 low. False when refused or unchanged.
bool StepLogLowFrequency(float* low, float high, int dir);
bool StepLogHighFrequency(float low, float* high, int dir);
