// dsp/Random.h — the process-wide random sequence, the generator level state and the periodic noise builders.
#pragma once

// Random sources. The sequence is one lagged rotate-add generator shared by every caller
// (noise builders, dither, real-time noise); it seeds itself with 12345 on first use.
// Its words are atomics, so the GUI thread and an audio callback never race in C++
// terms; the engine's hand-over keeps them from stepping it at the same time.
void SeedRandom(unsigned seed);  // 0 is taken as 0xFFFFFFFF
double RandomUniform();          // [0, 1)
double RandomGaussian8();        // [-1, 1): sum of eight words
double RandomSign();             // +1 or -1
float PinkNoiseSample();         // one sample of continuous pink noise
void ResetPinkNoiseVoss(int rows);

// Level state shared by every excitation.
void SetGenAmplitude(float scale, float dB);  // RMS amplitude A = scale * 10^(dB/20)
float GetGenAmplitude();
void SetGenPeakLevel(float dB);  // stored linear
float GetGenPeakLevel();
void SetPinkCutoff(float hz);
float GetPinkCutoff();
void SetTargetCrestFactor(float crest);
float GetTargetCrestFactor();
float GetLastCrestFactor();

// Block functions.
void SignalStats(const float* x, int n, float* rms, float* peak, float* crest);
void ClipSignal(float* x, float limit, int n);  // in place to +-|limit|

// Periodic pseudo-noise. Each builder shapes n samples (n a power of two) bin by bin in
// `work` (n floats; the program passes its generator work buffer) and writes them to `out`
// (which must be another array), so the signal repeats seamlessly in a loop. Each returns 1.
//
// FinishPnSignal: inverse transform of the packed `spectrum` (in place), optional crest
// lowering (up to 29 rounds of clipping and re-flattening, until the crest factor falls
// below the target), then out = signal * A / rms.
void FinishPnSignal(int n, float* spectrum, float* out, int lowerCrest);
int GenerateWhitePn(int n, float* out, float* work);
int GenerateWhitePnLowCrest(int n, float* out, float* work);
int GeneratePinkPn(int n, float* out, float fs, float* work);
// speechType 0 "Male[2011]", 1 "Female[2011]", any other "Male[2020]".
int GenerateSpeechPn(int n, float* out, int fs, int speechType, float* work);

// The artificial-mouth compensation lives above this library: the frequency-response
// layer installs a function that, when "UseMouthFRComp" is on, subtracts the
// compensation in dB from `levelsDb` at `frequencies` in place (points outside the
// curve unchanged). nullptr (the start value) applies none.
using SpeechLevelCompensation = void (*)(const float* frequencies, float* levelsDb, int count);
void SetSpeechLevelCompensation(SpeechLevelCompensation compensation);
