// dsp/SpectrumUtils.h — magnitude, power, phase, group delay, averaging, division and correlation of packed spectra.
#pragma once

// A packed spectrum S of length n is the output of RealFft (dsp/Fft.h): S[0] the DC
// value, S[1] the value at half the sample rate, S[2k], S[2k+1] bin k. Bin arrays hold
// m = n/2 values, one per bin; element 0 of a bin array written here is 0 unless said
// otherwise. Phases are in radians, group delays in seconds.

// Powers of two and small helpers.
int IntLog2(int x);                  // floor(log2 |x|); 0 for x = 0
int IsPow2(int x);                   // 1 when x >= 2 is a power of two, else 0
int NextPow2(unsigned x);            // smallest power of two >= x (1 for x <= 1)
int NextPow2Above(unsigned x);       // smallest power of two > x
int PrevPow2(unsigned x);            // largest power of two < x; 0 for x <= 1
void RemoveDcOffset(float* x, int n);
double SumOfSquares(const float* x, int n);  // accumulated in extended precision
double MeanSquare(const float* x, int n);    // 0 for n = 0

// Bin arrays from a packed spectrum. A magnitude is taken in double and held within the float
// range (HeldInFloat below): a finite bin above 1.8e19 squares past it.
void MagnitudeSpectrum(int n, const float* S, float* out);
void PowerSpectrum(int n, const float* S, float* out, float minimum);  // floored at minimum
void PhaseSpectrum(int n, const float* S, float* out);
// Phase after removing a delay of delayMs milliseconds at sample rate fs.
void PhaseSpectrumDelay(int n, const float* S, float* out, float fs, float delayMs);
// Minimum phase belonging to |S| by the real cepstrum; element 0 is meaningless until
// UnwrapPhase replaces it.
void MinimumPhase(int n, const float* S, float* out);
// Unwraps m phase values in place: a rise of more than 1.1 pi between neighbours counts
// as a wrap (everything after it is lowered by 2 pi), a fall of more than pi raises it.
void UnwrapPhase(int m, float* phase);
// phase holds the m wrapped phases of S; on return the excess phase (unwrapped phase
// minus unwrapped minimum phase).
void ExcessPhase(int n, const float* S, float* phase);
void GroupDelay(int n, float fs, const float* S, float* out);
void GroupDelayFromPhase(int m, float fs, const float* phase, float* out);
void ExcessGroupDelay(int n, float fs, const float* S, float* out);
// Group delay by time weighting of the impulse response; out needs n floats of room.
void GroupDelayTimeWeighted(int n, float fs, const float* S, float* out);
// Every bin 1 .. m-1 to magnitude 1 with its phase kept (a zero bin stays 0), S[0] = 0,
// S[1] = 1.
void NormalizeSpectrumMagnitude(int n, float* S);

// A value computed in double as a float array keeps it: beyond the float range, the largest
// float of its sign, as a level is held at its bound (a NaN stays one).
float HeldInFloat(double value);

// Averaging of powers into a bin array; k counts blocks from 1 and k <= 1 starts afresh.
// The running means (here and AverageCrossSpectrum) hold a value below the smallest normal
// float as exact zero, as they do a first block's term below it, unless the block's own term
// lies at or above it (a mean climbing from silence); one rule for powers and cross terms, so
// that identical channels keep identical spectra. Every averaging of powers and cross spectra here takes them in double
// from bins held within the float range (an infinite bin as the largest float) and holds the
// result within it: a huge finite spectrum, or an infinite bin, gives no infinity or NaN.
void AveragePowerSpectrum(int k, int n, const float* S, float* out, float minimum);   // running mean
void PeakHoldPowerSpectrum(int k, int n, const float* S, float* out, float minimum);  // running maximum
void AccumulatePowerSpectrum(int k, int n, const float* S, float* out, float minimum); // running sum

// Two-spectrum functions (packed in, packed out). The transfer functions and quotients divide in
// double, from bins held within the float range like the averages', and hold each quotient
// within it: a product of two bins passes the float range long before their quotient does, and a
// quotient past it is the largest float of its sign.
void CrossSpectrum(int n, const float* A, const float* B, float* out);  // conj(A) B
void AverageCrossSpectrum(int k, int n, const float* A, const float* B, float* out);
void AccumulateCrossSpectrum(int k, int n, const float* A, const float* B, float* out);
void AccumulateTransferFunction(int k, int n, const float* A, const float* B, float* out);  // B / A
// out = num / den (bins 1 .. m-1) with |den|^2 replaced by minimum below it; out may be num.
void DivideSpectra(int n, const float* den, const float* num, float* out, float minimum);
void SpectrumQuotient(int n, const float* num, const float* den, float* out);

// Circular correlations by FFT over n (a power of two) samples; the inputs are left
// transformed in place.
void Autocorrelation(int n, float* x, float* out);                 // out[t] = sum x[j] x[j+t]
void CrossCorrelation(int n, float* a, float* b, float* out);      // out[t] = sum a[j] b[j+t]

// count frequencies from f1 to f2, evenly spaced in logarithm.
void LogFrequencyGrid(int count, float* out, float f1, float f2);
// sum_{i=1}^{n-1} P[i] g(i df)^2 with g the A, B or C weighting for type 1, 2, 3;
// unweighted for any other type; 0 for n < 2.
double WeightedPowerSum(const float* P, int n, float df, int type);
