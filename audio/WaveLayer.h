// audio/WaveLayer.h — the wave layer: one output and one input PCM device, each with a
// ring of buffers, a done list and a worker thread that hands every finished buffer to
// the engine's callback and gives it back to the device.
#pragma once

#include "audio/SoundEngineState.h"
#include "audio/WaveFormat.h"

#include <string>

class PcmBackend;

void WdmSetExtensibleFormat(int on);
void WdmSetCallbackMode(int mode); // values <= 0 are ignored
void WdmSetBufferFrames(int frames); // below 512 becomes 512
void WdmSetBufferCount(int count);   // below 2 becomes 2
int WdmGetBufferFrames();
int WdmGetBufferCount();
void WdmSetInputDevice(int device);
void WdmSetOutputDevice(int device);
int WdmGetInputDevice();
int WdmGetOutputDevice();
// The last failure of either direction: the prefix naming the failed step, then the
// system's text. A device that fails in a worker with an error other than an xrun, or
// whose recoveries from xruns bring no frames, is lost: its direction stops circulating
// and keeps the code as its last error ("waveOutWrite:", "waveInAddBuffer:"), and the
// first direction lost in a run posts WM_SOUND_SERVER_LOST to the stream window; until
// that loss is shown the text names the device. Texts are composed here, on the reading
// thread, so that the worker neither allocates nor waits for them. Frames lost while the
// device goes on (an xrun it recovered from, a pause longer than the block allows) post
// WM_SOUND_OVERRUN to the engine's window.
std::string WdmGetErrorText();
// True from a device's loss until WdmMarkLossShown, the next run's first open or the start of
// keeping (a stepped run).
bool WdmStreamLost();
void WdmMarkLossShown();

// Devices present (the settings loader compares the stored numbers with these).
int WdmGetNumInputDevices();
int WdmGetNumOutputDevices();

// Ask the device about the format as it is (no checks of the format's own).
int WdmQueryOutputFormat(int channels, int format, int rate, int mask);
int WdmQueryInputFormat(int channels, int format, int rate, int mask);

// The opens build the format (BuildWaveFormat with the extensible setting) and fail with
// 1, the text unchanged, when it does not pass IsValidWaveFormat.
int WdmOpenPlay(int channels, int format, int rate, SoundBufferCallback callback, int mask);
// Opens a ready format with format code 5 for IEEE float (also as the extensible
// sub-format), else bits per sample / 8; any other tag fails with 1.
int WdmOpenPlayFormat(const WaveFormatDesc& desc, SoundBufferCallback callback);
// 0 started, else an error code. A direction whose device failed a transfer keeps that
// code until it is opened again: its starts fail with it.
int WdmStartPlay();
int WdmRefillPlay(); // 1 when every buffer was filled again before a start
// Stops the output and drops what is queued; it stays open, not started. 0 or the code.
int WdmResetPlay();
// Frames handed to the output device since the start (0 after a reset or when closed).
long long WdmGetPlayPosition();
// Frames the output's callback has been given to fill since the start, in the order the
// device plays them.
long long WdmGetPlayFramesFilled();
// Frames of the output the device has played by now (counted as WdmGetPlayFramesFilled
// counts), or -1 when it cannot tell or has not told yet.
long long WdmGetPlayFramesPlayed();
// Waits until the device has played the output's frames up to `frame` (counted as
// WdmGetPlayFramesFilled counts), at most `timeoutMs`: 1 when it has, 0 when the wait ran
// out or the output stopped, -1 when the device cannot tell what it still holds.
int WdmWaitPlayedThrough(long long frame, int timeoutMs);
// What the output's device says it still holds to play, in milliseconds (0 when it cannot tell).
int WdmGetPlayHeldMs();
int WdmIsPlayOpen();
// 0 or the code of the device's close; a failed stop before it is only written to the text.
int WdmClosePlay();

int WdmOpenRecord(int channels, int format, int rate, SoundBufferCallback callback, int mask);
int WdmStartRecord(); // 1 started, 0 failed
// Both stop the input and drop its data; it stays open, not started. 0 or the code.
int WdmStopRecord();
int WdmResetRecord();
// Frames taken from the input device since the start (0 after a stop or when closed).
long long WdmGetRecordPosition();
int WdmIsRecordOpen();
int WdmCloseRecord(); // as WdmClosePlay

// While kept (a stepped run), a direction opened then stays open on its device when its
// caller closes it, and runs on: the output plays silence, the input is read and its frames
// let go. The next open of the same device in the same format takes it up: an output's frames
// start with its start, where WdmSchedulePlayStart placed them (or with the first buffer not
// filled yet, if later), and an input's with the frame it captures as the output's first one
// plays, on the device's clock. A device that failed, another device or format, and the end
// of keeping close it for good; the end of keeping lets an output play out what it holds.
// A device lost while kept, its loss not shown yet, fails every open until keeping ends, with
// the loss's code and the loss as the layer's text: a run's next step says its device was lost.
// Gaps of a kept direction that no caller holds are not told. Caller's thread only.
void WdmKeepStreams(bool keep);
// Whether closing the output now would leave its device running.
bool WdmCloseKeepsDevice();
// Whether the open output took up a device kept running, or will start with an input (below),
// either of which needs no lead-in.
bool WdmPlayContinuesStream();
// Asked between an output's open and its start while streams are kept: when that start begins
// the device afresh and no input runs yet, the caller's first frame waits, the device playing
// silence, until an input starts; then it goes with the next buffer the output fills, and the
// input's frames begin where that buffer plays. A stepped run's capture so lies where its tone
// plays also at its first step, whose input a sound server's plugin may take several of its
// cycles to open, and the tone is as long as the step planned. Without an input start the
// caller's signal never plays. No effect unless streams are kept.
void WdmPlayStartsWithRecord();
// The output's caller tells where its tone ended (the frame, as WdmGetPlayFramesFilled
// counts, that its fade ended at), before it closes.
void WdmNotePlayToneEnd(long long frame);
// Whether the output's next start can be placed by frames: its device runs, kept for it.
bool WdmPlayStartPlacedByFrames();
// The next caller's output starts `framesAfterToneEnd` after the last tone's end.
void WdmSchedulePlayStart(long long framesAfterToneEnd);

// The layer's end on a program's exit path: keeping ends, and every direction's worker stops and
// its device closes, whether a caller holds it or it was kept running for none (a kept output's
// last tone plays out first). The layer may be opened again afterwards. Caller's thread only.
void WdmShutdown();

// What the device granted at the last open of a direction (period and device buffer).
void WdmGetGrantedFrames(bool capture, int& periodFrames, int& bufferFrames);

// The device side; the system's ALSA devices unless a test installs its own (nullptr
// restores ALSA). Only while both directions are closed.
void WdmSetBackend(PcmBackend* backend);
