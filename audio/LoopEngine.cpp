// audio/LoopEngine.cpp — the shared loop, fade and peak parts of the measurement engines.
#include "audio/LoopEngine.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/WaveLayer.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace loopengine {

namespace {

constexpr int kBlockFrames = 4096;

bool ServerDriver() { return ::SoundGetDriverType() == 1; }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

float NextLoopSample(LoopEngineState& s) {
    if (!s.loopBuffer || s.loopLength <= 0)
        return 0.0f;
    if (s.loopPosition >= s.loopLength)
        s.loopPosition = 0;
    const float x = s.loopBuffer[s.loopPosition];
    if (++s.loopPosition >= s.loopLength)
        s.loopPosition = 0;
    return x;
}

int FadeFramesCounted() {
    int frames = 0;
    for (float gain = kFadeStartGain; gain > kFadeDoneGain; gain /= kFadeStep)
        ++frames;
    return frames;
}

int BlocksForRate(int sampleRate) { return sampleRate < 80000 ? 3 : sampleRate < 100000 ? 6 : 12; }

}  // namespace

int FadeFrames() {
    static const int frames = FadeFramesCounted();
    return frames;
}

void SetBufferSizeForRate(LoopEngineState& s, int sampleRate) {
    if (sampleRate <= 0)
        return;
    WdmSetBufferFrames(kBlockFrames);
    WdmSetBufferCount(BlocksForRate(sampleRate));
    s.estimateRate = sampleRate;
}

void SetOutputLatency(LoopEngineState& s, int sampleRate) {
    if (sampleRate <= 0)
        return;
    s.latencyMs = ServerDriver() ? AsioGetBufferFrames() * 3000 / sampleRate
                                 : WdmGetBufferFrames() * WdmGetBufferCount() * 1000 / sampleRate;
    s.estimateRate = 0;
}

int LatencyMs(const LoopEngineState& s) {
    const int rate = s.estimateRate;
    if (rate <= 0)
        return s.latencyMs;
    return ServerDriver() ? static_cast<int>(8.192e6 / rate) : BlocksForRate(rate) * 1000 * kBlockFrames / rate;
}

int BufferFrames() {
    const int frames = ::SoundGetBufferFrames();
    return frames > 0 ? frames : kBlockFrames;
}

int LeadingSilentBlocks() { return ServerDriver() ? kBlockFrames / BufferFrames() + 1 : 1; }

// On the sound server the first blocks after a start still hold what the ports' latency
// delays, so a capture lets them pass.
int CaptureSkipBlocks() {
    if (!ServerDriver())
        return 1;
    const int frames = BufferFrames();
    return kBlockFrames / frames + AsioGetLatency() / frames + 1;
}

void SetTarget(LoopEngineState& s, wxWindow* window) {
    if (window)
        SoundRegisterWindow(window);
    s.target.store(window, std::memory_order_release);
    SoundSetStreamWindow(window);
}

void ResetPeaks(LoopEngineState& s) {
    s.leftPeak.store(0.0f);
    s.rightPeak.store(0.0f);
}

// The engines post from their input callbacks only, on the input's thread while its stream is
// open (a close waits for the callback in flight): their messages are that stream's.
void PostTo(const LoopEngineState& s, int message) {
    if (wxWindow* window = s.target.load(std::memory_order_acquire))
        SoundPostMessage(window, message, SoundSideGeneration(SoundSide::Input));
}

void ShowLayerError() { ShowMessage(::SoundGetErrorText(), MessageKind::Error); }

int PlayLoop(LoopEngineState& s, int channels, int format, const float* buffer, int length, int sampleRate,
             SoundBufferCallback callback) {
    s.loopBuffer = buffer;
    s.loopLength = length;
    s.loopPosition = 0;
    s.gain.store(1.0f);
    s.silentBlocks = 1;
    s.loopFramesFilled.store(0);
    s.loopPlayedAtCaptureEnd.store(-1);
    s.soundEndFrame.store(-1);
    if (::SoundOpenOutput(channels, format, sampleRate, callback, 0) != 0) {
        ShowLayerError();
        return 0;
    }
    SetOutputLatency(s, sampleRate);
    // A loop plays to be captured: where a run keeps its streams, the first step's tone waits
    // for its capture's start as the later steps' do.
    ::SoundOutputStartsWithCapture();
    // A device kept running from the last step plays silence up to the loop's first frame.
    s.silentBlocks = ::SoundOutputContinuesStream() ? 0 : LeadingSilentBlocks();
    if (::SoundStartOutput() != 0) {
        ShowLayerError();
        ::SoundCloseOutput();
        return 0;
    }
    return 1;
}

int StartLevelMonitor(LoopEngineState& s, int format, int sampleRate, wxWindow* window,
                      SoundBufferCallback callback) {
    ResetPeaks(s);
    SetTarget(s, window);
    if (::SoundOpenInput(2, format, sampleRate, callback, 0) != 0) {
        ShowLayerError();
        return 0;
    }
    if (::SoundStartInput() != 1) {
        ShowLayerError();
        ::SoundCloseInput();
        return 0;
    }
    return 1;
}

int FadeWaitLimitMs(const LoopEngineState& s) { return 4 * LatencyMs(s) + 200; }

void CloseOutputWithFade(LoopEngineState& s, bool fade) {
    if (!::SoundIsOutputOpen())
        return;
    if (fade) {
        s.gain.store(kFadeStartGain);
        // The callback writes the whole fade (about 700 frames) in the blocks it fills next:
        // the wait ends as soon as it has, within a millisecond.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(FadeWaitLimitMs(s));
        while (s.gain.load() > kFadeDoneGain && std::chrono::steady_clock::now() < limit)
            SleepMs(1);
        // The close cuts off what the device still holds: it comes once the device has played
        // the fade, which it tells, for as long as it says it still holds, or after its latency
        // when it cannot tell. A device that goes on running after the close (silent) cuts
        // nothing: it hears where the tone ended, for the pause after it. A device that does
        // not answer is closed when the wait runs out.
        const long long fadeEnd = s.fadeEndFrame.load(std::memory_order_relaxed);
        // The tone ended where it stopped sounding: at the fade's end, or before it where the
        // step's excitation ran out into its own fade first (a step measured again).
        const long long soundEnd = s.soundEndFrame.load(std::memory_order_relaxed);
        if (::SoundCloseKeepsDeviceRunning())
            ::SoundNoteOutputToneEnd(soundEnd >= 0 ? std::min(fadeEnd, soundEnd) : fadeEnd);
        else if (::SoundWaitOutputPlayedThrough(fadeEnd, std::max(FadeWaitLimitMs(s), ::SoundOutputHeldMs() + 250)) < 0)
            SleepMs(LatencyMs(s));
    }
    ::SoundCloseOutput();
    s.gain.store(1.0f);
}

void ShowLayerErrorAfterClosingLoop(LoopEngineState& s, bool fade) {
    // Taken first: the close may write a text of its own.
    const std::string why = ::SoundGetErrorText();
    CloseOutputWithFade(s, fade);
    ShowMessage(why, MessageKind::Error);
}

int FillLoop(LoopEngineState& s, void* buffer, int bytes, int channels, int format, bool truncateFade) {
    if (s.silentBlocks > 0) {
        std::memset(buffer, 0, static_cast<size_t>(bytes));
        --s.silentBlocks;
        return 1;
    }
    float gain = s.gain.load(std::memory_order_relaxed);
    if (gain < 0.99999f) {
        const bool fading = gain > kFadeDoneGain;
        long long frames = 0, fadeEnd = -1, sounded = 0;
        // Past the fade's end the loop is silent: the tone ends where the fade says, also on
        // a device that plays on after the close.
        auto faded = [&] {
            gain /= kFadeStep;
            ++frames;
            if (fadeEnd < 0 && gain <= kFadeDoneGain)
                fadeEnd = frames;
            const float x = gain > kFadeDoneGain ? gain * NextLoopSample(s) : (NextLoopSample(s), 0.0f);
            if (x != 0.0f)
                sounded = frames;
            return x;
        };
        const int result = truncateFade ? FillFrames<true>(buffer, bytes, channels, format, faded)
                                        : FillFrames<false>(buffer, bytes, channels, format, faded);
        // The layer counts this buffer's frames before it is filled.
        const long long blockFirst = ::SoundOutputFramesFilled() - frames;
        if (fading && fadeEnd >= 0)
            s.fadeEndFrame.store(blockFirst + fadeEnd, std::memory_order_relaxed);
        if (sounded > 0)
            s.soundEndFrame.store(blockFirst + sounded, std::memory_order_relaxed);
        s.gain.store(gain, std::memory_order_release);
        return result;
    }
    long long frames = 0, sounded = 0;
    const int result = FillFrames(buffer, bytes, channels, format, [&] {
        ++frames;
        const float x = NextLoopSample(s);
        if (x != 0.0f)
            sounded = frames;
        return x;
    });
    s.loopFramesFilled.fetch_add(frames, std::memory_order_relaxed);
    if (sounded > 0)
        s.soundEndFrame.store(::SoundOutputFramesFilled() - frames + sounded, std::memory_order_relaxed);
    return result;
}

long long TakeLoopPlayedAtCaptureEnd(LoopEngineState& s) {
    return s.loopPlayedAtCaptureEnd.exchange(-1, std::memory_order_acq_rel);
}

void NoteCaptureEnd(LoopEngineState& s) {
    // What the device still holds of the loop has not played yet. A device that cannot tell
    // what it holds leaves the play position unknown: what was handed to it may lie far ahead.
    const long long held = ::SoundOutputFramesHeld();
    const long long played = held < 0 ? -1 : std::max(s.loopFramesFilled.load(std::memory_order_relaxed) - held, 0LL);
    s.loopPlayedAtCaptureEnd.store(played, std::memory_order_release);
}

void StorePeaks(LoopEngineState& s, float left, float right) {
    s.leftPeak.store(left, std::memory_order_relaxed);
    s.rightPeak.store(right, std::memory_order_relaxed);
}

int MonitorLevels(LoopEngineState& s, void* buffer, int bytes, int channels, int format, int peaksMessage) {
    // Another format code measures nothing: the peaks read 0.
    const int known = ForEachFrame<true>(buffer, bytes, channels, format, [](float, float) { return kNextFrame; },
                                         [&](float maxLeft, float maxRight) {
                                             StorePeaks(s, maxLeft, maxRight);
                                             return 2;
                                         });
    if (known != 2)
        StorePeaks(s, 0.0f, 0.0f);
    PostTo(s, peaksMessage);
    return 1;
}

}  // namespace loopengine
