// audio/WaveLayer.cpp — the wave layer over a PCM backend (ALSA by default).
#include "audio/WaveLayer.h"

#include "audio/ServerRateWarning.h"
#include "audio/SoundEngine.h"
#include "audio/DeviceClock.h"
#include "audio/WaveDirectionLife.h"
#include "audio/FrameClockWatch.h"
#include "audio/TransferPacer.h"
#include "audio/TransferWatch.h"
#include "platform/PcmDevice.h"
#include "platform/RealtimeThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Config {
    // While set (a stepped run), a direction that its caller closes stays open and running
    // on its device for the next open to take up.
    bool keepStreams = false;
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
    // Where the direction stands for its caller (caller's thread only, under cs), and its copy
    // for the worker and the readers; both written only by Become. Whether a device is open,
    // circulates, is held by a caller or kept are all read from the copy.
    WaveLife life;
    std::atomic<WaveLife> published{WaveLife{}};
    // Set by the worker alone when its device failed for good: the circulation stops at once,
    // whatever the state (see WaveDirectionLife.h); cleared as the next device opens.
    std::atomic<bool> lost{false};
    std::atomic<int> alive{0};

    // The worker's progress within one run, reset by Become on the transitions that begin one.
    // `feeding`: the caller's callback has not ended its run (cleared when it returns 0:
    // buffers already given to the device still go out, but none is handed to the callback or
    // queued again until the next start). `flowing`: frames have flowed through the device since
    // its start (an output past its first fill). `active`, `activeFrom` (kept only, below):
    // whose callback takes the frames, from which frame of the count on.
    std::atomic<int> feeding{0};
    std::atomic<int> flowing{0};
    // Set by the worker, under `cs`, when it has seen the direction stopped and is out of
    // the device: only then may a reset drop the device's data.
    std::atomic<int> parked{1};
    std::atomic<long long> position{0}; // frames moved to or from the device since the start
    // Output: the frames handed to the callback since the start, in the order the device
    // plays them, and what the device had played at a moment the worker last asked it
    // (playedKnown 0 until it has told, -1 when it cannot: the clock then holds what it took,
    // when).
    std::atomic<long long> filled{0};
    DeviceClock playedClock;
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
    // Output, caller's thread: its caller asked that a fresh start of its kept device hold the
    // first frame until an input starts (WdmPlayStartsWithRecord).
    bool startsWithRecord = false;

    // A kept direction (opened while streams are kept) stays open on its device when its
    // caller closes it: no caller holds it then (Idle), and the device runs on, the output playing silence
    // and the input read and let go, until the next open takes it up or keeping ends. Its
    // frames count on through every caller: `counted` numbers them in the order they play or
    // were captured, and a caller's callback takes them from `activeFrom` on, an output's
    // buffer filled just before it goes to the device (so that a start can still be placed
    // one block ahead of the device), an input's handed on after it was read.
    int deviceNumber = -1;
    SoundBufferCallback active = nullptr;  // under cs
    long long activeFrom = 0;              // under cs
    long long counted = 0;                 // under cs
    bool inCallback = false;               // under cs: the worker is in `active`
    std::condition_variable calledBack;
    // Output: where the last caller's tone ended (the end of its fade when it told one, else
    // where it closed), the start asked for the next caller, and the frame the current one
    // began at; all under cs.
    long long toneEnd = -1;
    long long notedToneEnd = -1;
    long long scheduledStart = -1;
    long long lastStart = 0;
    // Input: what the device had captured at a moment the worker last asked it.
    DeviceClock capturedClock;
    std::atomic<int> capturedKnown{0};
};
static_assert(std::atomic<WaveLife>::is_always_lock_free, "the worker reads the life in its real-time path");

Direction output(false);
Direction input(true);

WaveLife Seen(const Direction& d) { return d.published.load(std::memory_order_acquire); }
bool DeviceOpen(const Direction& d) { return HasDevice(Seen(d).state); }
bool CallerHolds(const Direction& d) { return HeldByCaller(Seen(d).state); }
bool Kept(const Direction& d) { return Seen(d).kept; }
bool Circulating(const Direction& d)
{
    return Circulates(Seen(d).state, d.lost.load(std::memory_order_acquire));
}
// A kept direction whose device circulates with a caller holding it (running, or waiting for
// its start).
bool KeptAndRunningForCaller(const Direction& d)
{
    const WaveLife life = Seen(d);
    return life.kept && HeldByCaller(life.state) && Circulates(life.state, d.lost.load(std::memory_order_acquire));
}

// How a transition is made: `runsOn` for a halt or a close of a kept device that may run on
// (NextWaveLife), `activeFrom` for a start of a kept direction (the frame of its count from
// which the caller's callback takes its frames).
struct Step {
    bool runsOn = false;
    long long activeFrom = 0;
};

// The one place a direction's life changes, under d.cs: what its worker and the readers see
// follows it, and the worker's progress starts afresh with each run. Under cs, so that the
// worker, which parks under cs when it sees its direction not circulating, sees a new run whole.
void Become(Direction& d, WaveLifeEvent event, Step step = {})
{
    const WaveLife from = d.life;
    d.life = NextWaveLife(from, event, step.runsOn);
    const WaveLifeState to = d.life.state;
    if (event == WaveLifeEvent::OpenedAfresh || event == WaveLifeEvent::OpenedKept) {
        // A new device: nothing of the last one's run, nor its loss, holds for it.
        d.lost.store(false, std::memory_order_release);
        d.feeding.store(0, std::memory_order_release);
        d.flowing.store(0, std::memory_order_release);
        d.position.store(0);
        d.active = nullptr;
        d.counted = 0;
    }
    if (from.state == WaveLifeState::Opened && to == WaveLifeState::Running) {
        // The device starts: a run of its own, which the worker judges from here.
        d.feeding.store(1, std::memory_order_release);
        d.flowing.store(0, std::memory_order_release);
        d.position.store(0);
        d.counted = 0;
        d.parked.store(0, std::memory_order_release);
        d.runs.fetch_add(1, std::memory_order_acq_rel);
    }
    if (event == WaveLifeEvent::Started && d.life.kept && to == WaveLifeState::Running) {
        // A caller's run begins, on a fresh device or one running on: its callback takes over
        // (a start again while it runs leaves a callback that ended as it was).
        if (from.state != WaveLifeState::Running) d.active = d.callback;
        d.activeFrom = step.activeFrom;
    }
    d.published.store(d.life, std::memory_order_release);
}

// Become, taking cs for it.
void BecomeLocking(Direction& d, WaveLifeEvent event, Step step = {})
{
    std::lock_guard<std::mutex> lock(d.cs);
    Become(d, event, step);
}
std::atomic<unsigned> transferFaultCount{0};

// The start of a kept output's caller held until the input starts (WdmPlayStartsWithRecord).
constexpr long long kAwaitingRecord = LLONG_MAX;

// What a wait for a device to play what it holds allows beyond that, for its scheduling.
constexpr int kPlayOutAllowanceMs = 250;

// A device lost ends the run of both directions with one message: the first direction
// lost tells it, and its text stays the layer's text until the loss is shown.
std::atomic<Direction*> lostDirection{nullptr};
std::atomic<int> lostError{0};
// The error of a device that moved no frame for TransferWatch::kSilentLimit: it does not answer.
constexpr int kNotAnswering = -ETIMEDOUT;
// The error of a device that kept moving frames faster than its rate for TransferPacer::kFastLimit.
constexpr int kFasterThanRate = -ERANGE;
std::atomic<int> lostWord{0}; // kNotAnswering, kFasterThanRate, or 0 for the device's own error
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
    d.lost.store(true, std::memory_order_release);
    d.lastError.store(Code(error), std::memory_order_release);
    d.transferFaultOrder.store(transferFaultCount.fetch_add(1, std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
    d.transferFault.store(error, std::memory_order_release);
    Direction* none = nullptr;
    if (lostDirection.compare_exchange_strong(none, &d, std::memory_order_acq_rel)) {
        lostError.store(error, std::memory_order_relaxed);
        lostWord.store(error == kNotAnswering || error == kFasterThanRate ? error : 0, std::memory_order_relaxed);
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
    // A side kept running for no caller, or that has not begun to flow, measures nothing.
    const bool otherRuns = CallerHolds(other) && Circulating(other) && other.feeding.load(std::memory_order_acquire) &&
                           other.flowing.load(std::memory_order_acquire);
    if (!otherRuns) return d.capture;
    const long long stallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(stall).count();
    return 2 * (KeptWaitingNs(other) - otherMark) >= stallNs;
}

// What the device has moved at a moment, as the frame clock judges it: the frames it has
// played, or captured (read or not), and when it had (0 when the moment is not known well
// enough to judge a loss by). `clockNs` is the moment the device's clock takes it at.
struct DeviceReading {
    bool told = false;
    long long frames = 0;
    long long atNs = 0;
    long long clockNs = 0;
};

// The cycle in which a device moves its frames, and so loses them: its period, but a sound
// server's graph runs a cycle of its own, 1024 frames unless set otherwise, and often shorter
// than the period its plugin grants (a plugin asked for 4096 frames leaves PipeWire's graph at
// 2048), so a lost cycle of the graph is judged against no more than that.
constexpr int kServerCycleFrames = 1024;

int FrameClockCycle(const Direction& d) { return std::min(d.grantedPeriod, kServerCycleFrames); }

// A reading whose delay took longer than this to ask is not placed in time: the scheduler
// took the worker away between the clock and the device.
constexpr long long kLongestReadingNs = 2'000'000;

// A device's own stamp of its delay is taken where it lies on the steady clock near the
// question: a period or so before it at most (a card stamps its last pointer update). One on
// another clock, or none, is not.
constexpr long long kOldestStampNs = 1'000'000'000;

bool StampOnSteadyClock(long long stampNs, long long askedNs, long long answeredNs)
{
    return stampNs > 0 && stampNs >= askedNs - kOldestStampNs && stampNs <= answeredNs;
}

// On the worker: the device's delay (what it still holds to play, or has captured and not
// read), with the moment it stood so: the device's own stamp, else the steady clock read as it
// answered; `told` false when the device cannot tell.
DeviceReading ReadDelay(Direction& d, long& delay)
{
    DeviceReading reading;
    long long stampNs = 0;
    const long long askedNs = Nanoseconds(TransferWatch::Clock::now());
    reading.told = d.device->DelayAt(delay, stampNs) == 0;
    const long long answeredNs = Nanoseconds(TransferWatch::Clock::now());
    if (reading.told && StampOnSteadyClock(stampNs, askedNs, answeredNs)) {
        reading.atNs = reading.clockNs = stampNs;
        return reading;
    }
    reading.atNs = reading.clockNs = answeredNs;
    if (reading.told && answeredNs - askedNs > kLongestReadingNs)
        reading.atNs = 0; // told, but not placed in time
    return reading;
}

// On the worker, after frames went out: what the device has played of them by now.
DeviceReading NotePlayed(Direction& d, long long position)
{
    // A device that cannot tell what it holds is placed by what it took, when it took it.
    if (d.playedKnown.load(std::memory_order_relaxed) < 0) {
        d.playedClock.Note(position, Nanoseconds(TransferWatch::Clock::now()));
        return {};
    }
    long delay = 0;
    DeviceReading reading = ReadDelay(d, delay);
    if (!reading.told) {
        d.playedClock.Note(position, reading.clockNs);
        d.playedKnown.store(-1, std::memory_order_release);
        return reading;
    }
    reading.frames = position - delay;
    d.playedClock.Note(reading.frames, reading.clockNs);
    d.playedKnown.store(1, std::memory_order_release);
    return reading;
}

// On the worker, after frames came in: what the device has captured by now. A device that
// cannot tell is taken to hold nothing unread (the worker reads as soon as frames come).
DeviceReading NoteCaptured(Direction& d, long long position)
{
    long delay = 0;
    DeviceReading reading = ReadDelay(d, delay);
    reading.frames = position + (reading.told ? delay : 0);
    d.capturedClock.Note(reading.frames, reading.clockNs);
    d.capturedKnown.store(reading.told ? 1 : -1, std::memory_order_release);
    return reading;
}

// On the worker of a kept direction, for buffer `index`, the next `frames` of its count: the
// active callback takes the buffer from its first frame on (its offset in the buffer is
// returned through `offset`). False, and the buffer left as it is, while no callback is active
// or its first frame lies beyond the buffer. A callback that ends (returns 0) is called no more.
// `counted` runs before the callback, as it fills or takes the buffer.
template <class Counted>
bool ServeKeptBuffer(Direction& d, int index, int& offset, Counted counted)
{
    SoundBufferCallback callback = nullptr;
    long long first = 0;
    {
        std::lock_guard<std::mutex> lock(d.cs);
        first = d.counted;
        d.counted += d.frames;
        if (d.active && d.activeFrom < first + d.frames && d.feeding.load(std::memory_order_acquire)) {
            callback = d.active;
            offset = static_cast<int>(std::max(d.activeFrom - first, 0LL));
            d.inCallback = true;
        }
    }
    counted(first + d.frames);
    if (!callback)
        return false;
    const int frameBytes = d.bufferBytes / d.frames;
    unsigned char* buffer = d.buffers[index].data() + offset * frameBytes;
    const bool goesOn = callback(buffer, (d.frames - offset) * frameBytes, d.channels, d.format) != 0;
    std::lock_guard<std::mutex> lock(d.cs);
    d.inCallback = false;
    if (!goesOn)
        d.active = nullptr;
    d.calledBack.notify_all();
    return goesOn;
}

// A kept output's buffer, just before it goes to the device: the active callback's frames from
// its first on, silence before that, while none is active, and after one that ended.
void FillKeptOutput(Direction& d, int index)
{
    int offset = d.frames;
    // Counted before the callback fills the buffer, as the other outputs count theirs: a fade
    // it finishes there is known to lie within what was filled as soon as the callback says so.
    const bool filled =
        ServeKeptBuffer(d, index, offset, [&](long long through) { d.filled.store(through, std::memory_order_release); });
    const int frameBytes = d.bufferBytes / d.frames;
    unsigned char* buffer = d.buffers[index].data();
    std::memset(buffer, 0, static_cast<std::size_t>(offset) * frameBytes);
    if (!filled)
        std::memset(buffer + offset * frameBytes, 0, static_cast<std::size_t>(d.frames - offset) * frameBytes);
}

// A kept input's buffer, after it was read: the active callback takes its frames from its
// first on; the others are let go.
void HandOnKeptInput(Direction& d, int index)
{
    int offset = 0;
    ServeKeptBuffer(d, index, offset, [](long long) {});
}

// Takes the callback away from a kept direction: once this returns, the worker no longer
// calls it. Under cs, held by `lock`.
void DetachKeptLocked(Direction& d, std::unique_lock<std::mutex>& lock)
{
    d.active = nullptr;
    d.calledBack.wait(lock, [&] { return !d.inCallback; });
}

// What a direction's device may move ahead of its rate: all it buffers (an output's first
// writes fill it at once), a couple of periods that a sound server's plugin hands on to its
// graph besides, and a tenth of a second for a server's first cycles, which take what they can.
long long FramesAheadAllowed(const Direction& d)
{
    return static_cast<long long>(d.grantedBuffer) + 2LL * d.grantedPeriod + d.rate / 10;
}

double PacedRate(const Direction& d) { return d.rate * d.device->ClockSpeed(); }

// On the worker: waits until `until`, when a device that moved its frames far sooner than its
// rate lets them due. A stop, a close or a new start ends the wait at once; the wait is bounded
// as a transfer's is, so that a close is noticed promptly either way.
void WaitForPace(Direction& d, TransferPacer::Clock::time_point until, unsigned run)
{
    std::unique_lock<std::mutex> lock(d.cs);
    for (;;) {
        if (!Circulating(d) || d.runs.load(std::memory_order_acquire) != run)
            return;
        const auto now = TransferPacer::Clock::now();
        if (now >= until) return;
        d.wake.wait_for(lock, std::min<TransferPacer::Clock::duration>(until - now, std::chrono::milliseconds(100)));
    }
}

// The worker: moves the oldest queued buffer to or from the device (waiting at most
// 100 ms at a time, so a close is noticed promptly), puts it on the done list, then hands
// every done buffer to the engine callback and queues it again while the callback wants.
// Frames lost on the way (an xrun, a stall) are posted as an overrun; a device that fails
// for good is lost. A device that takes or gives frames far sooner than its rate is waited
// for, and lost when it keeps doing so.
void Worker(Direction* d)
{
    // A sound server's plugin drops whole periods of a client that comes late, and tells no
    // xrun: under a busy machine this thread must come first.
    RaiseThreadToRealtime(kAudioTransferPriority);
    d->alive.store(1, std::memory_order_release);
    int current = -1;
    int offset = 0;
    TransferWatch watch;
    // Judges the frames against the device's clock once the direction flows; a device that
    // cannot tell what it holds is judged by its stalls instead.
    FrameClockWatch frameClock;
    bool clockTold = false;
    TransferPacer pacer;
    TransferPacer::Clock::time_point pacedUntil{};
    long long otherMark = 0;
    unsigned run = d->runs.load(std::memory_order_acquire) - 1;
    // Kept or not for the whole of the device's life, which this worker's spans.
    const bool kept = Kept(*d);
    while (DeviceOpen(*d)) {
        if (!Circulating(*d)) {
            std::unique_lock<std::mutex> lock(d->cs);
            if (!Circulating(*d)) {
                d->parked.store(1, std::memory_order_release);
                d->wake.notify_all();
                d->wake.wait_for(lock, std::chrono::milliseconds(100));
            }
            current = -1;
            offset = 0;
            continue;
        }
        if (current < 0) {
            {
                std::lock_guard<std::mutex> lock(d->cs);
                if (!d->toDevice.Empty()) {
                    current = d->toDevice.Pop();
                    offset = 0;
                }
            }
            if (current >= 0 && kept && !d->capture)
                FillKeptOutput(*d, current);
        }
        if (current < 0) {
            std::unique_lock<std::mutex> lock(d->cs);
            d->wake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        if (unsigned started = d->runs.load(std::memory_order_acquire); started != run) {
            run = started;
            // An output's first writes only fill the device: it flows once it takes more.
            watch.Start(d->frames, d->rate, d->capture, d->capture ? 0 : d->grantedBuffer);
            frameClock.Start(d->rate, FrameClockCycle(*d));
            pacer.Start(PacedRate(*d), FramesAheadAllowed(*d), TransferPacer::Clock::now());
            pacedUntil = {};
            d->flowing.store(0, std::memory_order_release);
        }
        if (pacedUntil != TransferPacer::Clock::time_point{}) {
            WaitForPace(*d, pacedUntil, run);
            pacedUntil = {};
            continue; // a stop or a new start may have come meanwhile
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
            // The device counts afresh from its recovery; the xrun itself is told as a gap.
            frameClock.Start(d->rate, FrameClockCycle(*d));
            // A recovered output fills the device at once again.
            pacer.Start(PacedRate(*d), FramesAheadAllowed(*d), TransferPacer::Clock::now());
            pacedUntil = {};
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
        // A kept direction that no caller holds loses nothing measured by a gap.
        const bool measures = CallerHolds(*d);
        switch (watch.Moved(moved, took)) {
        case TransferWatch::Verdict::Gap:
            if (measures) SoundNotifyDeviceOverrun(StreamOf(*d));
            break;
        case TransferWatch::Verdict::Stall:
            if (measures && !clockTold && DeviceStoodStill(*d, otherMark, watch.LastStall())) SoundNotifyDeviceOverrun(StreamOf(*d));
            break;
        case TransferWatch::Verdict::Silent: LoseDevice(*d, kNotAnswering); continue;
        default: break;
        }
        if (moved > 0) {
            const TransferPacer::Pace pace = pacer.Moved(moved, TransferPacer::Clock::now());
            if (pace.tooFast) {
                LoseDevice(*d, kFasterThanRate);
                continue;
            }
            pacedUntil = pace.waitUntil;
        }
        if (moved > 0) {
            otherMark = KeptWaitingNs(d->capture ? output : input);
            if (watch.Flowing()) d->flowing.store(1, std::memory_order_release);
        }
        offset += moved;
        const long long position = d->position.fetch_add(moved, std::memory_order_relaxed) + moved;
        DeviceReading reading;
        if (!d->capture) reading = NotePlayed(*d, position);
        else if (moved > 0) reading = NoteCaptured(*d, position);
        clockTold = clockTold || reading.told;
        // A stream that has not begun to flow has lost nothing: an output's first fill is no
        // pace of the device. Judged as frames move: a device that stands still is told when
        // it goes on, or as not answering when it does not.
        if (moved > 0 && reading.told && reading.atNs != 0 && watch.Flowing() &&
            frameClock.Note(reading.frames, reading.atNs) > 0 && measures)
            SoundNotifyDeviceOverrun(StreamOf(*d));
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
            if (kept) {
                // An output is filled just before it goes out; an input is read on whoever holds it.
                if (d->capture) HandOnKeptInput(*d, index);
                std::lock_guard<std::mutex> lock(d->cs);
                d->toDevice.Push(index);
                continue;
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

// Waits for the worker of a direction that became Closed: it notices within one bounded wait
// and leaves the device to us.
void JoinWorker(Direction& d)
{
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

// Whether this run's device was lost as not answering: a sound server that stands still. Its
// plugin waits for the server's reply to a drop and a close (ALSA's JACK plugin deactivates and
// closes its client), for as long as the server stands still.
bool LostNotAnswering()
{
    return lostDirection.load(std::memory_order_acquire) != nullptr &&
           lostWord.load(std::memory_order_relaxed) == kNotAnswering;
}

// How long a caller waits for the close of a device whose server does not answer.
constexpr auto kSilentCloseWait = std::chrono::milliseconds(200);

// Closes a stopped direction's device and lets it go, dropping what it holds first when
// `dropPrefix` names the text of a failed drop; the close's result. One whose server does not
// answer is closed on a thread of its own, which the caller waits for only briefly: the thread
// ends as soon as the server answers or goes, and the caller (the window ending its run) is not
// held for as long as the server stands still. A close not done by then is told as done.
int CloseDevice(Direction& d, const char* dropPrefix)
{
    if (LostNotAnswering()) {
        auto closed = std::make_shared<std::promise<int>>();
        std::future<int> result = closed->get_future();
        const std::shared_ptr<PcmDevice> device(std::move(d.device));
        ReleaseDevice(d);
        try {
            std::thread([device, closed] { closed->set_value(device->Close()); }).detach();
        } catch (const std::system_error&) {
            closed->set_value(device->Close());  // no thread to spare: closed here
        }
        return result.wait_for(kSilentCloseWait) == std::future_status::ready ? result.get() : 0;
    }
    if (dropPrefix)
        if (int err = d.device->Drop(); err != 0)
            SetError(dropPrefix, err);
    const int result = d.device->Close();
    ReleaseDevice(d);
    return result;
}

// The process's end, before any static object goes: a worker still running would go on using
// what static destruction takes away (the engine, a test's device), and abort the process as its
// thread object is destroyed. Both workers stop first (each reads the other direction), then
// the devices the exit path left open close, what they hold discarded.
void StopWorkersAtExit()
{
    for (Direction* d : {&output, &input}) BecomeLocking(*d, WaveLifeEvent::Closed);
    for (Direction* d : {&output, &input}) JoinWorker(*d);
    for (Direction* d : {&output, &input})
        if (d->device) CloseDevice(*d, nullptr);
}

// Registered at the first worker's start, so after every static object was made: it runs
// before any of them is destroyed.
void StopWorkersAtExitOnce()
{
    static const bool registered = std::atexit(StopWorkersAtExit) == 0;
    (void)registered;
}

// Whether a direction's device runs with nothing gone wrong, so that it may run on.
bool Healthy(const Direction& d)
{
    return Circulating(d) && d.lastError.load() == 0 &&
           lostDirection.load(std::memory_order_acquire) != &d && d.transferFault.load() == 0;
}

// Whether an open of `device` in this format may take up the kept direction's running device.
bool TakesUp(const Direction& d, int device, int channels, int format, int rate)
{
    return config.keepStreams && Kept(d) && Healthy(d) && d.deviceNumber == device && d.channels == channels &&
           d.format == format && d.rate == rate && d.frames == config.bufferFrames &&
           static_cast<int>(d.buffers.size()) == config.bufferCount;
}

long long PlayedBy(Direction& d, TransferWatch::Clock::time_point now);
long long PlayedAsTold(Direction& d);

// The frames of an output the device still holds, in milliseconds: what a wait for its play
// may take, with an allowance for the device's own scheduling.
int HeldMs(Direction& d)
{
    if (d.rate <= 0 || d.playedKnown.load(std::memory_order_acquire) <= 0) return 0;
    const long long held = std::max(d.filled.load() - PlayedAsTold(d), 0LL);
    return static_cast<int>(std::min<long long>(held * 1000 / d.rate, INT_MAX / 2));
}

int WaitPlayedThrough(Direction& d, long long frame, int timeoutMs);

// A kept output is let go only once the last tone a caller closed has left the device, for
// as long as the device says it still holds that: its fade is heard, and a tone placed after
// its pause, not yet begun, is not.
void LetLastTonePlayOut(Direction& d)
{
    if (d.capture || !Kept(d) || !Healthy(d)) return;
    long long toneEnd;
    {
        std::lock_guard<std::mutex> lock(d.cs);
        toneEnd = d.toneEnd;
    }
    if (toneEnd > 0) WaitPlayedThrough(d, toneEnd, HeldMs(d) + kPlayOutAllowanceMs);
}

// Channels, sample format and rate of the engine: what the buffers and the devices can
// take (the format record holds at most 65535 channels).
bool EngineFormat(int channels, int format, int rate)
{
    return channels > 0 && channels <= 0xFFFF && rate > 0 && format >= 2 && format <= 5;
}

// Both directions open on their devices, neither started yet: the capture is linked with the
// playback where the device allows, so that both start at one frame. A refusal is no error.
void LinkDirectionsIfReady()
{
    if (!output.device || !input.device || Circulating(output) || Circulating(input)) return;
    input.device->LinkWith(*output.device);
}

int Open(Direction& d, const WaveFormatDesc& wave, int format, SoundBufferCallback callback)
{
    const char* queryPrefix = d.capture ? "waveInQuerry" : "waveOutQuerry";
    const char* openPrefix = d.capture ? "waveInOpen: " : "waveOutOpen";
    const int channels = wave.channels;
    const int rate = wave.rate > INT_MAX ? 0 : static_cast<int>(wave.rate);
    const int device = d.capture ? config.inputDevice : config.outputDevice;
    if (d.life.state == WaveLifeState::Idle && IsValidWaveFormat(wave) && EngineFormat(channels, format, rate) &&
        TakesUp(d, device, channels, format, rate)) {
        // The device runs on for this caller: its frames start at the caller's start.
        d.callback = callback;
        d.startsWithRecord = false;
        BecomeLocking(d, WaveLifeEvent::TookUp);
        return 0;
    }
    if (DeviceOpen(d)) {
        if (d.life.state == WaveLifeState::Idle)
            LetLastTonePlayOut(d);
        BecomeLocking(d, WaveLifeEvent::Closed);
        JoinWorker(d);
        CloseDevice(d, nullptr);
    }
    // A device lost under a stepped run ends the run with the word of its loss: a step's open
    // neither asks the gone device anew (its query would say only that the server is down)
    // nor opens a server that stopped answering.
    if (config.keepStreams && lossUnshown.load(std::memory_order_acquire)) {
        d.lastError = Code(lostError.load(std::memory_order_relaxed));
        return d.lastError;
    }
    // The other direction open means this one joins its run, and a loss it told.
    if (!DeviceOpen(d.capture ? output : input))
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
    // refuses to run after an error, so a stale one would leave every later start dead. So
    // does a transfer failure of the last device that no text took (the second direction
    // lost in a run, after the first one's word was shown): left, it would judge the new
    // device unhealthy for its whole life, and a stepped run would open it anew at each step
    // rather than keep it.
    d.lastError = 0;
    d.transferFault.store(0, std::memory_order_release);
    d.parked.store(1);
    d.refilled.store(0);
    d.startsWithRecord = false;
    d.deviceNumber = device;
    d.capturedKnown.store(0);
    d.capturedClock.Reset(rate);
    d.playedClock.Reset(rate);
    {
        std::lock_guard<std::mutex> lock(d.cs);
        d.toneEnd = d.notedToneEnd = d.scheduledStart = -1;
        d.lastStart = 0;
        Become(d, config.keepStreams ? WaveLifeEvent::OpenedKept : WaveLifeEvent::OpenedAfresh);
    }
    LinkDirectionsIfReady();
    StopWorkersAtExitOnce();
    d.worker = std::thread(Worker, &d);
    return 0;
}

// Stops the circulation, waits for the worker to leave the device (its transfers wait at
// most 100 ms), then stops the device and drops what it holds and what was queued. The
// direction stays open and not started; a failure is written with `prefix` and returned
// but not kept as the direction's last error, so the next start may still try.
int Halt(Direction& d, const char* prefix)
{
    if (!DeviceOpen(d))
        return 0;
    if (Kept(d) && Healthy(d)) {
        // A kept device runs on: only the caller's callback stops, until its next start.
        std::unique_lock<std::mutex> lock(d.cs);
        DetachKeptLocked(d, lock);
        Become(d, WaveLifeEvent::Halted, {.runsOn = true});
        return 0;
    }
    // A device no caller holds runs on for the next open, or until keeping ends: not this
    // caller's to stop. (One its worker lost is stopped and its data dropped, as any other.)
    if (!CallerHolds(d) && Circulating(d))
        return 0;
    {
        std::unique_lock<std::mutex> lock(d.cs);
        Become(d, WaveLifeEvent::Halted);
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
    if (!DeviceOpen(d))
        return 0;
    // A device kept running for no caller is let go when keeping ends, not by a caller.
    if (d.life.state == WaveLifeState::Idle && config.keepStreams && Kept(d))
        return 0;
    if (CallerHolds(d) && config.keepStreams && Kept(d) && Healthy(d)) {
        // Kept: the device runs on, its output silent from where this caller's tone ended.
        std::unique_lock<std::mutex> lock(d.cs);
        DetachKeptLocked(d, lock);
        d.toneEnd = d.notedToneEnd >= 0 ? d.notedToneEnd : d.counted;
        Become(d, WaveLifeEvent::LeftRunning, {.runsOn = true});
        return 0;
    }
    LetLastTonePlayOut(d);
    BecomeLocking(d, WaveLifeEvent::Closed);
    JoinWorker(d);
    int result = 0;
    if (int err = CloseDevice(d, resetPrefix); err != 0) {
        SetError(closePrefix, err);
        result = Code(err);
        d.lastError = result;
    }
    return result;
}

// Whether a fresh start of the kept output holds its caller's first frame for the input's start:
// its caller asked, and no input runs yet to take its capture from where the tone plays.
bool HoldsStartForRecord()
{
    return output.startsWithRecord && Kept(output) && config.keepStreams && !Circulating(input);
}

// On an input's fresh start while streams are kept: a kept output whose caller's first frame
// waits for it starts that caller with the next buffer it fills, and the capture begins where
// that buffer plays (as the input will count its frames from now, the output's frames played by
// now being its first). 0, the capture from the input's first frame, when no output waits.
long long StartHeldPlayAndPlaceRecord()
{
    Direction& o = output;
    if (!KeptAndRunningForCaller(o)) return 0;
    long long start;
    {
        std::lock_guard<std::mutex> lock(o.cs);
        if (o.activeFrom != kAwaitingRecord) return 0;
        start = o.activeFrom = o.lastStart = o.counted;
    }
    const long long played =
        o.playedKnown.load(std::memory_order_acquire) > 0 ? PlayedBy(o, TransferWatch::Clock::now()) : 0;
    return std::max(start - played, 0LL);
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
        const int word = lostWord.load(std::memory_order_relaxed);
        if (word == kNotAnswering)
            return "The sound device " + d.deviceName + " does not answer.";
        if (word == kFasterThanRate)
            return "The sound device " + d.deviceName + " moves frames faster than its rate.";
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
    // A device kept running in this format takes it: asking it anew would open it once more
    // (a sound server's plugin makes a stream at every open) at every step of a run.
    Direction& d = capture ? input : output;
    if (Kept(d) && d.deviceNumber == device && d.channels == channels && d.format == format &&
        d.rate == rate && Healthy(d))
        return 0;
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
    // A request holds this start only.
    const bool holdsForRecord = HoldsStartForRecord();
    d.startsWithRecord = false;
    // A start without an open device fails with the open's code, and one after a failed
    // transfer with the transfer's: 0 would read as started.
    if (!CallerHolds(d))
        return d.lastError != 0 ? d.lastError.load() : 1;
    if (d.lastError != 0)
        return d.lastError;
    if (Kept(d) && Circulating(d)) {
        // The device runs on: this caller's first frame goes where it was asked to (a pause
        // after the last tone's end), or with the first buffer not filled yet, if later.
        std::lock_guard<std::mutex> lock(d.cs);
        d.lastStart = std::max(d.scheduledStart, d.counted);
        Become(d, WaveLifeEvent::Started, {.activeFrom = d.lastStart});
        d.scheduledStart = d.notedToneEnd = -1;
        return 0;
    }
    // A start again while the device runs for this caller stops its circulation first, while
    // its buffers are given afresh.
    BecomeLocking(d, WaveLifeEvent::Halted);
    if (Kept(d)) {
        // Every buffer is filled just before it goes to the device, from the first on.
        d.filled.store(0);
        d.playedKnown.store(0);
        d.playedClock.Reset(d.rate);
        {
            std::lock_guard<std::mutex> lock(d.cs);
            d.toDevice.Reset(static_cast<int>(d.buffers.size()));
            d.done.Reset(static_cast<int>(d.buffers.size()));
            for (int i = 0; i < static_cast<int>(d.buffers.size()); ++i)
                d.toDevice.Push(i);
            d.lastStart = 0;
            Become(d, WaveLifeEvent::Started, {.activeFrom = holdsForRecord ? kAwaitingRecord : 0});
        }
        d.wake.notify_all();
        return 0;
    }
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
    d.filled.store(static_cast<long long>(d.buffers.size()) * d.frames);
    d.playedKnown.store(0);
    d.playedClock.Reset(d.rate);
    BecomeLocking(d, WaveLifeEvent::Started);
    d.wake.notify_all();
    return 0;
}

int WdmRefillPlay()
{
    Direction& d = output;
    if (d.buffers.empty() || Circulating(d))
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

long long WdmGetPlayPosition() { return DeviceOpen(output) ? output.position.load() : 0; }

long long WdmGetPlayFramesFilled() { return DeviceOpen(output) ? output.filled.load() : 0; }

namespace {

// What the device has played by `now`, once it has told (playedKnown above 0): it plays on in
// real time since it told, but never past what it was given.
long long PlayedBy(Direction& d, TransferWatch::Clock::time_point now)
{
    return d.playedClock.FramesAt(Nanoseconds(now), d.position.load());
}

// What the device itself last said it had played: a wait for a fade goes by that, not by the
// time since, which runs ahead of a device whose cycles come late.
long long PlayedAsTold(Direction& d) { return d.playedClock.Last().frames; }

int WaitPlayedThrough(Direction& d, long long frame, int timeoutMs)
{
    const auto until = TransferWatch::Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!Circulating(d)) return 0;
        const int known = d.playedKnown.load(std::memory_order_acquire);
        if (known < 0) return -1;
        const auto now = TransferWatch::Clock::now();
        if (known > 0 && PlayedAsTold(d) >= frame) return 1;
        if (now >= until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The input frame (as the kept input counts them) that the device captures as it plays the
// output's current start: both run on one clock, so what each has moved at one moment ties
// their counts together. -1 when no kept output runs for a caller. Both clocks are read for
// one moment, taken before any lock, so that a wait for one changes nothing. An output that
// cannot tell what it holds is placed by the frames it took, when; one with no clock of its own
// (a test's loopback, which moves what it is given as it is taken) numbers both alike.
long long InputFrameOfOutputStart()
{
    const long long nowNs = Nanoseconds(TransferWatch::Clock::now());
    Direction& o = output;
    if (!KeptAndRunningForCaller(o)) return -1;
    long long start;
    {
        std::lock_guard<std::mutex> lock(o.cs);
        start = o.lastStart;
    }
    if (!o.playedClock.Told() || o.device->ClockSpeed() == 0) return start;
    if (input.capturedKnown.load(std::memory_order_acquire) == 0)
        return start - (o.playedClock.FramesAt(nowNs) - input.position.load());
    return FrameOnOtherClock(o.playedClock, input.capturedClock, start, nowNs);
}

} // namespace

long long WdmGetPlayFramesPlayed()
{
    Direction& d = output;
    if (!Circulating(d) || d.playedKnown.load(std::memory_order_acquire) <= 0) return -1;
    return PlayedBy(d, TransferWatch::Clock::now());
}

int WdmWaitPlayedThrough(long long frame, int timeoutMs) { return WaitPlayedThrough(output, frame, timeoutMs); }

int WdmGetPlayHeldMs() { return DeviceOpen(output) ? HeldMs(output) : 0; }

int WdmIsPlayOpen() { return CallerHolds(output) ? 1 : 0; }
int WdmClosePlay() { return Close(output, "WaveOutReset: ", "Cannot Close Out Device:"); }

int WdmOpenRecord(int channels, int format, int rate, SoundBufferCallback callback, int mask)
{
    return Open(input, BuildWaveFormat(channels, format, rate, mask, config.extensible != 0), format, callback);
}

int WdmStartRecord()
{
    Direction& d = input;
    if (d.lastError != 0 || !CallerHolds(d))
        return 0;
    if (Kept(d) && Circulating(d)) {
        // The device runs on: this caller's frames begin where the output's caller began,
        // on the device's clock, so that a capture lies where its tone plays.
        const long long from = InputFrameOfOutputStart();
        std::lock_guard<std::mutex> lock(d.cs);
        Become(d, WaveLifeEvent::Started, {.activeFrom = std::max(from, d.counted)});
        return 1;
    }
    // A start again while the device runs for this caller stops its circulation first, while
    // its buffers are given afresh and the device starts anew.
    BecomeLocking(d, WaveLifeEvent::Halted);
    // The capture of a kept input counts from its device's first frame.
    const long long from = Kept(d) ? StartHeldPlayAndPlaceRecord() : 0;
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
        return 0;
    }
    BecomeLocking(d, WaveLifeEvent::Started, {.activeFrom = from});
    d.wake.notify_all();
    return 1;
}

int WdmStopRecord() { return Halt(input, "Cannot stop WaveIn: "); }
int WdmResetRecord() { return Halt(input, "Cannot Reset WaveIn: "); }

long long WdmGetRecordPosition() { return DeviceOpen(input) ? input.position.load() : 0; }

int WdmIsRecordOpen() { return CallerHolds(input) ? 1 : 0; }
int WdmCloseRecord() { return Close(input, "Cannot Reset WaveIn: ", "Cannot Close WaveIn: "); }

void WdmGetGrantedFrames(bool capture, int& periodFrames, int& bufferFrames)
{
    const Direction& d = capture ? input : output;
    periodFrames = d.grantedPeriod;
    bufferFrames = d.grantedBuffer;
}

void WdmSetBackend(PcmBackend* b) { backend = b; }

void WdmKeepStreams(bool keep)
{
    // A stepped run begins: a loss of an earlier stream is not its own.
    if (keep) ForgetLoss();
    config.keepStreams = keep;
    if (keep) return;
    // Devices kept running for no caller: the output's last tone plays out before it goes.
    if (output.life.state == WaveLifeState::Idle)
        Close(output, "WaveOutReset: ", "Cannot Close Out Device:");
    if (input.life.state == WaveLifeState::Idle)
        Close(input, "Cannot Reset WaveIn: ", "Cannot Close WaveIn: ");
}

void WdmShutdown()
{
    WdmKeepStreams(false);
    WdmClosePlay();
    WdmCloseRecord();
}

bool WdmCloseKeepsDevice()
{
    return config.keepStreams && Kept(output) && CallerHolds(output) && Healthy(output);
}

bool WdmPlayContinuesStream()
{
    return CallerHolds(output) && (output.life.tookUp || (!Circulating(output) && HoldsStartForRecord()));
}

void WdmPlayStartsWithRecord() { output.startsWithRecord = true; }

void WdmNotePlayToneEnd(long long frame)
{
    std::lock_guard<std::mutex> lock(output.cs);
    output.notedToneEnd = frame;
}

bool WdmPlayStartPlacedByFrames()
{
    return config.keepStreams && Kept(output) && !CallerHolds(output) && Healthy(output);
}

void WdmSchedulePlayStart(long long framesAfterToneEnd)
{
    std::lock_guard<std::mutex> lock(output.cs);
    output.scheduledStart = std::max(output.toneEnd, 0LL) + std::max(framesAfterToneEnd, 0LL);
}
