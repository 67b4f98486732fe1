// audio/TransferWatch.h — judges the transfers of one running PCM direction: a gap in its
// frames (an xrun, a stall), a device that stands still (does not answer), and one that no
// longer moves frames at all (lost).
#pragma once

#include <chrono>

class TransferWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Gap: frames came after an xrun. Stall: after the device kept its transfers waiting
    // longer than the block allows (LastStall() long), which is a gap if the device as a
    // whole stood still. Silent: the device has moved no frame for kSilentLimit, told once
    // until frames come again. Lost: the device no longer moves frames at all.
    enum class Verdict { Fine, Gap, Stall, Silent, Lost };

    // As long as a sound server on the machine waits to answer a call, it answers none.
    static constexpr std::chrono::milliseconds kSilentLimit{2000};

    // A direction starts: nothing moved yet, so the wait for the first frames is no gap, nor
    // is an output that ran dry before it (a play that finished). An input that overran
    // before its first frames were read lost the beginning of what it records: a gap.
    // `framesBeforeFlow` are the frames the device takes before it has to play any (an
    // output's buffer, which its first writes fill at once): until more than these moved,
    // the device has not begun to flow and a wait is no stall (a sound server that has not
    // begun to run a new stream lost nothing).
    void Start(int blockFrames, int rate, bool capture, long long framesBeforeFlow = 0);
    // After a transfer that moved `frames` (0 when its wait ran out) and took `took`. Gap
    // when frames come after an xrun, Stall when they come after the device kept its
    // transfers of a flowing stream waiting longer than the block allows, Silent once when
    // the transfers have waited kSilentLimit without a frame. Only the time spent in
    // transfers counts: a slow reader of the frames loses none while the device holds them.
    Verdict Moved(int frames, Clock::duration took);
    // The time in transfers without frames before the last Stall.
    Clock::duration LastStall() const { return lastStall_; }
    // Whether more than the frames before flow have moved since the start.
    bool Flowing() const { return moved_ > framesBeforeFlow_; }
    // After the device reported an xrun, before it is recovered: Lost when the last
    // recoveries brought no frame, else Fine (recover; the gap is told when frames come,
    // so that a device that goes on to fail is told once, as lost).
    Verdict Xrun();

private:
    Clock::duration stallLimit_{};
    Clock::duration waited_{}; // in transfers since the last frames
    Clock::duration lastStall_{};
    long long framesBeforeFlow_ = 0;
    long long moved_ = 0;
    bool capture_ = false;
    bool framesSeen_ = false;
    bool xrunPending_ = false;
    bool silenceTold_ = false;
    int xrunsWithoutFrames_ = 0;
};
