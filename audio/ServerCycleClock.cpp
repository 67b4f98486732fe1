// audio/ServerCycleClock.cpp — placing the server's cycles and its lost frames on one clock.
#include "audio/ServerCycleClock.h"

#include <algorithm>

namespace {

long long FloorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void ServerCycleClock::NoteXrun(std::uint32_t frameTime)
{
    const unsigned written = noticesWritten_.load(std::memory_order_relaxed);
    if (written - noticesRead_.load(std::memory_order_acquire) >= kNoticeSlots) {
        noticesOverflowed_.fetch_add(1, std::memory_order_release);
        return;
    }
    notices_[written % kNoticeSlots] = frameTime;
    noticesWritten_.store(written + 1, std::memory_order_release);
}

FrameLoss ServerCycleClock::CycleHolding(std::uint32_t frameTime, std::uint32_t cycleTime, long long cycleFirst,
                                         int frames)
{
    // The server's frame time wraps: the notice lies within half the clock of the cycle.
    const long long offset = static_cast<std::int32_t>(frameTime - cycleTime);
    const long long first = cycleFirst + std::min(FloorDiv(offset, frames), -1LL) * frames;
    return {first, first + frames};
}

void ServerCycleClock::Tell(FrameLoss loss)
{
    // A notice of the cycle whose frames the server skipped is that same loss, told once.
    if (loss.from >= lastTold_.from && loss.to <= lastTold_.to) return;
    if (cycle_.lossCount == kMaxLossesPerCycle) {
        // More than a cycle can carry: the last one told grows to hold this one too.
        FrameLoss& last = cycle_.losses[kMaxLossesPerCycle - 1];
        last = {std::min(last.from, loss.from), std::max(last.to, loss.to)};
        lastTold_ = last;
        return;
    }
    cycle_.losses[cycle_.lossCount++] = loss;
    lastTold_ = loss;
}

const ServerCycleClock::Cycle& ServerCycleClock::Advance(std::uint32_t frameTime, int frames)
{
    cycle_.lossCount = 0;
    if (frames <= 0) frames = 1;
    if (restart_.exchange(false, std::memory_order_acquire)) flowing_ = everFlowed_ = false;
    const bool began = !flowing_;
    long long first;
    if (!everFlowed_) {
        first = frameTime;
    } else {
        // Unsigned: the server's frame time counts on across its wrap.
        first = lastFirst_ + static_cast<long long>(static_cast<std::uint32_t>(frameTime - lastTime_));
    }
    const long long expected = lastFirst_ + lastFrames_;
    if (!began && first > expected) Tell({expected, first});
    if (first < expected && everFlowed_) first = expected;  // a clock set back keeps the frames in order
    if (began) {
        flowedFrom_ = first;
        lastTold_ = {};
    }
    flowing_ = everFlowed_ = true;
    lastTime_ = frameTime;
    lastFirst_ = first;
    lastFrames_ = frames;
    cycle_.first = first;

    const unsigned written = noticesWritten_.load(std::memory_order_acquire);
    for (unsigned read = noticesRead_.load(std::memory_order_relaxed); read != written; ++read) {
        const FrameLoss hit = CycleHolding(notices_[read % kNoticeSlots], frameTime, first, frames);
        // Before the stream flowed nothing was lost that anything took.
        if (!began && hit.to > flowedFrom_) Tell(hit);
    }
    noticesRead_.store(written, std::memory_order_release);
    if (noticesOverflowed_.exchange(0, std::memory_order_acquire) != 0 && !began)
        Tell({first, first + frames});
    return cycle_;
}
