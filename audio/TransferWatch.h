// audio/TransferWatch.h — judges the transfers of one running PCM direction: a gap in its
// frames (an xrun, a stall) and a device that no longer moves frames at all (lost).
#pragma once

#include <chrono>

class TransferWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Gap: frames came after an xrun. Stall: after the device kept its transfers waiting
    // longer than the block allows (LastStall() long), which is a gap if the device as a
    // whole stood still. Lost: the device no longer moves frames at all.
    enum class Verdict { Fine, Gap, Stall, Lost };

    // A direction starts: nothing moved yet, so the wait for the first frames is no gap, nor
    // is an output that ran dry before it (a play that finished). An input that overran
    // before its first frames were read lost the beginning of what it records: a gap.
    void Start(int blockFrames, int rate, bool capture);
    // After a transfer that moved `frames` (0 when its wait ran out) and took `took`. Gap
    // when frames come after an xrun, Stall when they come after the device kept its
    // transfers waiting longer than the block allows. Only the time spent in transfers
    // counts: a slow reader of the frames loses none while the device's buffer holds them.
    Verdict Moved(int frames, Clock::duration took);
    // The time in transfers without frames before the last Stall.
    Clock::duration LastStall() const { return lastStall_; }
    // After the device reported an xrun, before it is recovered: Lost when the last
    // recoveries brought no frame, else Fine (recover; the gap is told when frames come,
    // so that a device that goes on to fail is told once, as lost).
    Verdict Xrun();

private:
    Clock::duration stallLimit_{};
    Clock::duration waited_{}; // in transfers since the last frames
    Clock::duration lastStall_{};
    bool capture_ = false;
    bool framesSeen_ = false;
    bool xrunPending_ = false;
    int xrunsWithoutFrames_ = 0;
};
