// tests/audio/WaveLayerFrameClockTest.cpp — the wave layer's input on a capture device that
// counts its frames by the clock, as a sound server's plugin does, and drops a cycle on demand
// without a word: the drop is told as lost samples while a caller measures, and a healthy device
// gives no word.
#include "KeptLayerBuffers.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "platform/PcmDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kPeriod = 1024;

// A capture device whose frames come a cycle at a time by the clock; `dropCycles` cycles are
// taken out of what it holds at once, as a plugin drops a late client's cycles.
class ClockedCapture : public PcmBackend {
public:
    std::atomic<int> dropCycles{0};

    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "clocked"; }
    int Query(int, bool capture, const PcmFormatSpec&) override { return capture ? 0 : -ENODEV; }
    std::string ErrorText(int error) override { return std::strerror(-error); }
    std::unique_ptr<PcmDevice> CreateDevice() override { return std::make_unique<Device>(*this); }

private:
    class Device : public PcmDevice {
    public:
        explicit Device(ClockedCapture& owner) : owner_(owner) {}
        int Open(int, bool, const PcmFormatSpec& format, int& periodFrames, int& bufferFrames) override
        {
            frameBytes_ = format.channels * (format.formatCode == 5 ? 4 : format.formatCode);
            periodFrames = kPeriod;
            bufferFrames = 16 * kPeriod;
            return 0;
        }
        int Start() override
        {
            started_ = Clock::now();
            read_ = dropped_ = 0;
            return 0;
        }
        int Transfer(void* data, int frames, int timeoutMs) override
        {
            const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
            while (Held() < frames && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int moved = static_cast<int>(std::min<long long>(Held(), frames));
            std::memset(data, 0, static_cast<std::size_t>(moved) * frameBytes_);
            read_ += moved;
            return moved;
        }
        int Recover(int) override { return 0; }
        int Delay(long& frames) override
        {
            frames = static_cast<long>(Held());
            return 0;
        }
        int Drop() override { return 0; }
        int Close() override { return 0; }

    private:
        // Frames captured by now, whole cycles only, less those dropped, less those read.
        long long Held()
        {
            dropped_ += static_cast<long long>(owner_.dropCycles.exchange(0)) * kPeriod;
            const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
            const long long captured = static_cast<long long>(seconds * kRate) / kPeriod * kPeriod;
            return std::max(captured - dropped_ - read_, 0LL);
        }
        ClockedCapture& owner_;
        int frameBytes_ = 4;
        Clock::time_point started_ = Clock::now();
        long long read_ = 0;
        long long dropped_ = 0;
    };
};

ClockedCapture device;
std::atomic<int> blocks{0};
int Record(void*, int, int, int)
{
    ++blocks;
    return 1;
}

TEST(WaveLayerFrameClock, ACycleDroppedUnderACaptureIsLostSamplesOnlyWhileACallerMeasures)
{
    const KeptLayerBuffers keptBuffers;
    WdmSetBackend(&device);
    WdmSetBufferFrames(kPeriod);
    WdmSetBufferCount(4);
    struct Case {
        const char* name;
        int drop;
        bool held; // a caller holds the input as the cycle drops
        bool lost;
    };
    for (const Case& c : {Case{"healthy", 0, true, false}, Case{"a cycle dropped", 1, true, true},
                          Case{"a cycle dropped while no caller holds the kept input", 1, false, false}}) {
        SCOPED_TRACE(c.name);
        SoundBeginStreamGeneration();
        SoundTakeSamplesLost();
        WdmKeepStreams(true);
        blocks = 0;
        ASSERT_EQ(WdmOpenRecord(1, 5, kRate, Record, 0), 0);
        ASSERT_EQ(WdmStartRecord(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!c.held) WdmCloseRecord(); // kept, running on for no caller
        device.dropCycles = c.drop;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!c.held) {
            ASSERT_EQ(WdmOpenRecord(1, 5, kRate, Record, 0), 0);
            ASSERT_EQ(WdmStartRecord(), 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_GT(blocks.load(), 10) << "the input did not run";
        EXPECT_EQ(SoundTakeSamplesLost(), c.lost);
        WdmKeepStreams(false);
        WdmCloseRecord();
    }
    WdmSetBackend(nullptr);
}

} // namespace
