// impedance/ParameterFit.h — least-squares fits of the loudspeaker model to a measured
// impedance curve: the motional part (Fs, Q factors, Re), the voice-coil inductance
// model of each kind, and a linear start estimate of the inductance.
#pragma once

#include "dsp/LevenbergMarquardt.h"
#include "impedance/ImpCurve.h"
#include "impedance/SpeakerModel.h"

// A model's magnitude at x for the parameters p.
using FitModelFunction = double (*)(double x, const double* p);

// Fits p (start values in, results out) so that model(x_i; p) follows y_i, every point
// weighed the same; returns the solver's status (1..4 converged, 5..8 ends, <= 0 failure).
int CurveFit(int parameterCount, double* p, const LmParameterLimits* limits, const LmConfiguration* configuration,
             int pointCount, const double* x, const double* y, FitModelFunction model);

// The model functions the fits use, in double precision.
double MotionalMagnitude(double frequency, const double* fsQtsQmsRe);
double InductanceMagnitude(int kind, double frequency, const double* p);  // kind 0, 1, 2

// The message a fit's status gives, or nullptr (1..4, converged).
const char* FitStatusMessage(int status);

// Adjusts Fs, Qts, Qms and, with estimateRe, Re (then Qes from them) to the points below
// the impedance minimum; the curve without its modelled inductance. Returns the status,
// or 0 with the model untouched when the curve is too short or not inductive at its top.
int FitMotionalModel(SpeakerModel& model, const CImpCurve& curve, bool estimateRe);
// Adjusts Le, R2, L2 and the branch of `kind` (0 "Le + L2||R2", 1 "+ L3||R3", 2 "||K") to
// about 30 points of the curve's upper part, without the motional part.
int FitInductanceModel(SpeakerModel& model, const CImpCurve& curve, int kind);
// Start values of Le, R2 and L2 from the curve's top third by linear least squares.
// Returns false, the model unchanged, when the data give no solution.
bool EstimateInductanceStart(SpeakerModel& model, const CImpCurve& curve);

// The random restarts of the semi-inductance fit draw from one process-wide sequence,
// seeded with 1 at start; tests put it back to the start.
void ResetFitRestartSequence();
