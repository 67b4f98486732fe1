// tests/impedance/DunxEngineJackTest.cpp — Dunx's engine through a real sound server and the
// loopback simulator: a counted capture and synchronous averaging hold the simulator's
// response to the looped excitation, another rate is refused with the driver's text, and
// the fade before a close ends in bounded time even when the server has died.
#include "support/SoundServer.h"
#include "audio/MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace dunx;
// Kelvo's engine has messages and functions of the same names.
using dunx::SoundIsCaptureRunning;
using dunx::SoundRequestStop;
using dunx::WM_SOUND_BLOCK_READY;
using dunx::WM_SOUND_FINISHED;
using dunx::WM_SOUND_PEAKS;
using Clock = std::chrono::steady_clock;

constexpr int kPeriod = 4096;

class DunxEngineJack : public ::testing::Test {
protected:
    void SetUp() override {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        ASSERT_TRUE(AllocGlobalBuffers());
        messagelog::Start();
        window = messagelog::FakeWindow(7);
        ::SoundSetDriverType(1);
        // Values on a 2^-12 grid: halving them through the simulator is exact in floats.
        loop.resize(kPeriod);
        for (int i = 0; i < kPeriod; ++i)
            loop[i] = float(std::round(0.4 * std::sin(0.0123 * i * (1 + i % 7)) * 4096.0) / 4096.0);
    }
    void TearDown() override {
        dunx::SoundCloseOutputIfOpen();
        dunx::SoundCloseInputIfOpen();
        ::SoundSetDriverType(0);
        SetMuteGenSwitchOff(1);
    }
    bool UseServer(const std::string& name) {
        const int index = jacktest::DriverIndexOf(name);
        if (index < 0)
            return false;
        AsioSetDevice(name, 0, 0);
        return true;
    }
    // The shift d at which buffer[i] == scale * loop[(i + d) mod period] for every i, or -1.
    int LoopShift(const float* buffer, int n, float scale) const {
        for (int d = 0; d < kPeriod; ++d) {
            bool all = true;
            for (int i = 0; i < n && all; ++i)
                all = buffer[i] == scale * loop[(i + d) % kPeriod];
            if (all)
                return d;
        }
        return -1;
    }
    std::string server;
    wxWindow* window = nullptr;
    std::vector<float> loop;
};

TEST_F(DunxEngineJack, CaptureAndAveragingHoldTheSimulatorsResponse) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    // Left comes back unchanged, right at half: the loudspeaker channel of a divider.
    jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.5", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    // Format code 2 is asked for; the server plays and records float all the same.
    ASSERT_EQ(dunx::SoundPlayLoop(2, 2, loop.data(), kPeriod, 48000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));

    // A lost server cycle slips the loop against the capture; such a run is taken again.
    const int frame = 32768;
    jacktest::UndisturbedRuns captures(server);
    ASSERT_TRUE(captures.Run([&] {
        messagelog::Clear();
        if (dunx::SoundStartCapture(frame, 2, 48000, 2, window, 0) != 1)
            return false;
        return messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, 1, 10000);
    })) << captures.Story();
    // Long enough for a second block, which a counted capture must not deliver.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), 1);
    EXPECT_EQ(dunx::SoundIsCaptureRunning(), 0);
    const int shift = LoopShift(GetLeftCaptureBuffer(), frame, 1.0f);
    EXPECT_GE(shift, 0);
    EXPECT_EQ(LoopShift(GetRightCaptureBuffer(), frame, 0.5f), shift);

    // Averaging adds the frames up in the capture buffers: a slip between frames would blur
    // the sum, so a run that lost cycles is taken again too.
    const int frames = 4;
    jacktest::UndisturbedRuns averages(server);
    ASSERT_TRUE(averages.Run([&] {
        messagelog::Clear();
        if (dunx::SoundBeginAveraging(5, 48000, kPeriod, frames, window) != 1)
            return false;
        return messagelog::WaitFor(window, WM_SOUND_FINISHED, 1, 10000);
    })) << averages.Story();
    // Long enough for a frame more, which must not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), frames);
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_FINISHED), 1);
    std::vector<float> mean(GetLeftCaptureBuffer(), GetLeftCaptureBuffer() + kPeriod);
    for (float& x : mean)
        x /= frames;
    const int averagedShift = LoopShift(mean.data(), kPeriod, 1.0f);
    EXPECT_GE(averagedShift, 0);
    for (int i = 0; i < kPeriod; ++i)
        ASSERT_EQ(GetRightCaptureBuffer()[i], 0.5f * GetLeftCaptureBuffer()[i]) << i;
}

TEST_F(DunxEngineJack, AnotherRateIsRefusedWithTheDriverText) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    RecordingMessages shown;
    EXPECT_EQ(dunx::SoundPlayLoop(2, 5, loop.data(), kPeriod, 44100), 0);
    EXPECT_EQ(shown.shown, std::vector<std::string>{"ASIO driver (" + server + ") does not support sample rate: 44100."});
    EXPECT_EQ(dunx::SoundIsOutputOpen(), 0);
}

TEST_F(DunxEngineJack, TheFadeEndsInBoundedTime) {
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own;
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(UseServer(own.Name()));
    SetBufferSizeForRate(48000);
    // What a plain close of the stream takes on this machine.
    ASSERT_EQ(dunx::SoundPlayLoop(2, 5, loop.data(), kPeriod, 48000), 1);
    auto start = Clock::now();
    ::SoundCloseOutput();
    const auto plainMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    struct Case {
        int mute;
        bool killServer;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{1, true}}) {
        SetMuteGenSwitchOff(c.mute);
        ASSERT_EQ(dunx::SoundPlayLoop(2, 5, loop.data(), kPeriod, 48000), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c.killServer)
            own.Kill();
        start = Clock::now();
        dunx::SoundCloseOutputWithFade();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_EQ(dunx::SoundIsOutputOpen(), 0);
        EXPECT_EQ(GetDunxEngineState().gain.load(), 1.0f);
        if (c.mute == 0)
            EXPECT_LT(ms, plainMs + 40);  // no fade, no wait
        else if (!c.killServer)
            EXPECT_LT(ms, FadeWaitLimitMs() + plainMs);  // the callback finished the fade before the limit
        else
            EXPECT_LT(ms, FadeWaitLimitMs() + SoundGetLatencyMs() + 300);
        if (c.killServer) {
            EXPECT_GE(ms, FadeWaitLimitMs());  // nobody answered: the wait ran to its limit
        }
    }
}

}  // namespace
