// room/DecayKernel.h — ISO 3382 decay kernel: energy, onset, Schroeder integration, lines, times, ratios.
#pragma once

struct PirHeader;

// The latest noise estimate; the integrator with a caller-given tail reads peakStart, fs and
// tau of it for the compensation of method 1 (tau = 0: none).
struct NoiseEstimate {
    float* energy = nullptr;
    int length = 0;
    int method = 0;
    float fs = 0.0f;
    int peakStart = 0;
    int crossPoint = 0;
    int noiseStart = 0;
    double tau = 0.0;
};
NoiseEstimate& CurrentNoiseEstimate();

void SquareSamples(float* x, int n);
// Lowest index at or before the largest |x| whose |x| exceeds a tenth of it (0 only when it is the peak).
int FindOnsetIndex(int n, const float* x);
// n, or n minus the last stretch when that stretch is louder than the two before it.
int TrimRisingTail(const float* e, int n, float fs);
// Noise-tail length in samples (0 or more) of energy e; fills CurrentNoiseEstimate(). fc: band
// centre in Hz, 0 for the wide band. e is kept unchanged.
int EstimateNoiseTail(float* e, int n, int method, float fs, float fc);
// Decay curve in dB in place of the last estimate's energy, its noise removed by its method.
void IntegrateDecayFromEstimate();
// Decay curve in dB in place, with a noise tail of `tail` samples; methods 0, 1, 2.
void IntegrateDecayWithTail(float* e, int n, int tail, int method, float fs);
void EnergyCurveDb(const float* e, float* out, int n);

// Least-squares line y = a + b x at x_k = k dx; 1 on success, 0 (outputs 0) otherwise.
int FitLine(const float* y, double dx, int n, double& a, double& b, double& r);
int FitLineDb(const double* e, double dx, int n, double& a, double& b, double& r);

double DecayTimeBetween(const PirHeader& header, const float* curve, int i1, int i2, double& r);
double EarlyDecayTime(const PirHeader& header, const float* curve, int onset);
double Clarity80(const PirHeader& header, const float* e, int onset);
double Clarity50(const PirHeader& header, const float* e, int onset);
double Definition50(const PirHeader& header, const float* e, int onset);
double CentreTime(const PirHeader& header, const float* e, int start, int end);
