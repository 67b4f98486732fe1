// audio/WaveLayer.cpp — the wave layer over a PCM backend (ALSA by default).
#include "audio/WaveLayer.h"

#include "audio/SoundEngine.h"
#include "platform/PcmDevice.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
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

void SetError(const std::string& prefix, int error)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    errorText = prefix + Backend().ErrorText(error);
    if (errorText.size() > 335) errorText.resize(335);
}

void SetWholeError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    errorText = text;
}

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
    int lastError = 0;
    std::atomic<int> refilled{0};
    int grantedPeriod = 0;
    int grantedBuffer = 0;
};

Direction output(false);
Direction input(true);

int BytesPerSample(int format) { return format == 5 ? 4 : format; }

bool ValidFormat(int channels, int format, int rate)
{
    return channels > 0 && rate > 0 && format >= 2 && format <= 5;
}

// The worker: moves the oldest queued buffer to or from the device (waiting at most
// 100 ms at a time, so a close is noticed promptly), puts it on the done list, then hands
// every done buffer to the engine callback and queues it again while the callback wants.
void Worker(Direction* d)
{
    d->alive.store(1, std::memory_order_release);
    int current = -1;
    int offset = 0;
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
        const int frameBytes = d->bufferBytes / d->frames;
        int moved = d->device->Transfer(d->buffers[current].data() + offset * frameBytes,
                                        d->frames - offset, 100);
        if (d->device->TakeXrun() && d->capture)
            SoundNotifyDeviceOverrun();
        if (moved < 0) {
            // The device failed: no more buffers circulate until the next start.
            d->started.store(0, std::memory_order_release);
            continue;
        }
        offset += moved;
        d->position.fetch_add(moved, std::memory_order_relaxed);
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

// Stops the worker (it notices within one bounded wait) and releases the device.
void Shutdown(Direction& d)
{
    d.started.store(0, std::memory_order_release);
    d.open.store(0, std::memory_order_release);
    d.wake.notify_all();
    if (d.worker.joinable())
        d.worker.join();
    if (d.device)
        d.device->Close();
    d.device.reset();
    d.buffers.clear();
    d.refilled.store(0);
}

int Open(Direction& d, int channels, int format, int rate, SoundBufferCallback callback)
{
    const char* queryPrefix = d.capture ? "waveInQuerry" : "waveOutQuerry";
    const char* openPrefix = d.capture ? "waveInOpen: " : "waveOutOpen";
    if (d.open.load())
        Shutdown(d);
    d.channels = channels;
    d.format = format;
    d.callback = callback;
    d.frames = config.bufferFrames;
    d.bufferBytes = config.bufferFrames * BytesPerSample(format) * channels;
    if (!ValidFormat(channels, format, rate)) {
        d.lastError = 1;
        return 1;
    }
    PcmFormatSpec wanted{channels, format, rate};
    int device = d.capture ? config.inputDevice : config.outputDevice;
    if (int err = Backend().Query(device, d.capture, wanted); err != 0) {
        SetError(queryPrefix, err);
        d.lastError = err < 0 ? -err : err;
        return d.lastError;
    }
    d.device = Backend().CreateDevice();
    d.grantedPeriod = config.bufferFrames;
    d.grantedBuffer = config.bufferFrames * config.bufferCount;
    if (int err = d.device->Open(device, d.capture, wanted, d.grantedPeriod, d.grantedBuffer); err != 0) {
        SetError(openPrefix, err);
        d.device.reset();
        d.lastError = err < 0 ? -err : err;
        return d.lastError;
    }
    try {
        d.buffers.assign(config.bufferCount, std::vector<unsigned char>(d.bufferBytes, 0));
    } catch (const std::bad_alloc&) {
        d.device->Close();
        d.device.reset();
        d.buffers.clear();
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

int Close(Direction& d)
{
    if (!d.open.load())
        return 0;
    Shutdown(d);
    return 0;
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
    return errorText;
}

int WdmGetNumInputDevices() { return Backend().DeviceCount(true); }
int WdmGetNumOutputDevices() { return Backend().DeviceCount(false); }

static int Query(bool capture, int channels, int format, int rate)
{
    PcmFormatSpec wanted{channels, format, rate};
    int device = capture ? config.inputDevice : config.outputDevice;
    int err = Backend().Query(device, capture, wanted);
    if (err == 0) return 0;
    SetError(capture ? "waveInQuerry" : "waveOutQuerry", err);
    return err < 0 ? -err : err;
}

int WdmQueryOutputFormat(int channels, int format, int rate, int) { return Query(false, channels, format, rate); }
int WdmQueryInputFormat(int channels, int format, int rate, int) { return Query(true, channels, format, rate); }

int WdmOpenPlay(int channels, int format, int rate, SoundBufferCallback callback, int)
{
    return Open(output, channels, format, rate, callback);
}

int WdmStartPlay()
{
    Direction& d = output;
    // A start without an open device fails with the open's code (0 would read as started).
    if (!d.open.load())
        return d.lastError != 0 ? d.lastError : 1;
    if (d.lastError != 0)
        return 0;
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
    return Open(output, desc.channels, format, desc.rate, callback);
}

int WdmResetPlay() { return Halt(output, "WaveOutReset: "); }

long long WdmGetPlayPosition() { return output.open.load() ? output.position.load() : 0; }

int WdmIsPlayOpen() { return output.open.load(); }
int WdmClosePlay() { return Close(output); }

int WdmOpenRecord(int channels, int format, int rate, SoundBufferCallback callback, int)
{
    return Open(input, channels, format, rate, callback);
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
int WdmCloseRecord() { return Close(input); }

void WdmGetGrantedFrames(bool capture, int& periodFrames, int& bufferFrames)
{
    const Direction& d = capture ? input : output;
    periodFrames = d.grantedPeriod;
    bufferFrames = d.grantedBuffer;
}

void WdmSetBackend(PcmBackend* b) { backend = b; }
