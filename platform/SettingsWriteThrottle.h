// platform/SettingsWriteThrottle.h — when a settings file that a control keeps changing is written.
#pragma once

#include <chrono>

// Holding a spin button or typing into a field changes the settings many times a second, and
// each write of the file syncs it to disk on the window thread. The first change is written
// at once; while changes keep coming they are written at most once an interval, and what is
// still unwritten when they stop is written one interval after the last write, so that a
// program killed at any moment loses at most that short a change. Times come from the caller,
// so the rule runs without a clock of its own.
class SettingsWriteThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kDefaultInterval = std::chrono::milliseconds(300);

    explicit SettingsWriteThrottle(Clock::duration interval = kDefaultInterval) : interval_(interval) {}

    // A change at `now`: true when it is to be written now, else it waits until Due().
    bool Change(Clock::time_point now);
    // The waiting change, when its time has come at `now`: true when it is to be written now.
    bool TakeDue(Clock::time_point now);
    // The settings were written at `now` for any reason (a command, the exit): nothing waits.
    void Written(Clock::time_point now);
    // Nothing waits any more without a write (the file already holds what changed).
    void Drop() { pending_ = false; }

    bool Pending() const { return pending_; }
    // When the waiting change is to be written; meaningful while Pending().
    Clock::time_point Due() const { return lastWrite_ + interval_; }

private:
    Clock::duration interval_;
    Clock::time_point lastWrite_{};
    bool written_ = false;  // lastWrite_ holds a time
    bool pending_ = false;
};
