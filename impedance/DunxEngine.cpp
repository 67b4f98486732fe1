// impedance/DunxEngine.cpp — the engine's set-up of each operation on the GUI thread.
#include "impedance/DunxEngine.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxSettings.h"
#include "platform/UserMessages.h"

#include <chrono>
#include <thread>

namespace dunx {

namespace {

constexpr int kBlockFrames = 4096;
constexpr float kFadeStartGain = 0.99f;
constexpr float kFadeDoneGain = 0.001f;
constexpr int kFadePollMs = 50;

bool ServerDriver() { return ::SoundGetDriverType() == 1; }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void ShowError() { ShowMessage(::SoundGetErrorText(), MessageKind::Error); }

void SetTarget(wxWindow* window) {
    if (window)
        SoundRegisterWindow(window);
    GetDunxEngineState().target.store(window, std::memory_order_release);
}

void ResetPeaks() {
    DunxEngineState& s = GetDunxEngineState();
    s.leftPeak.store(0.0f);
    s.rightPeak.store(0.0f);
}

int BufferFrames() {
    const int frames = ::SoundGetBufferFrames();
    return frames > 0 ? frames : kBlockFrames;
}

}  // namespace

DunxEngineState& GetDunxEngineState() {
    static DunxEngineState state;
    return state;
}

void SetBufferSizeForRate(int sampleRate) {
    if (sampleRate <= 0)
        return;
    const int blocks = sampleRate < 80000 ? 3 : sampleRate < 100000 ? 6 : 12;
    WdmSetBufferFrames(kBlockFrames);
    WdmSetBufferCount(blocks);
    GetDunxEngineState().latencyMs = ServerDriver() ? static_cast<int>(8.192e6 / sampleRate)
                                                    : blocks * 1000 * kBlockFrames / sampleRate;
}

void SetOutputLatency(int sampleRate) {
    if (sampleRate <= 0)
        return;
    GetDunxEngineState().latencyMs = ServerDriver()
                                         ? AsioGetBufferFrames() * 3000 / sampleRate
                                         : WdmGetBufferFrames() * WdmGetBufferCount() * 1000 / sampleRate;
}

int SoundGetLatencyMs() { return GetDunxEngineState().latencyMs; }

int LeadingSilentBlocks() { return ServerDriver() ? kBlockFrames / BufferFrames() + 1 : 1; }

// On the sound server the first blocks after a start still hold what the ports' latency
// delays, so a capture lets them pass.
int CaptureSkipBlocks() {
    if (!ServerDriver())
        return 1;
    const int frames = BufferFrames();
    return kBlockFrames / frames + AsioGetLatency() / frames + 1;
}

int BytesToFrames(int format, int bytes) { return format == 5 ? bytes / 4 : format > 0 ? bytes / format : 0; }

int SoundPlayLoop(int channels, int format, const float* buffer, int length, int sampleRate) {
    DunxEngineState& s = GetDunxEngineState();
    s.loopBuffer = buffer;
    s.loopLength = length;
    s.loopPosition = 0;
    s.gain.store(1.0f);
    if (::SoundOpenOutput(channels, format, sampleRate, PlayLoopCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    SetOutputLatency(sampleRate);
    s.silentBlocks = LeadingSilentBlocks();
    if (::SoundStartOutput() != 0) {
        ShowError();
        ::SoundCloseOutput();
        return 0;
    }
    return 1;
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
    ResetPeaks();
    SetTarget(window);
    if (::SoundOpenInput(2, format, sampleRate, LevelMonitorCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    if (::SoundStartInput() != 1) {
        ShowError();
        ::SoundCloseInput();
        return 0;
    }
    return 1;
}

int SoundStartCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window,
                      int extraSkip) {
    DunxEngineState& s = GetDunxEngineState();
    s.captureRunning.store(0, std::memory_order_release);
    ResetPeaks();
    s.skipBlocks = 1;
    SetTarget(window);
    if (::SoundIsInputOpen())
        ::SoundCloseInput();
    s.writePosition = 0;
    s.frameLength = frameLength;
    if (::SoundQueryInputFormat(channels, format, sampleRate, 0) != 0 ||
        ::SoundOpenInput(channels, format, sampleRate, CaptureCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    // The stream's buffer size is known only once it is open.
    s.skipBlocks = CaptureSkipBlocks();
    if (extraSkip)
        s.skipBlocks += frameLength / BufferFrames() + 1;
    s.captureRunning.store(1, std::memory_order_release);
    if (::SoundStartInput() != 1) {
        ShowError();
        s.captureRunning.store(0);
        ::SoundCloseInput();
        return 0;
    }
    return 1;
}

int SoundStartFrameCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window) {
    return SoundStartCapture(frameLength, channels, sampleRate, format, window, 0);
}

int SoundBeginAveraging(int format, int sampleRate, int frameLength, int frames, wxWindow* window) {
    DunxEngineState& s = GetDunxEngineState();
    if (::SoundIsInputOpen())
        ::SoundCloseInput();
    s.frameLength = frameLength;
    ResetPeaks();
    SetTarget(window);
    s.writePosition = 0;
    s.stopRequest.store(0);
    s.averageFrames = frames;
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
    GetDunxEngineState().gain.store(1.0f);
    return result;
}

int SoundCloseInputIfOpen() { return ::SoundCloseInputIfOpen(); }
int SoundIsOutputOpen() { return ::SoundIsOutputOpen(); }
int SoundIsInputOpen() { return ::SoundIsInputOpen(); }

int FadeWaitLimitMs() { return 4 * GetDunxEngineState().latencyMs + 200; }

void SoundCloseOutputWithFade() {
    if (!::SoundIsOutputOpen())
        return;
    DunxEngineState& s = GetDunxEngineState();
    if (GetMuteGenSwitchOff()) {
        s.gain.store(kFadeStartGain);
        const int limit = FadeWaitLimitMs();
        for (int waited = 0; s.gain.load() > kFadeDoneGain && waited < limit; waited += kFadePollMs)
            SleepMs(kFadePollMs);
        // What the device still holds plays out before the close cuts it.
        SleepMs(s.latencyMs);
    }
    ::SoundCloseOutput();
    s.gain.store(1.0f);
}

}  // namespace dunx
