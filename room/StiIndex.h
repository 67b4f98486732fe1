// room/StiIndex.h — the pieces every speech-transmission calculator shares: Schroeder's
// modulation transfer of a band-filtered response, masking, the transmission index of a
// modulation value, the band-weighted index, and the rating texts of an index value.
#pragma once

// m(F) = |sum x[i]^2 e^(-j 2 pi F i / fs)| / sum x[i]^2 over the first `count` samples, the
// sums in double precision. A band without energy has no modulation to transfer: 0.
float ModulationTransferAt(int count, const float* x, float fm, float fs);

// The modulation transfer at fm over the longest whole number of its periods that fits
// in `count` samples (at the frequency rounded to fit them exactly).
float WholePeriodModulation(int count, const float* x, float fm, float fs);

// The upward spread of masking from the octave below, as an intensity ratio, for that
// octave's level in dB.
float MaskingSlopeFactor(float level);

// 10 log10(m / (1 - m)) limited to -15 .. +15 dB, then mapped onto 0 .. 1.
double TransmissionIndexOf(float m);

// sum alpha[k] TI[k] - sum beta[k] sqrt(TI[k] TI[k+1]) over `bands` bands; with fewer
// bands than weights the sums stop early and are not renormalised.
float WeightedStiIndex(const float* ti, int bands, const float* alpha, const float* beta);

// "BAD" .. "EXCELLENT" and "U band" .. "A+ band"; the float value is compared in double
// precision with the decimal limits.
const char* StiRatingWord(float value);
const char* StiQualificationBand(float value);
// Articulation loss of consonants in per cent, 170.5405 e^(-5.419 x), as a float.
float StiAlcons(float value);
