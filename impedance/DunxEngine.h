// impedance/DunxEngine.h — Dunx's play/record engine: cyclic playback of the excitation
// buffer with a fade-out before the output closes, continuous noise, input level
// monitoring, counted two-channel captures and synchronous averaging into the capture
// buffers, on the shared ALSA and JACK stream layer. Progress reaches the window that
// started an operation as three posted messages without parameters.
#pragma once

#include "audio/LoopEngine.h"

#include <atomic>

class wxWindow;  // only passed on to the message forwarder, never dereferenced here

namespace dunx {

// Dunx's own message numbers (Kelvo's engine uses 0x713 and up).
inline constexpr int WM_SOUND_BLOCK_READY = 0x709;  // a capture frame is complete
inline constexpr int WM_SOUND_FINISHED = 0x70a;     // averaging summed its last frame
inline constexpr int WM_SOUND_PEAKS = 0x70b;        // new left and right peaks

// Sample-format codes: 2 16-bit, 3 24-bit packed, 4 32-bit integer, 5 32-bit float. The
// sound server always runs float, whatever code is asked for.
// The loop, its fade, the message target and the peaks are the shared engine part.
struct DunxEngineState : loopengine::LoopEngineState {
    // Capture.
    int frameLength = 0;
    int writePosition = 0;
    int skipBlocks = 0;
    std::atomic<int> captureRunning{0};
    // Averaging.
    int averageFrames = 0;
    int frameCounter = 0;
    std::atomic<int> stopRequest{0};
};
DunxEngineState& GetDunxEngineState();

// WinMM-style blocks of 4096 frames for the ALSA layer: 3 up to 79999 Hz, 6 up to 99999 Hz,
// 12 above; the latency estimate follows the active layer.
void SetBufferSizeForRate(int sampleRate);
// After an output open: the latency of what the open granted.
void SetOutputLatency(int sampleRate);
int SoundGetLatencyMs();

// Blocks of silence before the loop starts, and input blocks discarded before a capture.
int LeadingSilentBlocks();
int CaptureSkipBlocks();
int BytesToFrames(int format, int bytes);

// The composite operations. A failed open or start shows the active layer's error text
// and returns 0; success returns 1.
int SoundPlayLoop(int channels, int format, const float* buffer, int length, int sampleRate);
int SoundPlayNoise(int pink, int format, int channels, int sampleRate);
int SoundStartLevelMonitor(int format, int sampleRate, wxWindow* window);
// One frame of `frameLength` two-channel samples into the capture buffers; with `extraSkip`
// the capture first lets a whole frame's worth of blocks pass more, so that a freshly
// started periodic excitation has settled.
int SoundStartCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window,
                      int extraSkip);
// A stepped sine's capture of one step: one that cannot start closes the step's tone (faded,
// as the mute setting has it) before its box says why.
int SoundStartFrameCapture(int frameLength, int channels, int sampleRate, int format, wxWindow* window);
// Sums `frames` periods of `frameLength` samples (after one discarded period) into the
// capture buffers.
int SoundBeginAveraging(int format, int sampleRate, int frameLength, int frames, wxWindow* window);
// Averaging ends after the current frame once more than one frame is summed.
void SoundRequestStop();
int SoundIsCaptureRunning();
void SoundSetCaptureRunning(int running);
float SoundGetLeftPeak();
float SoundGetRightPeak();

int SoundCloseOutputIfOpen();  // the gain is 1 afterwards
int SoundCloseInputIfOpen();
int SoundIsOutputOpen();
int SoundIsInputOpen();
// With MuteGenSwitchOff, fades the loop out before closing so that the loudspeaker gets no
// click. A device that stopped calling back cannot finish the fade: the wait is bounded
// to a few latencies and the output closes all the same.
void SoundCloseOutputWithFade();
// The longest the fade waits for the callback, in milliseconds.
int FadeWaitLimitMs();

// The real-time callbacks: (buffer, bytes, channels, format code), 1 to go on, 0 to stop.
int PlayLoopCallback(void* buffer, int bytes, int channels, int format);
int PinkNoiseCallback(void* buffer, int bytes, int channels, int format);
int WhiteNoiseCallback(void* buffer, int bytes, int channels, int format);
int LevelMonitorCallback(void* buffer, int bytes, int channels, int format);
int CaptureCallback(void* buffer, int bytes, int channels, int format);
int AveragingCallback(void* buffer, int bytes, int channels, int format);

}  // namespace dunx
