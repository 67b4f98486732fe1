// steppedsine/DistortionMeasures.h — harmonic and intermodulation distortion from the rms
// magnitudes of single components. Each measure takes a lookup of the magnitude at a
// frequency, so the same arithmetic serves a captured step (Goertzel over a windowed block)
// and a known spectrum. Ratios are plain fractions (×100 for percent); a ratio whose
// reference magnitude is 0 is 0.
#pragma once

#include <functional>

using MagnitudeAt = std::function<float(float f)>;

// The Goertzel magnitude over n windowed samples at fs.
MagnitudeAt GoertzelMagnitudes(const float* x, int n, int fs);

// numerator / reference, 0 when the reference is not above 0.
float DistortionRatio(float numerator, float reference);

// A product is measured only strictly below half the rate, the half taken in whole hertz.
bool BelowHalfRate(float f, int fs);
// Harmonic k of f is analysed while fs / (2k), in whole hertz, lies above f.
bool HarmonicAnalysed(int k, float f, int fs);

// The harmonics 2..lastHarmonic of f that are analysed, as magnitudes and their power sum.
struct HarmonicContent {
    float fundamental = 0;
    double harmonicPower = 0;  // sum of the squared harmonic magnitudes
    float harmonic[12] = {};   // by order; 0 where not analysed
    bool analysed[12] = {};
};
HarmonicContent MeasureHarmonics(const MagnitudeAt& magnitude, float f, int fs, int lastHarmonic);

// THD as the harmonics' share of fundamental and harmonics together (sqrt(S / (S + A1²))),
// and as the harmonics against the fundamental alone (sqrt(S) / A1).
float ThdOfTotal(const HarmonicContent& h);
float ThdOfFundamental(const HarmonicContent& h);

// Modulation distortion of order k (2..) of a low tone f1 on a high tone f2: the two
// sidebands f2 ± (k−1)·f1 added and referred to the f2 magnitude; a sideband at or above
// half the rate counts as 0.
float ModulationDistortionOrder(const MagnitudeAt& magnitude, float f1, float f2, int k, int fs);
// The orders 2 to 5 combined root-sum-square: the DIN (250 Hz + 8 kHz) and SMPTE
// (60 Hz + 7 kHz) 4:1 measures.
float ModulationDistortion(const MagnitudeAt& magnitude, float f1, float f2, int fs);
// Two equal high tones: the difference product f2 − f1, plus the sum product where it lies
// below half the rate, referred to the f2 magnitude.
float CcifDistortion(const MagnitudeAt& magnitude, float f1, float f2, int fs);
