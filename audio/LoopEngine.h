// audio/LoopEngine.h — the part that the measurement programs' engines share: a float buffer
// played as an endless loop behind a few silent blocks, the fade that lowers it before the
// output closes, input peak monitoring, and the frame walkers their capture callbacks are
// built from. Each engine keeps one LoopEngineState (its own, so the programs' engines never
// share a loop) and posts its own message numbers.
#pragma once

#include "audio/SampleConvert.h"
#include "audio/SoundEngineState.h"

#include <algorithm>
#include <atomic>

class wxWindow;  // only passed on to the message forwarder, never dereferenced here

namespace loopengine {

struct LoopEngineState {
    // The latency of the open output, or, while estimateRate is above 0, the estimate for
    // that rate on whichever layer is in use when it is asked for (LatencyMs).
    int latencyMs = 0;
    int estimateRate = 0;
    // Output: the loop and its fade. The GUI lowers the gain below 0.99999 to start a fade;
    // the callback divides it by 1.01 per frame.
    std::atomic<float> gain{1.0f};
    // The frame (as SoundOutputFramesFilled counts) at which the callback ended the fade, and
    // the frame just past the last sounding sample it handed out (-1 before one): a loop whose
    // excitation ran out before the fade came ended its tone there, not at the fade's end.
    std::atomic<long long> fadeEndFrame{0};
    std::atomic<long long> soundEndFrame{-1};
    const float* loopBuffer = nullptr;
    int loopLength = 0;
    int loopPosition = 0;
    int silentBlocks = 0;
    // Frames of the loop the callback has handed to the device since the loop started, and
    // where the loop's play stood when the last capture completed (-1 before one did): a
    // stepped run plays only part of its loop, and a capture that ended past it heard the
    // loop's silent rest.
    std::atomic<long long> loopFramesFilled{0};
    std::atomic<long long> loopPlayedAtCaptureEnd{-1};
    // Where the messages go, and the last input peaks.
    std::atomic<wxWindow*> target{nullptr};
    std::atomic<float> leftPeak{0.0f};
    std::atomic<float> rightPeak{0.0f};
};

// The fade that ends a tone: the gain starts just below 1 and is divided by kFadeStep at every
// frame until it reaches kFadeDoneGain, 60 dB down, where the tone stops.
inline constexpr float kFadeStartGain = 0.99f;
inline constexpr float kFadeStep = 1.01f;
inline constexpr float kFadeDoneGain = 0.001f;
// The frames of that fade (694), whatever the rate.
int FadeFrames();

// WinMM-style blocks of 4096 frames for the ALSA layer: 3 up to 79999 Hz, 6 up to 99999 Hz,
// 12 above; the latency estimate follows the active layer. The layer is asked only when the
// latency is (LatencyMs): asking checks the stored device choice, which the programs leave
// until a measurement needs it, not at start-up when they set the buffers from their settings.
void SetBufferSizeForRate(LoopEngineState& s, int sampleRate);
// After an output open: the latency of what the open granted (server: 3 periods).
void SetOutputLatency(LoopEngineState& s, int sampleRate);
int LatencyMs(const LoopEngineState& s);
// Frames of one device block of the active layer (4096 before anything is open).
int BufferFrames();
// Blocks of silence before the loop starts, and input blocks discarded before a capture.
int LeadingSilentBlocks();
int CaptureSkipBlocks();

void SetTarget(LoopEngineState& s, wxWindow* window);
void ResetPeaks(LoopEngineState& s);
void PostTo(const LoopEngineState& s, int message);
// The active layer's error text in a message box.
void ShowLayerError();

// Opens, primes and starts the output with `callback`; 1 when playing, else 0 after the
// layer's error text.
int PlayLoop(LoopEngineState& s, int channels, int format, const float* buffer, int length, int sampleRate,
             SoundBufferCallback callback);
// A two-channel input that only measures peaks.
int StartLevelMonitor(LoopEngineState& s, int format, int sampleRate, wxWindow* window,
                      SoundBufferCallback callback);
// With `fade`, lowers the loop to silence before closing so that the loudspeaker gets no
// click. A device that stopped calling back cannot finish the fade: the wait is bounded to
// FadeWaitLimitMs and the output closes all the same. The gain is 1 afterwards.
void CloseOutputWithFade(LoopEngineState& s, bool fade);
int FadeWaitLimitMs(const LoopEngineState& s);
// The layer's error text in a message box once the loop has been closed as CloseOutputWithFade
// closes it: a capture that cannot start under a step's tone says so to a silent loudspeaker,
// not while the tone goes on until the box is answered.
void ShowLayerErrorAfterClosingLoop(LoopEngineState& s, bool fade);

// Where the loop's play stood when the last capture completed, in frames of the loop from its
// first sample (past the silent lead-in), taken once: -1 when no capture completed since the
// loop started or since it was last taken, or the device could not tell what it still held.
long long TakeLoopPlayedAtCaptureEnd(LoopEngineState& s);

// --- real-time parts

// Called by a capture callback as its capture completes: notes where the loop's play stands.
void NoteCaptureEnd(LoopEngineState& s);

// The loop's output callback body; `truncateFade` writes the fading integer words truncated
// rather than rounded.
int FillLoop(LoopEngineState& s, void* buffer, int bytes, int channels, int format, bool truncateFade);
// Stores the block's largest left and right values (a mono block gives its value twice) and
// posts `peaksMessage`.
int MonitorLevels(LoopEngineState& s, void* buffer, int bytes, int channels, int format, int peaksMessage);
void StorePeaks(LoopEngineState& s, float left, float right);

// Reads frame i of a block as (left, right); a mono block gives the same value twice.
template <int F, float (*Read)(const unsigned char*)>
void ReadFrame(const unsigned char* p, int i, int channels, float& left, float& right) {
    constexpr int b = sample::EngineBytes(F);
    if (channels == 1) {
        left = right = Read(p + i * b);
    } else {
        left = Read(p + i * channels * b);
        right = Read(p + (i * channels + 1) * b);
    }
}

inline int FramesOf(int bytes, int channels, int format) {
    const int b = sample::EngineBytes(format);
    return b > 0 ? bytes / b / std::max(channels, 1) : 0;
}

inline constexpr int kNextFrame = -1;

// Hands each frame of an input block, as (left, right), to `take`, which returns kNextFrame
// to go on or the callback's result to end the block there; a whole block ends with
// `finish` of its largest left and right values. `Scaled` reads 24-bit words as 2^-31
// steps, otherwise as steps of 1 / (2^31 - 1).
template <bool Scaled, class Take, class Finish>
int ForEachFrame(void* buffer, int bytes, int channels, int format, Take take, Finish finish) {
    return sample::WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        const auto* p = static_cast<const unsigned char*>(buffer);
        const int frames = FramesOf(bytes, channels, F);
        float maxLeft = 0.0f, maxRight = 0.0f;
        for (int i = 0; i < frames; ++i) {
            float l, r;
            if constexpr (Scaled)
                ReadFrame<F, sample::ReadScaled<F>>(p, i, channels, l, r);
            else
                ReadFrame<F, sample::ReadPlain<F>>(p, i, channels, l, r);
            maxLeft = std::max(maxLeft, l);
            maxRight = std::max(maxRight, r);
            const int ended = take(l, r);
            if (ended != kNextFrame)
                return ended;
        }
        return finish(maxLeft, maxRight);
    });
}

// Full scale of the 24- and 32-bit output words: the largest float below 2^31 that a
// rounded product of 1.0 cannot overflow.
inline constexpr double kOutputScale32 = 2147483392.0;

template <int F, bool Truncate = false> void WriteOutput(unsigned char* p, float x) {
    using namespace sample;
    if constexpr (F == 2)
        PutS16(p, Truncate ? SatTrunc16(double(x) * 32767.0) : SatRound16(double(x) * 32767.0));
    else if constexpr (F == 3)
        PutUpper24(p, Truncate ? SatTrunc32(double(x) * kOutputScale32) : SatRound32(double(x) * kOutputScale32));
    else if constexpr (F == 4)
        PutS32(p, Truncate ? SatTrunc32(double(x) * kOutputScale32) : SatRound32(double(x) * kOutputScale32));
    else
        PutOutputF32(p, x);
}

// Writes one value per frame from `next`: a mono stream one sample, a stereo stream the
// same value on both channels.
template <bool Truncate = false, class Next> int FillFrames(void* buffer, int bytes, int channels, int format, Next next) {
    return sample::WithEngineFormat(format, 1, [&](auto f) {
        constexpr int F = decltype(f)::value;
        constexpr int b = sample::EngineBytes(F);
        auto* p = static_cast<unsigned char*>(buffer);
        const int step = channels < 1 ? 1 : channels;
        const int frames = bytes / b / step;
        for (int i = 0; i < frames; ++i, p += step * b) {
            const float x = next();
            for (int c = 0; c < step; ++c)
                WriteOutput<F, Truncate>(p + c * b, x);
        }
        return 1;
    });
}

}  // namespace loopengine
