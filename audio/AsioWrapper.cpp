// audio/AsioWrapper.cpp — the engine's primitives over the stream driver.
#include "audio/AsioWrapper.h"

#include "audio/PlacedServerSides.h"
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"
#include "platform/JackClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace {

std::string driverName;  // the chosen server; empty while none is chosen
int inputFirst = 0;
int outputFirst = 0;
int bufferFrames = 512;
int channelCount = 2;
int bufferBytes = 0;
int latency = 0;
std::string startError;

// Flags and callbacks are read by the stream's cycle: detaching clears the flag first and
// the callback second, so a side that leaves while the stream runs is simply skipped.
std::atomic<int> playOpen{0};
std::atomic<int> recordOpen{0};
std::atomic<SoundBufferCallback> playCallback{nullptr};
std::atomic<SoundBufferCallback> recordCallback{nullptr};
// Each side runs from a frame of the server's clock, inside a cycle where a stepped run placed
// it, and hands its callback whole blocks of the stream's size. A side whose callback has
// returned 0 is not called again until it begins anew, so finished sums stay as they are until
// the receiver closes.
PlacedPlay placedPlay;
PlacedRecord placedRecord;
// Cycles that entered and left the duplex callback: a side that leaves a stream that goes on
// running waits until no cycle still works with its callback.
std::atomic<unsigned> cyclesBegun{0};
std::atomic<unsigned> cyclesEnded{0};

// While a run keeps the stream, a stream whose sides have both closed stays on the server,
// its client active and its ports connected, feeding silence and taking nothing: the run's
// next open of the same server and parameters takes it up again instead of opening a new
// client. GUI thread only.
bool keepStream = false;
bool streamIdle = false;
// A side taken up on an idle stream runs from its own start, not from its open: its callback
// waits here until then.
SoundBufferCallback playPending = nullptr;
SoundBufferCallback recordPending = nullptr;
// A stepped run's tones placed on the server's clock: where the last tone's fade ended (as the
// run told it, else where its output closed), the start asked for the next one, and where the
// output's current run was placed to begin (-1: with the first cycle that serves it). The
// output took up the idle stream, which plays silence up to the placed frame and needs no
// lead-in. GUI thread only.
long long notedToneEnd = -1;
long long toneEnd = -1;
long long scheduledStart = -1;
long long playRunStart = -1;
bool playTakenUp = false;

void PlaceCapturedBlock(long long first) { SoundPlaceCapturedBuffer(first); }

int AsioDuplexCallback(void* out, void* in, unsigned, double, unsigned status, void*)
{
    // Sequentially consistent with a side's detaching: either it sees this cycle begun and
    // waits for it, or this cycle sees the side gone.
    cyclesBegun.fetch_add(1);
    // A side opened on the running stream is served from the first cycle that has its buffer.
    SoundBufferCallback play = playOpen.load() && out ? playCallback.load() : nullptr;
    SoundBufferCallback record = recordOpen.load() && in ? recordCallback.load() : nullptr;
    // The capture learns where this cycle lies on the server's clock and which frames the
    // server lost before it, so that a loss spoils only the block whose frames hold it.
    // Lost frames matter to a side that is open; an idle stream has none.
    CSoundAsio& stream = GetSoundAsio();
    const ServerCycleClock::Cycle& cycle = stream.CurrentCycle();
    // The capture places each block it hands on at that block's own first frame.
    SoundTellServerCycle(stream.MessageStream(), cycle, false, status != 0 && (play || record));
    if (out) placedPlay.Fill(static_cast<float*>(out), cycle.first, bufferFrames, play);
    if (record)
        placedRecord.Take(static_cast<const float*>(in), cycle.first, bufferFrames, record, PlaceCapturedBlock);
    cyclesEnded.fetch_add(1, std::memory_order_release);
    return 0;
}

// Returns once every cycle that may have read a side's old callback has left the callback.
// Bounded: a server that stopped calling back leaves none in flight for long.
void WaitForCycleInFlight()
{
    const unsigned begun = cyclesBegun.load();
    for (int i = 0; i < 2000 && static_cast<int>(begun - cyclesEnded.load()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Opens the stream with the side `side` (0 play, 1 record): the other side is kept, and
// checked and opened on the stream only when it is asked for.
int AsioOpenStream(int side, int channels, int rate)
{
    CSoundAsio& s = GetSoundAsio();
    unsigned frames = rate > 48000 ? 1024 : 512;
    // The open finds the server by its name in the list as it reads it. With no server
    // chosen, the place past every list is refused as a server that has gone.
    const unsigned none = std::numeric_limits<unsigned>::max();
    SoundStreamParameters out{none, static_cast<unsigned>(channels), static_cast<unsigned>(outputFirst), driverName};
    SoundStreamParameters in{none, static_cast<unsigned>(channels), static_cast<unsigned>(inputFirst), driverName};
    SoundStreamOptions options;
    options.openSide = side;
    try {
        s.OpenStream(&out, &in, kSoundFloat32, static_cast<unsigned>(rate), &frames,
                     AsioDuplexCallback, nullptr, &options);
    } catch (const CSoundErrorEx&) {
        return 1;
    }
    bufferFrames = static_cast<int>(frames);
    channelCount = channels;
    bufferBytes = channels * bufferFrames * 4;
    // The sides' blocks are the stream's cycle; nothing of a last stream's runs plays on.
    placedPlay.Prepare(bufferFrames, channelCount);
    placedPlay.Begin(-1);
    placedRecord.Prepare(bufferFrames, channelCount);
    placedRecord.Begin(-1);
    return 0;
}

void ForgetPlacedTones()
{
    notedToneEnd = toneEnd = scheduledStart = playRunStart = -1;
    playTakenUp = false;
}

// A placed tone's last block, begun inside a cycle, ends in the next one: a stream that closes
// lets it play out first, so that no fade's tail is cut off. Bounded: a server that stopped
// calling plays nothing more.
void LetPlacedBlockPlayOut(CSoundAsio& s)
{
    if (!s.IsStreamRunning() || s.ServerLost()) return;
    const int rate = static_cast<int>(s.Stream().sampleRate);
    const int limitMs = rate > 0 ? 2000 * bufferFrames / rate + 50 : 100;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (placedPlay.BlockUnderWay() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CloseStreamQuietly()
{
    LetPlacedBlockPlayOut(GetSoundAsio());
    streamIdle = false;
    // A new stream's clock begins anew: nothing placed on this one's holds there.
    ForgetPlacedTones();
    try {
        GetSoundAsio().CloseStream();
    } catch (const CSoundErrorEx&) {
    }
}

// Whether the stream still runs on the server with nothing gone wrong, so that it may stay.
bool StreamHealthy(CSoundAsio& s) { return s.IsStreamRunning() && !s.ServerLost() && !s.RateChanged(); }

// Whether the idle stream is the one an open of `channels` at `rate` would make now: the
// chosen server by name, still answering as the account knows it (its notice of going away
// may not have arrived yet; the stream's watchdog tells it when the idle stream's cycles
// stood still), at the same rate, channel count and first channels.
bool IdleStreamServes(CSoundAsio& s, int channels, int rate)
{
    const SoundStreamInfo& info = s.Stream();
    return streamIdle && StreamHealthy(s) && !driverName.empty() && s.StreamServer() == driverName &&
           info.sampleRate == static_cast<unsigned>(rate) && channelCount == channels &&
           info.channelOffset[0] == static_cast<unsigned>(outputFirst) &&
           info.channelOffset[1] == static_cast<unsigned>(inputFirst) && JackClient::Answers(driverName);
}

void CloseIdleStream()
{
    if (streamIdle) CloseStreamQuietly();
}

// The side kept at the stream's open joins the stream that serves the other side.
bool HasOrOpensSide(int side)
{
    CSoundAsio& s = GetSoundAsio();
    return s.HasSide(side) || s.OpenPreparedSide();
}

// The side's run begins: the output where a stepped run placed its start, the input where the
// output's placed run begins (so that a capture lies where its tone plays, and its lead-in is
// counted from there), else each with the first cycle that serves it.
void BeginSide(int side)
{
    if (side == 0)
        placedPlay.Begin(playRunStart);
    else
        placedRecord.Begin(playOpen.load() ? playRunStart : -1);
}

int Attach(int side, std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback,
           SoundBufferCallback& pending, const std::atomic<int>& otherOpen, int channels, int rate,
           SoundBufferCallback cb)
{
    if (open.load()) {
        if (!otherOpen.load()) CloseStreamQuietly();
        open.store(0, std::memory_order_release);
        callback.store(nullptr, std::memory_order_release);
        pending = nullptr;
        WaitForCycleInFlight();
    }
    if (side == 0) {
        playRunStart = -1;
        playTakenUp = false;
    }
    if (otherOpen.load()) {
        if (!HasOrOpensSide(side)) return 1;
        BeginSide(side);
        callback.store(cb, std::memory_order_release);
        open.store(1, std::memory_order_release);
        return 0;
    }
    if (IdleStreamServes(GetSoundAsio(), channels, rate) && HasOrOpensSide(side)) {
        streamIdle = false;
        if (side == 0) playTakenUp = true;
        pending = cb;
        open.store(1, std::memory_order_release);
        return 0;
    }
    // Another server or other parameters, or a stream that went wrong while idle (its server
    // gone, its rate changed): it leaves, and the open goes to the server as it is now.
    CloseIdleStream();
    callback.store(cb, std::memory_order_release);
    int result = AsioOpenStream(side, channels, rate);
    if (result == 0) {
        BeginSide(side);
        open.store(1, std::memory_order_release);
    }
    return result;
}

int Detach(int side, std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback, SoundBufferCallback& pending,
           const std::atomic<int>& otherOpen)
{
    if (side == 0) {
        // The pause before the next tone counts from where this one ended: its fade's end as the
        // run told it, else where the output's last block ended.
        toneEnd = notedToneEnd >= 0 ? notedToneEnd : placedPlay.FilledEnd();
        notedToneEnd = playRunStart = -1;
        playTakenUp = false;
    }
    open.store(0);
    callback.store(nullptr);
    pending = nullptr;
    if (otherOpen.load()) {
        WaitForCycleInFlight();
    } else if (keepStream && StreamHealthy(GetSoundAsio())) {
        WaitForCycleInFlight();
        streamIdle = true;
    } else {
        CloseStreamQuietly();
    }
    return 0;
}

void StartIfAttached(int side, const std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback,
                     SoundBufferCallback& pending)
{
    CSoundAsio& s = GetSoundAsio();
    if (!open.load()) return;
    if (pending) {
        // A side taken up on the idle stream: the output begins where the run placed it (a
        // pause after the last tone's end), and an input that joined before it begins there too.
        if (side == 0) {
            playRunStart = scheduledStart;
            scheduledStart = -1;
        }
        BeginSide(side);
        callback.store(pending, std::memory_order_release);
        pending = nullptr;
        if (side == 0 && playRunStart >= 0 && recordOpen.load()) placedRecord.Begin(playRunStart);
    }
    if (s.IsStreamRunning()) return;
    try {
        s.StartStream();
        startError.clear();
    } catch (const CSoundErrorEx& e) {
        startError = e.GetMessage();
    }
}

} // namespace

void AsioSetDevice(const std::string& serverName, int inputFirstChannel, int outputFirstChannel)
{
    // A stream kept idle for the last run belongs to the server chosen before, and so does
    // the client held there.
    CloseIdleStream();
    if (serverName != driverName && !playOpen.load() && !recordOpen.load()) GetSoundAsio().LeaveServer();
    driverName = serverName;
    inputFirst = inputFirstChannel;
    outputFirst = outputFirstChannel;
}

int AsioOpenPlay(int channels, int, int rate, SoundBufferCallback callback)
{
    return Attach(0, playOpen, playCallback, playPending, recordOpen, channels, rate, callback);
}

int AsioOpenRecord(int channels, int, int rate, SoundBufferCallback callback)
{
    return Attach(1, recordOpen, recordCallback, recordPending, playOpen, channels, rate, callback);
}

int AsioClosePlay() { return Detach(0, playOpen, playCallback, playPending, recordOpen); }
int AsioCloseRecord() { return Detach(1, recordOpen, recordCallback, recordPending, playOpen); }

int AsioStartPlay()
{
    StartIfAttached(0, playOpen, playCallback, playPending);
    return 0;
}

int AsioStartRecord()
{
    StartIfAttached(1, recordOpen, recordCallback, recordPending);
    return 1;
}

bool AsioPlayContinuesStream() { return playOpen.load() && playTakenUp; }

void AsioNotePlayToneEnd(long long frame) { notedToneEnd = frame; }

bool AsioPlayStartPlacedByFrames()
{
    return keepStream && !playOpen.load() && toneEnd >= 0 && StreamHealthy(GetSoundAsio());
}

void AsioSchedulePlayStart(long long framesAfterToneEnd)
{
    scheduledStart = std::max(toneEnd, 0LL) + std::max(framesAfterToneEnd, 0LL);
}

long long AsioGetPlayFramesFilled() { return playOpen.load() ? std::max(placedPlay.FilledEnd(), 0LL) : 0; }

void AsioKeepStream(bool keep)
{
    keepStream = keep;
    if (!keep) CloseIdleStream();
}

void AsioCloseIdleStream() { CloseIdleStream(); }

void AsioShutdown()
{
    AsioKeepStream(false);
    if (playOpen.load()) AsioClosePlay();
    if (recordOpen.load()) AsioCloseRecord();
    GetSoundAsio().LeaveServer();
}

bool AsioCloseKeepsStream() { return keepStream && StreamHealthy(GetSoundAsio()); }

static int StopIfAlone(const std::atomic<int>& otherOpen)
{
    CSoundAsio& s = GetSoundAsio();
    if (!otherOpen.load() && s.IsStreamRunning()) {
        try {
            s.StopStream();
        } catch (const CSoundErrorEx&) {
        }
    }
    return 0;
}

int AsioStopPlay() { return StopIfAlone(recordOpen); }
int AsioStopRecord() { return StopIfAlone(playOpen); }
int AsioIsPlayOpen() { return playOpen.load(); }
int AsioIsRecordOpen() { return recordOpen.load(); }
int AsioGetBufferFrames() { return bufferFrames; }
int AsioGetLatency()
{
    // The open stream's, read when first asked; after the close, the last stream's.
    CSoundAsio& s = GetSoundAsio();
    if (s.IsStreamOpen()) {
        try {
            latency = static_cast<int>(s.GetStreamLatency());
        } catch (const CSoundErrorEx&) {
        }
    }
    return latency;
}

std::string AsioGetErrorText()
{
    // A start failure is caught here (the start results are fixed) and shown like any
    // other stream error.
    CSoundAsio& s = GetSoundAsio();
    if (s.ServerLost()) return s.CurrentErrorText();
    if (!startError.empty()) return startError;
    return s.CurrentErrorText();
}

int AsioQueryFormat(int, int, int, int) { return 0; }

bool AsioStreamAnswers()
{
    CSoundAsio& s = GetSoundAsio();
    return !s.IsStreamRunning() || s.NextCycleCame();
}

int AsioGetDriverCount() { return static_cast<int>(GetSoundAsio().GetDeviceCount()); }
