// tests/audio/AlsaJackTest.cpp — the wave layer over ALSA, on a test PCM that lies on the
// sound server (a plug over the server plugin): a looped signal comes back through the
// loopback device simulator as its known response, bit for bit in float and within one
// step in 16 bits; stopped devices stay open and run again after a start; a rate the
// device does not run at is refused with the layer's text.
#include "support/SoundServer.h"
#include "MessageLog.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "platform/PcmDevice.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ALSA reads its configuration once per process, so the test configuration is in place
// before anything of ALSA runs.
const bool kConfigured = [] {
    setenv("ALSA_CONFIG_PATH", KELVO_FIXTURE_DIR "/asound-jack.conf", 1);
    return true;
}();

const std::vector<double> kFir{0.5, 0.25, -0.125};

class AlsaJackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kConfigured);
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        WdmSetBackend(nullptr);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        SoundSetDriverType(0);
        messagelog::Start();
        window = messagelog::FakeWindow(6);
    }
    void TearDown() override
    {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
    }
    std::string server;
    wxWindow* window = nullptr;
    std::vector<float> signal;
};

TEST_F(AlsaJackTest, DevicesStartWithTheDefault)
{
    EXPECT_GE(WdmGetNumOutputDevices(), 1);
    EXPECT_GE(WdmGetNumInputDevices(), 1);
    EXPECT_EQ(AlsaPcmBackend().DeviceName(0, false), "default");
}

TEST_F(AlsaJackTest, LoopedSignalReturnsAsTheSimulatorsResponse)
{
    jacktest::SharedServerLock lock;
    // The server plugin names its clients <program>.P.<pid>.<n> and <program>.C.<pid>.<n>.
    const std::string client = std::string(program_invocation_short_name) + ".";
    const std::string pid = std::to_string(getpid());
    jacktest::Simulator sim(server, {"--fir", "0.5,0.25,-0.125", "--watch", client + "P." + pid + ".",
                                     "--watch", client + "C." + pid + "."});
    ASSERT_TRUE(sim.Ready());
    const int period = 4096;
    signal.resize(period);
    for (int i = 0; i < period; ++i)
        signal[i] = static_cast<float>(std::round(0.4 * std::sin(2e-4 * double(i) * i) * 4096.0) / 4096.0);
    // The response to the periodic signal, by circular convolution.
    std::vector<double> through(period, 0.0);
    for (int i = 0; i < period; ++i)
        for (std::size_t k = 0; k < kFir.size(); ++k) through[i] += kFir[k] * signal[(i - k + period) % period];

    struct Case { int format; double tolerance; };
    // Float passes as it is; the integer formats go through the plug's conversion to and
    // from float: within one step of 16 bits, within a few float steps for 24 and 32 bits.
    for (Case c : {Case{5, 0.0}, Case{2, 1.0 / 32767.0 + 1e-7}, Case{3, 1e-6}, Case{4, 1e-6}}) {
        std::vector<float> captured;
        // Judge only a capture that no late server cycle disturbed (the test server runs
        // without real-time priority).
        jacktest::UndisturbedRuns runs(server);
        const bool undisturbed = runs.Run([&] {
            messagelog::Clear();
            if (SoundPlayLoop(2, c.format, signal.data(), period, 48000) != 1) return false;
            if (SoundStartCapture(period, 2, 48000, c.format, window, 0, 1, 0.0) != 1) return false;
            // The first block may hold the moment the simulator moved in; the second counts.
            bool finished = messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 20000);
            if (finished) {
                SoundSetCaptureRunning(1);
                finished = messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 2, 20000);
            }
            captured.assign(GetLeftCaptureBuffer(), GetLeftCaptureBuffer() + period);
            SoundCloseInput();
            SoundCloseOutput();
            return finished;
        });
        ASSERT_TRUE(undisturbed) << "format " << c.format << "\n" << runs.Story();
        // The engine reports an overrun only when the server lost a cycle.
        EXPECT_EQ(messagelog::Count(window, WM_SOUND_OVERRUN), 0) << c.format;
        int bestShift = -1;
        double bestError = 1e9;
        for (int shift = 0; shift < period; ++shift) {
            double worst = 0;
            for (int i = 0; i < period && worst < bestError; ++i)
                worst = std::max(worst, std::fabs(captured[i] - through[(i - shift + period) % period]));
            if (worst < bestError) bestError = worst, bestShift = shift;
        }
        EXPECT_LE(bestError, c.tolerance) << "format " << c.format << " shift " << bestShift;
        RecordProperty("loop_delay_mod_4096_format_" + std::to_string(c.format), bestShift);
        int period_, buffer;
        WdmGetGrantedFrames(true, period_, buffer);
        RecordProperty("granted_capture_period", period_);
        RecordProperty("granted_capture_buffer", buffer);
    }
}

std::atomic<int> alsaCalls{0};
int Silence(void* data, int bytes, int, int)
{
    std::memset(data, 0, bytes);
    ++alsaCalls;
    return 1;
}

// Waits up to 5 s for `position()` to pass `frames`.
bool Passes(long long (*position)(), long long frames)
{
    for (int i = 0; i < 2500 && position() <= frames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return position() > frames;
}

TEST_F(AlsaJackTest, StoppedDevicesStayOpenAndRunAgainAfterAStart)
{
    jacktest::SharedServerLock lock;
    const int frames = WdmGetBufferFrames();
    ASSERT_EQ(WdmOpenPlay(2, 5, 48000, Silence, 0), 0);
    int period, deviceBuffer;
    WdmGetGrantedFrames(false, period, deviceBuffer);
    // Past the device's own buffer, the output runs at the server's pace.
    const long long playing = deviceBuffer + 2LL * frames;
    ASSERT_EQ(WdmOpenRecord(2, 5, 48000, Silence, 0), 0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(WdmStartPlay(), 0) << round;
        ASSERT_EQ(WdmStartRecord(), 1) << round;
        EXPECT_TRUE(Passes(WdmGetPlayPosition, playing)) << round << ": " << WdmGetPlayPosition();
        EXPECT_TRUE(Passes(WdmGetRecordPosition, 3LL * frames)) << round << ": " << WdmGetRecordPosition();

        EXPECT_EQ(WdmResetPlay(), 0) << WdmGetErrorText();
        EXPECT_EQ(round == 0 ? WdmStopRecord() : WdmResetRecord(), 0) << WdmGetErrorText();
        EXPECT_EQ(WdmIsPlayOpen(), 1);
        EXPECT_EQ(WdmIsRecordOpen(), 1);
        const int calls = alsaCalls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(alsaCalls.load(), calls) << round << ": a stopped device still calls back";
        EXPECT_EQ(WdmGetPlayPosition(), 0);
        EXPECT_EQ(WdmGetRecordPosition(), 0);
    }
    WdmCloseRecord();
    WdmClosePlay();
}

TEST_F(AlsaJackTest, ARateTheDeviceDoesNotRunAtIsRefused)
{
    RecordingMessages shown;
    signal.assign(64, 0.0f);
    EXPECT_EQ(SoundPlayLoop(2, 2, signal.data(), 64, 44100), 0);
    EXPECT_EQ(shown.shown, std::vector<std::string>{std::string("waveOutQuerry") + std::strerror(EINVAL)});
    EXPECT_EQ(SoundIsOutputOpen(), 0);
}

} // namespace
