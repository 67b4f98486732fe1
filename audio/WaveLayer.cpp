// audio/WaveLayer.cpp — the wave layer over a PCM backend (ALSA by default).
#include "audio/WaveLayer.h"

#include "audio/ServerRateWarning.h"
#include "audio/SoundEngine.h"
#include "audio/TransferWatch.h"
#include "platform/PcmDevice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Config {
    int extensible = 1;
    int callbackMode = 4;
    int bufferFrames = 4096;
    int bufferCount = 8;
    int outputDevice = 0;
    int inputDevice = 0;
};
Config config;
PcmBackend* backend = nullptr;

std::mutex errorMutex;
std::string errorText;

PcmBackend& Backend() { return backend ? *backend : AlsaPcmBackend(); }

// Device results are 0 or a negative error number; the layer's codes are positive.
int Code(int error) { return error < 0 ? -error : error; }

// Small fixed ring of buffer indices (the buffers given to the device, the done list).
struct IndexRing {
    std::vector<int> slots;
    int head = 0;
    int count = 0;
    void Reset(int capacity) { slots.assign(capacity, 0); head = count = 0; }
    bool Empty() const { return count == 0; }
    void Push(int i) { slots[(head + count++) % slots.size()] = i; }
    int Pop() { int i = slots[head]; head = (head + 1) % slots.size(); --count; return i; }
};

struct Direction {
    explicit Direction(bool isCapture) : capture(isCapture) {}
    const bool capture;
    std::unique_ptr<PcmDevice> device;
    std::atomic<int> open{0};
    std::atomic<int> started{0};
    std::atomic<int> alive{0};
    // Cleared when the callback returns 0: buffers already given to the device still go
    // out, but none is handed to the callback or queued again until the next start.
    std::atomic<int> feeding{0};
    // Set by the worker, under `cs`, when it has seen the direction stopped and is out of
    // the device: only then may a reset drop the device's data.
    std::atomic<int> parked{1};
    std::atomic<long long> position{0}; // frames moved to or from the device since the start
    // Output: the frames handed to the callback since the start, in the order the device
    // plays them, and what the device had played at a moment the worker last asked it
    // (playedKnown 0 until it has told, -1 when it cannot).
    std::atomic<long long> filled{0};
    long long played = 0;                       // under `cs`
    TransferWatch::Clock::time_point playedAt;  // under `cs`
    std::atomic<int> playedKnown{0};
    // The time the worker has spent in the device's transfers, and when the one under way
    // began (0 when none is): how long the device kept this side waiting.
    std::atomic<long long> inTransfersNs{0};
    std::atomic<long long> transferBeganNs{0};
    int channels = 0;
    int format = 0;
    int frames = 0;
    int bufferBytes = 0;
    std::vector<std::vector<unsigned char>> buffers;
    SoundBufferCallback callback = nullptr;
    std::mutex cs;               // guards the done list and the queue to the device
    IndexRing toDevice;          // buffers the device is given, oldest first
    IndexRing done;              // buffers the device has finished with
    std::condition_variable wake;
    std::thread worker;
    std::atomic<int> lastError{0};
    // A failed transfer, left by the worker for the error text (the device's result, 0
    // when none waits) and its place among the failures of both directions.
    std::atomic<int> transferFault{0};
    std::atomic<unsigned> transferFaultOrder{0};
    std::atomic<int> refilled{0};
    // Counts the starts, so that the worker judges each run of the device from its start.
    std::atomic<unsigned> runs{0};
    int rate = 0;
    std::string deviceName; // for the text that tells the device was lost
    int grantedPeriod = 0;
    int grantedBuffer = 0;
};

Direction output(false);
Direction input(true);
std::atomic<unsigned> transferFaultCount{0};

// A device lost ends the run of both directions with one message: the first direction
// lost tells it, and its text stays the layer's text until the loss is shown.
std::atomic<Direction*> lostDirection{nullptr};
std::atomic<int> lostError{0};
std::atomic<bool> lossUnshown{false};

const char* TransferPrefix(const Direction& d) { return d.capture ? "waveInAddBuffer:" : "waveOutWrite:"; }

// Under errorMutex.
void WriteErrorLocked(const char* prefix, int error)
{
    errorText = prefix + Backend().ErrorText(error);
    if (errorText.size() > 335) errorText.resize(335);
}

// Under errorMutex: the transfer failures the workers left, oldest first, so that the
// text ends with the last failure of either direction.
void TakeTransferFaultsLocked()
{
    struct Fault {
        unsigned order;
        const char* prefix;
        int error;
    };
    Fault faults[2] = {};
    int n = 0;
    for (Direction* d : {&output, &input}) {
        if (int error = d->transferFault.exchange(0, std::memory_order_acquire); error != 0)
            faults[n++] = {d->transferFaultOrder.load(std::memory_order_relaxed),
                           TransferPrefix(*d), error};
    }
    if (n == 2 && faults[1].order < faults[0].order)
        std::swap(faults[0], faults[1]);
    for (int i = 0; i < n; ++i)
        WriteErrorLocked(faults[i].prefix, faults[i].error);
}

void SetError(const char* prefix, int error)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    TakeTransferFaultsLocked();
    WriteErrorLocked(prefix, error);
}

void SetWholeError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    TakeTransferFaultsLocked();
    errorText = text;
}

// The generation the worker's messages carry: its direction's stream, the side's latest, since
// a close joins the worker before the side can open again.
std::uint32_t StreamOf(const Direction& d)
{
    return SoundSideGeneration(d.capture ? SoundSide::Input : SoundSide::Output);
}

// On the worker, when the device failed in a way no recovery mends: its direction stops
// circulating and the engine hears that the device is lost. Only atomics and the engine's
// real-time-safe post.
void LoseDevice(Direction& d, int error)
{
    d.started.store(0, std::memory_order_release);
    d.lastError.store(Code(error), std::memory_order_release);
    d.transferFaultOrder.store(transferFaultCount.fetch_add(1, std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
    d.transferFault.store(error, std::memory_order_release);
    Direction* none = nullptr;
    if (lostDirection.compare_exchange_strong(none, &d, std::memory_order_acq_rel)) {
        lostError.store(error, std::memory_order_relaxed);
        lossUnshown.store(true, std::memory_order_release);
        SoundNotifyServerLost(StreamOf(d));
    }
}

// A new run forgets a loss of the last: its message was shown or its window is gone.
void ForgetLoss()
{
    lostDirection.store(nullptr, std::memory_order_release);
    lossUnshown.store(false, std::memory_order_release);
}

bool IsXrun(int result) { return result == -EPIPE || result == -ESTRPIPE; }

long long Nanoseconds(TransferWatch::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// How long the device has kept `d` waiting in its transfers, the one under way included.
long long KeptWaitingNs(const Direction& d)
{
    const long long began = d.transferBeganNs.load(std::memory_order_acquire);
    const long long now = Nanoseconds(TransferWatch::Clock::now());
    return d.inTransfersNs.load(std::memory_order_acquire) + (began != 0 ? now - began : 0);
}

// A side that the device kept waiting past its block lost frames of a measurement when the
// device as a whole stood still under a capture: an input alone, or both sides kept waiting,
// the other for at least half that time. A side that waited only because the other was not
// served (a loopback whose input is what our own output wrote, on a busy machine), or an
// output with no capture under way, lost nothing measured. `otherMark` is the other side's
// KeptWaitingNs when this one last moved frames.
bool DeviceStoodStill(const Direction& d, long long otherMark, TransferWatch::Clock::duration stall)
{
    const Direction& other = d.capture ? output : input;
    const bool otherRuns = other.open.load(std::memory_order_acquire) &&
                           other.started.load(std::memory_order_acquire) &&
                           other.feeding.load(std::memory_order_acquire);
    if (!otherRuns) return d.capture;
    const long long stallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(stall).count();
    return 2 * (KeptWaitingNs(other) - otherMark) >= stallNs;
}

// On the worker, after frames went out: what the device has played of them by now.
void NotePlayed(Direction& d, long long position)
{
    if (d.playedKnown.load(std::memory_order_relaxed) < 0) return;
    long delay = 0;
    if (d.device->Delay(delay) != 0) {
        d.playedKnown.store(-1, std::memory_order_release);
        return;
    }
    std::lock_guard<std::mutex> lock(d.cs);
    d.played = position - delay;
    d.playedAt = TransferWatch::Clock::now();
    d.playedKnown.store(1, std::memory_order_release);
}

// The worker: moves the oldest queued buffer to or from the device (waiting at most
// 100 ms at a time, so a close is noticed promptly), puts it on the done list, then hands
// every done buffer to the engine callback and queues it again while the callback wants.
// Frames lost on the way (an xrun, a stall) are posted as an overrun; a device that fails
// for good is lost.
void Worker(Direction* d)
{
    d->alive.store(1, std::memory_order_release);
    int current = -1;
    int offset = 0;
    TransferWatch watch;
    long long otherMark = 0;
    unsigned run = d->runs.load(std::memory_order_acquire) - 1;
    while (d->open.load(std::memory_order_acquire)) {
        if (!d->started.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(d->cs);
            if (!d->started.load(std::memory_order_acquire)) {
                d->parked.store(1, std::memory_order_release);
                d->wake.notify_all();
                d->wake.wait_for(lock, std::chrono::milliseconds(100));
            }
            current = -1;
            offset = 0;
            continue;
        }
        if (current < 0) {
            std::lock_guard<std::mutex> lock(d->cs);
            if (!d->toDevice.Empty()) {
                current = d->toDevice.Pop();
                offset = 0;
            }
        }
        if (current < 0) {
            std::unique_lock<std::mutex> lock(d->cs);
            d->wake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        if (unsigned started = d->runs.load(std::memory_order_acquire); started != run) {
            run = started;
            watch.Start(d->frames, d->rate, d->capture);
        }
        const int frameBytes = d->bufferBytes / d->frames;
        const auto transferBegan = TransferWatch::Clock::now();
        d->transferBeganNs.store(Nanoseconds(transferBegan), std::memory_order_release);
        int moved = d->device->Transfer(d->buffers[current].data() + offset * frameBytes,
                                        d->frames - offset, 100);
        const auto took = TransferWatch::Clock::now() - transferBegan;
        d->inTransfersNs.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count(),
                                   std::memory_order_acq_rel);
        d->transferBeganNs.store(0, std::memory_order_release);
        if (IsXrun(moved)) {
            if (watch.Xrun() == TransferWatch::Verdict::Lost)
                LoseDevice(*d, moved);
            else if (int err = d->device->Recover(moved); err < 0)
                LoseDevice(*d, err);
            continue;
        }
        if (moved < 0) {
            LoseDevice(*d, moved);
            continue;
        }
        switch (watch.Moved(moved, took)) {
        case TransferWatch::Verdict::Gap: SoundNotifyDeviceOverrun(StreamOf(*d)); break;
        case TransferWatch::Verdict::Stall:
            if (DeviceStoodStill(*d, otherMark, watch.LastStall())) SoundNotifyDeviceOverrun(StreamOf(*d));
            break;
        default: break;
        }
        if (moved > 0)
            otherMark = KeptWaitingNs(d->capture ? output : input);
        offset += moved;
        const long long position = d->position.fetch_add(moved, std::memory_order_relaxed) + moved;
        if (!d->capture) NotePlayed(*d, position);
        if (offset < d->frames)
            continue;
        {
            std::lock_guard<std::mutex> lock(d->cs);
            d->done.Push(current);
        }
        current = -1;
        for (;;) {
            int index;
            {
                std::lock_guard<std::mutex> lock(d->cs);
                if (d->done.Empty()) break;
                index = d->done.Pop();
            }
            if (!d->feeding.load(std::memory_order_acquire))
                continue;
            // Counted before the callback fills the buffer: a fade it finishes there is
            // known to lie within what was filled as soon as the callback says so.
            if (!d->capture) d->filled.fetch_add(d->frames, std::memory_order_acq_rel);
            if (d->callback(d->buffers[index].data(), d->bufferBytes, d->channels, d->format)) {
                std::lock_guard<std::mutex> lock(d->cs);
                d->toDevice.Push(index);
            } else {
                d->feeding.store(0, std::memory_order_release);
            }
        }
    }
    d->alive.store(0, std::memory_order_release);
}

// Stops the worker: it notices within one bounded wait and leaves the device to us.
void StopWorker(Direction& d)
{
    d.started.store(0, std::memory_order_release);
    d.open.store(0, std::memory_order_release);
    d.wake.notify_all();
    if (d.worker.joinable())
        d.worker.join();
}

void ReleaseDevice(Direction& d)
{
    d.device.reset();
    d.buffers.clear();
    d.refilled.store(0);
}

// Channels, sample format and rate of the engine: what the buffers and the devices can
// take (the format record holds at most 65535 channels).
bool EngineFormat(int channels, int format, int rate)
{
    return channels > 0 && channels <= 0xFFFF && rate > 0 && format >= 2 && format <= 5;
}

int Open(Direction& d, const WaveFormatDesc& wave, int format, SoundBufferCallback callback)
{
    const char* queryPrefix = d.capture ? "waveInQuerry" : "waveOutQuerry";
    const char* openPrefix = d.capture ? "waveInOpen: " : "waveOutOpen";
    if (d.open.load()) {
        StopWorker(d);
        d.device->Close();
        ReleaseDevice(d);
    }
    const int channels = wave.channels;
    const int rate = wave.rate > INT_MAX ? 0 : static_cast<int>(wave.rate);
    // The other direction open means this one joins its run, and a loss it told.
    if (!(d.capture ? output : input).open.load())
        ForgetLoss();
    d.channels = channels;
    d.format = format;
    d.rate = rate;
    d.callback = callback;
    d.frames = config.bufferFrames;
    if (!IsValidWaveFormat(wave) || !EngineFormat(channels, format, rate)) {
        d.lastError = 1;
        return 1;
    }
    PcmFormatSpec wanted{channels, format, rate};
    int device = d.capture ? config.inputDevice : config.outputDevice;
    if (int err = Backend().Query(device, d.capture, wanted); err != 0) {
        SetError(queryPrefix, err);
        d.lastError = Code(err);
        return d.lastError;
    }
    WarnIfServerMayConvertRate(Backend(), device, d.capture, rate);
    d.deviceName = Backend().DeviceName(device, d.capture);
    d.device = Backend().CreateDevice();
    d.grantedPeriod = config.bufferFrames;
    d.grantedBuffer = config.bufferFrames * config.bufferCount;
    const int openError = d.device ? d.device->Open(device, d.capture, wanted, d.grantedPeriod, d.grantedBuffer)
                                   : -ENODEV;
    if (openError != 0) {
        SetError(openPrefix, openError);
        d.device.reset();
        d.lastError = Code(openError);
        return d.lastError;
    }
    // A buffer too large to address counts as one that cannot be allocated.
    const std::int64_t bytes = std::int64_t{config.bufferFrames} * WaveBytesPerSample(format) * channels;
    try {
        if (bytes > INT_MAX)
            throw std::bad_alloc();
        d.bufferBytes = static_cast<int>(bytes);
        d.buffers.assign(config.bufferCount, std::vector<unsigned char>(d.bufferBytes, 0));
    } catch (const std::bad_alloc&) {
        d.device->Close();
        ReleaseDevice(d);
        SetWholeError(d.capture ? "Not enough memory for recording buffers !"
                                : "Not enough memory for output buffers !");
        d.lastError = 1;
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(d.cs);
        d.toDevice.Reset(config.bufferCount);
        d.done.Reset(config.bufferCount);
    }
    // A successful open clears the direction's last error on both sides alike: a start
    // refuses to run after an error, so a stale one would leave every later start dead.
    d.lastError = 0;
    d.started.store(0);
    d.parked.store(1);
    d.position.store(0);
    d.refilled.store(0);
    d.open.store(1, std::memory_order_release);
    d.worker = std::thread(Worker, &d);
    return 0;
}

// Marks the direction started; under `cs` so the worker cannot park on a stale view.
void MarkStarted(Direction& d)
{
    std::lock_guard<std::mutex> lock(d.cs);
    d.parked.store(0, std::memory_order_release);
    d.runs.fetch_add(1, std::memory_order_acq_rel);
    d.started.store(1, std::memory_order_release);
}

// Stops the circulation, waits for the worker to leave the device (its transfers wait at
// most 100 ms), then stops the device and drops what it holds and what was queued. The
// direction stays open and not started; a failure is written with `prefix` and returned
// but not kept as the direction's last error, so the next start may still try.
int Halt(Direction& d, const char* prefix)
{
    if (!d.open.load())
        return 0;
    {
        std::unique_lock<std::mutex> lock(d.cs);
        d.started.store(0, std::memory_order_release);
        d.wake.notify_all();
        if (!d.wake.wait_for(lock, std::chrono::seconds(2), [&] { return d.parked.load() != 0; })) {
            SetError(prefix, -ETIMEDOUT);
            return ETIMEDOUT;
        }
        d.toDevice.Reset(static_cast<int>(d.buffers.size()));
        d.done.Reset(static_cast<int>(d.buffers.size()));
    }
    d.feeding.store(0);
    d.position.store(0);
    if (int err = d.device->Drop(); err != 0) {
        SetError(prefix, err);
        return err < 0 ? -err : err;
    }
    return 0;
}

// Stops the circulation and the device, then closes it. A failed stop is only written
// to the text; the result is the close's.
int Close(Direction& d, const char* resetPrefix, const char* closePrefix)
{
    if (!d.open.load())
        return 0;
    StopWorker(d);
    if (int err = d.device->Drop(); err != 0)
        SetError(resetPrefix, err);
    int result = 0;
    if (int err = d.device->Close(); err != 0) {
        SetError(closePrefix, err);
        result = Code(err);
        d.lastError = result;
    }
    ReleaseDevice(d);
    return result;
}

} // namespace

void WdmSetExtensibleFormat(int on) { config.extensible = on; }
void WdmSetCallbackMode(int mode)
{
    if (mode > 0) config.callbackMode = mode;
}
void WdmSetBufferFrames(int frames) { config.bufferFrames = frames < 512 ? 512 : frames; }
void WdmSetBufferCount(int count) { config.bufferCount = count < 2 ? 2 : count; }
int WdmGetBufferFrames() { return config.bufferFrames; }
int WdmGetBufferCount() { return config.bufferCount; }
void WdmSetInputDevice(int device) { config.inputDevice = device; }
void WdmSetOutputDevice(int device) { config.outputDevice = device; }
int WdmGetInputDevice() { return config.inputDevice; }
int WdmGetOutputDevice() { return config.outputDevice; }

std::string WdmGetErrorText()
{
    std::lock_guard<std::mutex> lock(errorMutex);
    TakeTransferFaultsLocked();
    if (lossUnshown.load(std::memory_order_acquire)) {
        const Direction& d = *lostDirection.load(std::memory_order_acquire);
        return "The sound device " + d.deviceName + " has stopped working (" + TransferPrefix(d) +
               Backend().ErrorText(lostError.load(std::memory_order_relaxed)) + ").";
    }
    return errorText;
}

bool WdmStreamLost() { return lossUnshown.load(std::memory_order_acquire); }
void WdmMarkLossShown() { lossUnshown.store(false, std::memory_order_release); }

int WdmGetNumInputDevices() { return Backend().DeviceCount(true); }
int WdmGetNumOutputDevices() { return Backend().DeviceCount(false); }

static int Query(bool capture, int channels, int format, int rate)
{
    PcmFormatSpec wanted{channels, format, rate};
    int device = capture ? config.inputDevice : config.outputDevice;
    int err = Backend().Query(device, capture, wanted);
    if (err == 0) return 0;
    SetError(capture ? "waveInQuerry" : "waveOutQuerry", err);
    return Code(err);
}

int WdmQueryOutputFormat(int channels, int format, int rate, int) { return Query(false, channels, format, rate); }
int WdmQueryInputFormat(int channels, int format, int rate, int) { return Query(true, channels, format, rate); }

int WdmOpenPlay(int channels, int format, int rate, SoundBufferCallback callback, int mask)
{
    return Open(output, BuildWaveFormat(channels, format, rate, mask, config.extensible != 0), format, callback);
}

int WdmStartPlay()
{
    Direction& d = output;
    // A start without an open device fails with the open's code, and one after a failed
    // transfer with the transfer's: 0 would read as started.
    if (!d.open.load())
        return d.lastError != 0 ? d.lastError.load() : 1;
    if (d.lastError != 0)
        return d.lastError;
    d.started.store(0);
    {
        std::lock_guard<std::mutex> lock(d.cs);
        d.toDevice.Reset(static_cast<int>(d.buffers.size()));
        d.done.Reset(static_cast<int>(d.buffers.size()));
    }
    if (!d.refilled.load())
        for (auto& buffer : d.buffers)
            d.callback(buffer.data(), d.bufferBytes, d.channels, d.format);
    {
        std::lock_guard<std::mutex> lock(d.cs);
        for (int i = 0; i < static_cast<int>(d.buffers.size()); ++i)
            d.toDevice.Push(i);
    }
    d.refilled.store(0);
    d.feeding.store(1);
    d.position.store(0);
    d.filled.store(static_cast<long long>(d.buffers.size()) * d.frames);
    d.playedKnown.store(0);
    MarkStarted(d);
    d.wake.notify_all();
    return 0;
}

int WdmRefillPlay()
{
    Direction& d = output;
    if (d.buffers.empty() || d.started.load())
        return 0;
    for (auto& buffer : d.buffers)
        d.callback(buffer.data(), d.bufferBytes, d.channels, d.format);
    d.refilled.store(1);
    return 1;
}

int WdmOpenPlayFormat(const WaveFormatDesc& desc, SoundBufferCallback callback)
{
    int format;
    if (desc.tag == kWaveFormatIeeeFloat ||
        (desc.tag == kWaveFormatExtensible && desc.subFormat == kWaveFormatIeeeFloat))
        format = 5;
    else if (desc.tag == kWaveFormatPcm || desc.tag == kWaveFormatExtensible)
        format = desc.bitsPerSample / 8;
    else {
        output.lastError = 1;
        return 1;
    }
    return Open(output, desc, format, callback);
}

int WdmResetPlay() { return Halt(output, "WaveOutReset: "); }

long long WdmGetPlayPosition() { return output.open.load() ? output.position.load() : 0; }

long long WdmGetPlayFramesFilled() { return output.open.load() ? output.filled.load() : 0; }

namespace {

// What the device has played by `now`, once it has told (playedKnown above 0).
long long PlayedBy(Direction& d, TransferWatch::Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(d.cs);
    // The device plays on in real time since it told, but never past what it was given.
    const double since = std::chrono::duration<double>(now - d.playedAt).count();
    return std::min(d.position.load(), d.played + static_cast<long long>(since * d.rate));
}

} // namespace

long long WdmGetPlayFramesPlayed()
{
    Direction& d = output;
    if (!d.open.load() || !d.started.load() || d.playedKnown.load(std::memory_order_acquire) <= 0) return -1;
    return PlayedBy(d, TransferWatch::Clock::now());
}

int WdmWaitPlayedThrough(long long frame, int timeoutMs)
{
    Direction& d = output;
    const auto until = TransferWatch::Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!d.open.load() || !d.started.load()) return 0;
        const int known = d.playedKnown.load(std::memory_order_acquire);
        if (known < 0) return -1;
        const auto now = TransferWatch::Clock::now();
        if (known > 0 && PlayedBy(d, now) >= frame) return 1;
        if (now >= until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int WdmIsPlayOpen() { return output.open.load(); }
int WdmClosePlay() { return Close(output, "WaveOutReset: ", "Cannot Close Out Device:"); }

int WdmOpenRecord(int channels, int format, int rate, SoundBufferCallback callback, int mask)
{
    return Open(input, BuildWaveFormat(channels, format, rate, mask, config.extensible != 0), format, callback);
}

int WdmStartRecord()
{
    Direction& d = input;
    if (d.lastError != 0 || !d.open.load())
        return 0;
    {
        std::lock_guard<std::mutex> lock(d.cs);
        d.toDevice.Reset(static_cast<int>(d.buffers.size()));
        d.done.Reset(static_cast<int>(d.buffers.size()));
        for (int i = 0; i < static_cast<int>(d.buffers.size()); ++i)
            d.toDevice.Push(i);
    }
    if (int err = d.device->Start(); err != 0) {
        SetError("waveInStart:", err);
        d.lastError = Code(err);
        d.started.store(0);
        return 0;
    }
    d.feeding.store(1);
    d.position.store(0);
    MarkStarted(d);
    d.wake.notify_all();
    return 1;
}

int WdmStopRecord() { return Halt(input, "Cannot stop WaveIn: "); }
int WdmResetRecord() { return Halt(input, "Cannot Reset WaveIn: "); }

long long WdmGetRecordPosition() { return input.open.load() ? input.position.load() : 0; }

int WdmIsRecordOpen() { return input.open.load(); }
int WdmCloseRecord() { return Close(input, "Cannot Reset WaveIn: ", "Cannot Close WaveIn: "); }

void WdmGetGrantedFrames(bool capture, int& periodFrames, int& bufferFrames)
{
    const Direction& d = capture ? input : output;
    periodFrames = d.grantedPeriod;
    bufferFrames = d.grantedBuffer;
}

void WdmSetBackend(PcmBackend* b) { backend = b; }
