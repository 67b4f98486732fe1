// dsp/IirDesign.h — recursive filter design (Butterworth, Bessel, Chebyshev I/II prototypes,
// low/high/band-pass/band-stop) as a cascade of second-order sections, and its filtering.
#pragma once

inline constexpr int kMaxIirSections = 16;

// The last design: section k is (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), applied in
// stored order. During a design the same fields hold analogue sections (c0 + c1 s + c2 s^2) /
// (d0 + d1 s + d2 s^2) in num[] and den[].
struct IirSectionStore {
    int count = 0;
    float num[kMaxIirSections][3] = {};
    float den[kMaxIirSections][3] = {};
};

// The process-wide store that IirDesign writes and the filter functions read.
const IirSectionStore& GetIirSections();

// order: prototype order (analogue poles). bandType "LP", "HP", "BP", "BR"; prototype "BU",
// "BE", "C1", "C2" (first two characters compared). a: Chebyshev attenuation factor (> 1) reached
// at the normalised frequency 1 + transition. fl, fh corner frequencies in Hz, ts the sample
// interval in seconds. Supported: BU/C1/C2 up to order 20 (LP/HP) or 16 (BP/BR), BE 1 .. 8,
// 0 < fl < fh < 1/(2 ts); outside these the store is left with whatever fits.
void IirDesign(int order, const char* bandType, const char* prototype, float a, float transition, float fl,
               float fh, float ts);

// The pre-warp of the bilinear transform: (2 tan(2 pi f T / 2) / T) / (2 pi).
float WarpFrequency(float f, float t);

void IirFilterForward(float* data, int n);   // every stored section, first sample first
void IirFilterBackward(float* data, int n);  // every stored section, last sample first
// Forward through every section, then (zeroPhase != 0) backward through every section.
void IirFilterZeroPhase(float* data, int n, int zeroPhase);

// Butterworth band-pass of prototype order `order` for the 1/bandsPerOctave-octave band at fc,
// widened so that its -3 dB band is (f2 - f1)/K wide, centred geometrically on fc; designs
// into the store, then filters forward (Backward: backward) in place.
void FilterBandIir(float* data, int n, int order, int bandsPerOctave, float fc, float fs);
void FilterBandIirBackward(float* data, int n, int order, int bandsPerOctave, float fc, float fs);

// The design edges FilterBandIir uses for a band (exposed for the tests and for callers that
// need to know the band actually filtered).
void BandIirEdges(int order, int bandsPerOctave, float fc, float* fl, float* fh);
