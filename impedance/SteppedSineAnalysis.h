// impedance/SteppedSineAnalysis.h — the numbers of a stepped-sine impedance run: the frequency
// table on bins of the 262144-sample burst, each step's timing, and one step's impedance and
// distortion from the two recorded channels.
#pragma once

#include "impedance/ReferenceLevelCheck.h"

#include <vector>

namespace dunx {

constexpr int kBurstSamples = 262144;

struct ImpMeasurementSettings;
struct ChannelCalibration;
struct CableCompSettings;

// The step frequencies from the start frequency to the first at or above the stop
// frequency, on bins of the burst, strictly ascending, at most 999. Empty after
// "Start frequency greater than stop frequency!"; a stop frequency above half the rate
// warns and builds the table all the same.
std::vector<float> BuildSteppedSineTable(const ImpMeasurementSettings& settings);

struct StepTiming {
    int integrationSamples = 0;
    int transientSamples = 0;
    int captureLength = 0;
};
// A whole number of periods plus one over at least IntgTime (5 periods, 2048 samples),
// after a transient of TransitTime (2 periods .. 1 s, at least 10 ms). False after
// "Intg. time + transient_time large for current buffer! " when the capture would not fit.
bool ComputeStepTiming(const ImpMeasurementSettings& settings, float frequency, StepTiming& timing);

// Windows of the analysis: 0 none, 1 Hann, 2..4 the cosine-sum windows.
void ApplyAnalysisWindow(int type, float* buffer, int n);
// C = sum x[i] cos(omega i), S = -sum x[i] sin(omega i), in double precision.
void SingleBinDft(int n, const float* buffer, double omega, double& c, double& s);
// The angle of the point (a, b) in degrees, -180..180.
double PhaseDegrees(double a, double b);
// The RMS of the component at f, and (returned) its phase in degrees as A sin(omega i + phase).
double GoertzelMagPhase(const float* buffer, double f, double fs, int n, double& magnitude);
// The RMS sum of the harmonics 2f .. 11f below fs/2; 1e-30 when they sum to 0.
double HarmonicDistortion(const float* buffer, double f, double fs, int n);

struct StepResult {
    float magnitude = 0;  // ohm
    float phase = 0;      // degrees, within +-89.99
    double thd = 0;       // harmonic sum over the fundamental of the loudspeaker channel
    InputLeads inputs = InputLeads::Fine;  // what the channels' tones say about the leads (JudgeInputLeads)
};
// One step from the windowed-to-be analysis samples (`left`, `right`, n each; both are
// windowed in place): the reference channel is the right one when RefChannel is set. A
// silent channel on either side reads a short, 0 ohm at 0 degrees, as the FFT measurement
// reads it; the distortion of a silent loudspeaker channel stays finite.
StepResult AnalyseSteppedSineStep(float* left, float* right, int n, double f, double fs,
                                  const ImpMeasurementSettings& settings, const ChannelCalibration& calibration,
                                  const CableCompSettings& cable);

}  // namespace dunx
