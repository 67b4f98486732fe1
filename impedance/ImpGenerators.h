// impedance/ImpGenerators.h — Dunx's excitation signals: multitone and pseudo-noise of exactly
// one FFT frame, and stepped-sine bursts of a whole number of cycles, so that neither a frame
// nor an integration window sees leakage.
#pragma once

namespace dunx {

struct ImpGeneratorSettings;

// Target RMS of the pseudo-noise signals: 0.25 * 10^(dB/20), at most 0.2.
void SetOutputRms(float dB);
float GetOutputRms();

// The inverse of RealFft on its packing, unscaled, in single precision.
void RealIfftFloatOnly(float* spectrum, int n);

// Tones on every resolution step (24 per octave below N = 65536, else the settings' tone
// resolution) from the low frequency up to the first above the high one, one per bin, with
// random phases; writes the tone tables back into the settings and `settings.buffer`
// (sequence length N samples, RMS 0.2 * 10^(GenLevel/20)). `work` holds N floats.
// Returns the tone count.
int GenerateMultitone(ImpGeneratorSettings& settings, float* work);
// Periodic white and pink (flat below `cutoffHz`, -3 dB per octave above) pseudo-noise of
// n samples at the output RMS, dithered, limited to +-0.99.
void GenerateWhitePnSignal(int n, float* out, float* work);
void GeneratePinkPnSignal(int n, float* out, float fs, float cutoffHz, float* work);

// n samples of a sine on the bin nearest f (at least bin 1, at most n/2 - 1), dithered;
// returns the bin's frequency. With `count` (below n) only the first count samples are made.
float GenerateSineOnBin(float f, float amplitude, int n, float* out, float fs, int count = -1);
// The stepped-sine burst: f limited to fs/65536 .. fs/2.1, amplitude 2 dB below the given.
float GenerateBinSine(float f, float amplitude, float* out, float fs, int n, int count = -1);
// f rounded to a bin of an n-sample buffer.
float SnapToBin(float f, int n, float fs);

// One dithered sample: x plus this and the previous uniform dither value (1/32767 wide).
float DitherSample(float x);

}  // namespace dunx
