// The termination watcher in a child process whose main thread never answers, as a GUI
// thread busy in a long analysis would: the first signal is handed over and the process ends
// at the deadline counted from that signal; a second signal ends it at once.
#include "platform/TerminationSignal.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kStillRunning = 3;

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();  // the monotonic clock, the same in the child and here
}

struct Ending {
    int code;
    bool handedOver;
    double seconds;  // from the first signal to the end
};

// Starts the watcher in a child, sends it `first` and, once that was handed over, `second`
// (0: none), then keeps the child's main thread asleep for fifteen seconds.
Ending SignalChild(int first, int second, int deadlineMs) {
    int ends[2];
    if (pipe(ends) != 0)
        return {-1, false, 0};
    const int code = InChild([&] {
        alarm(30);  // a child that nothing ends ends all the same
        close(ends[0]);
        BlockTerminationSignals();
        std::atomic<bool> handedOver{false};
        StartTerminationWatcher(
            [&] {
                handedOver = true;
                const char byte = 'h';
                (void)!write(ends[1], &byte, 1);
            },
            deadlineMs);
        const long long signalledAt = NowNs();
        (void)!write(ends[1], &signalledAt, sizeof signalledAt);
        kill(getpid(), first);
        if (second != 0) {
            for (int i = 0; i < 500 && !handedOver; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(getpid(), second);
        }
        std::this_thread::sleep_for(std::chrono::seconds(15));
        return kStillRunning;
    });
    const long long endedAt = NowNs();
    close(ends[1]);
    long long signalledAt = endedAt;
    char handed = 0;
    const bool timed = read(ends[0], &signalledAt, sizeof signalledAt) == sizeof signalledAt;
    const bool handedOver = read(ends[0], &handed, 1) == 1 && handed == 'h';
    close(ends[0]);
    return {timed ? code : -1, handedOver, (endedAt - signalledAt) / 1e9};
}

}  // namespace

TEST(TerminationSignal, ProcessEndsAtTheDeadlineFromTheFirstSignalThoughNothingAnswers) {
    for (int signal : {SIGTERM, SIGINT}) {
        const Ending ending = SignalChild(signal, 0, 1500);
        EXPECT_EQ(ending.code, 0) << signal;
        EXPECT_TRUE(ending.handedOver) << signal;
        // Not before the deadline, which is the GUI thread's time to write the settings; the
        // upper bound leaves room for a loaded machine.
        EXPECT_GE(ending.seconds, 1.4) << signal;
        EXPECT_LT(ending.seconds, 6.0) << signal;
    }
}

TEST(TerminationSignal, SecondSignalEndsTheProcessAtOnce) {
    struct Case { int first, second; };
    for (Case c : {Case{SIGTERM, SIGTERM}, Case{SIGINT, SIGTERM}}) {
        // A deadline far beyond the bound: only the second signal can end the child in time.
        const Ending ending = SignalChild(c.first, c.second, 60000);
        EXPECT_EQ(ending.code, 0) << c.first << " then " << c.second;
        EXPECT_TRUE(ending.handedOver) << c.first << " then " << c.second;
        EXPECT_LT(ending.seconds, 10.0) << c.first << " then " << c.second;
    }
}
