// audio/AsioWrapper.cpp — the engine's primitives over the stream driver.
#include "audio/AsioWrapper.h"

#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"
#include "platform/JackClient.h"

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
// A side whose callback has returned 0 is not called again until it is opened anew, so
// finished sums stay as they are until the receiver closes.
std::atomic<int> playFinished{0};
std::atomic<int> recordFinished{0};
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
    SoundTellServerCycle(stream.MessageStream(), stream.CurrentCycle(), record != nullptr,
                         status != 0 && (play || record));
    if (play && !playFinished.load(std::memory_order_relaxed)) {
        if (!play(out, bufferBytes, channelCount, 5))
            playFinished.store(1, std::memory_order_relaxed);
    } else if (out) {
        std::memset(out, 0, bufferBytes);
    }
    if (record && !recordFinished.load(std::memory_order_relaxed)) {
        if (!record(in, bufferBytes, channelCount, 5))
            recordFinished.store(1, std::memory_order_relaxed);
    }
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
    return 0;
}

void CloseStreamQuietly()
{
    streamIdle = false;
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

int Attach(int side, std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback,
           SoundBufferCallback& pending, std::atomic<int>& finished, const std::atomic<int>& otherOpen,
           int channels, int rate, SoundBufferCallback cb)
{
    if (open.load()) {
        if (!otherOpen.load()) CloseStreamQuietly();
        open.store(0, std::memory_order_release);
        callback.store(nullptr, std::memory_order_release);
        pending = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    finished.store(0);
    if (otherOpen.load()) {
        if (!HasOrOpensSide(side)) return 1;
        callback.store(cb, std::memory_order_release);
        open.store(1, std::memory_order_release);
        return 0;
    }
    if (IdleStreamServes(GetSoundAsio(), channels, rate) && HasOrOpensSide(side)) {
        streamIdle = false;
        pending = cb;
        open.store(1, std::memory_order_release);
        return 0;
    }
    // Another server or other parameters, or a stream that went wrong while idle (its server
    // gone, its rate changed): it leaves, and the open goes to the server as it is now.
    CloseIdleStream();
    callback.store(cb, std::memory_order_release);
    int result = AsioOpenStream(side, channels, rate);
    if (result == 0) open.store(1, std::memory_order_release);
    return result;
}

int Detach(std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback, SoundBufferCallback& pending,
           const std::atomic<int>& otherOpen)
{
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

void StartIfAttached(const std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback,
                     SoundBufferCallback& pending)
{
    CSoundAsio& s = GetSoundAsio();
    if (!open.load()) return;
    if (pending) {
        callback.store(pending, std::memory_order_release);
        pending = nullptr;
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
    // A stream kept idle for the last run belongs to the server chosen before.
    CloseIdleStream();
    driverName = serverName;
    inputFirst = inputFirstChannel;
    outputFirst = outputFirstChannel;
}

int AsioOpenPlay(int channels, int, int rate, SoundBufferCallback callback)
{
    return Attach(0, playOpen, playCallback, playPending, playFinished, recordOpen, channels, rate, callback);
}

int AsioOpenRecord(int channels, int, int rate, SoundBufferCallback callback)
{
    return Attach(1, recordOpen, recordCallback, recordPending, recordFinished, playOpen, channels, rate, callback);
}

int AsioClosePlay() { return Detach(playOpen, playCallback, playPending, recordOpen); }
int AsioCloseRecord() { return Detach(recordOpen, recordCallback, recordPending, playOpen); }

int AsioStartPlay()
{
    StartIfAttached(playOpen, playCallback, playPending);
    return 0;
}

int AsioStartRecord()
{
    StartIfAttached(recordOpen, recordCallback, recordPending);
    return 1;
}

void AsioKeepStream(bool keep)
{
    keepStream = keep;
    if (!keep) CloseIdleStream();
}

void AsioCloseIdleStream() { CloseIdleStream(); }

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
