// ir/ResponseGating.h — the single and dual gates that cut an impulse response to the span a
// frequency-response analysis transforms: the checks with their messages, the taper of the
// gate's tail and the transform into a work buffer (no wx).
#pragma once

struct PirAnalysisSettings;

// The dual gate's short-gate spectrum lies this many floats after the long gate's.
inline constexpr int kDualGateSecondHalf = 0x40000;
// The largest FFT of the dual gate.
inline constexpr int kDualGateMaxFft = 262144;

// What a gate is cut from: the record and the view's cursor and marker (a marker outside
// 0 .. count - 1 means none).
struct GateSource {
    const float* samples = nullptr;
    int count = 0;
    int cursor = 0;
    int marker = -1;
    int sampleRate = 48000;
    float sampleRateKHz = 48;
};

// The question asked when a cursor-marker gate is longer than the FFT length: the view asks
// it with one wording, the frequency-response window's repeated gating with another.
inline constexpr const char* kLongGateQuestionView = "Gated length > FFT length!\nUse Gated length = FFT length?";
inline constexpr const char* kLongGateQuestionWindow = "Gated length > FFT length!\nUse Gated length = FFTlength";

// The single gate: from the cursor over the FFT length of `settings`, or between cursor and
// marker zero-padded to it, tapered by the gate window and transformed with RealFft into
// `spectrum` (FFT length floats). Stores the gate length in `settings`. Refusals show their
// message (the long-gate question is asked only with the gate warning on) and return false
// with `spectrum` and `settings` as they were.
bool GateSingle(const GateSource& source, PirAnalysisSettings& settings, const char* longGateQuestion,
                float* spectrum);

// The dual gate: a long gate of the dual FFT length (chosen from the long-gate time) and a
// short gate (the short-gate time, or cursor to marker when shorter), both from the cursor,
// each tapered and transformed; above the crossover 8 fs / short gate the short gate's
// spectrum takes over. `work` holds 2 x kDualGateSecondHalf floats; the combined spectrum is
// left at its start. Stores the dual FFT length and the short gate length in `settings`.
bool GateDual(const GateSource& source, PirAnalysisSettings& settings, float* work);

// The FFT length the dual gate uses at `sampleRateKHz` for a long gate of `longGateMs`.
int DualGateFftLength(float sampleRateKHz, float longGateMs);
