// tests/audio/WaveLayerPacingTest.cpp — the wave layer on devices by their speed: one that takes
// and gives frames at once, whatever its rate (ALSA's "null"), neither spins its real-time
// transfer thread nor runs ahead of its rate, and after two seconds of it is lost, told once with
// a word naming it; a device that keeps its rate, steadily or in a sound server's bursts, is
// never held back nor lost.
#include "KeptLayerBuffers.h"
#include "MessageLog.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/WaveLayer.h"
#include "platform/PcmDevice.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kPeriod = 1024;
constexpr int kPeriods = 8; // the device's buffer, in periods
constexpr int kBuffer = kPeriod * kPeriods;

wxWindow* StreamWindow() { return messagelog::FakeWindow(9); }

long long ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Both directions of one device. Eager: it takes and gives every frame at once. Steady: a card,
// capturing and playing by its clock, its transfers waiting for frames or room. Bursty: a sound
// server's plugin whose graph runs its cycles four at a time, and stops for a tenth of a second
// every half second to make up what it missed at once.
enum class Speed { Eager, Steady, Bursty };

class TimedDevice : public PcmBackend {
public:
    Speed speed = Speed::Eager;
    // What the worker of each direction spent on its processor from its first transfer to its
    // last, read on the worker itself.
    std::atomic<long long> firstCpuNs[2]{};
    std::atomic<long long> lastCpuNs[2]{};
    // The frames each direction's device has moved by its clock, as of its worker's last look.
    std::atomic<long long> deviceFrames[2]{};

    void Reset()
    {
        for (int i = 0; i < 2; ++i) firstCpuNs[i] = lastCpuNs[i] = deviceFrames[i] = 0;
    }
    double CpuSeconds(bool capture) const { return (lastCpuNs[capture] - firstCpuNs[capture]) * 1e-9; }

    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "timed"; }
    int Query(int, bool, const PcmFormatSpec&) override { return 0; }
    std::string ErrorText(int error) override { return std::strerror(-error); }
    std::unique_ptr<PcmDevice> CreateDevice() override { return std::make_unique<Device>(*this); }

private:
    class Device : public PcmDevice {
    public:
        explicit Device(TimedDevice& owner) : owner_(owner) {}
        int Open(int, bool capture, const PcmFormatSpec& format, int& periodFrames, int& bufferFrames) override
        {
            capture_ = capture;
            frameBytes_ = format.channels * (format.formatCode == 5 ? 4 : format.formatCode);
            periodFrames = kPeriod;
            bufferFrames = kBuffer;
            return 0;
        }
        int Start() override
        {
            Restart();
            return 0;
        }
        int Transfer(void* data, int frames, int timeoutMs) override
        {
            const long long cpu = ThreadCpuNs();
            long long expected = 0;
            owner_.firstCpuNs[capture_].compare_exchange_strong(expected, cpu);
            owner_.lastCpuNs[capture_] = cpu;
            if (!capture_ && !running_) Restart(); // a playback plays from its first write
            if (owner_.speed != Speed::Eager) {
                const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
                while (Room() < frames && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                frames = static_cast<int>(std::min<long long>(Room(), frames));
            }
            if (capture_) std::memset(data, 0, static_cast<std::size_t>(frames) * frameBytes_);
            client_ += frames;
            return frames;
        }
        int Recover(int) override
        {
            Restart();
            return 0;
        }
        int Drop() override
        {
            running_ = false;
            return 0;
        }
        int Close() override { return 0; }

    private:
        void Restart()
        {
            started_ = Clock::now();
            running_ = true;
            client_ = 0;
        }
        // What the device has captured or played by its clock since its start.
        long long Moved() const
        {
            double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
            long long cycle = 1;
            if (owner_.speed == Speed::Bursty) {
                // The graph stands still for the first tenth of every half second, then catches up.
                const double into = seconds - 0.5 * static_cast<long long>(seconds / 0.5);
                if (into < 0.1) seconds -= into;
                cycle = 4 * kPeriod;
            }
            const long long frames = static_cast<long long>(seconds * kRate) / cycle * cycle;
            owner_.deviceFrames[capture_] = frames;
            return frames;
        }
        // A capture gives what it captured and was not read; a playback takes what fits its buffer.
        long long Room() const { return capture_ ? Moved() - client_ : kBuffer - (client_ - Moved()); }

        TimedDevice& owner_;
        bool capture_ = false;
        int frameBytes_ = 4;
        bool running_ = false;
        Clock::time_point started_ = Clock::now();
        long long client_ = 0;
    };
};

TimedDevice timed;

int Fill(void* data, int bytes, int, int)
{
    std::memset(data, 0, static_cast<std::size_t>(bytes));
    return 1;
}
int Take(void*, int, int, int) { return 1; }

class WaveLayerPacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        timed.Reset();
        WdmSetBackend(&timed);
        WdmSetBufferFrames(kPeriod);
        WdmSetBufferCount(4);
        messagelog::Start();
        SoundRegisterWindow(StreamWindow());
        SoundSetStreamWindow(StreamWindow());
        SoundBeginStreamGeneration();
    }
    void TearDown() override
    {
        WdmClosePlay();
        WdmCloseRecord();
        WdmMarkLossShown();
        SoundSetStreamWindow(nullptr);
        SoundUnregisterWindow(StreamWindow());
        WdmSetBackend(nullptr);
    }
    static void StartBoth()
    {
        ASSERT_EQ(WdmOpenPlay(1, 5, kRate, Fill, 0), 0);
        ASSERT_EQ(WdmOpenRecord(1, 5, kRate, Take, 0), 0);
        ASSERT_EQ(WdmStartPlay(), 0);
        ASSERT_EQ(WdmStartRecord(), 1);
    }
    const KeptLayerBuffers keptBuffers;
};

TEST_F(WaveLayerPacing, ADeviceThatNeverBlocksIsWaitedForAtItsRateAndLostOnceAfterTwoSeconds)
{
    timed.speed = Speed::Eager;
    const auto began = Clock::now();
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    // A worker that spins takes nearly all of its processor; one that waits out each period
    // takes a few milliseconds.
    EXPECT_LT(timed.CpuSeconds(false), 0.2 * seconds) << "the output's worker spins";
    EXPECT_LT(timed.CpuSeconds(true), 0.2 * seconds) << "the input's worker spins";
    // The frames keep pace with the rate: ahead by no more than what a device may buffer.
    const double due = kRate * seconds;
    const double ahead = kBuffer + 3 * kPeriod + kRate / 10 + 0.01 * due;
    for (const long long moved : {WdmGetPlayPosition(), WdmGetRecordPosition()}) {
        EXPECT_LT(moved, due + ahead);
        EXPECT_GT(moved, 0.8 * due);
    }
    EXPECT_FALSE(WdmStreamLost()) << "lost before it ran ahead for two seconds";

    ASSERT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 2000));
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(2000));
    EXPECT_TRUE(WdmStreamLost());
    EXPECT_EQ(WdmGetErrorText(), "The sound device timed moves frames faster than its rate.");
    // Both directions went too fast; the run is told its loss once.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);
}

TEST_F(WaveLayerPacing, DevicesThatKeepTheirRateSteadilyOrInBurstsAreNeverHeldBackNorLost)
{
    for (const Speed speed : {Speed::Steady, Speed::Bursty}) {
        SCOPED_TRACE(speed == Speed::Steady ? "a card" : "a sound server's plugin");
        timed.Reset();
        timed.speed = speed;
        messagelog::Clear();
        ASSERT_NO_FATAL_FAILURE(StartBoth());
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // The workers take every frame the device has as it comes (a capture's burst, a
        // playback's room), within the frames of a transfer and a burst.
        EXPECT_LT(timed.deviceFrames[true] - WdmGetRecordPosition(), 4 * kPeriod + kPeriod);
        EXPECT_GT(WdmGetPlayPosition() - timed.deviceFrames[false], kBuffer - 4 * kPeriod - kPeriod);
        EXPECT_GT(WdmGetRecordPosition(), 0.8 * 2.5 * kRate);
        EXPECT_FALSE(WdmStreamLost()) << WdmGetErrorText();
        EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 0);
        WdmClosePlay();
        WdmCloseRecord();
    }
}

TEST_F(WaveLayerPacing, AlsasNullDeviceTakesFarLessThanAProcessorAndIsLostNamingIt)
{
    WdmSetBackend(nullptr);
    int null = -1;
    for (int i = 0; i < WdmGetNumOutputDevices(); ++i)
        if (AlsaPcmBackend().DeviceName(i, false) == "null") null = i;
    if (null < 0) GTEST_SKIP() << "ALSA has no null device here";
    WdmSetOutputDevice(null);
    const double cpuBefore = ProcessCpuSeconds();
    const auto began = Clock::now();
    ASSERT_EQ(WdmOpenPlay(2, 2, kRate, Fill, 0), 0);
    ASSERT_EQ(WdmStartPlay(), 0);
    EXPECT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 3000));
    std::this_thread::sleep_until(began + std::chrono::seconds(3));
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    WdmClosePlay();
    WdmSetOutputDevice(0);
    EXPECT_LT(cpu, 0.5) << "of about 3 s";
    EXPECT_EQ(WdmGetErrorText(), "The sound device null moves frames faster than its rate.");
}

} // namespace
