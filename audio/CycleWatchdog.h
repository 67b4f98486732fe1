// audio/CycleWatchdog.h — a thread that sees a stream's cycle counter stand still while
// cycles are due, as they do when the server stops answering with the stream running.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class CCycleWatchdog {
public:
    // `due` tells whether cycles come now (the stream runs), `cycles` how many came so far.
    // `stalled` is called on the watchdog's own thread when cycles were due and the count
    // stood still for `limitMs`; it is called again only after the count moved or cycles
    // stopped being due. The three must be safe to call from another thread.
    CCycleWatchdog(std::function<bool()> due, std::function<unsigned()> cycles, std::function<void()> stalled,
                   int limitMs, int pollMs = 50);
    ~CCycleWatchdog(); // stops and joins the thread
    CCycleWatchdog(const CCycleWatchdog&) = delete;
    CCycleWatchdog& operator=(const CCycleWatchdog&) = delete;

private:
    void Run();

    std::function<bool()> due_;
    std::function<unsigned()> cycles_;
    std::function<void()> stalled_;
    const int limitMs_;
    const int pollMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
