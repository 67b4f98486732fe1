// dsp/GccPhat.h — the generalized cross-correlation with phase-transform weighting of an
// averaged cross spectrum, and the lag of its peak as the delay between two channels.
#pragma once

// r receives the n values of the phase-transformed cross-correlation of the packed cross
// spectrum G = conj(A) B (RealFft packing): every bin 1 .. n/2-1 keeps only its phase
// (a bin of magnitude 0 stays 0), DC and the half-rate bin are dropped, and the inverse
// transform is scaled by n and rotated so that index i holds the lag i - n/2 samples.
// r may not alias G; n is a power of two of at least 4.
void GccPhat(const float* G, int n, float* r);

// The peak of a correlation and the delay it stands for.
struct CorrelationPeak {
    int index = 0;          // the first index of the largest |r|
    float magnitude = 0;    // that |r|, raised to 1e-20 so that silence divides safely
    bool valid = false;     // false when the mean of the normalised values exceeds 0.1, or r is all zero
    int delaySamples = 0;   // index - n/2: positive when B lags A
};

// Finds the peak of r (n values, lags -n/2 .. n/2-1), divides every value by its
// magnitude (the peak becomes +1 or -1) and judges whether the peak stands out.
CorrelationPeak NormalizeCorrelationPeak(float* r, int n);
