// tests/platform/ServerAccountJackTest.cpp — two servers of the test's own, one stopped (as a hung
// server stands) while a call on it holds the client library's process-wide lock: the other is
// neither waited on nor blamed, and opens at once when the stopped one answers or goes. Also a
// program that exits while such a call is stuck and whose server answers during the exit.
#include "support/SoundServer.h"
#include "platform/JackClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Far below the client's own wait: a refusal that took this long waited on the stopped server.
constexpr double kAtOnceSeconds = 0.5;

struct Idle : JackClient::Handler {
    void Process(int) override {}
};

double SecondsOf(const std::function<void()>& call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Listed(const std::string& server) {
    const std::vector<std::string> servers = JackClient::ReachableServers();
    return std::find(servers.begin(), servers.end(), server) != servers.end();
}

#define KELVO_NEED_PRIVATE_SERVER(server)                                      \
    do {                                                                       \
        if (!(server).Running()) {                                             \
            if (jacktest::ServerRequired()) FAIL() << (server).Why();          \
            GTEST_SKIP() << (server).Why();                                    \
        }                                                                      \
    } while (0)

using State = JackClient::ServerState;

// How the stopped server comes back, or does not: either way the lock is free again.
struct Return {
    const char* what;
    void (*apply)(jacktest::PrivateServer& server);
    State after;
};
const Return kReturns[] = {
    {"it answers", [](jacktest::PrivateServer& server) { server.Resume(); }, State::Running},
    {"it goes", [](jacktest::PrivateServer& server) { server.Kill(); }, State::Gone},
};

}  // namespace

TEST(ServerAccountJack, ACloseStuckOnAStoppedServerRefusesAnOpenElsewhereAtOnceAndBlamesNoOther) {
    for (const Return& back : kReturns) {
        SCOPED_TRACE(back.what);
        jacktest::PrivateServer stopped("stopped");
        jacktest::PrivateServer healthy("healthy");
        KELVO_NEED_PRIVATE_SERVER(stopped);
        KELVO_NEED_PRIVATE_SERVER(healthy);
        Idle idle;
        std::string error;
        JackClient stuck, earlier;
        ASSERT_TRUE(stuck.Open(stopped.Name(), "stuck", &idle, error)) << error;
        ASSERT_TRUE(earlier.Open(healthy.Name(), "earlier", &idle, error)) << error;
        stopped.Pause();
        // Given up past its wait, the close stays inside the library's lock until it returns.
        ASSERT_FALSE(stuck.Close());

        // The healthy server answered: its close is left to be made once the lock is free.
        bool closed = false;
        EXPECT_LT(SecondsOf([&] { closed = earlier.Close(); }), kAtOnceSeconds);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(earlier.Stalled());

        JackClient other;
        bool opened = true;
        EXPECT_LT(SecondsOf([&] { opened = other.Open(healthy.Name(), "other", &idle, error); }), kAtOnceSeconds);
        EXPECT_FALSE(opened);
        EXPECT_NE(error.find("the server " + stopped.Name() + " does not answer"), std::string::npos) << error;
        EXPECT_FALSE(other.Stalled());
        EXPECT_TRUE(Listed(healthy.Name()));
        EXPECT_FALSE(Listed(stopped.Name()));
        EXPECT_EQ(JackClient::StateOf(healthy.Name()), State::Running);
        EXPECT_EQ(JackClient::StateOf(stopped.Name()), State::NotAnswering);
        EXPECT_EQ(JackClient::StateOf("kelvo_never_" + std::to_string(getpid())), State::Absent);

        back.apply(stopped);
        bool openedAgain = false;
        for (int i = 0; i < 100 && !openedAgain; ++i) {  // the given-up close returns first
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const double seconds = SecondsOf([&] { openedAgain = other.Open(healthy.Name(), "other", &idle, error); });
            EXPECT_LT(seconds, kAtOnceSeconds) << error;
        }
        EXPECT_TRUE(openedAgain) << error;
        EXPECT_TRUE(Listed(healthy.Name()));
        EXPECT_EQ(JackClient::StateOf(stopped.Name()), back.after);
        other.Close();
    }
}

// A close given up on a stopped server that is then killed writes to the server's closed
// socket when it returns: that ended the test process by SIGPIPE on a loaded machine. Once a
// client was opened, refused or not, the signal is ignored and the write fails as an error.
TEST(ServerAccountJack, AfterAnOpenAWriteToAServerThatWentAwayCannotEndTheProcess) {
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    ASSERT_EQ(before.sa_handler, SIG_DFL);  // as every test process starts
    Idle idle;
    std::string error;
    JackClient client;
    EXPECT_FALSE(client.Open("kelvo_never_" + std::to_string(getpid()), "probe", &idle, error));
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

// An open on the healthy server that starts while a call on the stopped one still waits out
// its time: it ends when that call is given up, not a whole wait later, and blames that server.
TEST(ServerAccountJack, AnOpenQueuedBehindACallThatIsThenGivenUpEndsWithItAndBlamesItsServer) {
    jacktest::PrivateServer stopped("stopped");
    jacktest::PrivateServer healthy("healthy");
    KELVO_NEED_PRIVATE_SERVER(stopped);
    KELVO_NEED_PRIVATE_SERVER(healthy);
    Idle idle;
    stopped.Pause();
    const auto start = Clock::now();
    std::thread first([&] {
        JackClient onStopped;
        std::string error;
        EXPECT_FALSE(onStopped.Open(stopped.Name(), "first", &idle, error));
        EXPECT_TRUE(onStopped.Stalled());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs / 2));
    JackClient onHealthy;
    std::string error;
    EXPECT_FALSE(onHealthy.Open(healthy.Name(), "second", &idle, error));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    first.join();
    EXPECT_LT(seconds, JackClient::kAnswerWaitMs / 1000.0 + kAtOnceSeconds);
    EXPECT_NE(error.find("the server " + stopped.Name() + " does not answer"), std::string::npos) << error;
    EXPECT_TRUE(Listed(healthy.Name()));
    stopped.Resume();
}

namespace {

// Set in the child of the exit test only: the server it resumes once every static object of
// the process is gone, as a server that answers during the exit does.
jacktest::PrivateServer* resumeAtTheVeryEnd = nullptr;

// Runs after the static destructors (the executable's own destructor functions come last).
__attribute__((destructor)) void ResumeAtTheVeryEnd() {
    if (!resumeAtTheVeryEnd) return;
    resumeAtTheVeryEnd->Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // for the call to return
}

}  // namespace

TEST(ServerAccountJack, AProgramExitingWhileAGivenUpCallIsStuckEndsCleanlyWhenTheServerAnswersMeanwhile) {
    jacktest::PrivateServer server("exit");
    KELVO_NEED_PRIVATE_SERVER(server);
    const pid_t child = fork();
    if (child == 0) {
        Idle idle;
        std::string error;
        JackClient stuck;
        if (!stuck.Open(server.Name(), "exiting", &idle, error)) _exit(3);
        server.Pause();
        if (stuck.Close()) _exit(4);  // given up, its call stays stuck
        resumeAtTheVeryEnd = &server;
        std::exit(0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    server.Resume();
    EXPECT_TRUE(ended) << "the exiting program did not end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended on signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}
