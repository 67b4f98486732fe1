// steppedsine/TarviEngine.cpp — the engine's set-up of each operation on the GUI thread.
#include "steppedsine/TarviEngine.h"

#include "audio/SoundEngine.h"
#include "steppedsine/TarviSettings.h"

#include <cmath>

namespace tarvi {

// Sets up playback, capture and level monitoring around one function-local static state that the
// device callbacks read as well. The calls pass that state and the matching callback to the
// loopengine helpers, or go straight to the global Sound functions of the stream layer.
// SoundStartCapture fills in the counters while no input runs, opens the stream, raises the
// capturing flag and only then starts it. If the open or start fails, it closes the loop, shows
// the layer's error and returns 0.
TarviEngineState& GetTarviEngineState() {
    static TarviEngineState state;
    return state;
}

// The leading :: picks the global layer function; without it this wrapper, and those below that
// share a name with the layer, would call themselves.
void SoundSetDriverType(int type) { ::SoundSetDriverType(type); }

void SetBufferSizeForRate(int sampleRate) { loopengine::SetBufferSizeForRate(GetTarviEngineState(), sampleRate); }

int SoundGetLatencyMs() { return loopengine::LatencyMs(GetTarviEngineState()); }

int SoundIsOutputOpen() { return ::SoundIsOutputOpen(); }
int SoundIsInputOpen() { return ::SoundIsInputOpen(); }
int SoundCloseOutput() { return ::SoundCloseOutput(); }

int SoundCloseInput() {
    // Cleared before the stream closes, so a capture callback that finds it 0 returns without
    // writing to the capture buffers.
    GetTarviEngineState().capturing.store(0, std::memory_order_release);
    return ::SoundCloseInput();
}

void SoundCloseOutputIfOpen() {
    if (::SoundIsOutputOpen())
        ::SoundCloseOutput();
    // Done even when no output was open, so a caller can count on a gain of 1 either way.
    GetTarviEngineState().gain.store(1.0f);
}

// Uses this namespace's SoundCloseInput, which also clears the capturing flag, not the global one.
int SoundCloseInputIfOpen() { return ::SoundIsInputOpen() ? SoundCloseInput() : 0; }

int FadeWaitLimitMs() { return loopengine::FadeWaitLimitMs(GetTarviEngineState()); }

int SoundCloseOutputWithFade() {
    loopengine::CloseOutputWithFade(GetTarviEngineState(), GetMuteGenSwitchOff() != 0);
    return 1;
}

int SoundPlayLoop(int channels, int format, const float* buffer, int length, int sampleRate) {
    return loopengine::PlayLoop(GetTarviEngineState(), channels, format, buffer, length, sampleRate, PlayLoopCallback);
}

int SoundStartCapture(int count, int channels, int sampleRate, int format, wxWindow* window, double delayMs,
                      int responseChannel) {
    TarviEngineState& s = GetTarviEngineState();
    loopengine::ResetPeaks(s);
    loopengine::SetTarget(s, window);
    // The callbacks change the plain int counters below, so an earlier input has to be closed
    // before they are rewritten.
    SoundCloseInputIfOpen();
    s.captureCount = count;
    s.capturePosition = 0;
    s.captureSkip = 1;
    SoundBufferCallback callback = CaptureCallback;
    s.delaySamples = 0;
    if (delayMs != 0) {
        // The cast drops the fraction: 44100 Hz and 2.5 ms give 110.25, hence 110 samples.
        s.delaySamples = static_cast<int>(sampleRate * delayMs / 1000.0);
        callback = responseChannel == 1 ? CaptureDelayRightCallback : CaptureDelayLeftCallback;
    }
    // The loop this capture was to measure is closed before the box says why it cannot: the
    // tone does not sound on while the box waits.
    if (::SoundOpenInput(channels, format, sampleRate, callback, 0) != 0) {
        loopengine::ShowLayerErrorAfterClosingLoop(s, GetMuteGenSwitchOff() != 0);
        return 0;
    }
    // The stream's block size is known only once it is open.
    s.captureSkip = loopengine::CaptureSkipBlocks();
    // The release pairs with the callbacks' acquire load and publishes the counters set above, so
    // it must come after them and before the input starts.
    s.capturing.store(1, std::memory_order_release);
    if (::SoundStartInput() != 1) {
        SoundCloseInput();
        loopengine::ShowLayerErrorAfterClosingLoop(s, GetMuteGenSwitchOff() != 0);
        return 0;
    }
    return 1;
}

int SoundStartLevelMonitor(int format, int sampleRate, wxWindow* window) {
    return loopengine::StartLevelMonitor(GetTarviEngineState(), format, sampleRate, window, LevelMonitorCallback);
}

float SoundGetLeftPeak() { return GetTarviEngineState().leftPeak.load(); }
float SoundGetRightPeak() { return GetTarviEngineState().rightPeak.load(); }

}  // namespace tarvi
