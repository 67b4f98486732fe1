// ir/RecordSpectrum.h — the power spectrum of a stretch of a signal record that the
// record's "Spectrum" window shows: the stretch between cursor and marker (or one FFT length
// from the cursor), one windowed transform when it fits the FFT length, else the mean of
// half-overlapping segments; and the axis kind each opening command asks for (no wx).
#pragma once

#include "ir/ResponseGating.h"

struct PirAnalysisSettings;

// The floor of every power value.
inline constexpr float kRecordSpectrumFloor = 1e-24f;

// The power spectrum of `stretch` (length samples) for an FFT of length n with window
// `windowType`: P[0] = 0 and P[k] = |X_k|^2 (X the 1/n-scaled transform, floored at
// kRecordSpectrumFloor) for k = 1 .. n/2-1, into power[0 .. n/2-1].
//  - length <= n: the stretch windowed over its own length, zero-padded to n, one transform;
//  - length > n: segments of n samples from offsets 0, n/2, n, ... while a whole segment
//    fits, then one segment of the stretch's last n samples unless the previous segment
//    already ended there, each windowed over n; their power spectra averaged.
// `scratch` holds n floats. Returns the number of segments (0 when nothing could be done).
int ComputeRecordPowerSpectrum(const float* stretch, int length, int n, int windowType, float* scratch,
                               float* power);

// The offsets of the segments ComputeRecordPowerSpectrum averages for a stretch longer than n.
int RecordSegmentOffsets(int length, int n, int* offsets, int maxOffsets);

// The stretch of the record the spectrum is taken from, after the command's checks: with a
// marker inside the record the span between cursor and marker ("Error:Gated length < %d
// samples" when shorter than the minimum gated length), else the FFT length from the cursor
// ("FFT length exceeds number of samples" when the record ends sooner). A refusal shows
// its message and returns false. The stretch length goes to settings.GateLength, and the
// dual-gate flag is cleared.
bool SelectRecordStretch(const GateSource& source, PirAnalysisSettings& settings, int* start, int* length);

// The axis type the window opens with: the smoothed command (32836) raises a linear or
// logarithmic axis to octave smoothing, the DFT command (32822) lowers smoothing or bands
// to the logarithmic axis.
int RecordSpectrumAxisType(int storedAxisType, bool smoothedCommand);

// The whole command before its window opens: selects the stretch, computes its power
// spectrum into `power` (n/2 floats) with `scratch` (n floats) and sets the axis type of
// the record-spectrum settings. False, with the message shown, when refused.
bool PrepareRecordSpectrum(const GateSource& source, PirAnalysisSettings& settings, bool smoothedCommand,
                           float* scratch, float* power);
