// tests/audio/CycleWatchdogTest.cpp — the stream's watchdog: it reports a counter that stands
// still while cycles are due, once per stall, and never a counter that moves or a stream
// that does not run.
#include "audio/CycleWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(CycleWatchdog, ReportsOnlyACounterStandingStillWhileCyclesAreDue) {
    struct Case {
        const char* name;
        bool due;
        bool moving;
        int reports;  // within 4 limits
    };
    const Case cases[] = {
        {"running, cycles come", true, true, 0},
        {"running, cycles stand still", true, false, 1},  // once, not once a limit
        {"stopped, no cycles", false, false, 0},
    };
    constexpr int kLimitMs = 250;  // a loaded machine's pauses stay well below it
    for (const Case& c : cases) {
        std::atomic<bool> due{c.due};
        std::atomic<unsigned> cycles{0};
        std::atomic<int> reports{0};
        {
            CCycleWatchdog watchdog([&] { return due.load(); }, [&] { return cycles.load(); },
                                    [&] { reports.fetch_add(1); }, kLimitMs, 5);
            for (int t = 0; t < 4 * kLimitMs; t += 5) {
                if (c.moving) cycles.fetch_add(1);
                Sleep(5);
            }
        }
        EXPECT_EQ(reports.load(), c.reports) << c.name;
    }
}

// The time counts from the last cycle or from the start of the stream, not from an earlier
// run: a stream that stood stopped long is not reported at its start, and a stall that ended
// and came again is reported again.
TEST(CycleWatchdog, CountsTheStallFromTheLastCycleOrTheStart) {
    constexpr int kLimitMs = 400;  // a loaded machine's pauses stay well below half of it
    std::atomic<bool> due{false};
    std::atomic<unsigned> cycles{0};
    std::atomic<int> reports{0};
    CCycleWatchdog watchdog([&] { return due.load(); }, [&] { return cycles.load(); }, [&] { reports.fetch_add(1); },
                            kLimitMs, 5);
    Sleep(3 * kLimitMs);
    due.store(true);
    Sleep(kLimitMs / 2);
    EXPECT_EQ(reports.load(), 0) << "reported a stream that has just started";
    Sleep(2 * kLimitMs);
    EXPECT_EQ(reports.load(), 1);
    cycles.fetch_add(1);
    Sleep(kLimitMs / 2);
    EXPECT_EQ(reports.load(), 1) << "reported a counter that has just moved";
    Sleep(2 * kLimitMs);
    EXPECT_EQ(reports.load(), 2);
}
