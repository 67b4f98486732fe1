// impedance/DunxEngine.cpp — the engine's set-up of each operation on the GUI thread.
#include "impedance/DunxEngine.h"

#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "impedance/DunxSettings.h"

namespace dunx {

namespace {

// Prepares and starts playback, level monitoring, capture and averaging on the stream layer, with
// one shared engine state behind them all. Loop playback, monitoring and fades are passed to
// loopengine; noise, capture and averaging are set up here. Both recording paths close an open
// input, write the fields their callback reads, open the stream, work out how many blocks to
// discard, and only then start it. The callbacks take over from there and report to the target
// window.
void ShowError() { loopengine::ShowLayerError(); }
void SetTarget(wxWindow* window) { loopengine::SetTarget(GetDunxEngineState(), window); }
void ResetPeaks() { loopengine::ResetPeaks(GetDunxEngineState()); }
int BufferFrames() { return loopengine::BufferFrames(); }

}  // namespace

DunxEngineState& GetDunxEngineState() {
    static DunxEngineState state;
    return state;
}

void SetBufferSizeForRate(int sampleRate) { loopengine::SetBufferSizeForRate(GetDunxEngineState(), sampleRate); }

void SetOutputLatency(int sampleRate) { loopengine::SetOutputLatency(GetDunxEngineState(), sampleRate); }

int SoundGetLatencyMs() { return loopengine::LatencyMs(GetDunxEngineState()); }

int LeadingSilentBlocks() { return loopengine::LeadingSilentBlocks(); }

int CaptureSkipBlocks() { return loopengine::CaptureSkipBlocks(); }

// Divides by the bytes of one sample and takes no account of channels. Codes 2, 3 and 4 equal
// their own sample size, while 5 needs the special case: 4096 bytes give 2048 for code 2 and 1024
// for code 5. A code of 0 or less gives 0 instead of a division by zero.
int BytesToFrames(int format, int bytes) { return format == 5 ? bytes / 4 : format > 0 ? bytes / format : 0; }

int SoundPlayLoop(int channels, int format, const float* buffer, int length, int sampleRate) {
    return loopengine::PlayLoop(GetDunxEngineState(), channels, format, buffer, length, sampleRate, PlayLoopCallback);
}

int SoundPlayNoise(int pink, int format, int channels, int sampleRate) {
    GetDunxEngineState().gain.store(1.0f);
    if (::SoundOpenOutput(channels, format, sampleRate, pink ? PinkNoiseCallback : WhiteNoiseCallback, 0) != 0 ||
        ::SoundStartOutput() != 0) {
        ShowError();
        ::SoundCloseOutputIfOpen();
        return 0;
    }
    return 1;
}

int SoundStartLevelMonitor(int format, int sampleRate, wxWindow* window) {
    return loopengine::StartLevelMonitor(GetDunxEngineState(), format, sampleRate, window, LevelMonitorCallback);
}

namespace {

// A capture of `frameLength` frames; one that cannot start says why, after closing the loop it
// was to measure when `closesLoopFirst` (a stepped run's tone, which must not sound on while the
// box waits), else beside what plays (the generator of an FFT measurement plays on).
int StartCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window, int extraSkip,
                 bool closesLoopFirst) {
    DunxEngineState& s = GetDunxEngineState();
    const auto sayWhy = [&] {
        if (closesLoopFirst)
            loopengine::ShowLayerErrorAfterClosingLoop(s, GetMuteGenSwitchOff() != 0);
        else
            ShowError();
    };
    // Lowered first, so that a callback entered from here on returns at once and does not store
    // samples while the fields below change.
    s.captureRunning.store(0, std::memory_order_release);
    ResetPeaks();
    s.skipBlocks = 1;
    SetTarget(window);
    if (::SoundIsInputOpen())
        ::SoundCloseInput();
    s.writePosition = 0;
    // The callback writes this many floats into each capture buffer, so the length must not exceed
    // kBufferFloats.
    s.frameLength = frameLength;
    if (::SoundQueryInputFormat(channels, format, sampleRate, 0) != 0 ||
        ::SoundOpenInput(channels, format, sampleRate, CaptureCallback, 0) != 0) {
        sayWhy();
        return 0;
    }
    // The stream's buffer size is known only once it is open.
    s.skipBlocks = CaptureSkipBlocks();
    // The added 1 covers the remainder of the division: 32768 frames in blocks of 4096 give 9 more
    // blocks, and 33000 frames also give 9, where 8 would fall short.
    if (extraSkip)
        s.skipBlocks += frameLength / BufferFrames() + 1;
    // Raised before the start, because blocks that arrive while the flag is 0 are dropped without
    // counting against skipBlocks. The release pairs with the callback's acquire load and makes
    // the plain fields written above visible to it.
    s.captureRunning.store(1, std::memory_order_release);
    // Success is 1 here, unlike the open and query calls, where it is 0.
    if (::SoundStartInput() != 1) {
        // Without this SoundIsCaptureRunning would go on reporting a capture that never began.
        s.captureRunning.store(0);
        ::SoundCloseInput();
        sayWhy();
        return 0;
    }
    return 1;
}

}  // namespace

int SoundStartCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window,
                      int extraSkip) {
    return StartCapture(frameLength, channels, sampleRate, format, window, extraSkip, false);
}

int SoundStartFrameCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window) {
    return StartCapture(frameLength, channels, sampleRate, format, window, 0, true);
}

int SoundBeginAveraging(int format, int sampleRate, int frameLength, int frames, wxWindow* window) {
    DunxEngineState& s = GetDunxEngineState();
    if (::SoundIsInputOpen())
        ::SoundCloseInput();
    s.frameLength = frameLength;
    ResetPeaks();
    SetTarget(window);
    s.writePosition = 0;
    // A stop request left from an earlier run would otherwise cut this one short.
    s.stopRequest.store(0);
    s.averageFrames = frames;
    // Frame 0 is the discarded period, in which the callback clears the buffers; the sums begin
    // with frame 1.
    s.frameCounter = 0;
    s.skipBlocks = 1;
    if (::SoundOpenInput(2, format, sampleRate, AveragingCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    s.skipBlocks = CaptureSkipBlocks();
    if (::SoundStartInput() != 1) {
        ShowError();
        ::SoundCloseInput();
        return 0;
    }
    return 1;
}

void SoundRequestStop() { GetDunxEngineState().stopRequest.store(1, std::memory_order_release); }

int SoundIsCaptureRunning() { return GetDunxEngineState().captureRunning.load(std::memory_order_acquire); }

void SoundSetCaptureRunning(int running) {
    GetDunxEngineState().captureRunning.store(running, std::memory_order_release);
}

float SoundGetLeftPeak() { return GetDunxEngineState().leftPeak.load(); }
float SoundGetRightPeak() { return GetDunxEngineState().rightPeak.load(); }

int SoundCloseOutputIfOpen() {
    const int result = ::SoundCloseOutputIfOpen();
    // Reset only after the close, so that the level of a stream still playing does not jump.
    GetDunxEngineState().gain.store(1.0f);
    return result;
}

// The leading :: is essential in these wrappers: without it each would call itself.
int SoundCloseInputIfOpen() { return ::SoundCloseInputIfOpen(); }
int SoundIsOutputOpen() { return ::SoundIsOutputOpen(); }
int SoundIsInputOpen() { return ::SoundIsInputOpen(); }

int FadeWaitLimitMs() { return loopengine::FadeWaitLimitMs(GetDunxEngineState()); }

void SoundCloseOutputWithFade() { loopengine::CloseOutputWithFade(GetDunxEngineState(), GetMuteGenSwitchOff() != 0); }

}  // namespace dunx
