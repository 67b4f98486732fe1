// audio/CycleWatchdog.cpp — the stream's watchdog thread.
#include "audio/CycleWatchdog.h"

#include <chrono>

CCycleWatchdog::CCycleWatchdog(std::function<bool()> due, std::function<unsigned()> cycles,
                               std::function<void()> stalled, int limitMs, int pollMs)
    : due_(std::move(due)), cycles_(std::move(cycles)), stalled_(std::move(stalled)), limitMs_(limitMs),
      pollMs_(pollMs), thread_([this] { Run(); })
{
}

CCycleWatchdog::~CCycleWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CCycleWatchdog::Run()
{
    using Clock = std::chrono::steady_clock;
    bool watching = false; // cycles were due at the last look
    bool said = false;     // the stall since the count last moved was reported
    unsigned seen = 0;
    Clock::time_point movedAt{};
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(pollMs_), [this] { return stopping_; })) {
        if (!due_()) {
            watching = false;
            continue;
        }
        const unsigned count = cycles_();
        const Clock::time_point now = Clock::now();
        // The time counts from the look that first found cycles due, or found them moving: a
        // stream that has just started has had no chance to run a cycle before.
        if (!watching || count != seen) {
            watching = true;
            said = false;
            seen = count;
            movedAt = now;
            continue;
        }
        if (!said && now - movedAt >= std::chrono::milliseconds(limitMs_)) {
            said = true;
            lock.unlock();
            stalled_();
            lock.lock();
        }
    }
}
