// tests/audio/StalledServerJackTest.cpp — a sound server that runs but does not answer (its
// process stopped, as a hung server stands): no call of the stream waits on it much longer
// than the stream's wait, the server then counts as gone and the stream's window hears of
// it, and once the server goes on its next open runs through it. Also servers whose names
// are alike in their first characters.
#include "support/ServerPorts.h"
#include "support/SoundServer.h"
#include "MessageLog.h"
#include "StreamRun.h"
#include "audio/AsioWrapper.h"
#include "audio/AudioDevicesDlgModel.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/SoundStream.h"
#include "core/SettingsRecords.h"
#include "platform/JackClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The stream's own wait and a margin for a loaded machine.
constexpr double kMostSeconds = JackClient::kAnswerWaitMs / 1000.0 + 1.0;

class StalledServerJack : public ::testing::Test {
protected:
    void SetUp() override {
        KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
        messagelog::Start();
        SoundRegisterWindow(messagelog::FakeWindow(7));
        SoundSetStreamWindow(messagelog::FakeWindow(7));
        ::SoundSetDriverType(1);
    }
    void TearDown() override {
        own.Resume();
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        ::SoundKeepStreamBetweenSteps(0);
        GetSoundAsio().MarkLossShown();
        ::SoundSetDriverType(0);
        AsioSetDevice("", 0, 0);
        SoundUnregisterWindow(messagelog::FakeWindow(7));
    }
    // A kept stream left idle by its closed sides, on the private server, which then stops.
    void IdleOnStoppedServer() {
        ASSERT_TRUE(own.Running()) << own.Why();
        ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
        ::SoundKeepStreamBetweenSteps(1);
        RunBothSides();
        ::SoundCloseInput();
        ::SoundCloseOutput();
        own.Pause();
    }
    // Once the server goes on, the call given up on it returns and it counts again.
    void ExpectOpenAfterResume() {
        own.Resume();
        ASSERT_TRUE(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 5000));
        EXPECT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
        EXPECT_EQ(jacktest::HasClient(own.Name(), GetSoundAsio().ClientName()), jacktest::OnServer::Yes);
    }
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own{"stall"};
};

}  // namespace

TEST_F(StalledServerJack, AnOpenIsGivenUpInTimeAndTheServerCountsAsGoneUntilItAnswers) {
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
    own.Pause();
    EXPECT_LT(SecondsOf([] { EXPECT_NE(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0); }), kMostSeconds);
    EXPECT_NE(::SoundGetErrorText().find("does not answer"), std::string::npos) << ::SoundGetErrorText();
    // The next open does not wait on it again, and says why: the server is there, not invalid.
    EXPECT_LT(SecondsOf([] { EXPECT_NE(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0); }), 0.5);
    EXPECT_EQ(::SoundGetErrorText(), "Error (the server does not answer) initializing driver (" + own.Name() + ").");
    ExpectOpenAfterResume();
}

// The client library lets one open or close at a time into the process: a close stuck on the
// stopped server keeps the other from opening, and the refusal names the one that is stopped.
TEST_F(StalledServerJack, AnOpenOnAnotherServerWhileACloseIsStuckIsRefusedAtOnceNamingTheStoppedOne) {
    ASSERT_TRUE(own.Running()) << own.Why();
    const std::string other = jacktest::SharedServer();
    struct Idle : JackClient::Handler {
        void Process(int) override {}
    } idle;
    JackClient stuck;
    std::string error;
    ASSERT_TRUE(stuck.Open(own.Name(), "stuck", &idle, error)) << error;
    own.Pause();
    ASSERT_FALSE(stuck.Close());
    ASSERT_TRUE(jacktest::ChooseServer(other));
    EXPECT_LT(SecondsOf([] { EXPECT_NE(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0); }), 0.5);
    EXPECT_EQ(::SoundGetErrorText(),
              "Error (the server " + own.Name() + " does not answer) initializing driver (" + other + ").");
    own.Resume();
    ASSERT_TRUE(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 5000));
    // This open does the server's work, which a machine busy on every processor slows (0.54 s
    // was seen); it is still far from the two seconds a wait on the stopped server would take.
    EXPECT_LT(SecondsOf([] { EXPECT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText(); }), 1.0);
}

// The devices dialog says what it knows: the stopped server does not answer, and the channels
// of a server that answers could not be asked for while the stopped one holds the library's
// opens; neither is called undetected or not running.
TEST_F(StalledServerJack, TheDevicesDialogTellsAServerThatDoesNotAnswerFromOneItHolds) {
    ASSERT_TRUE(own.Running()) << own.Why();
    const std::string other = jacktest::SharedServer();
    struct Idle : JackClient::Handler {
        void Process(int) override {}
    } idle;
    JackClient stuck;
    std::string error;
    ASSERT_TRUE(stuck.Open(own.Name(), "stuck", &idle, error)) << error;
    own.Pause();
    ASSERT_FALSE(stuck.Close());
    struct Case {
        std::string stored;
        std::string driverEntry;
        std::string channels;
    };
    const Case cases[] = {
        {own.Name(), own.Name() + " (not answering)", "Not answering"},
        {other, other, "Not listed while " + own.Name() + " does not answer"},
    };
    for (const Case& c : cases) {
        DeviceSettings settings;
        settings.DeviceDriverType = 1;
        settings.AsioDeviceName = c.stored;
        AudioDevicesModel model(settings);
        // Far from the two seconds a wait on the stopped server would take; a machine busy on
        // every processor makes the look itself slower than half a second now and then.
        EXPECT_LT(SecondsOf([&] { model.InitDialog(MachineAudioDevices()); }), 1.0) << c.stored;
        EXPECT_EQ(model.Drivers().at(static_cast<std::size_t>(model.Driver())), c.driverEntry);
        EXPECT_EQ(model.Inputs(), std::vector<std::string>{c.channels}) << c.stored;
    }
    own.Resume();
}

TEST_F(StalledServerJack, ClosingARunningStreamIsGivenUpInTimeAndTheLossIsPostedOnce) {
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
    RunBothSides();
    messagelog::Clear();
    own.Pause();
    EXPECT_LT(SecondsOf([] {
                  ::SoundCloseInput();
                  ::SoundCloseOutput();
              }),
              kMostSeconds);
    EXPECT_TRUE(messagelog::WaitFor(messagelog::FakeWindow(7), WM_SOUND_SERVER_LOST, 1, 2000));
    // Closed, the stream still has its loss to show, with its text, until it is shown.
    EXPECT_TRUE(::SoundStreamLost());
    EXPECT_NE(::SoundGetErrorText().find("does not answer"), std::string::npos) << ::SoundGetErrorText();
    ::SoundMarkServerLossShown();
    EXPECT_FALSE(::SoundStreamLost());
    EXPECT_EQ(messagelog::Count(messagelog::FakeWindow(7), WM_SOUND_SERVER_LOST), 1);
    ExpectOpenAfterResume();
}

TEST_F(StalledServerJack, AnIdleKeptStreamWhoseCyclesStandStillIsNotTakenUp) {
    ASSERT_NO_FATAL_FAILURE(IdleOnStoppedServer());
    // Its cycles stand still since it went idle for as long as a server is given to answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs + 200));
    EXPECT_LT(SecondsOf([] { EXPECT_NE(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0); }), kMostSeconds);
    EXPECT_EQ(::SoundIsOutputOpen(), 0);
    ExpectOpenAfterResume();
}

// The client the program keeps with no stream on it, on a server that stops: once its cycles
// stood still for a server's answer wait, the server counts as not answering (the devices
// dialog says so), the next open is refused within the stream's wait without being made on
// the kept client, and no loss is told to a window, as no stream was open.
TEST_F(StalledServerJack, AKeptClientWithNoStreamWhoseServerStopsIsNotUsedAndItsServerCountsAsNotAnswering) {
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
    RunBothSides();
    ::SoundCloseInput();
    ::SoundCloseOutput();
    ASSERT_TRUE(GetSoundAsio().HoldsClientOn(own.Name()));
    messagelog::Clear();
    own.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs + 300));
    EXPECT_EQ(JackClient::StateOf(own.Name()), JackClient::ServerState::NotAnswering);
    EXPECT_LT(SecondsOf([] { EXPECT_NE(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0); }), kMostSeconds);
    EXPECT_NE(::SoundGetErrorText().find("does not answer"), std::string::npos) << ::SoundGetErrorText();
    EXPECT_EQ(messagelog::Count(messagelog::FakeWindow(7), WM_SOUND_SERVER_LOST), 0);
    ExpectOpenAfterResume();
}

// A step's gap can be shorter than a cycle, and a loaded machine's cycles come late: an idle
// stream whose cycles have not stood still for a server's answer wait is taken up at once,
// without waiting for a cycle (none comes here while the server stands still).
TEST_F(StalledServerJack, AnIdleKeptStreamIsTakenUpWithoutWaitingForACycleAndRunsOnWithItsServer) {
    ASSERT_NO_FATAL_FAILURE(IdleOnStoppedServer());
    ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
    EXPECT_EQ(::SoundStartOutput(), 0);
    const int seen = silenceCycles.load();
    own.Resume();
    EXPECT_TRUE(WaitUntil([&] { return silenceCycles.load() >= seen + 3; }, 5000));
    EXPECT_FALSE(::SoundStreamLost());
}

TEST_F(StalledServerJack, LookingAtAStoppedServerNeverWaitsLongAndFindsItNotAnsweringAfterTheWait) {
    ASSERT_TRUE(own.Running()) << own.Why();
    own.Pause();
    // Once the library's last word on it (the fixture's open) is no longer fresh, a look asks
    // a probe process, whose question the stopped server holds: the looks take the last word
    // meanwhile, and the probe's verdict after its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kVerdictLifetimeMs));
    std::atomic<bool> done{false};
    std::thread looks([&] {
        for (int i = 0; i < 300; ++i)
            JackClient::Answers(own.Name());
        done.store(true);
    });
    const bool inTime = WaitUntil([&] { return done.load(); }, 1000);
    const bool toldInTime = WaitUntil(
        [&] { return JackClient::StateOf(own.Name()) == JackClient::ServerState::NotAnswering; },
        JackClient::kAnswerWaitMs + 2000);
    own.Resume();  // lets a look that waits go on
    looks.join();
    EXPECT_TRUE(inTime);
    EXPECT_TRUE(toldInTime);
}

// Another program's server that stands still (a user's stopped session, a test's paused one)
// is asked about when the list is read, but the question holds no call of this process: an
// open on a healthy server right after is made, and blames nobody.
TEST_F(StalledServerJack, ListingBesideAStoppedServerHoldsUpNoOpenOnAnother) {
    ASSERT_TRUE(own.Running()) << own.Why();
    own.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kVerdictLifetimeMs));
    EXPECT_LT(SecondsOf([] { JackClient::ReachableServers(); }), 1.0);
    ASSERT_TRUE(WaitUntil([&] { return JackClient::StateOf(own.Name()) == JackClient::ServerState::NotAnswering; },
                          JackClient::kAnswerWaitMs + 2000));
    const std::vector<std::string> listed = JackClient::ReachableServers();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), own.Name()), 0);
    EXPECT_FALSE(JackClient::AwaitsAnswer(own.Name()));
    ASSERT_TRUE(jacktest::ChooseServer(jacktest::SharedServer()));
    EXPECT_LT(SecondsOf([] { EXPECT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText(); }),
              1.0);
}

TEST(ServerNamesJack, NamesAlikeInTheirFirstCharactersAreListedAndOpenedWhole) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer first("a_name_longer_than_a_short_list_shows_1");
    jacktest::PrivateServer second("a_name_longer_than_a_short_list_shows_2");
    ASSERT_TRUE(first.Running()) << first.Why();
    ASSERT_TRUE(second.Running()) << second.Why();
    ::SoundSetDriverType(1);
    for (const jacktest::PrivateServer* server : {&first, &second}) {
        ASSERT_GE(jacktest::DriverIndexOf(server->Name()), 0) << server->Name();
        ASSERT_TRUE(jacktest::ChooseServer(server->Name()));
        EXPECT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
        EXPECT_EQ(jacktest::HasClient(server->Name(), GetSoundAsio().ClientName()), jacktest::OnServer::Yes) << server->Name();
        ::SoundCloseOutputIfOpen();
    }
    ::SoundSetDriverType(0);
    AsioSetDevice("", 0, 0);
}
