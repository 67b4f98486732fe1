// audio/AsioWrapper.cpp — the engine's primitives over the stream driver.
#include "audio/AsioWrapper.h"

#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"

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

int AsioDuplexCallback(void* out, void* in, unsigned, double, unsigned status, void*)
{
    SoundBufferCallback play = playOpen.load(std::memory_order_acquire)
                                   ? playCallback.load(std::memory_order_acquire) : nullptr;
    if (play && !playFinished.load(std::memory_order_relaxed)) {
        if (!play(out, bufferBytes, channelCount, 5))
            playFinished.store(1, std::memory_order_relaxed);
    } else if (out) {
        std::memset(out, 0, bufferBytes);
    }
    SoundBufferCallback record = recordOpen.load(std::memory_order_acquire)
                                     ? recordCallback.load(std::memory_order_acquire) : nullptr;
    if (record && !recordFinished.load(std::memory_order_relaxed)) {
        if (!record(in, bufferBytes, channelCount, 5))
            recordFinished.store(1, std::memory_order_relaxed);
    }
    if (status != 0)
        SoundNotifyDeviceOverrun();
    return 0;
}

int AsioOpenStream(int channels, int rate)
{
    CSoundAsio& s = GetSoundAsio();
    unsigned frames = rate > 48000 ? 1024 : 512;
    // The open finds the server by its name in the list as it reads it. With no server
    // chosen, the place past every list is refused as a server that has gone.
    const unsigned none = std::numeric_limits<unsigned>::max();
    SoundStreamParameters out{none, static_cast<unsigned>(channels), static_cast<unsigned>(outputFirst), driverName};
    SoundStreamParameters in{none, static_cast<unsigned>(channels), static_cast<unsigned>(inputFirst), driverName};
    SoundStreamOptions options;
    try {
        s.OpenStream(&out, &in, kSoundFloat32, static_cast<unsigned>(rate), &frames,
                     AsioDuplexCallback, nullptr, &options);
    } catch (const CSoundErrorEx&) {
        return 1;
    }
    bufferFrames = static_cast<int>(frames);
    latency = static_cast<int>(s.GetStreamLatency());
    channelCount = channels;
    bufferBytes = channels * bufferFrames * 4;
    return 0;
}

void CloseStreamQuietly()
{
    try {
        GetSoundAsio().CloseStream();
    } catch (const CSoundErrorEx&) {
    }
}

int Attach(std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback,
           std::atomic<int>& finished, const std::atomic<int>& otherOpen, int channels, int rate,
           SoundBufferCallback cb)
{
    if (open.load()) {
        if (!otherOpen.load()) CloseStreamQuietly();
        open.store(0, std::memory_order_release);
        callback.store(nullptr, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    finished.store(0);
    callback.store(cb, std::memory_order_release);
    if (otherOpen.load()) {
        open.store(1, std::memory_order_release);
        return 0;
    }
    int result = AsioOpenStream(channels, rate);
    if (result == 0) open.store(1, std::memory_order_release);
    return result;
}

int Detach(std::atomic<int>& open, std::atomic<SoundBufferCallback>& callback,
           const std::atomic<int>& otherOpen)
{
    open.store(0, std::memory_order_release);
    callback.store(nullptr, std::memory_order_release);
    if (!otherOpen.load()) CloseStreamQuietly();
    return 0;
}

void StartIfAttached(const std::atomic<int>& open)
{
    CSoundAsio& s = GetSoundAsio();
    if (!open.load() || s.IsStreamRunning()) return;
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
    driverName = serverName;
    inputFirst = inputFirstChannel;
    outputFirst = outputFirstChannel;
}

int AsioOpenPlay(int channels, int, int rate, SoundBufferCallback callback)
{
    return Attach(playOpen, playCallback, playFinished, recordOpen, channels, rate, callback);
}

int AsioOpenRecord(int channels, int, int rate, SoundBufferCallback callback)
{
    return Attach(recordOpen, recordCallback, recordFinished, playOpen, channels, rate, callback);
}

int AsioClosePlay() { return Detach(playOpen, playCallback, recordOpen); }
int AsioCloseRecord() { return Detach(recordOpen, recordCallback, playOpen); }

int AsioStartPlay()
{
    StartIfAttached(playOpen);
    return 0;
}

int AsioStartRecord()
{
    StartIfAttached(recordOpen);
    return 1;
}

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
int AsioGetLatency() { return latency; }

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

int AsioGetDriverCount() { return static_cast<int>(GetSoundAsio().GetDeviceCount()); }
