// tests/audio/WaveLayerFrameClockTest.cpp — the wave layer on a device that moves its frames a
// cycle at a time by the clock, as a sound card or a sound server's plugin does, and loses them
// on demand: a cycle dropped without a word, a capture ring that overflowed and a playback ring
// that ran empty while the worker was held back (a card says so with an xrun, a plugin drops
// what did not fit or plays silence, and its count moves on). Each is told as lost samples while
// a caller measures, and not under a kept direction no caller holds, nor before the stream flowed.
#include "KeptLayerBuffers.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "platform/PcmDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kPeriod = 1024;
constexpr int kRingPeriods = 8; // a ring of 170 ms

// A device of one direction whose frames move a cycle at a time by the clock, from its start
// (a capture) or its first write (a playback). `dropCycles` cycles are taken out of what it
// moved at once, as a plugin drops a late client's cycles. `holdMs` holds the worker back in
// its next transfer, as a busy machine does: a capture ring then overflows, and a playback ring
// runs empty; a card says so with an xrun (`xrunWord`), a plugin drops the capture's frames that
// did not fit, or plays silence, and moves on.
class ClockedDevice : public PcmBackend {
public:
    bool capture = true;
    bool xrunWord = false;
    int period = kPeriod;
    int cycle = kPeriod;
    std::atomic<int> dropCycles{0};
    std::atomic<int> holdMs{0};

    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "clocked"; }
    int Query(int, bool isCapture, const PcmFormatSpec&) override { return isCapture == capture ? 0 : -ENODEV; }
    std::string ErrorText(int error) override { return std::strerror(-error); }
    std::unique_ptr<PcmDevice> CreateDevice() override { return std::make_unique<Device>(*this); }

private:
    class Device : public PcmDevice {
    public:
        explicit Device(ClockedDevice& owner) : owner_(owner) {}
        int Open(int, bool, const PcmFormatSpec& format, int& periodFrames, int& bufferFrames) override
        {
            frameBytes_ = format.channels * (format.formatCode == 5 ? 4 : format.formatCode);
            periodFrames = owner_.period;
            bufferFrames = Ring();
            return 0;
        }
        int Start() override
        {
            Restart(owner_.capture);
            return 0;
        }
        int Transfer(void* data, int frames, int timeoutMs) override
        {
            if (const int hold = owner_.holdMs.exchange(0); hold > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            if (!owner_.capture && !running_) Restart(true); // a playback plays from its first write
            Advance();
            if (xrun_) return -EPIPE;
            const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
            while (Room() < frames && Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Advance();
                if (xrun_) return -EPIPE;
            }
            const int moved = static_cast<int>(std::min<long long>(Room(), frames));
            if (owner_.capture) std::memset(data, 0, static_cast<std::size_t>(moved) * frameBytes_);
            client_ += moved;
            return moved;
        }
        int Recover(int) override
        {
            Restart(owner_.capture);
            return 0;
        }
        int Delay(long& frames) override
        {
            Advance();
            frames = static_cast<long>(Held());
            return 0;
        }
        int Drop() override
        {
            running_ = false;
            return 0;
        }
        int Close() override { return 0; }

    private:
        long long Ring() const { return static_cast<long long>(owner_.period) * kRingPeriods; }
        // A capture holds what it moved and the worker has not read; a playback what it was
        // given and has not played.
        long long Held() const { return std::max(owner_.capture ? device_ - client_ : client_ - device_, 0LL); }
        long long Room() const { return owner_.capture ? Held() : Ring() - Held(); }
        void Restart(bool running)
        {
            started_ = Clock::now();
            running_ = running;
            xrun_ = false;
            cycles_ = device_ = client_ = 0;
        }
        // The cycles the clock has brought since the last look: a capture takes a cycle in, a
        // playback plays one out; one that does not fit the ring, or finds it empty, is an
        // xrun for a card, and for a plugin dropped frames or silence.
        void Advance()
        {
            if (!running_) return;
            const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
            const long long due = static_cast<long long>(seconds * kRate) / owner_.cycle;
            const int dropped = owner_.dropCycles.exchange(0);
            for (; cycles_ < due; ++cycles_) {
                const bool fits = owner_.capture ? Held() + owner_.cycle <= Ring() : Held() >= owner_.cycle;
                if (!fits && owner_.xrunWord) {
                    xrun_ = true;
                    return;
                }
                // What did not fit a capture's ring is gone; a playback that found its ring
                // empty played silence, which is no frame of the stream.
                if (owner_.capture)
                    device_ = fits ? device_ + owner_.cycle : client_ + Ring();
                else
                    device_ = fits ? device_ + owner_.cycle : client_;
            }
            if (owner_.capture) device_ -= static_cast<long long>(dropped) * owner_.cycle;
        }
        ClockedDevice& owner_;
        int frameBytes_ = 4;
        Clock::time_point started_ = Clock::now();
        bool running_ = false;
        bool xrun_ = false;
        long long cycles_ = 0;
        long long device_ = 0; // frames the device moved: captured, or played
        long long client_ = 0; // frames the worker moved: read, or written
    };
};

ClockedDevice device;
std::atomic<int> blocks{0};
int Count(void*, int, int, int)
{
    ++blocks;
    return 1;
}

int Open()
{
    return device.capture ? WdmOpenRecord(1, 5, kRate, Count, 0) : WdmOpenPlay(1, 5, kRate, Count, 0);
}
bool Start() { return device.capture ? WdmStartRecord() == 1 : WdmStartPlay() == 0; }
void CloseKept()
{
    if (device.capture) WdmCloseRecord();
    else WdmClosePlay();
}

TEST(WaveLayerFrameClock, FramesTheDeviceLostAreToldOnlyWhileACallerMeasuresAFlowingStream)
{
    const KeptLayerBuffers keptBuffers;
    WdmSetBackend(&device);
    enum class When { Flowing, NoCallerHolds, BeforeItFlowed };
    struct Case {
        const char* name;
        bool capture;
        bool xrunWord;
        int period;
        int cycle;
        int dropCycles;
        int holdMs; // the worker held back, longer than the ring lasts
        When when;
        bool told;
    };
    const Case cases[] = {
        {"a healthy capture", true, false, kPeriod, kPeriod, 0, 0, When::Flowing, false},
        {"a healthy playback", false, false, kPeriod, kPeriod, 0, 0, When::Flowing, false},
        {"a capture's cycle dropped by a plugin", true, false, kPeriod, kPeriod, 1, 0, When::Flowing, true},
        // A sound server moves frames in its own cycle, shorter than the period its plugin grants.
        {"a server's short cycle dropped under a long period", true, false, 4 * kPeriod, kPeriod, 1, 0,
         When::Flowing, true},
        {"a capture ring that a plugin let overflow", true, false, kPeriod, kPeriod, 0, 400, When::Flowing, true},
        {"a capture ring that overflowed on a card", true, true, kPeriod, kPeriod, 0, 400, When::Flowing, true},
        {"a playback ring that ran empty on a plugin", false, false, kPeriod, kPeriod, 0, 400, When::Flowing, true},
        {"a playback ring that ran empty on a card", false, true, kPeriod, kPeriod, 0, 400, When::Flowing, true},
        {"a cycle dropped while no caller holds the kept input", true, false, kPeriod, kPeriod, 1, 0,
         When::NoCallerHolds, false},
        {"a capture ring overflowed while no caller holds it", true, false, kPeriod, kPeriod, 0, 400,
         When::NoCallerHolds, false},
        {"a playback ring ran empty while no caller holds it", false, false, kPeriod, kPeriod, 0, 400,
         When::NoCallerHolds, false},
        {"a card's playback ring ran empty while no caller holds it", false, true, kPeriod, kPeriod, 0, 400,
         When::NoCallerHolds, false},
        {"a capture held back before its first frames", true, false, kPeriod, kPeriod, 0, 400, When::BeforeItFlowed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.capture = c.capture;
        device.xrunWord = c.xrunWord;
        device.period = c.period;
        device.cycle = c.cycle;
        device.dropCycles = 0;
        device.holdMs = 0;
        WdmSetBufferFrames(c.period);
        WdmSetBufferCount(4);
        SoundBeginStreamGeneration();
        SoundTakeSamplesLost();
        WdmKeepStreams(true);
        blocks = 0;
        ASSERT_EQ(Open(), 0);
        if (c.when == When::BeforeItFlowed) device.holdMs = c.holdMs;
        ASSERT_TRUE(Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (c.when == When::NoCallerHolds) CloseKept(); // kept, running on for no caller
        if (c.when != When::BeforeItFlowed) {
            device.dropCycles = c.dropCycles;
            device.holdMs = c.holdMs;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + c.holdMs));
        if (c.when == When::NoCallerHolds) {
            ASSERT_EQ(Open(), 0);
            ASSERT_TRUE(Start());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_GT(blocks.load(), 5) << "the stream did not run";
        EXPECT_EQ(SoundTakeSamplesLost(), c.told);
        WdmKeepStreams(false);
        CloseKept();
    }
    WdmSetBackend(nullptr);
}

} // namespace
