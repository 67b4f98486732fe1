// dsp/HarmonicFit.h — a steady periodic tone fitted to a capture by least squares: its DC and
// its harmonics, at a frequency refined from the capture itself.
#pragma once

// The frequency near f0 (Hz) at which a sine and DC explain most of x[0..n-1], searched within
// f0 (1 ± maxRelativeOffset). A capture taken on one clock of a tone played on another reads
// slightly off the nominal frequency; over a long capture of a high tone that offset turns the
// tone's phase by whole periods, which a fit at the nominal frequency cannot follow. Returns f0
// unchanged where the offset could not turn the phase by more than a fiftieth of a period over
// the capture, or where the capture holds no tone to search.
double RefineToneFrequency(const float* x, int n, double sampleRate, double f0, double maxRelativeOffset);

// What FitHarmonics fitted.
struct HarmonicFit {
    double dc = 0;
    int harmonics = 0;  // h = 1 .. harmonics, each h f0 below half the rate
};

// Fits DC and the harmonics h f0 (h = 1 .. at most maxHarmonics, h f0 < sampleRate / 2), a
// cosine and a sine each, to x[0..n-1] by least squares; writes the fitted tone less its DC to
// tone[0..n-1] and the same tone with every harmonic turned a quarter period later (its
// quadrature, a sin where the tone has a cos) to quadrature[0..n-1]; either may be null.
//
// DC and every harmonic are solved together from their normal equations (the sums of the
// sinusoids' products in closed form): over a capture that is not a whole number of periods they
// are not orthogonal, and solved one by one each would keep some of the others' leakage. The
// equations are made slightly positive definite so that a harmonic right next to DC or half the
// rate, whose sine is nearly zero at every sample, stays finite. Two passes over x, each linear
// in n times the number of harmonics.
HarmonicFit FitHarmonics(const float* x, int n, double sampleRate, double f0, int maxHarmonics, float* tone,
                         float* quadrature);
