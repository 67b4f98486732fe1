// impedance/StepExcitation.h — how much of a stepped run's looped excitation a step can play,
// the silence that follows it in the loop, and the silence a step's output opens with.
#pragma once

#include <chrono>

namespace dunx {

// The engine's figures that bound how long a step's output plays.
struct StepOutputFigures {
    int blockFrames = 4096;  // frames of one device block (loopengine::BufferFrames)
    int leadInBlocks = 1;    // input blocks the capture lets pass (loopengine::CaptureSkipBlocks)
    int latencyMs = 0;       // what the output holds ahead of the device's play
};
StepOutputFigures CurrentStepOutputFigures(int latencyMs);

// Samples of the loop a step's output can take before its handler has faded it out: the
// lead-in blocks and one more, the capture with the response channel's delay, what the
// output holds ahead of the device's play, the block-ready message's way to its handler
// (kMessageAllowanceMs), and the fade (kFadeFrames) from the block after the handler lowered
// the gain. A device that stops calling back takes nothing more. At most loopLength.
inline constexpr int kMessageAllowanceMs = 250;
inline constexpr int kFadeFrames = 700;
int StepPlayedSamples(int captureLength, int delaySamples, int sampleRate, const StepOutputFigures& figures,
                      int loopLength);

// The silence every step's output opens with (its leading silent blocks), in whole
// milliseconds, rounded down: it counts toward the silence between two steps' tones.
int StepLeadInSilenceMs(int sampleRate);

// When the pause between two steps ends: the pause after the tone's end, less the silence the
// next output opens with (which comes on top of the wait), so that the analysis and the next
// excitation fall within it and the silence the listener hears is the pause. A close that
// waited for the device to play the fade returns as the tone ends (`outputClosed`); a close
// that left the device running (a server's kept stream) returns as the fade was handed over,
// and the tone ends once the cycle that took it has played (at least the fade's kFadeFrames).
std::chrono::steady_clock::time_point StepPauseEnd(std::chrono::steady_clock::time_point outputClosed,
                                                   std::chrono::milliseconds pause, int sampleRate);

// Waits out the pause between two steps' tones: until StepPauseEnd. Where the output's device
// runs on from step to step and the next start is placed in its frames (the wave layer's kept
// devices, which hold far more than a pause ahead of what they play, and the sound server's
// kept stream, which places it inside a cycle), it does not wait: the next output's signal is
// placed `pause` after the last tone's end, so that the silence the listener hears is the pause
// however late the handler comes within it.
void AwaitStepPause(std::chrono::steady_clock::time_point outputClosed, std::chrono::milliseconds pause,
                    int sampleRate);

// Past `played` samples the loop fades out as the engine fades a tone (loopengine's fade, 60 dB
// down, ExcitationTaperSamples long) and stays silent to `loopLength`, so that a handler later
// than every allowance (a step measured again) leaves the loudspeaker the same fade and silence,
// never a step's stale excitation nor a tone cut short. The first `played` samples are left as
// they are; the taper multiplies what the generator wrote after them.
int ExcitationTaperSamples();
void EndExcitationAfter(float* loop, int played, int loopLength);

}  // namespace dunx
