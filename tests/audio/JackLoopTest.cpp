// tests/audio/JackLoopTest.cpp — the engine through a real sound server and the loopback
// device simulator: a known excitation comes back as the simulator's known response,
// the loop delay is found, a request for another rate is refused, a cycle the server drops
// on purpose raises the overrun message, and a server that dies ends the stream with an
// error, not a hang.
#include "support/SoundServer.h"
#include "MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"
#include "core/PirHeader.h"
#include "core/SampleBuffers.h"
#include "platform/JackClient.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

const std::vector<double> kFir{0.5, 0.25, -0.125};
const char* kFirArgument = "0.5,0.25,-0.125";

// Values on a grid of 2^-12 within +-0.5: every product with the FIR's taps and every
// sum of them is exact in single precision, so the float loop must match bit for bit.
void QuantizedSweep(bool, float* out, int n, int leadingZeros, int, int)
{
    for (int i = 0; i < n; ++i) {
        double x = i < leadingZeros ? 0.0 : 0.5 * std::sin(2e-5 * double(i - leadingZeros) * (i - leadingZeros));
        out[i] = static_cast<float>(std::round(x * 4096.0) / 4096.0);
    }
}

class JackLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        messagelog::Start();
        window = messagelog::FakeWindow(5);
        SoundSetSweepGenerator(QuantizedSweep);
        SoundSetDriverType(1);
    }
    void TearDown() override
    {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        SoundSetSweepGenerator(nullptr);
    }
    bool UseServer(const std::string& name) { return jacktest::ChooseServer(name); }
    // Runs a response measurement of 2 x 4096 samples, N = 2, and returns the loop delay
    // at which the left sum matches N times the excitation through the FIR, or -1.
    int MeasureLoopDelay(float* worstError)
    {
        messagelog::Clear();
        PirHeader h{};
        h.NumSamples = 4096;
        h.NumAverages = 2;
        h.SampleRate = 48000;
        h.ExcitationType = 14;
        if (SoundMeasureResponse(5, &h, window, 0) != 1) return -1;
        if (!messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 20000)) return -1;
        SoundCloseOutput();
        SoundCloseInput();
        const int period = 8192;
        std::vector<double> through(period, 0.0);
        const float* e = GetExcitationBuffer();
        for (int i = 0; i < period; ++i)
            for (std::size_t k = 0; k < kFir.size() && k <= std::size_t(i); ++k) through[i] += kFir[k] * e[i - k];
        const float* sum = GetLeftCaptureBuffer();
        int best = -1;
        double bestError = 1e9;
        // The loop delay is the server's round trip, a few of its periods.
        const int longest = std::min(4 * jacktest::ServerPeriod(server), period / 2);
        for (int delay = 0; delay < longest; ++delay) {
            double worst = 0;
            // The first `delay` samples of a period hold the previous play's tail.
            for (int i = delay + 8; i < period && worst < bestError; ++i)
                worst = std::max(worst, std::fabs(sum[i] - 2.0 * through[i - delay]));
            if (worst < bestError) {
                bestError = worst;
                best = delay;
            }
        }
        *worstError = static_cast<float>(bestError);
        return best;
    }
    std::string server;
    wxWindow* window = nullptr;
};

TEST_F(JackLoopTest, ResponseComesBackThroughTheSimulatorExactly)
{
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    int delays[2] = {-1, -1};
    for (int extra : {0, 100}) {
        jacktest::Simulator sim(server, {"--fir", kFirArgument, "--delay", std::to_string(extra), "--watch", "kelvo"});
        ASSERT_TRUE(sim.Ready());
        // A late cycle (the test server runs without real-time priority) shifts the loop
        // by a whole buffer; only an undisturbed measurement is judged.
        jacktest::UndisturbedRuns runs(server);
        float error = 0;
        int delay = -1;
        ASSERT_TRUE(runs.Run([&] {
            delay = MeasureLoopDelay(&error);
            return delay >= 0;
        })) << "extra delay " << extra << "\n" << runs.Story();
        // The engine reports an overrun only when the server lost a cycle.
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN), 0) << "extra delay " << extra;
        ASSERT_GE(delay, 0) << "extra delay " << extra;
        EXPECT_EQ(error, 0.0f) << "extra delay " << extra << ", loop delay " << delay;
        delays[extra ? 1 : 0] = delay;
        RecordProperty(extra ? "loop_delay_with_100" : "loop_delay", delay);
    }
    EXPECT_EQ(delays[1] - delays[0], 100);
    // The server's own period, and the physical ports' latency ranges: the dummy driver
    // reports one period of capture latency and one period of playback latency more in
    // asynchronous mode than in synchronous mode.
    const int period = jacktest::ServerPeriod(server);
    ASSERT_GT(period, 0);
    EXPECT_EQ(AsioGetBufferFrames(), period);
    EXPECT_TRUE(AsioGetLatency() == 2 * period || AsioGetLatency() == 3 * period) << AsioGetLatency();
}

TEST_F(JackLoopTest, AnotherRateIsRefusedWithTheDriverText)
{
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    RecordingMessages shown;
    std::vector<float> signal(64, 0.0f);
    EXPECT_EQ(SoundPlayLoop(2, 5, signal.data(), 64, 44100), 0);
    EXPECT_EQ(shown.shown, std::vector<std::string>{"ASIO driver (" + server + ") does not support sample rate: 44100."});
    EXPECT_EQ(SoundIsOutputOpen(), 0);
}

TEST_F(JackLoopTest, DriverInfoDescribesTheServer)
{
    int index = jacktest::DriverIndexOf(server);
    ASSERT_GE(index, 0);
    EXPECT_EQ(jacktest::DriverIndexOf(JackClient::ReachableServers().front()), 0); // the default first
    SoundDeviceInfo info = GetSoundAsio().GetDeviceInfo(static_cast<unsigned>(index));
    EXPECT_TRUE(info.probed);
    EXPECT_EQ(info.name, server);
    // The dummy driver's two physical ports each way, at the rate it was started with.
    EXPECT_EQ(info.outputChannels, 2u);
    EXPECT_EQ(info.inputChannels, 2u);
    EXPECT_EQ(info.duplexChannels, 2u);
    EXPECT_EQ(info.sampleRates, std::vector<unsigned>{48000});
    EXPECT_EQ(info.nativeFormats, kSoundFloat32);
    EXPECT_GE(AsioGetDriverCount(), 1);
}

std::atomic<int> outputChannelsSeen{0};
std::atomic<int> outputCalls{0};
int RecordChannels(void* buffer, int bytes, int channels, int format)
{
    outputChannelsSeen = channels;
    outputCalls.fetch_add(1);
    std::memset(buffer, 0, bytes);
    return format == 5 ? 1 : 0;
}

TEST_F(JackLoopTest, TheOutputSideFollowsTheOpenStream)
{
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    ASSERT_EQ(SoundStartLevelMonitor(5, 48000, window), 1); // two input channels
    ASSERT_EQ(SoundOpenOutput(1, 2, 48000, RecordChannels, 0), 0);
    EXPECT_EQ(SoundStartOutput(), 0);
    for (int i = 0; i < 200 && outputCalls.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(outputCalls.load(), 3);
    EXPECT_EQ(outputChannelsSeen.load(), 2); // and always float, whatever format was asked
}

TEST_F(JackLoopTest, AnXrunDuringCaptureRaisesTheOverrunMessage)
{
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    jacktest::CycleStaller staller(server);
    ASSERT_TRUE(staller.Ready());
    jacktest::XrunWatch watch(server);
    ASSERT_TRUE(watch.Watching());
    const int xrunsBefore = watch.SettledCount();
    ASSERT_EQ(SoundStartCapture(48000, 2, 48000, 5, window, 0, 0, 0.0), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_PEAKS, 2, 10000));
    // No overrun without a lost cycle (a busy machine may lose one before the stall).
    if (watch.SettledCount() == xrunsBefore) {
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN), 0);
    }
    ASSERT_TRUE(staller.Stall(200));
    EXPECT_TRUE(messagelog::WaitFor(window, WM_SOUND_OVERRUN, 1, 10000));
    EXPECT_TRUE(SoundTakeSamplesLost());  // the device's loss, which a measuring window stops for
    EXPECT_GT(watch.SettledCount(), xrunsBefore);
}

TEST_F(JackLoopTest, AServerThatDiesEndsTheStreamWithAnError)
{
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own;
    ASSERT_TRUE(own.Running()) << "cannot start a private sound server";
    ASSERT_TRUE(UseServer(own.Name()));
    std::vector<float> signal(4096, 0.25f);
    ASSERT_EQ(SoundPlayLoop(2, 5, signal.data(), 4096, 48000), 1);
    ASSERT_EQ(SoundStartLevelMonitor(5, 48000, window), 1);
    ASSERT_TRUE(messagelog::WaitFor(window, WM_SOUND_PEAKS, 2, 10000));
    own.Kill();
    for (int i = 0; i < 1000 && SoundGetErrorText().find("shut down") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(SoundGetErrorText().find("shut down"), std::string::npos) << SoundGetErrorText();
    // Told as a loss, once; not as an overrun, which would call the computer slow.
    EXPECT_TRUE(messagelog::WaitFor(window, WM_SOUND_SERVER_LOST, 1, 10000));
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN), 0);
    // Closing must come back although nobody answers any more.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([closed] {
        SoundCloseOutput();
        SoundCloseInput();
        closed->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(SoundIsInputOpen(), 0);
}

} // namespace
