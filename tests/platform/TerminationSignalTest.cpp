// The termination watcher in a child process whose main thread never answers, as a GUI
// thread busy in a long analysis would: the first signal is handed over and the process ends
// at the deadline counted from that signal; a second signal ends it at once.
#include "platform/TerminationSignal.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kStillRunning = 3;

// How late past a moment the process may end: the watcher's thread waking from its timed
// wait, its exit and the test's wait for the child, on a loaded two-core machine. A program
// that misses its deadline by a wide margin goes past it.
constexpr double kLateSeconds = 0.4;

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();  // the monotonic clock, the same in the child and here
}

// What the child records as it goes, in memory it shares with the test.
struct ChildRecord {
    std::atomic<long long> firstAt{0};   // just before the first signal
    std::atomic<long long> secondAt{0};  // just before the second
    std::atomic<bool> handedOver{false};
};

struct Ending {
    int code;
    bool handedOver;
    double seconds;            // from the first signal to the end
    double secondsFromSecond;  // from the second signal to the end (no second: -1)
};

// Starts the watcher in a child, sends it `first` and, once that was handed over, `second`
// (0: none), then keeps the child's main thread asleep for fifteen seconds.
Ending SignalChild(int first, int second, int deadlineMs) {
    void* shared =
        mmap(nullptr, sizeof(ChildRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return {-1, false, 0, -1};
    auto* record = new (shared) ChildRecord;
    const int code = InChild([&] {
        alarm(30);  // a child that nothing ends ends all the same
        BlockTerminationSignals();
        StartTerminationWatcher([record] { record->handedOver = true; }, deadlineMs);
        record->firstAt = NowNs();
        kill(getpid(), first);
        if (second != 0) {
            for (int i = 0; i < 500 && !record->handedOver; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            record->secondAt = NowNs();
            kill(getpid(), second);
        }
        std::this_thread::sleep_for(std::chrono::seconds(15));
        return kStillRunning;
    });
    const long long endedAt = NowNs();
    const long long firstAt = record->firstAt, secondAt = record->secondAt;
    const Ending ending{firstAt != 0 ? code : -1, record->handedOver, (endedAt - firstAt) / 1e9,
                        secondAt != 0 ? (endedAt - secondAt) / 1e9 : -1};
    munmap(shared, sizeof(ChildRecord));
    return ending;
}

}  // namespace

TEST(TerminationSignal, ProcessEndsAtTheDeadlineFromTheFirstSignalThoughNothingAnswers) {
    for (int signal : {SIGTERM, SIGINT}) {
        const Ending ending = SignalChild(signal, 0, 1500);
        EXPECT_EQ(ending.code, 0) << signal;
        EXPECT_TRUE(ending.handedOver) << signal;
        // Not before the deadline, which is the GUI thread's time to write the settings.
        EXPECT_GE(ending.seconds, 1.5) << signal;
        EXPECT_LT(ending.seconds, 1.5 + kLateSeconds) << signal;
    }
}

TEST(TerminationSignal, SecondSignalEndsTheProcessAtOnce) {
    struct Case { int first, second; };
    for (Case c : {Case{SIGTERM, SIGTERM}, Case{SIGINT, SIGTERM}}) {
        // A deadline far beyond the bound: only the second signal can end the child in time.
        const Ending ending = SignalChild(c.first, c.second, 60000);
        EXPECT_EQ(ending.code, 0) << c.first << " then " << c.second;
        EXPECT_TRUE(ending.handedOver) << c.first << " then " << c.second;
        EXPECT_GE(ending.secondsFromSecond, 0.0) << c.first << " then " << c.second;
        EXPECT_LT(ending.secondsFromSecond, kLateSeconds) << c.first << " then " << c.second;
    }
}
