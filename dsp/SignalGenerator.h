// dsp/SignalGenerator.h — the generator types and their builders (sines, two tones, square,
// triangle, jitter test, burst, pulse, sweeps), the generator dither, and GenerateSignal, which
// builds a type into the record's output buffer and starts its playback.
#pragma once

struct GeneratorSettings;

// Builds generator type `type` into setup->OutputBuffer and starts cyclic playback through the
// installed GeneratorOutput. 1 when the signal runs, 0 when nothing was started. marker selects
// the marker-pulse playback for the pulse (15) and burst (16) types. `work` is the spectrum
// scratch of the noise and multitone types: BufferLength floats (the program passes its
// generator work buffer).
int GenerateSignal(GeneratorSettings* setup, float* work, int type, int marker);

// Sine of whole cycles in `length` samples (or, for a whole-number f, the exact path); returns
// the frequency used. f is limited to fs/2.1 and raised to fs * 2^-16, the amplitude to 0.9995.
float GenerateSine(float f, float amplitude, int* count, float* out, int fs, int length);
// Exactly f Hz: f/gcd cycles in fs/gcd samples, doubled until at least 262144 samples.
float GenerateSineExact(int f, float amplitude, int* count, float* out, int fs);
// ratio * sin(f1) + sin(f2), peaking at min(amplitude, 0.9995); f1, f2 get the frequencies used.
int GenerateTwoSine(float* f1, float* f2, float amplitude, float ratio, int* count, float* out, int fs, int length);
void GenerateTwoSineExact(int f1, int f2, float amplitude, float ratio, int* count, float* out, int fs);
// Band-limited odd-harmonic waves built as spectra (length a power of two).
float GenerateSquare(float f, float amplitude, int* count, float* out, int fs, int length);
float GenerateTriangle(float f, float amplitude, int* count, float* out, int fs, int length);
// 19200 samples of a 16-bit quarter-rate pattern with every 192nd sample's low bit toggled.
float GenerateJitterTest(float amplitude, int* count, float* out, int fs);
// shape: 0 rectangular, 1 triangular, 2 Gaussian, 3 Blackman envelope.
void GenerateSineBurst(float* out, int total, int fs, int lead, int shape, float f, int cycles, int addHalf,
                       float levelDb, int invert);
void GeneratePulse(float* out, int total, int width, int lead, float levelDb, int invert);
// Sweeps of n samples: `lead` zeros, an optional pre-pulse, n/2 samples of sweep, zeros.
// Linear: 2 fs/n .. fs/2 at peak 2 A; logarithmic: 5 Hz .. fs/2 at peak sqrt(2) A, A the
// generator amplitude.
void GenerateLinearSweep(int n, int lead, float* out, int fs, int prePulse);
void GenerateLogSweep(int n, int lead, float* out, int fs, int prePulse);
// 40 ms of |cos| at 1842.3 rad/s with its mean removed; returns the samples written.
int GenerateSweepPrePulse(float* out, float amplitude, int fs);
// The first SequenceLength samples of `excitation`, transformed, into `spectrum` (the program
// keeps its excitation spectrum in the generator work buffer).
void StoreExcitationSpectrum(const GeneratorSettings* setup, const float* excitation, float* spectrum);

void SetDitherEnabled(int on);
// A non-zero a becomes the amplitude; 0 switches dither off and keeps the amplitude.
void SetDitherAmplitude(float a);
int IsDitherEnabled();
double GetDitherAmplitude();
// Dither amplitude of a "DitherType" setting: one LSB at 16, 18, 20 or (other) 24 bits.
double DitherAmplitudeForType(int ditherType);
int DitherRound(float x);
int RoundToInt(float x);
