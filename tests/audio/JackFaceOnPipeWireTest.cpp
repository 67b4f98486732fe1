// tests/audio/JackFaceOnPipeWireTest.cpp — the JACK face on PipeWire, as a desktop runs it
// (this program is started with PipeWire's JACK library in place of the classic one, as
// `pw-jack` starts a program): the server is found by its default name and opened through
// the audio layer, a stream plays through it, and a stall and a loss of PipeWire are told as
// for the classic server: once, as a loss naming what went, and the next run works once
// PipeWire is back. A PipeWire with a sink and no source plays, and refuses only a record.
#include "support/PipeWire.h"
#include "MessageLog.h"
#include "StreamRun.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessages.h"
#include "audio/SoundStream.h"
#include "platform/JackClient.h"
#include "support/SoundServer.h"

#include <jack/jack.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

wxWindow* StreamWindow() { return messagelog::FakeWindow(8); }

bool Listed(const std::string& name)
{
    const std::vector<std::string> servers = JackClient::ReachableServers();
    return std::find(servers.begin(), servers.end(), name) != servers.end();
}

class JackFaceOnPipeWire : public ::testing::Test {
protected:
    explicit JackFaceOnPipeWire(pwtest::PipeWireOptions options = {}) : pw(options) {}
    void SetUp() override
    {
        // The library this program loaded must be PipeWire's, or the test proves nothing.
        ASSERT_NE(std::string(jack_get_version_string()).find("PipeWire"), std::string::npos)
            << "started with the classic JACK library: " << jack_get_version_string();
        KELVO_NEED_PIPEWIRE(pw);
        messagelog::Start();
        SoundRegisterWindow(StreamWindow());
        SoundSetStreamWindow(StreamWindow());
        GetSoundEngineState().targetWindow.store(StreamWindow());
        ::SoundSetDriverType(1);
    }
    void TearDown() override
    {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundMarkServerLossShown();
        GetSoundEngineState().targetWindow.store(nullptr);
        ::SoundSetDriverType(0);
        AsioSetDevice("", 0, 0);
        SoundUnregisterWindow(StreamWindow());
    }
    pwtest::PrivatePipeWire pw;
};

TEST_F(JackFaceOnPipeWire, TheDefaultServerIsFoundOpenedAndPlaysThrough)
{
    EXPECT_EQ(JackClient::StateOf("default"), JackClient::ServerState::Running);
    ASSERT_TRUE(Listed("default"));
    EXPECT_EQ(JackClient::ReachableServers().front(), "default");
    // Through the audio layer, as Setup > Audio devices and Record take it.
    ASSERT_GE(AsioGetDriverCount(), 1);
    ASSERT_TRUE(jacktest::ChooseServer("default"));
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    EXPECT_FALSE(::SoundStreamLost());
}

TEST_F(JackFaceOnPipeWire, AServerNameOfNoServerIsNotListed)
{
    EXPECT_EQ(JackClient::StateOf("kelvo_no_such_server"), JackClient::ServerState::Absent);
    EXPECT_FALSE(Listed("kelvo_no_such_server"));
}

TEST_F(JackFaceOnPipeWire, PipeWireEndedUnderARunIsToldOnceAndTheNextRunWorksOnceItIsBack)
{
    ASSERT_TRUE(jacktest::ChooseServer("default"));
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    messagelog::Clear();
    pw.Stop();
    ASSERT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 8000));
    EXPECT_TRUE(::SoundStreamLost());
    EXPECT_NE(::SoundGetErrorText().find("shut down"), std::string::npos) << ::SoundGetErrorText();
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);
    // Closing asks nothing of a server that went.
    EXPECT_LT(SecondsOf([] {
                  ::SoundCloseInputIfOpen();
                  ::SoundCloseOutputIfOpen();
              }),
              2.5);
    EXPECT_EQ(JackClient::StateOf("default"), JackClient::ServerState::Gone);
    EXPECT_FALSE(Listed("default"));
    ::SoundMarkServerLossShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);

    ASSERT_TRUE(pw.Restart()) << pw.Why();
    ASSERT_TRUE(WaitUntil([] { return Listed("default"); }, 8000));
    ASSERT_TRUE(jacktest::ChooseServer("default"));
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    EXPECT_FALSE(::SoundStreamLost());
}

TEST_F(JackFaceOnPipeWire, PipeWireStoppedUnderARunIsALossNamingItAfterTheWait)
{
    ASSERT_TRUE(jacktest::ChooseServer("default"));
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    messagelog::Clear();
    pw.Pause();
    const auto paused = Clock::now();
    ASSERT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 8000));
    const double after = std::chrono::duration<double>(Clock::now() - paused).count();
    EXPECT_GE(after, JackClient::kAnswerWaitMs / 1000.0 - 0.2);
    EXPECT_LT(after, JackClient::kAnswerWaitMs / 1000.0 + 1.5);
    EXPECT_EQ(::SoundGetErrorText(), "The sound server default does not answer.");
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);
    EXPECT_EQ(JackClient::StateOf("default"), JackClient::ServerState::NotAnswering);
    EXPECT_LT(SecondsOf([] {
                  ::SoundCloseInputIfOpen();
                  ::SoundCloseOutputIfOpen();
              }),
              0.5);
    ::SoundMarkServerLossShown();
    pw.Resume();
    ASSERT_TRUE(WaitUntil([] { return JackClient::StateOf("default") == JackClient::ServerState::Running; }, 8000));
    ASSERT_TRUE(jacktest::ChooseServer("default"));
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);
}

// An output-only device, as a desktop with speakers and no microphone has it: the null sink
// and no loopback source, so that the JACK face has playback ports and no capture port.
class JackFaceOnPipeWireWithoutSource : public JackFaceOnPipeWire {
protected:
    JackFaceOnPipeWireWithoutSource() : JackFaceOnPipeWire({.loopback = false}) {}
};

TEST_F(JackFaceOnPipeWireWithoutSource, APlayStreamPlaysAndOnlyARecordIsRefused)
{
    ASSERT_TRUE(jacktest::ChooseServer("default"));
    // What the devices dialog reads of it.
    const SoundDeviceInfo device = GetSoundAsio().GetDeviceInfo(std::string("default"));
    ASSERT_TRUE(device.probed);
    EXPECT_GE(device.outputChannels, 2u);
    ASSERT_EQ(device.inputChannels, 0u) << "PipeWire's JACK face lists capture ports of the sink";

    ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
    ASSERT_EQ(::SoundStartOutput(), 0);
    int seen = silenceCycles.load();
    ASSERT_TRUE(WaitUntil([&] { return silenceCycles.load() >= seen + 3; }, 5000)) << "the stream does not play";

    const std::string refusal = "ASIO driver (default) does not support requested num. channels (2) + offset (0).";
    EXPECT_NE(::SoundOpenInput(2, 5, 48000, Take, 0), 0);
    EXPECT_EQ(::SoundGetErrorText(), refusal);
    seen = silenceCycles.load();
    EXPECT_TRUE(WaitUntil([&] { return silenceCycles.load() >= seen + 3; }, 5000)) << "the refusal stopped the play";
    ::SoundCloseOutput();
    // A record opened by itself is refused alike.
    EXPECT_NE(::SoundOpenInput(2, 5, 48000, Take, 0), 0);
    EXPECT_EQ(::SoundGetErrorText(), refusal);
    EXPECT_FALSE(::SoundStreamLost());
}

} // namespace
