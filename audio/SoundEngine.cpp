// audio/SoundEngine.cpp — the engine's primitives and composite operations.
#include "audio/SoundEngine.h"

#include "audio/AsioWrapper.h"
#include "audio/CaptureLossLedger.h"
#include "audio/SampleRing.h"
#include "audio/SoundCallbacks.h"
#include "audio/SoundMessages.h"
#include "audio/SoundStream.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/WaveLayer.h"
#include "core/PirHeader.h"
#include "core/SampleBuffers.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// Null until SoundSetSweepGenerator is called; SoundMeasureResponse then generates nothing and
// plays what the excitation buffer already holds.
SoundSweepGenerator sweepGenerator = nullptr;

// The primitives ask this again at each call, so the driver kind must not change between a
// stream's open and its close: the close would go to the other layer.
bool Asio() { return GetSoundEngineState().driverKind == 1; }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void ShowError() { ShowMessage(SoundGetErrorText(), MessageKind::Error); }

// Atomic because the notify functions read it on whatever thread reports a loss, while SetTarget
// may be changing it.
std::atomic<wxWindow*> streamWindow{nullptr};
// The stream generation whose device last lost samples; 0 when none is to be told.
std::atomic<std::uint32_t> samplesLostIn{0};

// Run before the open, so that a message posted from the open itself finds its window. A null
// window clears targetWindow but leaves the stream window as it was, since SoundSetStreamWindow
// ignores null.
void SetTarget(wxWindow* window)
{
    SoundRegisterWindow(window);
    GetSoundEngineState().targetWindow.store(window, std::memory_order_release);
    SoundSetStreamWindow(window);
}

// A stream that starts counts its peaks from nothing.
void ClearPeaks(SoundEngineState& s)
{
    s.leftPeak.store(0);
    s.rightPeak.store(0);
    s.heldLeftPeak.store(0);
    s.heldRightPeak.store(0);
}

// Input buffers to discard before the first one that counts.
int SkipBlocksForStart()
{
    if (!Asio()) return 1;
    int frames = AsioGetBufferFrames();
    // Without a buffer size there is nothing to divide by; one block is discarded, as on the wave
    // layer.
    if (frames <= 0) return 1;
    // The latency in whole buffers, one more for the remainder, then 4096 frames' worth of
    // buffers. With 1024-frame buffers and a latency of 2048 this is 2 + 1 + 4 = 7.
    return AsioGetLatency() / frames + 1 + 4096 / frames;
}

} // namespace

SoundEngineState& GetSoundEngineState()
{
    static SoundEngineState state;
    return state;
}

void SoundSetSweepGenerator(SoundSweepGenerator generator) { sweepGenerator = generator; }

// A driver chosen now replaces a stored choice not yet checked; everything that uses the
// choice checks a pending one first (the programs check their stored choice only when needed).
void SoundSetDriverType(int kind) {
    DropPendingDeviceChoice();
    AsioCloseIdleStream();
    GetSoundEngineState().driverKind = kind;
}
int SoundGetDriverType() {
    CheckPendingDeviceChoice();
    return GetSoundEngineState().driverKind;
}
std::string SoundGetErrorText() { return Asio() ? AsioGetErrorText() : WdmGetErrorText(); }
int SoundGetBufferFrames() { return Asio() ? AsioGetBufferFrames() : WdmGetBufferFrames(); }

// A stream that opens takes its generation before the layer opens it, so that whatever it
// posts, also from the open, carries it. An input that opens begins a new run, unless an output
// runs beside it: then it begins a generation of its own, and the output's messages still count
// (a capture after another under the same excitation). An output that opens begins a run too,
// unless it joins an input already open, whose messages still count.
static std::uint32_t TakeGeneration(SoundSide side, bool otherSideOpen)
{
    const std::uint32_t generation = !otherSideOpen ? SoundBeginStreamGeneration()
                                     : side == SoundSide::Input ? SoundBeginSideGeneration(side)
                                                                : SoundJoinOtherSideGeneration(side);
    // The stream driver's one stream serves both sides and tells of its server's loss on its
    // own threads: it stamps that with the generation of its newest side.
    if (Asio()) GetSoundAsio().SetMessageStream(generation);
    return generation;
}

int SoundOpenOutput(int channels, int format, int rate, SoundBufferCallback callback, int mask)
{
    // Comes before anything that asks Asio(): the check may settle which driver is in use, and the
    // generation, the open state of the other side and the open itself must all concern the same
    // layer.
    CheckPendingDeviceChoice();
    TakeGeneration(SoundSide::Output, SoundIsInputOpen() != 0);
    return Asio() ? AsioOpenPlay(channels, format, rate, callback)
                  : WdmOpenPlay(channels, format, rate, callback, mask);
}

int SoundOpenInput(int channels, int format, int rate, SoundBufferCallback callback, int mask)
{
    CheckPendingDeviceChoice();
    TakeGeneration(SoundSide::Input, SoundIsOutputOpen() != 0);
    return Asio() ? AsioOpenRecord(channels, format, rate, callback)
                  : WdmOpenRecord(channels, format, rate, callback, mask);
}

int SoundQueryOutputFormat(int channels, int format, int rate, int mask)
{
    CheckPendingDeviceChoice();
    // The stream driver is not asked: 0 passes as accepted, so there a refused format can show
    // only when the stream is opened.
    return Asio() ? 0 : WdmQueryOutputFormat(channels, format, rate, mask);
}

int SoundQueryInputFormat(int channels, int format, int rate, int mask)
{
    CheckPendingDeviceChoice();
    return Asio() ? 0 : WdmQueryInputFormat(channels, format, rate, mask);
}

int SoundStartOutput() { return Asio() ? AsioStartPlay() : WdmStartPlay(); }
int SoundStartInput() { return Asio() ? AsioStartRecord() : WdmStartRecord(); }
int SoundIsOutputOpen() { return Asio() ? AsioIsPlayOpen() : WdmIsPlayOpen(); }
int SoundIsInputOpen() { return Asio() ? AsioIsRecordOpen() : WdmIsRecordOpen(); }
int SoundCloseOutput() { return Asio() ? AsioClosePlay() : WdmClosePlay(); }
int SoundCloseInput() { return Asio() ? AsioCloseRecord() : WdmCloseRecord(); }
// A side that is not open gives 0 without a call to the layer's close.
int SoundCloseOutputIfOpen() { return SoundIsOutputOpen() ? SoundCloseOutput() : 0; }
int SoundCloseInputIfOpen() { return SoundIsInputOpen() ? SoundCloseInput() : 0; }
int SoundRefillOutput() { return Asio() ? 1 : WdmRefillPlay(); }
void SoundKeepStreamBetweenSteps(int keep)
{
    // Only the layer in use keeps its stream; the end of keeping ends it on both.
    AsioKeepStream(keep != 0 && Asio());
    WdmKeepStreams(keep != 0 && !Asio());
}
int SoundCloseKeepsDeviceRunning()
{
    return (Asio() ? AsioCloseKeepsStream() : WdmCloseKeepsDevice()) ? 1 : 0;
}
int SoundOutputContinuesStream() { return (Asio() ? AsioPlayContinuesStream() : WdmPlayContinuesStream()) ? 1 : 0; }
void SoundOutputStartsWithCapture()
{
    if (!Asio()) WdmPlayStartsWithRecord();
}
void SoundNoteOutputToneEnd(long long frame)
{
    if (Asio())
        AsioNotePlayToneEnd(frame);
    else
        WdmNotePlayToneEnd(frame);
}
int SoundOutputStartPlacedByFrames()
{
    return (Asio() ? AsioPlayStartPlacedByFrames() : WdmPlayStartPlacedByFrames()) ? 1 : 0;
}
void SoundPlaceNextOutputStart(long long frames)
{
    if (Asio())
        AsioSchedulePlayStart(frames);
    else
        WdmSchedulePlayStart(frames);
}
int SoundOutputHeldMs() { return Asio() ? 0 : WdmGetPlayHeldMs(); }
long long SoundOutputFramesFilled() { return Asio() ? AsioGetPlayFramesFilled() : WdmGetPlayFramesFilled(); }
long long SoundOutputFramesHeld()
{
    if (Asio()) return 0;
    // Read before the filled count, so a buffer filled between the two reads can only raise the
    // result. With 4800 filled and 4320 played, 480 are held; a negative count means the device
    // cannot tell, and the clamp keeps any other result from falling below 0.
    const long long played = WdmGetPlayFramesPlayed();
    return played < 0 ? -1 : std::max(WdmGetPlayFramesFilled() - played, 0LL);
}
int SoundWaitOutputPlayedThrough(long long frame, int timeoutMs)
{
    // On the stream driver this returns -1 at once, without waiting, so a caller must not take the
    // return as proof that the output has played.
    return Asio() ? -1 : WdmWaitPlayedThrough(frame, timeoutMs);
}

int SoundPlayNoise(int pink, int format, int channels, int rate)
{
    // The || keeps the start from running after a failed open. Both calls report success as 0
    // here, unlike SoundStartInput.
    if (SoundOpenOutput(channels, format, rate, pink ? PinkNoiseCallback : WhiteNoiseCallback, 0) != 0 ||
        SoundStartOutput() != 0) {
        ShowError();
        return 0;
    }
    return 1;
}

static int PlayLoopWith(SoundBufferCallback callback, int channels, int format, const float* signal,
                        int length, int rate)
{
    SoundEngineState& s = GetSoundEngineState();
    // The state keeps the pointer, not the samples: `signal` must stay valid and unchanged in
    // length until the output is closed.
    s.outputSignal = signal;
    s.outputLength = length;
    s.outputPosition = 0;
    if (SoundOpenOutput(channels, format, rate, callback, 0) != 0) {
        ShowError();
        return 0;
    }
    // Computed after the open, when the stream driver has settled its buffer size, and before the
    // start, when the callback begins to need it. Buffers of 1024 frames give 4 + 1 = 5 silent
    // blocks, buffers of 8192 give 0 + 1 = 1.
    s.leadingSilentBlocks = Asio() ? 4096 / AsioGetBufferFrames() + 1 : 1;
    if (SoundStartOutput() != 0) {
        ShowError();
        return 0;
    }
    return 1;
}

int SoundPlayLoop(int channels, int format, const float* signal, int length, int rate)
{
    return PlayLoopWith(PlayLoopCallback, channels, format, signal, length, rate);
}

int SoundPlayLoopWithMarker(int format, const float* signal, int length, int rate)
{
    return PlayLoopWith(PlayLoopMarkerCallback, 2, format, signal, length, rate);
}

int SoundPlaySilence(int channels, int format, int rate)
{
    if (SoundOpenOutput(channels, format, rate, PlaySilenceCallback, 0) != 0 || SoundStartOutput() != 0) {
        ShowError();
        return 0;
    }
    return 1;
}

int SoundStartLevelMonitor(int format, int rate, wxWindow* window)
{
    SoundEngineState& s = GetSoundEngineState();
    ClearPeaks(s);
    SetTarget(window);
    if (SoundOpenInput(2, format, rate, LevelMonitorCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    int started = SoundStartInput();
    // An input start succeeds with 1, not 0, and the layer's value is returned unchanged.
    if (started != 1) ShowError();
    return started;
}

void SoundMonitorInput(int milliseconds, int format, int rate, wxWindow* window)
{
    // The calling thread sleeps through the whole monitoring time; the peaks reach the window
    // while it waits.
    SoundStartLevelMonitor(format, rate, window);
    Sleep(milliseconds);
    SoundCloseInput();
    Sleep(50);
}

void SoundMonitorInputWithSilence(int milliseconds, int channels, int format, int rate, wxWindow* window)
{
    // The silence opens first, so the monitor's input opens beside a running output and takes a
    // generation of its own, leaving the output's messages current.
    SoundPlaySilence(channels, format, rate);
    SoundStartLevelMonitor(format, rate, window);
    Sleep(milliseconds);
    SoundCloseOutput();
    SoundCloseInput();
    Sleep(100);
}

int SoundStartCapture(int blockLength, int channels, int rate, int format, wxWindow* window, int align,
                      int skipOneBlock, double delayMs)
{
    SoundEngineState& s = GetSoundEngineState();
    ClearPeaks(s);
    s.skipBlocks = 1;
    s.phaseCounter = 0;
    s.alignPeriod = blockLength;
    s.alignFlag = align;
    SetTarget(window);
    // An input left open by an earlier task is closed before the block length and write index are
    // set for this one.
    if (SoundIsInputOpen()) SoundCloseInput();
    s.blockLength = blockLength;
    s.writeIndex = 0;
    // Nothing lost before this capture's first block spoils it.
    GetCaptureLossLedger().Restart();
    if (SoundQueryInputFormat(channels, format, rate, 0) != 0) {
        ShowError();
        return 0;
    }
    SoundBufferCallback callback = CaptureCallback;
    if (delayMs != 0.0) {
        // The sign picks the callback and the size goes into interChannelDelay. At 48000 Hz, 2.5
        // ms gives 120 samples with the positive callback and -2.5 ms gives 120 with the negative
        // one. The cast cuts toward zero, so less than one sample either way becomes 0 with the
        // positive callback.
        int d = static_cast<int>(delayMs * rate / 1000.0);
        int delay = std::abs(d);
        // Keeps the delay inside one block: with blockLength 1024, a delay of 1500 samples becomes
        // 1023.
        if (delay > blockLength - 1) delay = blockLength - 1;
        s.interChannelDelay.store(delay);
        callback = d >= 0 ? CapturePositiveDelayCallback : CaptureNegativeDelayCallback;
    }
    if (SoundOpenInput(channels, format, rate, callback, 0) != 0) {
        ShowError();
        s.captureRunning.store(0);
        return 0;
    }
    // Replaces the 1 set above: the buffer size and latency it is reckoned from are settled by the
    // open.
    s.skipBlocks = SkipBlocksForStart();
    if (skipOneBlock) {
        int frames = SoundGetBufferFrames();
        // The + 1 covers the remainder of the division, so at least a whole block is dropped. A
        // block of 5000 samples in buffers of 1024 adds 4 + 1 = 5 buffers, or 5120 samples.
        s.skipBlocks += blockLength / frames + 1;
    }
    // Set before the start, so that the first buffer already finds the capture running; the
    // release makes the fields written above visible to a thread that reads the flag with acquire.
    // A failed start takes it back.
    s.captureRunning.store(1, std::memory_order_release);
    if (SoundStartInput() != 1) {
        ShowError();
        s.captureRunning.store(0);
        return 0;
    }
    return 1;
}

int SoundIsCaptureRunning() { return GetSoundEngineState().captureRunning.load(std::memory_order_acquire); }
void SoundSetCaptureRunning(int running)
{
    GetSoundEngineState().captureRunning.store(running, std::memory_order_release);
}
// Stores the value as given, without the limit SoundStartCapture applies: the caller keeps it
// between 0 and the block length minus 1. A later SoundStartCapture with a nonzero delay replaces
// it.
void SoundSetCaptureDelay(int samples) { GetSoundEngineState().interChannelDelay.store(samples); }

int SoundBeginAveraging(int format, const PirHeader* header, wxWindow* window)
{
    SoundEngineState& s = GetSoundEngineState();
    s.blockLength = header->NumSamples;
    s.averages = header->NumAverages;
    ClearPeaks(s);
    s.writeIndex = 0;
    // Cleared before the input opens, or a stop requested in an earlier run would end this one
    // too.
    s.stopRequest.store(0);
    s.periodCount = 0;
    SetTarget(window);
    if (SoundOpenInput(2, format, header->SampleRate, AveragingCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    s.skipBlocks = SkipBlocksForStart();
    int started = SoundStartInput();
    if (started != 1) ShowError();
    return started;
}

int SoundMeasureResponse(int format, const PirHeader* header, wxWindow* window, int prePulse)
{
    SoundEngineState& s = GetSoundEngineState();
    ClearPeaks(s);
    SetTarget(window);
    s.writeIndex = 0;
    s.averages = header->NumAverages;
    s.outputPosition = 0;
    s.stopRequest.store(0);
    s.periodCount = 0;
    s.excitationPlays = 0;
    // The excitation and the captured block have the same length, twice the header's sample count:
    // NumSamples of 65536 gives 131072 for both.
    s.blockLength = s.outputLength = 2 * header->NumSamples;
    s.outputSignal = GetExcitationBuffer();
    int frames = Asio() ? AsioGetBufferFrames() : WdmGetBufferFrames();
    int lead = Asio() ? 4096 / frames + 1 : 1;
    int skip = SkipBlocksForStart();
    // The input must not discard more blocks than the output sends as silence, or the start of the
    // response would be lost. On the wave layer both counts are 1 and end as 2. On the stream
    // driver with 1024 frames and a latency of 2048, lead is 5, skip falls from 7 to 5, and both
    // end as 6.
    if (skip > lead) skip = lead;
    s.leadingSilentBlocks = lead + 1;
    s.skipBlocks = skip + 1;
    // Done before the output opens, so the excitation is complete before ExcitationCallback can
    // read it.
    if (sweepGenerator)
        sweepGenerator(header->ExcitationType != 13, GetExcitationBuffer(), 2 * header->NumSamples, 2048,
                       header->SampleRate, prePulse);
    // The input opens first, so the output joins its generation and the messages of both sides
    // belong to one run.
    if (SoundOpenInput(2, format, header->SampleRate, ResponseCallback, 0) != 0) {
        ShowError();
        return 0;
    }
    if (SoundOpenOutput(1, format, header->SampleRate, ExcitationCallback, 0) != 0) {
        ShowError();
        SoundCloseInput();
        return 0;
    }
    // The stream driver decides its buffer size at the open; the counts follow it.
    if (Asio()) {
        frames = AsioGetBufferFrames();
        lead = 4096 / frames + 1;
        skip = SkipBlocksForStart();
        if (skip > lead) skip = lead;
        s.leadingSilentBlocks = lead + 1;
        s.skipBlocks = skip + 1;
    }
    Sleep(100);
    // The two starts report success with opposite values: input 1, output 0.
    if (SoundStartInput() != 1 || SoundStartOutput() != 0) {
        // Either start may have failed: the input goes first, so that it records before the
        // excitation sounds, and if it fails the output is not started. Both sides are closed in
        // either case.
        ShowError();
        SoundCloseOutput();
        SoundCloseInput();
        return 0;
    }
    return 1;
}

// Only raises the flag and returns; the stream is still open afterwards. SoundBeginAveraging and
// SoundMeasureResponse lower it again.
void SoundRequestStop() { GetSoundEngineState().stopRequest.store(1, std::memory_order_release); }

SoundAveragingCutShort SoundAveragedSoFar()
{
    // The averaging's first pass clears the buffers and sums nothing: the periods summed
    // are those after it, and the one in progress counts only in part.
    const SoundEngineState& s = GetSoundEngineState();
    // Nothing has been summed before the first pass ends, so both counts are 0. With periodCount 5
    // and writeIndex 300, the buffers hold 4 whole periods plus the first 300 samples of another.
    if (s.periodCount < 1) return {};
    return {s.periodCount - 1, s.writeIndex};
}

float SoundGetLeftPeak() { return GetSoundEngineState().leftPeak.load(); }
float SoundGetRightPeak() { return GetSoundEngineState().rightPeak.load(); }
float SoundGetHeldLeftPeak() { return GetSoundEngineState().heldLeftPeak.load(); }
float SoundGetHeldRightPeak() { return GetSoundEngineState().heldRightPeak.load(); }

int SoundStartRingRecording(int channels, int rate, int format, wxWindow* window, CSampleRing* left,
                            CSampleRing* right, int invert)
{
    SoundEngineState& s = GetSoundEngineState();
    ClearPeaks(s);
    // The rings belong to the caller and must outlive the recording, since the state holds only
    // pointers to them.
    s.leftRing = left;
    s.rightRing = right;
    const int blockSize = WdmGetBufferFrames();
    // Rounds down, so a ring never exceeds 0x20000 (131072) samples: blocks of 1024 give 128 of
    // them, blocks of 3000 give 43, or 129000 samples.
    const int blockCount = 0x20000 / blockSize;
    left->Init(blockSize, blockCount, GetLeftCaptureBuffer());
    right->Init(blockSize, blockCount, GetRightCaptureBuffer());
    SetTarget(window);
    if (SoundIsInputOpen()) {
        SoundCloseInput();
        Sleep(60);
    }
    if (SoundQueryInputFormat(channels, format, rate, 0) != 0) {
        ShowError();
        return 0;
    }
    SoundBufferCallback callback;
    if (Asio())
        callback = invert ? AsioRingRecordPeakCallback : AsioRingRecordCallback;
    else
        callback = invert ? WdmRingRecordPeakCallback : WdmRingRecordCallback;
    if (SoundOpenInput(channels, format, rate, callback, 0) != 0) {
        ShowError();
        return 0;
    }
    s.skipBlocks = SkipBlocksForStart();
    s.captureRunning.store(1, std::memory_order_release);
    if (SoundStartInput() != 1) {
        ShowError();
        s.captureRunning.store(0);
        return 0;
    }
    return 1;
}

namespace {

void TellSamplesLost(std::uint32_t stream)
{
    // Stored before the message is posted, so a reader woken by the message finds the mark. It is
    // set even when there is no window to tell.
    samplesLostIn.store(stream, std::memory_order_release);
    // The stepped runs' loop engine measures for a window that is not the engine's target.
    if (wxWindow* window = streamWindow.load(std::memory_order_acquire))
        SoundPostMessage(window, WM_SOUND_OVERRUN, stream);
}

} // namespace

void SoundNotifyDeviceOverrun(std::uint32_t stream)
{
    // The caller gives no frame position, so the loss cannot be tied to one block as
    // SoundTellServerCycle's losses are.
    GetCaptureLossLedger().AddUnplacedLoss();
    TellSamplesLost(stream);
}

void SoundTellServerCycle(std::uint32_t stream, const ServerCycleClock::Cycle& cycle, bool capturing, bool measuring)
{
    CaptureLossLedger& ledger = GetCaptureLossLedger();
    // The buffer is placed even when nothing is being measured; the losses are then dropped.
    // Otherwise each loss goes into the ledger and posts its own message, while samplesLostIn
    // holds just one mark for them all.
    if (capturing) ledger.PlaceNextBuffer(cycle.first);
    if (!measuring) return;
    for (int k = 0; k < cycle.lossCount; ++k) {
        ledger.AddLoss(cycle.losses[k]);
        TellSamplesLost(stream);
    }
}

void SoundPlaceCapturedBuffer(long long first) { GetCaptureLossLedger().PlaceNextBuffer(first); }

bool SoundTakeCapturedBlockSpoiled()
{
    // The result is dropped on purpose: it speaks for the whole stream, while the ledger judges
    // this block alone.
    SoundTakeSamplesLost();
    return GetCaptureLossLedger().LastBlockSpoiled();
}

bool SoundTakeSamplesLost()
{
    std::uint32_t lost = samplesLostIn.load(std::memory_order_acquire);
    // A mark from a stream no longer current gives false and stays until it is overwritten. The
    // exchange clears only the value that was read: if 7 was read and a device thread stores 8
    // meanwhile, this call returns false and 8 waits for the next. Of two readers at once, one
    // gets true.
    return lost != 0 && SoundIsCurrentStream(lost) && samplesLostIn.compare_exchange_strong(lost, 0);
}

void SoundSetStreamWindow(wxWindow* window)
{
    // Null is ignored, so a task started without a window does not silence the news of a lost
    // server.
    if (window) streamWindow.store(window, std::memory_order_release);
}

void SoundNotifyServerLost(std::uint32_t stream)
{
    if (wxWindow* window = streamWindow.load(std::memory_order_acquire))
        SoundPostMessage(window, WM_SOUND_SERVER_LOST, stream);
}

bool SoundStreamLost()
{
    if (!Asio()) return WdmStreamLost();
    const CSoundAsio& stream = GetSoundAsio();
    // While the stream is open the loss is told on every call, even after it was marked shown;
    // once closed, only until SoundMarkServerLossShown.
    return stream.ServerLost() && (stream.IsStreamOpen() || stream.LossUnshown());
}

void SoundMarkServerLossShown()
{
    if (Asio()) GetSoundAsio().MarkLossShown();
    else WdmMarkLossShown();
}
