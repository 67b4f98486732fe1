// audio/SoundEngine.h — the audio engine: driver choice, the primitives sent to the wave
// layer or the stream driver, and the composite operations that set up one playing or
// recording task each and report through posted messages.
#pragma once

#include "audio/SoundEngineState.h"
#include "audio/ServerCycleClock.h"
#include "audio/SoundMessages.h"

#include <string>

class CSampleRing;
struct PirHeader;

// 1 selects the stream driver (JACK); any other value the wave layer (ALSA).
void SoundSetDriverType(int kind);
int SoundGetDriverType();
std::string SoundGetErrorText();
int SoundGetBufferFrames();

// An open takes a stream generation (SoundMessages.h), so that no message of a stream that
// ended before reaches the new run: an output opened beside an open input joins its run, an
// input opened beside an open output takes one of its own and leaves the output's current.
int SoundOpenOutput(int channels, int format, int rate, SoundBufferCallback callback, int mask);
int SoundOpenInput(int channels, int format, int rate, SoundBufferCallback callback, int mask);
int SoundQueryOutputFormat(int channels, int format, int rate, int mask);
int SoundQueryInputFormat(int channels, int format, int rate, int mask);
int SoundStartOutput(); // 0 = started
int SoundStartInput();  // 1 = started
int SoundIsOutputOpen();
int SoundIsInputOpen();
int SoundCloseOutput();
int SoundCloseInput();
int SoundCloseOutputIfOpen();
int SoundCloseInputIfOpen();
int SoundRefillOutput();
// A stepped run closes and opens its streams at every step. While it keeps them, a closed
// stream stays running on its device, idle, for the next step's open to take up: the stream
// driver's client on its server (AsioKeepStream), the wave layer's devices (WdmKeepStreams).
// The end of keeping closes them.
void SoundKeepStreamBetweenSteps(int keep);
// Whether closing the output now leaves the device running, so that nothing it still holds
// is cut off.
int SoundCloseKeepsDeviceRunning();
// Whether the open output runs on a device kept running from the last step: no lead-in of
// silence is needed before its signal.
int SoundOutputContinuesStream();
// Between the open output's open and its start, in a stepped run: its signal begins with the
// capture that measures it, not before (WdmPlayStartsWithRecord); the stream driver's steps
// place both on one cycle already.
void SoundOutputStartsWithCapture();
// The output's tone ended at `frame` (as SoundOutputFramesFilled counts), before its close.
void SoundNoteOutputToneEnd(long long frame);
// Whether the next output's start is placed in the running device's frames rather than by
// the time of its open (the wave layer's kept devices, the stream driver's kept stream), and
// placing it there: the next
// output's signal starts `frames` after the last tone's end.
int SoundOutputStartPlacedByFrames();
void SoundPlaceNextOutputStart(long long frames);
// What the output's device says it still holds to play, in milliseconds (0 on the stream
// driver, which plays within its cycle, or when the device cannot tell).
int SoundOutputHeldMs();
// Frames the output's callback has been given to fill since the start; on the stream driver,
// the server's clock frame just past the block the callback fills now.
long long SoundOutputFramesFilled();
// Frames the output's callback filled that the device has not played yet: 0 on the stream
// driver, which plays within its cycle; -1 when the device cannot tell (or has not told yet).
long long SoundOutputFramesHeld();
// Waits at most `timeoutMs` until the device has played the output up to `frame` (as
// SoundOutputFramesFilled counts): 1 when it has, 0 when the wait ran out, -1 when the device
// cannot tell what it still holds.
int SoundWaitOutputPlayedThrough(long long frame, int timeoutMs);

// Composite operations: a failed open or start shows the active layer's error text and
// returns 0; success returns 1.
int SoundPlayNoise(int pink, int format, int channels, int rate);
int SoundPlayLoop(int channels, int format, const float* signal, int length, int rate);
int SoundPlayLoopWithMarker(int format, const float* signal, int length, int rate);
int SoundPlaySilence(int channels, int format, int rate);
int SoundStartLevelMonitor(int format, int rate, wxWindow* window);
void SoundMonitorInput(int milliseconds, int format, int rate, wxWindow* window);
void SoundMonitorInputWithSilence(int milliseconds, int channels, int format, int rate,
                                  wxWindow* window);
int SoundStartCapture(int blockLength, int channels, int rate, int format, wxWindow* window,
                      int align, int skipOneBlock, double delayMs);
int SoundIsCaptureRunning();
void SoundSetCaptureRunning(int running);
void SoundSetCaptureDelay(int samples);
int SoundBeginAveraging(int format, const PirHeader* header, wxWindow* window);
int SoundMeasureResponse(int format, const PirHeader* header, wxWindow* window, int prePulse);
void SoundRequestStop();
// An averaging whose stream closed before it finished (its server went away): the whole
// periods its capture buffers hold summed, and the samples of the next period (from sample
// 0) already added on top of them. Read once the input is closed.
struct SoundAveragingCutShort {
    int wholePeriods = 0;
    int partialSamples = 0;
};
SoundAveragingCutShort SoundAveragedSoFar();
// The peaks of the newest block, for a level display.
float SoundGetLeftPeak();
float SoundGetRightPeak();
// The largest peaks of every block since the stream started, for a reader that keeps the
// largest peak of a run: it sees a short pulse also when it took the block's message late.
float SoundGetHeldLeftPeak();
float SoundGetHeldRightPeak();
int SoundStartRingRecording(int channels, int rate, int format, wxWindow* window,
                            CSampleRing* left, CSampleRing* right, int invert);

// Called by the device layers when a device lost samples (an xrun, a stall) or the stream
// ended because its server went away: posts WM_SOUND_OVERRUN to the window of the running
// stream, stamped with that stream's generation (`stream`), and marks the stream as one whose
// samples the device lost. Real-time safe.
void SoundNotifyDeviceOverrun(std::uint32_t stream);
// True once for a current stream whose device lost samples: an overrun that a full ring
// posts (the window read too slowly) is not one. A step of a stepped run asks it: any loss
// told during the step spoils it.
bool SoundTakeSamplesLost();
// The stream driver's cycle placed on its server's frame clock, before its buffers go to the
// callbacks, on the cycle's thread: the capture's next buffer lies at the cycle's first frame
// (when `capturing`), and the frames the server lost before it are told as
// SoundNotifyDeviceOverrun tells them (when `measuring`: a side is open), but each spoils
// only the block whose frames hold it. Real-time safe.
void SoundTellServerCycle(std::uint32_t stream, const ServerCycleClock::Cycle& cycle, bool capturing, bool measuring);
// The capture's next buffer begins at clock frame `first`: for a driver that hands the capture
// blocks of its own, placed inside its cycles. The cycle's thread; real-time safe.
void SoundPlaceCapturedBuffer(long long first);
// The reader of a captured block (WM_SOUND_BLOCK_READY of SoundStartCapture's capture):
// whether the device lost frames within that block's own frames. The stream's word that
// samples were lost (SoundTakeSamplesLost) is taken with it: the block's verdict answers it,
// and no later reader stops a run for a loss already judged.
bool SoundTakeCapturedBlockSpoiled();

// The window that hears of a server that went away: the last one given to this engine or to
// another program's engine on the same layer (each sets it with its message target).
void SoundSetStreamWindow(wxWindow* window);
// Called by the stream driver when its server shut down under an open stream, or stopped
// answering (its cycles stood still), and by the wave layer when a device failed for good:
// posts WM_SOUND_SERVER_LOST to that window, stamped with the generation of the stream that
// lost it (`stream`): a loss told after another stream opened is not the new one's.
// Real-time safe.
void SoundNotifyServerLost(std::uint32_t stream);
// True while a stream is open whose server or device has gone or stopped answering, and
// after such a stream closed until its loss is shown (its text is SoundGetErrorText's).
bool SoundStreamLost();
// The loss SoundStreamLost tells of has been shown to the user.
void SoundMarkServerLossShown();
