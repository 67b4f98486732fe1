// audio/TransferPacer.h — keeps one running PCM direction's transfers to the device's rate. A
// device that blocks never lets its frames run ahead of the time passed by more than it buffers;
// one that takes or gives frames at once, whatever its rate (ALSA's "null"), would keep a
// real-time transfer thread spinning on its processor. Its thread waits out the rest of each
// period instead, and a device that keeps running ahead is told, once, as moving frames faster
// than its rate.
#pragma once

#include <chrono>

class TransferPacer {
public:
    using Clock = std::chrono::steady_clock;

    // A device that runs ahead of its rate this long without a break is broken, not early.
    static constexpr std::chrono::milliseconds kFastLimit{2000};

    // A direction starts, or starts again after an xrun, at `now`: `framesPerSecond` is the
    // device's rate (0 when it keeps no clock: nothing is paced or judged), `bufferedFrames` what
    // the device may take or give ahead of its time (its buffer, which an output's first writes
    // fill at once).
    void Start(double framesPerSecond, long long bufferedFrames, Clock::time_point now);

    struct Pace {
        // The worker waits until then before its next transfer (a default time point: no wait).
        Clock::time_point waitUntil{};
        // The device has run ahead of its rate for kFastLimit: told once until it keeps time.
        bool tooFast = false;
    };
    // After a transfer that moved `frames`, at `now`.
    Pace Moved(int frames, Clock::time_point now);

private:
    double perSecond_ = 0;
    long long allowance_ = 0;
    long long moved_ = 0;
    Clock::time_point anchor_{};
    Clock::time_point aheadSince_{};
    bool ahead_ = false;
    bool told_ = false;
};
