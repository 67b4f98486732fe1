// tests/audio/AlsaFaceOnPipeWireTest.cpp — the wave layer on ALSA's "default" as most desktops
// have it, PipeWire's plugin: PipeWire ended under a run is told once, as a loss naming the
// device, the streams close promptly and the next run works once PipeWire is back; PipeWire
// stopped for two seconds under a run does not answer, said once. Its plugin tells what it still
// holds to play, so that an output is closed only once that has played.
#include "support/PipeWire.h"
#include "MessageLog.h"
#include "StreamRun.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessages.h"
#include "audio/WaveLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

wxWindow* StreamWindow() { return messagelog::FakeWindow(7); }

void CloseBoth()
{
    ::SoundCloseInputIfOpen();
    ::SoundCloseOutputIfOpen();
}

class AlsaFaceOnPipeWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", pwtest::AlsaConfiguration().c_str(), 1);
        KELVO_NEED_PIPEWIRE(pw);
        WdmSetBackend(nullptr);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        ::SoundSetDriverType(0);
        messagelog::Start();
        SoundRegisterWindow(StreamWindow());
        SoundSetStreamWindow(StreamWindow());
        GetSoundEngineState().targetWindow.store(StreamWindow());
    }
    void TearDown() override
    {
        CloseBoth();
        ::SoundMarkServerLossShown();
        GetSoundEngineState().targetWindow.store(nullptr);
        SoundUnregisterWindow(StreamWindow());
    }
    pwtest::PrivatePipeWire pw;
};

TEST_F(AlsaFaceOnPipeWire, PipeWireEndedUnderARunIsToldOnceNamingTheDeviceAndTheNextRunWorksOnceItIsBack)
{
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    messagelog::Clear();
    pw.Stop();
    ASSERT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 8000));
    EXPECT_TRUE(::SoundStreamLost());
    EXPECT_EQ(::SoundGetErrorText().rfind("The sound device default has stopped working (wave", 0), 0u)
        << ::SoundGetErrorText();
    EXPECT_LT(SecondsOf(CloseBoth), 2.5);
    ::SoundMarkServerLossShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);

    ASSERT_TRUE(pw.Restart()) << pw.Why();
    messagelog::Clear();
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    EXPECT_FALSE(::SoundStreamLost());
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 0);
}

TEST_F(AlsaFaceOnPipeWire, PipeWireStoppedForThreeSecondsUnderARunIsSaidOnceNotToAnswer)
{
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    messagelog::Clear();
    pw.Pause();
    // Two seconds without a frame: the device does not answer, said once, as on a server.
    EXPECT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 3500));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pw.Resume();
    EXPECT_TRUE(::SoundStreamLost());
    EXPECT_EQ(::SoundGetErrorText(), "The sound device default does not answer.");
    EXPECT_LT(SecondsOf(CloseBoth), 2.5);
    ::SoundMarkServerLossShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);
    // PipeWire runs again: so does the next run.
    messagelog::Clear();
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    EXPECT_FALSE(::SoundStreamLost()) << ::SoundGetErrorText();
}

TEST_F(AlsaFaceOnPipeWire, TheDeviceTellsWhatItStillHoldsSoAnOutputClosesOnlyOnceItPlayed)
{
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    const long long filled = ::SoundOutputFramesFilled();
    ASSERT_GT(filled, 0);
    // What was filled is still ahead of the device: the wait lasts as long as it plays.
    int result = -2;
    const double waited = SecondsOf([&] { result = ::SoundWaitOutputPlayedThrough(filled, 3000); });
    EXPECT_EQ(result, 1) << "the device did not tell what it holds";
    EXPECT_GT(waited, 0.01);
    EXPECT_LT(waited, 2.0);
    EXPECT_GT(::SoundOutputFramesFilled(), filled);  // and it played on meanwhile
}

} // namespace
