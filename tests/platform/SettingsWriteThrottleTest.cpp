// tests/platform/SettingsWriteThrottleTest.cpp — the settings file written at most once an
// interval while a control keeps changing, once soon after it rests, at once on exit.
#include "platform/SettingsWriteThrottle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = SettingsWriteThrottle::Clock;

enum class Step { Change, Exit, Unchanged };
struct Event {
    int ms;
    Step step;
};

// Runs the events in time order against a throttle of 300 ms, with the window's timer firing
// `timerLateMs` after each due time while a change waits, as the program's loop runs it;
// returns the times of the writes.
std::vector<int> WriteTimes(const std::vector<Event>& events, int timerLateMs = 0) {
    SettingsWriteThrottle throttle(300ms);
    const Clock::time_point start{};
    std::vector<int> writes;
    auto ms = [&](Clock::time_point t) { return int((t - start) / 1ms); };
    auto runTimerUntil = [&](int until) {
        while (throttle.Pending() && ms(throttle.Due()) + timerLateMs <= until) {
            const Clock::time_point fired = throttle.Due() + timerLateMs * 1ms;
            if (throttle.TakeDue(fired))
                writes.push_back(ms(fired));
        }
    };
    for (const Event& e : events) {
        runTimerUntil(e.ms);
        const Clock::time_point now = start + e.ms * 1ms;
        switch (e.step) {
        case Step::Change:
            if (throttle.Change(now))
                writes.push_back(e.ms);
            break;
        case Step::Exit:  // the exit writes whatever there is
            throttle.Written(now);
            writes.push_back(e.ms);
            break;
        case Step::Unchanged:  // the control came back to what the file holds
            throttle.Drop();
            break;
        }
    }
    runTimerUntil(1 << 30);
    return writes;
}

std::vector<Event> HeldFor(int fromMs, int toMs, int everyMs) {
    std::vector<Event> events;
    for (int t = fromMs; t <= toMs; t += everyMs)
        events.push_back({t, Step::Change});
    return events;
}

}  // namespace

TEST(SettingsWriteThrottle, WritesOfChangesAndRests) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        int timerLateMs;
        std::vector<int> writes;
    };
    const Case cases[] = {
        {"one change is written at once", {{0, Step::Change}}, 0, {0}},
        {"changes far apart are each written at once", {{0, Step::Change}, {1000, Step::Change}}, 0, {0, 1000}},
        {"a second change soon after is written one interval after the first",
         {{0, Step::Change}, {100, Step::Change}}, 0, {0, 300}},
        // An arrow held for about a second, 17 steps: five writes, the last after the last step.
        {"a held arrow", HeldFor(0, 960, 60), 0, {0, 300, 600, 900, 1200}},
        {"a held arrow with a timer 50 ms late", HeldFor(0, 980, 70), 50, {0, 350, 700, 1050}},
        {"a change after the due time of a late timer is written with it",
         {{0, Step::Change}, {100, Step::Change}, {320, Step::Change}}, 100, {0, 320}},
        {"the exit writes what waits, and nothing is left for later",
         {{0, Step::Change}, {100, Step::Change}, {150, Step::Exit}}, 0, {0, 150}},
        {"a change just after the exit's write waits its interval",
         {{0, Step::Exit}, {10, Step::Change}}, 0, {0, 300}},
        {"a control back where the file is leaves nothing to write",
         {{0, Step::Change}, {100, Step::Change}, {200, Step::Unchanged}}, 0, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteTimes(c.events, c.timerLateMs), c.writes) << c.name;
}

// However fast a control changes, the writes keep their interval and the last change is never
// left unwritten for longer than one interval.
TEST(SettingsWriteThrottle, HeldControlsStayWithinTheInterval) {
    for (int everyMs : {1, 7, 33, 60, 299, 301}) {
        const std::vector<Event> events = HeldFor(0, 3000, everyMs);
        const std::vector<int> writes = WriteTimes(events);
        ASSERT_FALSE(writes.empty());
        for (size_t i = 1; i < writes.size(); ++i)
            EXPECT_GE(writes[i] - writes[i - 1], 300) << everyMs << " ms: write " << i;
        EXPECT_GE(writes.back(), events.back().ms) << everyMs << " ms";
        EXPECT_LE(writes.back() - events.back().ms, 300) << everyMs << " ms";
    }
}

TEST(SettingsWriteThrottle, AnEarlyTimerWritesNothing) {
    SettingsWriteThrottle throttle(300ms);
    const Clock::time_point start{};
    ASSERT_TRUE(throttle.Change(start));
    ASSERT_FALSE(throttle.Change(start + 100ms));
    EXPECT_FALSE(throttle.TakeDue(start + 299ms));
    EXPECT_TRUE(throttle.Pending());
    EXPECT_EQ(throttle.Due(), start + 300ms);
    EXPECT_TRUE(throttle.TakeDue(start + 300ms));
    EXPECT_FALSE(throttle.Pending());
}
