// kelvo/AnalyzerRun.h — the rules of the analyser and transfer-function acquisition that the
// main frame runs: the capture parameters a run fills, the generator types each mode
// refuses, the converter settling time, the capture flags, how a run goes on after a block,
// and the processing of a captured block up to its spectra (no wx).
#pragma once

#include "core/SettingsRecords.h"

class CFrCompData;

// The acquisition parameters of a run from the active settings, the devices and the generator.
void FillAnalyzerParams(AnalyzerParams* params, int mode, const AnalyzerSettings& active, const DeviceSettings& devices,
                        const GeneratorSettings& generator);

// The per-bin microphone compensation of a run, for its FFT length and rate, while the
// curve is used for responses or spectra: dB and power factor into `db` and `power`
// (bins 0 .. n/2-1). True when the tables were made.
bool MakeCompensationTables(CFrCompData& mic, int fftLength, float sampleRate, float* db, float* power);

// The generator type a mode runs with: the analyser's or the frequency-response modes'.
int ActiveGeneratorType(int mode, const GeneratorSettings& generator);

// The message that refuses generator type `genType` in `mode`, or nullptr when it may run.
const char* GeneratorRefusal(int mode, int genType);

// How long the input level monitor runs before a capture, in ms. The first run after start-up
// or a rate change (`longSettle`) waits the device's settling time; in the modes that capture
// periodic noise aligned to its period one block of that wait is already spent.
int SettlingTimeMs(bool longSettle, int transientsIndex, int mode, int genType, int fftLength, float sampleRateKHz);

struct CaptureFlags {
    int PeriodAlign;
    int ExtraSkip;
    double DelayMs;
};
// The capture's alignment, skipped block and inter-channel delay (`delayMs` of the active
// settings; it counts from the right channel when that is the input).
CaptureFlags CaptureFlagsFor(int mode, int genType, double delayMs, int inputChannel);

enum class BlockContinuation {
    Stop,     // a finite average is complete: close the streams
    Restart,  // periodic noise averaged in the frequency domain: a new noise realisation
    Rearm,    // capture the next block
};
// `avgCounter` is the count after this block.
BlockContinuation NextCapture(int mode, const AnalyzerSettings& active, int avgCounter, int tfGenType);

// The largest magnitude among `n` samples.
float BlockPeak(const float* samples, int n);

// Window, phase inversion and the in-place real FFT of a block's two channel records:
// `window` (nullptr for none) is applied outside the single-channel mode; the inverted
// channel and the transformed channels follow the mode and the input channel.
void TransformBlock(int mode, const AnalyzerSettings& active, const float* window, float* left, float* right, int n);
