// tests/platform/ServerAccountJackTest.cpp — two servers of the test's own, one stopped (as a hung
// server stands) while a call on it holds the client library's process-wide lock, or one with
// an active client, beside which the library must neither open nor close a client of the
// other: the other is neither waited on nor blamed, and opens at once when the first answers,
// goes or lets its client go. Also a program that exits while such a call is stuck and whose
// server answers during the exit.
#include "support/SoundServer.h"
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

using State = JackClient::ServerState;

// Runs `body` in a forked child, where a crash of the client library ends the child, not the
// test program, and where the account starts from this process's. What the child found
// wrong it writes on standard error and returns non-zero. The child's exit code, 100 + the
// signal that ended it, or -1 when it did not end within `limitSeconds` (it is killed).
int InChildWithin(int limitSeconds, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A crash inside the client library says where, for the failure to be read.
        std::signal(SIGSEGV, [](int signal) {
            void* frames[48];
            backtrace_symbols_fd(frames, backtrace(frames, 48), STDERR_FILENO);
            _exit(100 + signal);
        });
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    if (child < 0) return -2;
    int status = 0;
    for (int i = 0; i < limitSeconds * 100; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

// What a child found wrong, from any of its threads; each line is written on standard error.
class Findings {
public:
    void Add(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (++count_ <= 30) std::fprintf(stderr, "%s\n", what.c_str());  // a loop's fault once is enough
    }
    void Check(bool holds, const std::string& what) {
        if (!holds) Add(what);
    }
    int ExitCode() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_ == 0 ? 0 : 1;
    }

private:
    mutable std::mutex mutex_;
    int count_ = 0;
};

bool Names(const std::string& error, const std::string& server) { return error.find(server) != std::string::npos; }

// Tries to open a client of `server` until it opens, for at most `seconds`; each refusal on the
// way is handed to `refused`. Whether it opened (the client is then open).
bool OpensWithin(JackClient& client, const std::string& server, const char* name, JackClient::Handler* handler,
                 double seconds, const std::function<void(const std::string& error, bool stalled)>& refused) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string error;
        if (client.Open(server, name, handler, error)) return true;
        refused(error, client.Stalled());
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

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

// Holds the lock that keeps this user's processes' opens of clients named `clientName` apart,
// as another program's open of that name on a stopped server holds it for up to its whole wait.
class OpenLockOfAnotherProgram {
public:
    explicit OpenLockOfAnotherProgram(const std::string& clientName) {
        const std::string path = "/dev/shm/kelvo-jack-open-" + std::to_string(getuid()) + "-" + clientName + ".lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
    }
    ~OpenLockOfAnotherProgram() {
        if (fd_ >= 0) close(fd_);
    }
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Whether another process takes the lock of opens of clients named `clientName` within
// `timeoutMs`: this process's try at it fails while that one holds it.
bool LockTakenElsewhereWithin(const std::string& clientName, int timeoutMs) {
    const std::string path = "/dev/shm/kelvo-jack-open-" + std::to_string(getuid()) + "-" + clientName + ".lock";
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            close(fd);  // and with it a lock this try took
            if (taken) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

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
        // Also while another program's open holds the user's lock: the refusal does not wait
        // for it.
        for (const bool lockHeld : {false, true}) {
            SCOPED_TRACE(lockHeld ? "the open lock held elsewhere" : "the open lock free");
            std::unique_ptr<OpenLockOfAnotherProgram> held;
            if (lockHeld) held = std::make_unique<OpenLockOfAnotherProgram>("other");
            ASSERT_TRUE(!held || held->Held());
            bool opened = true;
            EXPECT_LT(SecondsOf([&] { opened = other.Open(healthy.Name(), "other", &idle, error); }), kAtOnceSeconds);
            EXPECT_FALSE(opened);
            EXPECT_NE(error.find("the server " + stopped.Name() + " does not answer"), std::string::npos) << error;
            EXPECT_FALSE(other.Stalled());
        }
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
        // A look asked now may still be out: the state it comes to is waited for, no longer
        // than a probe's own wait.
        State after = JackClient::StateOf(stopped.Name());
        const auto until = Clock::now() + std::chrono::milliseconds(JackClient::kAnswerWaitMs + 3000);
        while (after != back.after && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            after = JackClient::StateOf(stopped.Name());
        }
        EXPECT_EQ(after, back.after);
        other.Close();
    }
}

// A close given up on a stopped server that is then killed writes to the server's closed
// socket when it returns: that ended the test process by SIGPIPE on a loaded machine. Once a
// client was opened, refused or not, such a write fails as an error. In a child that starts
// with the default action, whatever earlier tests of this program left.
TEST(ServerAccountJack, AfterAnOpenAWriteToAServerThatWentAwayCannotEndTheProcess) {
    const int code = InChildWithin(20, [] {
        std::signal(SIGPIPE, SIG_DFL);
        Idle idle;
        std::string error;
        JackClient client;
        if (client.Open("kelvo_never_" + std::to_string(getpid()), "probe", &idle, error)) return 2;
        int ends[2];
        if (pipe(ends) != 0) return 3;
        close(ends[0]);
        const char byte = 0;
        const bool failedAsAnError = write(ends[1], &byte, 1) == -1 && errno == EPIPE;
        return failedAsAnError ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << (code == 100 + SIGPIPE ? "ended by SIGPIPE" : "see the child's exit code");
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

// Opens `active` on `activeServer`, then `beside` on `besideServer`, then activates `active`:
// an active client beside a client of another server, as one comes to be when that other's
// close is left for later. In this order: with the other server's client opened first, the
// client library leaves calls on the active client's server unanswered.
bool OpenedActiveBesideAnother(JackClient& active, const std::string& activeServer, JackClient& beside,
                               const std::string& besideServer, JackClient::Handler& handler, std::string& error) {
    return active.Open(activeServer, "running", &handler, error) &&
           beside.Open(besideServer, "earlier", &handler, error) && active.Activate(error);
}

std::string ChildStory(int code) {
    if (code == -1) return "the child did not end in time";
    if (code >= 100) return "the child ended on signal " + std::to_string(code - 100);
    return "the child's findings are above (exit code " + std::to_string(code) + ")";
}

}  // namespace

// The client library ends the process, in the active client's thread, when it closes a client
// of one server while a client of another is active. Beside an active client, a client of
// another server is closed only after it, and none is opened meanwhile; a second client of
// the active one's own server opens as ever.
TEST(ServerAccountJack, BesideAnActiveClientAClientOfAnotherServerIsClosedOnlyAfterItAndNoneOpens) {
    jacktest::PrivateServer active("active");
    jacktest::PrivateServer other("other");
    KELVO_NEED_PRIVATE_SERVER(active);
    KELVO_NEED_PRIVATE_SERVER(other);
    const int code = InChildWithin(60, [&] {
        Findings found;
        Idle idle;
        std::string error;
        JackClient earlier, running;
        if (!OpenedActiveBesideAnother(running, active.Name(), earlier, other.Name(), idle, error)) {
            std::fprintf(stderr, "setting up: %s\n", error.c_str());
            return 2;
        }
        bool closed = false;
        const double closeSeconds = SecondsOf([&] { closed = earlier.Close(); });
        found.Check(closeSeconds < kAtOnceSeconds, "the close beside the active client waited");
        found.Check(closed && !earlier.Stalled(), "the close beside the active client was blamed on its server");

        for (int attempt = 1; attempt <= 2; ++attempt) {
            JackClient refused;
            bool opened = true;
            const double seconds = SecondsOf([&] { opened = refused.Open(other.Name(), "refused", &idle, error); });
            found.Check(!opened, "a client of another server opened beside the active one");
            found.Check(seconds < kAtOnceSeconds, "the refused open waited");
            found.Check(error == "a client of the server " + active.Name() + " is active", "the refusal said: " + error);
            found.Check(!refused.Stalled() && refused.BlockedBy() == active.Name(), "the refusal blamed its own server");
        }
        found.Check(JackClient::StateOf(other.Name()) == State::Running, "the other server is not counted running");
        found.Check(JackClient::StateOf(active.Name()) == State::Running, "the active client's server is not counted running");

        JackClient second;
        found.Check(second.Open(active.Name(), "second", &idle, error),
                    "a second client of the active one's server was refused: " + error);
        second.Close();

        found.Check(running.Close(), "the active client's close was given up");
        // The close left behind is made now, in the library's turn, before this open.
        JackClient after;
        found.Check(after.Open(other.Name(), "after", &idle, error),
                    "the other server took no client after the active one closed: " + error);
        after.Close();
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the library's crash came within this
        return found.ExitCode();
    });
    EXPECT_EQ(code, 0) << ChildStory(code);
}

// A deactivate or close given up on a stopped server may still leave its client active when the
// server goes on. Until that client is closed, a client of another server is neither closed
// (left for later, at once) nor opened: refused at once, both times, naming the stopped server,
// so that its loss is never told as the healthy one's. Once it answers, its client is closed,
// the close left for later is made, and the healthy server takes clients again; the process
// lives through it.
TEST(ServerAccountJack, AGivenUpCallThatMayLeaveAClientActiveHoldsOtherServersUntilItsClientIsClosed) {
    struct GivenUp {
        const char* call;
        bool (*make)(JackClient& client);
    };
    const GivenUp kCalls[] = {
        {"deactivate", [](JackClient& client) { return client.Deactivate() == JackClient::Deactivation::Inactive; }},
        {"close", [](JackClient& client) { return client.Close(); }},
    };
    for (const GivenUp& given : kCalls) {
        SCOPED_TRACE(given.call);
        jacktest::PrivateServer stopped("halted");
        jacktest::PrivateServer healthy("sound");
        KELVO_NEED_PRIVATE_SERVER(stopped);
        KELVO_NEED_PRIVATE_SERVER(healthy);
        const int code = InChildWithin(60, [&] {
            Findings found;
            Idle idle;
            std::string error;
            JackClient earlier, running;
            if (!OpenedActiveBesideAnother(running, stopped.Name(), earlier, healthy.Name(), idle, error)) {
                std::fprintf(stderr, "setting up: %s\n", error.c_str());
                return 2;
            }
            stopped.Pause();
            found.Check(!given.make(running) && running.Stalled(), "the call on the stopped server was not given up");

            bool closed = false;
            const double closeSeconds = SecondsOf([&] { closed = earlier.Close(); });
            found.Check(closeSeconds < kAtOnceSeconds, "the close on the healthy server waited");
            found.Check(closed && !earlier.Stalled(), "the close on the healthy server was blamed on it");
            for (int attempt = 1; attempt <= 2; ++attempt) {
                JackClient refused;
                bool opened = true;
                const double seconds =
                    SecondsOf([&] { opened = refused.Open(healthy.Name(), "refused", &idle, error); });
                const std::string which = " (open " + std::to_string(attempt) + ")";
                found.Check(!opened, "a client of the healthy server opened" + which);
                found.Check(seconds < kAtOnceSeconds, "the refused open waited" + which);
                found.Check(error == "the server " + stopped.Name() + " does not answer",
                            "the refusal said: " + error + which);
                found.Check(!refused.Stalled(), "the refusal blamed the healthy server" + which);
                found.Check(JackClient::StateOf(healthy.Name()) == State::Running && Listed(healthy.Name()),
                            "the healthy server is not counted running" + which);
            }
            found.Check(JackClient::StateOf(stopped.Name()) == State::NotAnswering,
                        "the stopped server is not counted as not answering");

            stopped.Resume();
            // The given-up call returns once its server answers; how long the client library
            // then takes (seconds, when another server's end took the library's shared store
            // with it) is not the account's to answer for. What it must do is hold the healthy
            // server until then and free it after.
            const auto returnBy = Clock::now() + std::chrono::seconds(30);
            while (JackClient::HasCallOutstanding(stopped.Name()) && Clock::now() < returnBy)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            found.Check(!JackClient::HasCallOutstanding(stopped.Name()),
                        "the call given up on the stopped server had not returned 30 s after it went on");
            JackClient after;
            std::string lastRefusal;
            const bool opened = OpensWithin(after, healthy.Name(), "after", &idle, 3.0,
                                            [&](const std::string& refusal, bool stalled) {
                                                lastRefusal = refusal;
                                                found.Check(!stalled && Names(refusal, stopped.Name()),
                                                            "after the resume the open was refused: " + refusal);
                                            });
            found.Check(opened, "the healthy server took no client after the stopped one went on; last refused: " +
                                    lastRefusal);
            after.Close();
            found.Check(JackClient::StateOf(stopped.Name()) == State::Running,
                        "the server that went on is not counted running");
            return found.ExitCode();
        });
        stopped.Resume();
        EXPECT_EQ(code, 0) << ChildStory(code);
    }
}

// A close stuck on a stopped server, with or without its client active, while three threads
// close and open clients of a healthy server: every close returns at once, every refusal comes
// at once and names the stopped server, never the healthy one, which stays counted running.
// Once the stopped server goes on (its close then ends, and the closes left for later are
// made), each thread opens again, and still no refusal is laid on the healthy server.
TEST(ServerAccountJack, OpensAndClosesFromThreeThreadsBesideAStuckCloseNeverBlameTheirHealthyServer) {
    struct Stuck {
        const char* client;
        bool activated;
    };
    for (const Stuck stuck : {Stuck{"idle", false}, Stuck{"active", true}}) {
        SCOPED_TRACE(stuck.client);
        jacktest::PrivateServer stopped("frozen");
        jacktest::PrivateServer healthy("busy");
        KELVO_NEED_PRIVATE_SERVER(stopped);
        KELVO_NEED_PRIVATE_SERVER(healthy);
        const int code = InChildWithin(90, [&] {
            Findings found;
            Idle idle;
            std::string error;
            constexpr int kThreads = 3;
            JackClient onStopped;
            std::vector<std::unique_ptr<JackClient>> clients;
            // An open that reaches its server and fails (a communication error, now and then on
            // a loaded machine) cannot be tried again beside open clients: the set-up starts
            // over with none open.
            bool ready = false;
            for (int attempt = 1; attempt <= 3 && !ready; ++attempt) {
                clients.clear();
                onStopped.Close();
                // In the order OpenedActiveBesideAnother keeps.
                ready = onStopped.Open(stopped.Name(), "stuck", &idle, error);
                for (int i = 0; ready && i < kThreads; ++i) {
                    clients.push_back(std::make_unique<JackClient>());
                    ready = clients.back()->Open(healthy.Name(), "user" + std::to_string(i), &idle, error);
                }
                ready = ready && (!stuck.activated || onStopped.Activate(error));
            }
            if (!ready) {
                std::fprintf(stderr, "setting up: %s\n", error.c_str());
                return 2;
            }
            stopped.Pause();
            found.Check(!onStopped.Close() && onStopped.Stalled(), "the close on the stopped server was not given up");

            std::atomic<bool> resumed{false};
            std::atomic<int> running{kThreads};
            std::vector<std::thread> users;
            for (int i = 0; i < kThreads; ++i) {
                users.emplace_back([&, i] {
                    JackClient& mine = *clients[i];
                    const std::string name = "user" + std::to_string(i);
                    const std::string who = " (thread " + std::to_string(i) + ")";
                    bool reopened = false;
                    const auto until = Clock::now() + std::chrono::seconds(10);
                    while (!reopened && Clock::now() < until) {
                        if (mine.IsOpen()) {
                            bool closed = false;
                            const double seconds = SecondsOf([&] { closed = mine.Close(); });
                            found.Check(closed && !mine.Stalled(), "a close on the healthy server was given up" + who);
                            found.Check(seconds < kAtOnceSeconds, "a close on the healthy server waited" + who);
                        }
                        std::string refusal;
                        bool opened = false;
                        const double seconds = SecondsOf([&] { opened = mine.Open(healthy.Name(), name, &idle, refusal); });
                        if (opened) {
                            // Set before the server is let go on: an open before it is a fault.
                            reopened = resumed.load();
                            found.Check(reopened, "a client of the healthy server opened while the close was stuck" + who);
                            continue;
                        }
                        found.Check(!mine.Stalled(), "the healthy server was blamed: " + refusal + who);
                        found.Check(!Names(refusal, healthy.Name()), "a refusal names the healthy server: " + refusal + who);
                        found.Check(Names(refusal, stopped.Name()), "a refusal does not name the stopped server: " + refusal + who);
                        found.Check(seconds < kAtOnceSeconds, "a refusal waited" + who);
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    found.Check(reopened, "no client opened again after the stopped server went on" + who);
                    mine.Close();
                    --running;
                });
            }
            const auto watch = [&](std::chrono::milliseconds span) {
                const auto until = Clock::now() + span;
                while (Clock::now() < until && running.load() > 0) {
                    found.Check(JackClient::StateOf(healthy.Name()) == State::Running,
                                "the healthy server is not counted running");
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            };
            watch(std::chrono::milliseconds(1500));
            resumed = true;
            stopped.Resume();
            watch(std::chrono::milliseconds(12000));
            for (std::thread& user : users) user.join();
            return found.ExitCode();
        });
        stopped.Resume();
        EXPECT_EQ(code, 0) << ChildStory(code);
    }
}

// When a client's server goes, the client library marks, for the whole process, that its
// server no longer runs; its next open, of any server, then closes and frees every client the
// process still has, and the owners' later calls and closes reach freed memory. An open beside
// such a client is refused at once, blaming no server; the clients still open close, and once
// none is open a client opens and works again.
TEST(ServerAccountJack, AfterAClientsServerWentAnOpenBesideTheClientsStillOpenIsRefusedNotMadeToFreeThem) {
    jacktest::PrivateServer going("going");
    jacktest::PrivateServer lasting("lasting");
    KELVO_NEED_PRIVATE_SERVER(going);
    KELVO_NEED_PRIVATE_SERVER(lasting);
    const int code = InChildWithin(60, [&] {
        Findings found;
        struct Told : JackClient::Handler {
            std::atomic<bool> shutDown{false};
            void Process(int) override {}
            void ServerShutdown(const char*) override { shutDown = true; }
        } told;
        Idle idle;
        std::string error;
        JackClient onGoing, kept;
        if (!onGoing.Open(going.Name(), "leaving", &told, error) || !kept.Open(lasting.Name(), "kept", &idle, error)) {
            std::fprintf(stderr, "setting up: %s\n", error.c_str());
            return 2;
        }
        kill(going.Pid(), SIGTERM);  // the test process reaps it
        for (int i = 0; i < 500 && !told.shutDown; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        found.Check(told.shutDown, "the client of the server that went was not told");

        for (int attempt = 1; attempt <= 2; ++attempt) {
            JackClient refused;
            bool opened = true;
            const double seconds = SecondsOf([&] { opened = refused.Open(lasting.Name(), "refused", &idle, error); });
            const std::string which = " (open " + std::to_string(attempt) + ")";
            found.Check(!opened, "a client opened beside the clients still open" + which);
            found.Check(seconds < kAtOnceSeconds, "the refused open waited" + which);
            found.Check(!refused.Stalled() && !Names(error, lasting.Name()), "the refusal blamed the server that runs: " + error + which);
        }
        // Still this process's own client, not freed: it closes (the library answers no call
        // of it meanwhile, whatever its server).
        found.Check(kept.Close(), "the client still open did not close");
        onGoing.Close();

        JackClient after;
        const bool reopened = after.Open(lasting.Name(), "after", &idle, error);
        found.Check(reopened, "no client opened once none was open: " + error);
        const bool activated = reopened && after.Activate(error);
        found.Check(activated, "the client opened afterwards does not work: " + error);
        after.Close();
        std::this_thread::sleep_for(std::chrono::seconds(1));  // a freed client's thread crashed within this
        return found.ExitCode();
    });
    EXPECT_EQ(code, 0) << ChildStory(code);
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

TEST(ServerAccountJack, AnotherProgramsOpenOnAStoppedServerHoldsUpOnlyOpensOfItsClientsName) {
    jacktest::PrivateServer stopped("turn_stopped");
    jacktest::PrivateServer healthy("turn_healthy");
    KELVO_NEED_PRIVATE_SERVER(stopped);
    KELVO_NEED_PRIVATE_SERVER(healthy);
    stopped.Pause();
    // Another program (the frame clock tool, a client named "frameclock") opens on the stopped
    // server: its open waits there for its whole wait, in its turn.
    int toTool = -1, fromTool = -1;
    const pid_t tool = jacktest::SpawnServerTool("ServerFrameClock", stopped.Name(), toTool, fromTool);
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(LockTakenElsewhereWithin("frameclock", 5000)) << "the tool never took its open's lock";
    struct Case {
        const char* clientName;
        bool waits;  // for the other program's open, until half of a client's wait passed
    };
    for (const Case c : {Case{"kelvo", false}, Case{"frameclock", true}}) {
        SCOPED_TRACE(c.clientName);
        int status = 0;
        void* client = nullptr;
        const double seconds = SecondsOf([&] { client = JackClient::OpenInTurn(healthy.Name(), c.clientName, &status); });
        EXPECT_NE(client, nullptr) << status;
        if (client) jack_client_close(static_cast<jack_client_t*>(client));
        if (c.waits)
            EXPECT_GT(seconds, kAtOnceSeconds);
        else
            EXPECT_LT(seconds, kAtOnceSeconds);
    }
    stopped.Resume();
    close(toTool);  // the tool ends when its input closes
    int toolStatus = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = waitpid(tool, &toolStatus, WNOHANG) == tool;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(tool, SIGKILL);
        waitpid(tool, nullptr, 0);
    }
    close(fromTool);
}

// A server stopped while a call of ours on it was given up, then killed where it stands and
// started again under its name, as a user restarts a hung server: the new server answers a
// fresh look, so it reads Running and opens, whatever was given up on the old one. With
// nothing of ours on it when it stopped, with an active client (a stream) whose close was
// given up, and with a stream that saw its cycles stand still and has not let go yet.
TEST(ServerAccountJack, AServerKilledWhileStoppedAndStartedAgainUnderItsNameAnswersAndOpens) {
    enum class Ours { Nothing, StreamClosed, StreamStandingStill };
    for (const Ours ours : {Ours::Nothing, Ours::StreamClosed, Ours::StreamStandingStill}) {
        SCOPED_TRACE(ours == Ours::Nothing        ? "nothing of ours on it"
                     : ours == Ours::StreamClosed ? "a stream's close given up"
                                                  : "a stream standing still");
        jacktest::PrivateServer server("restarted");
        KELVO_NEED_PRIVATE_SERVER(server);
        Idle idle;
        std::string error;
        JackClient stream;
        if (ours != Ours::Nothing) {
            ASSERT_TRUE(stream.Open(server.Name(), "stream", &idle, error)) << error;
            ASSERT_TRUE(stream.Activate(error)) << error;
        }
        server.Pause();
        if (ours == Ours::StreamClosed) {
            EXPECT_FALSE(stream.Close());
        }
        if (ours == Ours::StreamStandingStill) ReportStreamCycles(server.Name(), true, &stream);
        JackClient refused;
        if (ours != Ours::StreamStandingStill) {
            EXPECT_FALSE(refused.Open(server.Name(), "run", &idle, error));
            EXPECT_TRUE(refused.Stalled()) << error;
        }
        EXPECT_EQ(JackClient::StateOf(server.Name()), State::NotAnswering);

        server.KillWhereItStands();
        if (ours == Ours::StreamStandingStill) stream.Abandon();  // as the stream lets go of its lost client
        ASSERT_TRUE(server.Restart()) << server.Why();
        JackClient run;
        const auto start = Clock::now();
        const bool opened = OpensWithin(run, server.Name(), "run", &idle, 10, [](const std::string&, bool) {});
        EXPECT_TRUE(opened) << "refused for 10 s by a server that runs again";
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(),
                  JackClient::kAnswerWaitMs / 1000.0 + kAtOnceSeconds);
        EXPECT_EQ(JackClient::StateOf(server.Name()), State::Running);
        EXPECT_TRUE(Listed(server.Name()));
        run.Close();
        if (ours == Ours::StreamStandingStill) ReportStreamCycles(server.Name(), false, &stream);
    }
}

// An open whose wait began while another program held the lock of opens of its client's name
// (as another program's open does for up to a second) goes into the library late, and the
// server held for a moment meanwhile does not answer it before the open's one deadline: the
// open is refused then, but its server had only part of a wait and is not blamed. Once it
// answers, the next open goes through at once.
TEST(ServerAccountJack, AnOpenThatWaitedForTheNamesLockBlamesItsServerOnlyForItsTimeInTheLibrary) {
    jacktest::PrivateServer held("lock_held");
    KELVO_NEED_PRIVATE_SERVER(held);
    Idle idle;
    std::string error;
    auto lock = std::make_unique<OpenLockOfAnotherProgram>("latecomer");
    ASSERT_TRUE(lock->Held());
    held.Pause();
    const auto start = Clock::now();
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        lock.reset();  // the other program's open returned
        std::this_thread::sleep_for(std::chrono::milliseconds(JackClient::kAnswerWaitMs + 300 - 900));
        held.Resume();
    });
    JackClient latecomer;
    const bool opened = latecomer.Open(held.Name(), "latecomer", &idle, error);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool blamed = JackClient::AwaitsAnswer(held.Name());
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_LT(seconds, JackClient::kAnswerWaitMs / 1000.0 + kAtOnceSeconds) << "one wait for the whole open";
    EXPECT_FALSE(latecomer.Stalled()) << error;
    EXPECT_FALSE(blamed) << "blamed for the time the open spent waiting for the lock";
    JackClient next;
    EXPECT_TRUE(OpensWithin(next, held.Name(), "next", &idle, 1.0, [](const std::string&, bool) {}));
    EXPECT_EQ(JackClient::StateOf(held.Name()), State::Running);
}


namespace {

// Busy for `ms` in code that may not throw, as much of a callback's work is: the client
// library's thread must not be torn out of it by a close.
void BusyWithoutExceptionsFor(int ms) noexcept {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    volatile unsigned sink = 0;
    while (Clock::now() < until) sink = sink + 1;
}

// A callback still running on the library's thread when its client is closed.
struct Slow : JackClient::Handler {
    std::atomic<bool> armed{false};
    std::atomic<bool> inside{false};
    std::atomic<bool> shutDown{false};
    void Process(int) override {}
    void ProcessAt(int, std::uint32_t) override {
        if (!armed.exchange(false)) return;
        inside = true;
        BusyWithoutExceptionsFor(300);
    }
    void ServerShutdown(const char*) override {
        shutDown = true;
        BusyWithoutExceptionsFor(300);
    }
};

struct CloseDuring {
    const char* what;
    bool inTheCycle;  // else in the server's end notice
};

}  // namespace

TEST(ServerAccountJack, AClientClosedWhileItsCallbackRunsLetsTheCallbackEndFirst) {
    for (const CloseDuring when : {CloseDuring{"the cycle", true}, CloseDuring{"the end notice", false}}) {
        SCOPED_TRACE(when.what);
        jacktest::PrivateServer server("callback_closed");
        KELVO_NEED_PRIVATE_SERVER(server);
        const int code = InChildWithin(30, [&] {
            Findings found;
            Slow slow;
            std::string error;
            JackClient client;
            if (!client.Open(server.Name(), "closed_in_callback", &slow, error) || !client.Activate(error)) {
                std::fprintf(stderr, "setting up: %s\n", error.c_str());
                return 2;
            }
            std::atomic<bool>& reached = when.inTheCycle ? slow.inside : slow.shutDown;
            if (when.inTheCycle) slow.armed = true;
            // Waits long enough for a server slowed by a sanitizer to end and tell it.
            const auto waitFor = [](const std::atomic<bool>& flag) {
                for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            if (when.inTheCycle) waitFor(slow.inside);
            // In the cycle, the server goes where it stands: no cycle ends and no notice comes.
            kill(server.Pid(), when.inTheCycle ? SIGKILL : SIGTERM);
            waitFor(reached);
            found.Check(reached, "the callback was not reached");
            client.Close();
            return found.ExitCode();
        });
        EXPECT_EQ(code, 0) << ChildStory(code);
    }
}
