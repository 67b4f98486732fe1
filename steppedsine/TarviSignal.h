// steppedsine/TarviSignal.h — the test signals of the stepped measurements (bin-exact and
// exactly periodic sines, two-tone signals, all with a fixed small dither), the analysis
// windows, single-frequency Goertzel analysis and the phase fold.
#pragma once

namespace tarvi {

// Nearest DFT bin frequency of a length-sample buffer at fs, bins 1 .. length/2 - 1.
float RoundToBin(float f, int length, int fs);
// A sine on the nearest bin of the whole buffer (f limited to fs*2^-16 .. fs/2.1), so the
// buffer loops without a seam; returns the frequency generated. With `count` (below length)
// only the loop's first count samples are made.
float GenerateBinSine(float f, float amplitude, float* buffer, int fs, int length, int count = -1);
// A whole number of cycles in `length` samples through `work`, plus dither; with `count`
// only the first count of them.
float GenerateCycleSine(float f, float amplitude, int length, float* buffer, int fs, float* work, int count = -1);
// Calibration and test tones: an integer frequency takes its exact common period with fs
// (loopLength), any other the whole buffer.
float GenerateSine(float f, float amplitude, int* loopLength, float* buffer, int fs, int length);
// Exactly periodic: the shortest period of f and fs doubled to at least 32768 samples.
float GenerateExactSine(int f, float amplitude, int* loopLength, float* buffer, int fs, float* work);
// Two tones, the first `ratio` times the second, scaled to a peak of min(level, 0.9995).
int GenerateTwoTone(float* f1, float* f2, float level, float ratio, int* loopLength, float* buffer, int fs,
                    int length);
void GenerateExactTwoTone(int f1, int f2, float level, float ratio, int* loopLength, float* buffer, int fs);

// Types 1..4 are cosine sums of mean 1 (Hann, two intermediate, flat top); others leave x.
void ApplyAnalysisWindow(int type, float* x, int n);
// RMS magnitude at f and the phase in degrees of a sine that starts at sample 0.
float GoertzelMagPhase(const float* x, float f, int fs, int n, float* magnitude);
// a + b folded into -180 .. 180.
float WrapPhase(float a, float b);
float MaxAbs(const float* x, int n);
int RoundToInt(float x);

// The dither every generator adds: uniform, a quarter of a 16-bit step either way.
float DitherSample();

}  // namespace tarvi
