// tests/audio/JackTestSupport.h — what the tests through a real sound server share: the
// server the test script started, a private server a test may kill, the loopback device
// simulator as a child process, and a lock that keeps tests on the shared server apart.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace jacktest {

// The server the tests use (JACK_DEFAULT_SERVER, else "default"); empty when none answers.
std::string SharedServer();

// The stream driver index of a server in the engine's driver list, -1 when absent.
int DriverIndexOf(const std::string& server);

// Held while a test plays through the shared server, so that tests running in parallel
// processes do not rewire or disturb each other.
class SharedServerLock {
public:
    SharedServerLock();
    ~SharedServerLock();

private:
    int fd_ = -1;
};

// A server of its own with the dummy driver, for tests that disturb or kill it (while
// holding SharedServerLock: there is one such server name).
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    bool Running() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }
    void Kill(); // ends the server while clients use it, then reaps the process

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Counts the xruns the server reports while it exists (a late cycle anywhere disturbs
// every client, so a measurement that saw one is repeated rather than judged).
class XrunWatch {
public:
    explicit XrunWatch(const std::string& server);
    ~XrunWatch();
    int Count() const;

private:
    struct Impl;
    Impl* impl_;
};

// The loopback device simulator, started with the given arguments on `server`; it runs
// until the object is destroyed. Ready() is false when it did not come up.
class Simulator {
public:
    Simulator(const std::string& server, const std::vector<std::string>& arguments);
    ~Simulator();
    bool Ready() const { return ready_; }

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
