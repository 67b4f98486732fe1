// tests/audio/StreamStallJackTest.cpp — a server that stops answering while a stream of it
// runs or stands idle between steps: without any call on the server, the stream counts as lost
// after the stream's wait, its window hears of it as a loss (never as an overrun), naming the
// server that does not answer; the stream then closes without waiting, an open meanwhile says
// that the server does not answer, and once the server goes on the next open runs through it.
// A stop or close as the server stops returns at once, and the verdict still comes when the
// server's wait is over: the loss once if it still does not answer, nothing if it went on; a
// stream begun meanwhile does not hear of it. The next run, started at once, waits for the
// server and is refused only once that wait is over.
#include "support/ServerPorts.h"
#include "support/SoundServer.h"
#include "MessageLog.h"
#include "StreamRun.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessages.h"
#include "audio/SoundStream.h"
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

using Clock = std::chrono::steady_clock;

wxWindow* StreamWindow() { return messagelog::FakeWindow(7); }

// The stream's window is also the engine's, which hears of overruns.
void ListenToTheStream() {
    messagelog::Start();
    SoundRegisterWindow(StreamWindow());
    SoundSetStreamWindow(StreamWindow());
    GetSoundEngineState().targetWindow.store(StreamWindow());
    ::SoundSetDriverType(1);
}

void StopListening() {
    GetSoundEngineState().targetWindow.store(nullptr);
    ::SoundSetDriverType(0);
    AsioSetDevice("", 0, 0);
    SoundUnregisterWindow(StreamWindow());
}

// How long a server stopped under a run stands still: it goes on this long after it stopped;
// -1: it stays stopped.
struct Hold {
    const char* name;
    int resumeAfterMs;
};

std::string NoAnswerText(const std::string& server) { return "The sound server " + server + " does not answer."; }

}  // namespace

TEST(StreamStallJack, AStreamWhoseServerStopsAnsweringIsLostWithoutACall) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    jacktest::SharedServerLock lock;
    ListenToTheStream();
    struct Case {
        const char* name;
        bool idle;  // both sides closed, the stream kept for a stepped run's next step
    };
    for (const Case c : {Case{"running", false}, Case{"kept idle between steps", true}}) {
        SCOPED_TRACE(c.name);
        jacktest::PrivateServer own("stall_run");
        ASSERT_TRUE(own.Running()) << own.Why();
        ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
        ::SoundKeepStreamBetweenSteps(c.idle ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(RunBothSides());
        if (c.idle) {
            ::SoundCloseInput();
            ::SoundCloseOutput();
            ASSERT_TRUE(GetSoundAsio().IsStreamRunning());
        }
        messagelog::Clear();
        own.Pause();
        // Nothing is asked of the stream: the loss comes by itself, a little after the wait.
        const double waitSeconds = JackClient::kAnswerWaitMs / 1000.0;
        const auto paused = Clock::now();
        ASSERT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 8000));
        const double after = std::chrono::duration<double>(Clock::now() - paused).count();
        EXPECT_GE(after, waitSeconds - 0.2);
        EXPECT_LT(after, waitSeconds + 1.5);
        EXPECT_TRUE(::SoundStreamLost());
        EXPECT_EQ(::SoundGetErrorText(), NoAnswerText(own.Name()));
        // The server lost no cycle under a stream: no overrun is told, which a meter would
        // take for a slow computer in its next run.
        EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);
        // Every path that asks for the server hears the same: it does not answer.
        EXPECT_EQ(JackClient::StateOf(own.Name()), JackClient::ServerState::NotAnswering);
        // Closing asks nothing of the server that does not answer.
        EXPECT_LT(SecondsOf([] {
                      ::SoundCloseInputIfOpen();
                      ::SoundCloseOutputIfOpen();
                      ::SoundKeepStreamBetweenSteps(0);
                  }),
                  0.5);
        EXPECT_FALSE(GetSoundAsio().IsStreamOpen());
        ::SoundMarkServerLossShown();
        // Meanwhile the server is not called invalid: it is there and does not answer.
        EXPECT_LT(SecondsOf([] { EXPECT_NE(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0); }), 0.5);
        EXPECT_EQ(::SoundGetErrorText(), "Error (the server does not answer) initializing driver (" + own.Name() + ").");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);
        // Going on, the server answers the given-up client's close and counts again.
        own.Resume();
        ASSERT_TRUE(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 5000));
        ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
        ASSERT_EQ(::SoundStartOutput(), 0);
        const int again = silenceCycles.load();
        EXPECT_TRUE(WaitUntil([&] { return silenceCycles.load() >= again + 3; }, 5000));
        EXPECT_FALSE(::SoundStreamLost());
        ::SoundCloseOutputIfOpen();
    }
    StopListening();
}

TEST(StreamStallJack, AStopAsTheServerStopsReturnsAtOnceAndTheVerdictComesAfterTheWait) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    jacktest::SharedServerLock lock;
    ListenToTheStream();
    const double waitSeconds = JackClient::kAnswerWaitMs / 1000.0;
    for (const Hold c : {Hold{"stays stopped", -1}, Hold{"goes on within the wait", 800}}) {
        SCOPED_TRACE(c.name);
        jacktest::PrivateServer own("stall_stop");
        ASSERT_TRUE(own.Running()) << own.Why();
        ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
        ASSERT_NO_FATAL_FAILURE(RunBothSides());
        messagelog::Clear();
        own.Pause();
        const auto paused = Clock::now();
        // The window's Stop: both sides closed, with nothing known yet of the server.
        EXPECT_LT(SecondsOf([] {
                      ::SoundCloseInput();
                      ::SoundCloseOutput();
                  }),
                  0.6);
        EXPECT_FALSE(GetSoundAsio().IsStreamOpen());
        if (c.resumeAfterMs < 0) {
            ASSERT_TRUE(messagelog::WaitFor(StreamWindow(), WM_SOUND_SERVER_LOST, 1, 8000));
            const double after = std::chrono::duration<double>(Clock::now() - paused).count();
            EXPECT_GE(after, waitSeconds - 0.2);
            EXPECT_LT(after, waitSeconds + 1.5);
            EXPECT_TRUE(::SoundStreamLost());
            EXPECT_EQ(::SoundGetErrorText(), NoAnswerText(own.Name()));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 1);
            ::SoundMarkServerLossShown();
            own.Resume();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.resumeAfterMs));
            own.Resume();
            std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs + 1000));
            EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_SERVER_LOST), 0);
            EXPECT_FALSE(::SoundStreamLost());
        }
        EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);
        // Either way the server runs the next stream.
        ASSERT_TRUE(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 5000));
        ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, Silence, 0), 0) << ::SoundGetErrorText();
        ASSERT_EQ(::SoundStartOutput(), 0);
        const int again = silenceCycles.load();
        EXPECT_TRUE(WaitUntil([&] { return silenceCycles.load() >= again + 3; }, 5000));
        ::SoundCloseOutputIfOpen();
    }
    StopListening();
}

// The verdict on a stream left silent comes on the watchdog's thread once the wait is over.
// Should another stream begin meanwhile (its open takes its generation before it reaches any
// server), the loss is told as the left stream's and reaches nothing of the new run.
TEST(StreamStallJack, AVerdictOnAStreamLeftSilentReachesNoRunBegunSince) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    jacktest::SharedServerLock lock;
    ListenToTheStream();
    jacktest::PrivateServer own("stall_next");
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
    ASSERT_NO_FATAL_FAILURE(RunBothSides());
    own.Pause();
    ::SoundCloseInput();
    ::SoundCloseOutput();
    GetSoundAsio().SetMessageStream(SoundBeginStreamGeneration());
    messagelog::Clear();
    ASSERT_TRUE(WaitUntil([] { return ::SoundStreamLost(); }, 8000)) << "no verdict came";
    // The notice follows the verdict at once, on the same thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<int> told = messagelog::Messages(StreamWindow());
    EXPECT_EQ(std::count(told.begin(), told.end(), WM_SOUND_SERVER_LOST), 0);
    ::SoundMarkServerLossShown();
    own.Resume();
    EXPECT_TRUE(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 5000));
    StopListening();
}

// A busy machine can hold a server for a moment just as the user stops a run and starts the
// next: the stopped run's close is given up for lateness, and the next open waits for the
// server's answer instead of calling it one that does not answer. Only a server that stays
// silent for its whole wait is refused, once that wait is over.
TEST(StreamStallJack, TheNextRunStartedWhileTheServerIsHeldWaitsForItsAnswer) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    jacktest::SharedServerLock lock;
    ListenToTheStream();
    const double waitSeconds = JackClient::kAnswerWaitMs / 1000.0;
    std::string serverName;
    {
        jacktest::PrivateServer own("stall_next");
        ASSERT_TRUE(own.Running()) << own.Why();
        serverName = own.Name();
        ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
        for (const Hold c : {Hold{"held for 0.6 s", 600}, Hold{"stays stopped", -1}}) {
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(RunBothSides());
            messagelog::Clear();
            own.Pause();
            const auto paused = Clock::now();
            std::thread resume;
            if (c.resumeAfterMs >= 0)
                resume = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.resumeAfterMs));
                    own.Resume();
                });
            ::SoundCloseInput();
            ::SoundCloseOutput();
            const int opened = ::SoundOpenOutput(2, 5, 48000, Silence, 0);
            const double refusedAfter = std::chrono::duration<double>(Clock::now() - paused).count();
            if (resume.joinable()) resume.join();
            if (c.resumeAfterMs >= 0) {
                ASSERT_EQ(opened, 0) << ::SoundGetErrorText();
                ASSERT_EQ(::SoundStartOutput(), 0);
                const int again = silenceCycles.load();
                EXPECT_TRUE(WaitUntil([&] { return silenceCycles.load() >= again + 3; }, 5000));
                EXPECT_FALSE(::SoundStreamLost());
                ::SoundCloseOutputIfOpen();
            } else {
                EXPECT_NE(opened, 0);
                EXPECT_EQ(::SoundGetErrorText(), "Error (the server does not answer) initializing driver (" + own.Name() + ").");
                EXPECT_GE(refusedAfter, waitSeconds - 0.2);
                EXPECT_LT(refusedAfter, waitSeconds + 1.5);
                ::SoundMarkServerLossShown();
            }
            EXPECT_EQ(messagelog::Count(StreamWindow(), WM_SOUND_OVERRUN), 0);
            own.Resume();
        }
    }
    // The server that stood stopped under a given-up close may not end when asked, and is then
    // killed: its place in the registry of eight servers is given back all the same, or every
    // run would leave one more until no server starts.
    EXPECT_FALSE(jacktest::RegistryHolds(serverName)) << serverName << " still holds a place in the server registry";
    StopListening();
}
