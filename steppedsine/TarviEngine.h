// steppedsine/TarviEngine.h — Tarvi's play/record engine: a float buffer looped on both
// outputs with a fade before the output closes, counted two-channel captures whose response
// channel may be shifted by the system's input/output delay, and input peak monitoring, on
// the shared ALSA and JACK stream layer. Progress reaches the window that started a capture
// as two posted messages without parameters.
#pragma once

#include "audio/LoopEngine.h"

#include <atomic>

class wxWindow;  // only passed on to the message forwarder, never dereferenced here

namespace tarvi {

inline constexpr int WM_SOUND_BLOCK_READY = 0x709;  // the counted capture is complete
inline constexpr int WM_SOUND_PEAKS = 0x70b;        // new left and right peaks

// Sample-format codes: 2 16-bit, 3 24-bit packed, 4 32-bit integer, 5 32-bit float. The
// sound server always hands the callbacks float, whatever code is asked for.
struct TarviEngineState : loopengine::LoopEngineState {
    int captureCount = 0;
    int capturePosition = 0;
    int delaySamples = 0;
    int captureSkip = 0;
    // Set before the input starts, cleared by the callback with the completion message
    // (the release hands the filled buffers to the GUI thread).
    std::atomic<int> capturing{0};
};
TarviEngineState& GetTarviEngineState();

// 0 the ALSA wave layer, 1 the sound server.
void SoundSetDriverType(int type);
void SetBufferSizeForRate(int sampleRate);
int SoundGetLatencyMs();

int SoundIsOutputOpen();
int SoundIsInputOpen();
int SoundCloseOutput();
int SoundCloseInput();
void SoundCloseOutputIfOpen();  // the gain is 1 afterwards
int SoundCloseInputIfOpen();
// With MuteGenSwitchOff, fades the loop out before closing; the wait is bounded so that a
// device that stopped calling back cannot hang the program.
int SoundCloseOutputWithFade();
int FadeWaitLimitMs();

// A failed open or start shows the active layer's error text and returns 0; else 1.
int SoundPlayLoop(int channels, int format, const float* buffer, int length, int sampleRate);
// Records `count` samples per channel into the capture buffers. With a delay the response
// channel (0 left, 1 right) is taken delay x fs / 1000 samples later than the other, so that
// sample i of both buffers belongs to the same moment of the system's response.
int SoundStartCapture(int count, int channels, int sampleRate, int format, wxWindow* window, double delayMs,
                      int responseChannel);
int SoundStartLevelMonitor(int format, int sampleRate, wxWindow* window);
float SoundGetLeftPeak();
float SoundGetRightPeak();

// The real-time callbacks: (buffer, bytes, channels, format code), 1 to go on.
int PlayLoopCallback(void* buffer, int bytes, int channels, int format);
int CaptureCallback(void* buffer, int bytes, int channels, int format);
int CaptureDelayLeftCallback(void* buffer, int bytes, int channels, int format);
int CaptureDelayRightCallback(void* buffer, int bytes, int channels, int format);
int LevelMonitorCallback(void* buffer, int bytes, int channels, int format);

}  // namespace tarvi
