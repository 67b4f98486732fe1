// audio/DeviceClock.cpp
#include "audio/DeviceClock.h"

#include <algorithm>
#include <cmath>

// Keeps one pair of frame count and time, and runs it on at the device's rate to give the count at
// another moment. Note makes the sequence odd, stores the pair and makes it even again; Last
// retries until it sees the same even number on both sides of its loads, so a count never comes
// with another note's time. FramesAt builds on Last, and FrameOnOtherClock compares two clocks
// through it.
void DeviceClock::Reset(int rate)
{
    rate_.store(rate, std::memory_order_relaxed);
    frames_.store(0, std::memory_order_relaxed);
    atNs_.store(0, std::memory_order_relaxed);
    sequence_.store(0, std::memory_order_release);
}

void DeviceClock::Note(long long frames, long long atNs)
{
    // Odd while written: a reader that saw it so, or saw it change, reads again.
    const unsigned sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the odd mark ahead of the new values: a reader that picks up either one then also
    // finds the sequence changed.
    std::atomic_thread_fence(std::memory_order_release);
    frames_.store(frames, std::memory_order_relaxed);
    atNs_.store(atNs, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
}

DeviceClock::Reading DeviceClock::Last() const
{
    for (;;) {
        const unsigned before = sequence_.load(std::memory_order_acquire);
        if (before & 1u) continue;
        Reading reading{frames_.load(std::memory_order_relaxed), atNs_.load(std::memory_order_relaxed)};
        // Holds the second look at the sequence behind the two relaxed loads it has to vouch for.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) return reading;
    }
}

long long DeviceClock::FramesAt(long long nowNs, long long ceiling) const
{
    const Reading last = Last();
    const double since = static_cast<double>(nowNs - last.atNs) * 1e-9;
    // At 48000 a second, a reading of 96000 taken 10 ms ago gives 96480.
    const long long frames = last.frames + std::llround(since * rate_.load(std::memory_order_relaxed));
    return std::min(frames, ceiling);
}

long long FrameOnOtherClock(const DeviceClock& from, const DeviceClock& to, long long frame, long long nowNs)
{
    // With 5000 frames moved on one and 4800 on the other, frame 5100 becomes 4900.
    return frame - (from.FramesAt(nowNs) - to.FramesAt(nowNs));
}
