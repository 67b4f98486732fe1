// tests/audio/LoopbackPcm.cpp — in-process loopback PCM backend (the kelvo_loopback test library).
#include "LoopbackPcm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The one state every device in the process shares: an output's Transfer appends to `samples`, a
// capture's takes from the front, and `mutex` guards all the fields. `changed` is signalled
// whenever the queue grows, shrinks or is cleared, so a side waiting for frames or for room looks
// again. `sourceFrame` numbers the frames asked of the test's source and restarts with each
// capture open.
struct Wire {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<float> samples;
    bool outputOpen = false;
    long sourceFrame = 0;
};
Wire wire;
// Fill level, 32768 mono frames, at which an output has to wait. It is tested before a whole
// period is pushed, so the queue can pass it: 32767 queued plus a period of 512 gives 33279.
constexpr std::size_t kWireFrames = 8 * 4096;

// Format codes 2 to 4 equal their sample's size in bytes; code 5 is the 32-bit float, also four
// bytes.
int Bytes(int code) { return code == 5 ? 4 : code; }

float Decode(const unsigned char* p, int code)
{
    switch (code) {
    case 2: return static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
    // The three bytes go into the top of a 32-bit word so that their sign bit becomes the word's.
    // Bytes 00 00 40 give 0x40000000, and divided by 2^31 that is 0.5.
    case 3: return static_cast<float>(static_cast<std::int32_t>((p[2] << 24) | (p[1] << 16) | (p[0] << 8)) / 2147483648.0);
    case 4: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v / 2147483648.0);
    }
    default: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    }
}

void Encode(unsigned char* p, int code, float x)
{
    // Integer formats have no code for +1.0, so the top is held one 32-bit step below it, and each
    // case caps again at its own largest value. For code 2, 1.0 scales to just under 32768 and is
    // stored as 32767, while -1.0 becomes -32768. The float case writes `x` itself, unclamped.
    double v = std::max(-1.0, std::min(1.0 - 1.0 / 2147483648.0, double(x)));
    switch (code) {
    case 2: {
        auto s = static_cast<std::int16_t>(std::lround(std::min(v * 32768.0, 32767.0)));
        std::memcpy(p, &s, 2);
        break;
    }
    case 3: {
        auto w = static_cast<std::int32_t>(std::lround(v * 8388608.0 < 8388607.0 ? v * 8388608.0 : 8388607.0));
        p[0] = w & 0xFF;
        p[1] = (w >> 8) & 0xFF;
        p[2] = (w >> 16) & 0xFF;
        break;
    }
    case 4: {
        auto w = static_cast<std::int32_t>(std::llround(std::min(v * 2147483648.0, 2147483647.0)));
        std::memcpy(p, &w, 4);
        break;
    }
    default: std::memcpy(p, &x, 4);
    }
}

class LoopbackDevice : public PcmDevice {
public:
    explicit LoopbackDevice(LoopbackPcm& owner) : owner_(owner) {}
    ~LoopbackDevice() override { Close(); }

    // A refused open returns before the wire or the count of open devices is touched. The period
    // is taken as asked and the buffer is eight of them: 512 gives 4096.
    int Open(int, bool capture, const PcmFormatSpec& format, int& periodFrames, int& bufferFrames) override
    {
        if (format.rate == owner_.refusedRate.load()) return -EINVAL;
        if (!capture && owner_.failOutputOpen.load()) return -EBUSY;
        if (capture && owner_.failInputOpen.load()) return -EBUSY;
        capture_ = capture;
        format_ = format;
        bufferFrames = periodFrames * 8;
        std::lock_guard<std::mutex> lock(wire.mutex);
        if (!capture) {
            wire.outputOpen = true;
            // Frames left from an earlier run would otherwise reach the input ahead of the new
            // output's first one.
            wire.samples.clear();
        } else {
            wire.sourceFrame = 0;
        }
        open_ = true;
        owner_.openDevices.fetch_add(1);
        return 0;
    }

    // Restarts the clock and the frame count together, since Pace measures every deadline from
    // this moment.
    int Start() override
    {
        started_ = std::chrono::steady_clock::now();
        delivered_ = 0;
        return capture_ && owner_.failInputStart.load() ? -EIO : 0;
    }

    // Returns a negative errno, 0 when the timeout passes without a transfer, or the full
    // `frames`; a part of a period is never moved. The test's faults are looked at first, in the
    // order error, xrun, stall, so they act whatever the wire holds.
    int Transfer(void* data, int frames, int timeoutMs) override
    {
        if (int error = (capture_ ? owner_.readError : owner_.writeError).load(); error != 0) return error;
        // The exchange takes the flag down as it reads it, so one request gives exactly one -EPIPE
        // and the next transfer goes on normally.
        if ((capture_ ? owner_.xrunOnNextRead : owner_.xrunOnNextWrite).exchange(false)) return -EPIPE;
        if (owner_.stalled.load()) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            // Polled each millisecond because clearing `stalled` signals no condition. The call
            // gives 0 frames even if the stall ends early; the next one moves data again.
            while (owner_.stalled.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        }
        auto* p = static_cast<unsigned char*>(data);
        const int b = Bytes(format_.formatCode);
        const int ch = format_.channels;
        std::unique_lock<std::mutex> lock(wire.mutex);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!capture_) {
            if (!wire.changed.wait_until(lock, until, [&] { return wire.samples.size() < kWireFrames; }))
                return 0;
            // Steps by whole frames, so only the first channel's sample is decoded and the wire
            // stays mono.
            for (int f = 0; f < frames; ++f) wire.samples.push_back(Decode(p + f * ch * b, format_.formatCode));
            wire.changed.notify_all();
            return frames;
        }
        if (owner_.silentInput.load()) {
            // The predicate is never true, so this sleeps out the timeout with the mutex released,
            // and the output can still queue frames.
            wire.changed.wait_until(lock, until, [] { return false; });
            return 0;
        }
        // The source is used only while no output is open. With neither, the wait below runs into
        // its timeout.
        if (!wire.outputOpen && owner_.source) {
            for (int f = 0; f < frames; ++f) {
                float x = owner_.source(wire.sourceFrame++);
                for (int c = 0; c < ch; ++c) Encode(p + (f * ch + c) * b, format_.formatCode, x);
            }
            // Pace may sleep for a long time; holding the mutex through it would stop the output
            // and any Drop or Close.
            lock.unlock();
            Pace(frames);
            return frames;
        }
        if (!wire.changed.wait_until(lock, until, [&] { return wire.samples.size() >= std::size_t(frames); }))
            return 0;
        for (int f = 0; f < frames; ++f) {
            float x = wire.samples.front();
            wire.samples.pop_front();
            for (int c = 0; c < ch; ++c) Encode(p + (f * ch + c) * b, format_.formatCode, x);
        }
        // Wakes an output waiting for the queue to fall below its limit.
        wire.changed.notify_all();
        lock.unlock();
        Pace(frames);
        return frames;
    }

    void Pace(int frames)
    {
        // Counts all frames since Start, so each deadline is absolute and a late wake-up does not
        // add to the next. At rate 48000 and factor 2, 4800 frames are due 0.05 s after Start.
        delivered_ += frames;
        const double factor = owner_.paceFactor.load();
        if (factor <= 0.0 || format_.rate <= 0) {
            // Unpaced, yet resting as long as it worked since the last transfer: a device never
            // hands over frames without ever blocking, and the layer's transfer threads run at
            // real-time priority, where a loop that never sleeps would keep every ordinary
            // thread off its processor. At most half of one processor goes to it.
            const auto now = std::chrono::steady_clock::now();
            // The first unpaced transfer has no earlier rest to measure from, so it counts as no
            // work and sleeps just the 20 microsecond minimum.
            const auto worked = lastRest_ == std::chrono::steady_clock::time_point{} ? std::chrono::steady_clock::duration{}
                                                                                     : now - lastRest_;
            std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
                worked, std::chrono::microseconds(20)));
            // Taken after the sleep, so that the rest itself is not counted as work next time.
            lastRest_ = std::chrono::steady_clock::now();
            return;
        }
        const auto due = started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(delivered_ / (format_.rate * factor)));
        std::this_thread::sleep_until(due);
    }

    // The input keeps the pace the test asked for, faster than real time or unpaced (no clock);
    // the output has no clock of its own: it moves as the input takes what it played.
    int LinkWith(PcmDevice&) override
    {
        owner_.links.fetch_add(1);
        return owner_.linkResult.load();
    }

    double ClockSpeed() const override { return capture_ ? owner_.paceFactor.load() : 0.0; }

    int Recover(int) override
    {
        ++owner_.recoveries;
        return owner_.recoverError.load();
    }

    // The output's frames not yet read by the input are its queue; the input keeps none.
    int Drop() override
    {
        // A failing Drop leaves the queued frames where they are.
        if (owner_.failDrop.load()) return -EIO;
        std::lock_guard<std::mutex> lock(wire.mutex);
        if (!capture_) wire.samples.clear();
        wire.changed.notify_all();
        return 0;
    }

    int Close() override
    {
        // The destructor closes again after an explicit Close; this check keeps `openDevices` from
        // being lowered twice, and makes the second call return 0.
        if (!open_) return 0;
        open_ = false;
        owner_.openDevices.fetch_sub(1);
        std::lock_guard<std::mutex> lock(wire.mutex);
        if (!capture_) {
            wire.outputOpen = false;
            wire.samples.clear();
        }
        wire.changed.notify_all();
        // Reported last, when the device is already released and the wire cleared.
        return owner_.closeError.load();
    }

private:
    LoopbackPcm& owner_;
    bool capture_ = false;
    bool open_ = false;
    PcmFormatSpec format_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastRest_;  // when an unpaced transfer last rested
    long delivered_ = 0;
};

} // namespace

int LoopbackPcm::Query(int, bool, const PcmFormatSpec& format)
{
    // Accepts just the codes that Bytes, Decode and Encode handle, 2 to 5, and refuses the same
    // rate as Open does.
    if (format.rate == refusedRate.load() || format.formatCode < 2 || format.formatCode > 5) return -EINVAL;
    return 0;
}

std::unique_ptr<PcmDevice> LoopbackPcm::CreateDevice() { return std::make_unique<LoopbackDevice>(*this); }

// Errors travel as negative errno values, so the sign is turned back for strerror.
std::string LoopbackPcm::ErrorText(int error) { return std::strerror(-error); }

bool LoopbackPcm::IsServerPlugin(int, bool, int& onlyRate)
{
    // Without the plugin the rate is reported as 0, even if a test has set `serverRate`.
    onlyRate = serverPlugin ? serverRate.load() : 0;
    return serverPlugin;
}

void LoopbackPcm::Reset()
{
    refusedRate = 0;
    failInputStart = false;
    failOutputOpen = false;
    failInputOpen = false;
    writeError = 0;
    readError = 0;
    closeError = 0;
    silentInput = false;
    stalled = false;
    xrunOnNextRead = false;
    xrunOnNextWrite = false;
    recoverError = 0;
    recoveries = 0;
    failDrop = false;
    // A plain std::function, unlike the atomic controls around it, so it may be replaced only
    // while no input thread can be in Transfer.
    source = nullptr;
    paceFactor = 0.0;
    serverPlugin = false;
    serverRate = 0;
    linkResult = -ENOSYS;
    links = 0;
}
