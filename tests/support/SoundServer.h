// tests/support/SoundServer.h — the conditions every test through a real sound server
// measures under: the server it measures through (the one the test script started, or one of
// its own when run by itself), whether a missing server fails or skips the test, runs
// repeated only when the server lost cycles, a private server a test may kill, a client that
// makes a server drop cycles on purpose, the loopback device simulator as a child process,
// and a lock that keeps tests on one server apart.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace jacktest {

// Starts the tool `tool` (beside the test programs, in the build's bin folder) as
// `tool --server server` followed by `arguments`, with pipes to its standard input (`toTool`)
// and from its standard output (`fromTool`), neither inherited by later children; -1 when it
// did not start. Closing `toTool` ends the tools, which read their input until it closes.
pid_t SpawnServerTool(const char* tool, const std::string& server, int& toTool, int& fromTool,
                      const std::vector<std::string>& arguments = {});
// One line from `fd` without its newline, waiting at most `timeoutMs` for each byte; empty
// when none came.
std::string ReadLine(int fd, int timeoutMs);

// The server the tests measure through. When JACK_DEFAULT_SERVER names one, that one (the
// test script starts it); otherwise this process starts its own with the options of
// tests/support/sound-server-options on first use, names it in JACK_DEFAULT_SERVER for the
// program under test and the helper processes, and stops it when the process ends. Empty
// when the named server does not answer or no server could be started.
std::string SharedServer();

// True when a test that finds no server must fail instead of skipping: under CI (CI set)
// and whenever KELVO_REQUIRE_SOUND_SERVER=1 asks for it, so that a broken server start
// cannot pass as green.
bool ServerRequired();

// Why there is no server, for the failure or skip message.
std::string NoServerReason();

// The jackd command line of a server named `name` under the test conditions.
std::vector<std::string> ServerCommand(const std::string& name);

// Starts the server `command` (named `name` in it) and waits until it takes clients, at most ten
// seconds. Returns its process, or -1 with `why` telling the command, how it ended and jackd's
// own last lines (a registry full of the places of servers that died, a name in use, a driver
// that failed): a start that fails names its cause. When JACK's registry of eight servers has no
// free place, the places of the tests' dead servers are freed and the start is made again; a
// test that must not skip (ServerRequired) waits up to two minutes for a place.
pid_t StartServer(const std::vector<std::string>& command, const std::string& name, std::string& why);

// Frees the registry places that the tests' servers (named "kelvo_...") hold after they were
// killed, which no server gives back but one of the same name that ends as asked. The number
// of places freed.
int FreePlacesOfDeadServers();
// Whether a place of JACK's registry holds the server `name`, running or dead.
bool RegistryHolds(const std::string& name);

// The period (frames per cycle) `server` runs with, asked of the server itself; 0 when it
// does not answer. For checks whose slack is a cycle of the loop.
int ServerPeriod(const std::string& server);

// The stream driver index of a server in the engine's driver list, -1 when absent.
int DriverIndexOf(const std::string& server);
// Hands the engine `server` as its stream driver, with the first channels each way; false
// when the server is not in the list.
bool ChooseServer(const std::string& server);

// Held while a test plays through the shared server, so that tests running in parallel
// processes do not rewire or disturb each other.
class SharedServerLock {
public:
    SharedServerLock();
    ~SharedServerLock();

private:
    int fd_ = -1;
};

// A server of its own under the test conditions, for tests that disturb or kill it (while
// holding SharedServerLock: there is one such server name per process).
class PrivateServer {
public:
    // Named "kelvo_<label>_<process id>": servers of different labels sort by their labels.
    // `driverOptions` go to its driver after those of the test conditions: "--capture 0"
    // makes a device with outputs only, "--playback 0" one with inputs only.
    explicit PrivateServer(const std::string& label = "private", std::vector<std::string> driverOptions = {});
    ~PrivateServer();
    bool Running() const { return !name_.empty() && pid_ > 0; }
    const std::string& Name() const { return name_; }
    pid_t Pid() const { return pid_; }  // for a child process of the test, which cannot reap it
    void Kill(); // ends the server while clients use it, then reaps the process
    // Kills the server outright as it stands, stopped or not (kill -9 of a hung server):
    // nothing of it answers first, and calls waiting on it find its socket closed.
    void KillWhereItStands();
    // Starts the server again under its name after Kill; false with Why() when it did not.
    bool Restart();
    // Stops the server's process where it stands, as a hung server does: its socket still
    // takes connections, and it answers nothing (Pause returns once every thread of it has
    // stopped). Resume lets it go on (the destructor and Kill do), also after a pause made in
    // a child process.
    void Pause();
    void Resume();
    // Ends a server that may no longer end when asked (a client whose process died while the
    // server stood still leaves it so): killed outright, then its place in the server
    // registry, which a killed server holds for good, freed by one of the same name that ends
    // as asked.
    void KillStuck();
    // Why the server is not running: the command and jackd's last lines.
    const std::string& Why() const { return why_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::vector<std::string> driverOptions_;
    std::string why_;
};

// Counts the xruns the server reports while it exists (a late cycle anywhere disturbs
// every client, so a measurement that saw one is repeated rather than judged).
class XrunWatch {
public:
    explicit XrunWatch(const std::string& server);
    ~XrunWatch();
    // False when the counter did not start: no xrun would be seen.
    bool Watching() const;
    int Count() const;
    // The count once the server's reports of the cycles run so far have arrived.
    int SettledCount() const;

private:
    struct Impl;
    Impl* impl_;
};

// Between a run that lost server cycles and the next: a pause that doubles with each such
// run (`disturbedRuns`, from 1), from 1 s to 8 s, told in `story` and on the error stream;
// with `watch`, then until the server has run 3 s without losing a cycle (at most 60 s).
void PauseBeforeTheNextRun(int disturbedRuns, std::string& story, const XrunWatch* watch = nullptr);

// Runs a measurement until it runs without a lost server cycle. A run that lost cycles is
// repeated, at most `attempts` runs in all, each after a pause that doubles from 1 s to 8 s;
// its result is never accepted. A run that did not finish although no cycle was lost is a
// fault, and ends the repetition at once.
//
//     jacktest::UndisturbedRuns runs(server);
//     ASSERT_TRUE(runs.Run([&] { return Measure(); })) << runs.Story();
//     // judge the numbers of the last run: off now is a fault, not the machine
class UndisturbedRuns {
public:
    // What a run that lost cycles is worth. Taken again, by default; a run that measures again
    // what samples lost spoiled (a stepped run's step, an average's block) is judged when it
    // finished all the same: its numbers must show nothing of what the lost cycles spoiled.
    enum class LostCycles { RunAgain, MeasuredAgainByTheRun };

    explicit UndisturbedRuns(const std::string& server, int attempts = 5,
                             LostCycles lostCycles = LostCycles::RunAgain);
    ~UndisturbedRuns();
    // `measure` returns whether the measurement finished. True when the last run finished
    // and lost no cycle; `beforeRepeat` (if given) runs before each repetition.
    bool Run(const std::function<bool()>& measure, const std::function<void()>& beforeRepeat = {});
    // One line per run: whether it finished and how many cycles it lost.
    const std::string& Story() const { return story_; }
    int Runs() const { return runs_; }

private:
    std::unique_ptr<XrunWatch> watch_;
    int attempts_;
    LostCycles lostCycles_;
    int runs_ = 0;
    std::string story_;
};

// A client of `server` that makes the server drop cycles on purpose: Stall() holds one of
// its process cycles for longer than a period, which the server reports to every client as
// an xrun. For tests of what a program does on an overrun. Ready() is false when it did not
// come up.
class CycleStaller {
public:
    explicit CycleStaller(const std::string& server);
    ~CycleStaller();
    bool Ready() const { return ready_; }
    // Holds one cycle for `milliseconds`; returns once the cycle was held.
    bool Stall(int milliseconds = 200);

private:
    pid_t pid_ = -1;
    int toStaller_ = -1;
    int fromStaller_ = -1;
    bool ready_ = false;
};

// The loopback device simulator, started with the given arguments on `server`; it runs
// until the object is destroyed. Ready() is false when it did not come up. While it runs, a
// stream that starts on `server` and that it watches waits until it has moved the stream's
// connections to itself, as a real device is wired before its stream runs.
class Simulator {
public:
    Simulator(const std::string& server, const std::vector<std::string>& arguments);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    bool Ready() const { return ready_; }
    // Whether the simulator's process ended by itself within `limit` (it is reaped then).
    bool EndsWithin(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A room-like response for the simulator: six taps, the direct sound and its neighbour, then
// reflections out to 430 samples, and zeros between.
struct SparseResponse {
    static constexpr double kTaps[6] = {0.5, 0.2, -0.15, 0.08, 0.04, -0.03};
    static constexpr int kAt[6] = {0, 1, 57, 180, 181, 430};
    static double TapSum();
    // The simulator's "--fir" value: every coefficient from 0 to 430, comma-separated.
    static std::string FirArgument();
};

} // namespace jacktest

// Fails the test (when a server is required) or skips it, when `server` is empty. For a
// test body or a fixture's SetUp.
#define KELVO_NEED_SOUND_SERVER(server)                                       \
    do {                                                                      \
        if ((server).empty()) {                                               \
            if (jacktest::ServerRequired())                                   \
                FAIL() << "no sound server: " << jacktest::NoServerReason(); \
            GTEST_SKIP() << "no sound server: " << jacktest::NoServerReason(); \
        }                                                                     \
    } while (0)

// The same for a test's own server (a jacktest::PrivateServer) that did not start.
#define KELVO_NEED_PRIVATE_SERVER(server)                                      \
    do {                                                                       \
        if (!(server).Running()) {                                             \
            if (jacktest::ServerRequired()) FAIL() << (server).Why();          \
            GTEST_SKIP() << (server).Why();                                    \
        }                                                                      \
    } while (0)
