// audio/DeviceClock.h — one device's clock as the wave layer reads it: the frames the device had
// moved (played, or captured whether read or not) at a moment, as it last told them, and from
// that the frame it moves at any other moment. The worker that asks the device writes it; any
// thread reads it without a lock, so that no wait of the reader moves the moment it reads for.
#pragma once

#include <atomic>
#include <climits>

class DeviceClock {
public:
    struct Reading {
        long long frames = 0;
        long long atNs = 0; // steady clock
    };

    // Forgets what was told; the device moves `rate` frames a second. Not while Note runs.
    void Reset(int rate);
    // The device had moved `frames` at `atNs` (steady clock, the device's own stamp where it
    // gives one). One writer at a time.
    void Note(long long frames, long long atNs);
    bool Told() const { return sequence_.load(std::memory_order_acquire) != 0; }
    // The last reading noted, as it was told ({0, 0} when none was).
    Reading Last() const;
    // The frames the device has moved by `nowNs`: the last reading run on at the rate (back,
    // for a moment before it), never beyond `ceiling`.
    long long FramesAt(long long nowNs, long long ceiling = LLONG_MAX) const;

private:
    // Even while no note is being written; the readers try again when it moved under them.
    std::atomic<unsigned> sequence_{0};
    std::atomic<long long> frames_{0};
    std::atomic<long long> atNs_{0};
    std::atomic<int> rate_{0};
};

// The frame of the device `to` that it moves at the moment the device `from` moves its frame
// `frame`: both on one clock, what each has moved at one moment ties their counts together.
long long FrameOnOtherClock(const DeviceClock& from, const DeviceClock& to, long long frame, long long nowNs);
