// audio/TransferWatch.cpp — the gap and loss judgement of one PCM direction.
#include "audio/TransferWatch.h"

#include <algorithm>

namespace {

// A device that recovered brings frames at its next transfer; one that fails again this
// often without a frame between is failing for good (a server that went away).
constexpr int kRecoveriesWithoutFrames = 3;

// Frames come at least once a block; a pause of a further block means a block was lost.
// The floor keeps a busy machine's scheduling delays from counting as lost frames.
constexpr std::chrono::milliseconds kShortestStall{250};

} // namespace

void TransferWatch::Start(int blockFrames, int rate, bool capture, long long framesBeforeFlow)
{
    capture_ = capture;
    const auto block = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(rate > 0 ? double(blockFrames) / rate : 0.0));
    stallLimit_ = std::max<Clock::duration>(2 * block, kShortestStall);
    framesBeforeFlow_ = std::max(framesBeforeFlow, 0LL);
    moved_ = 0;
    waited_ = {};
    framesSeen_ = false;
    xrunPending_ = false;
    silenceTold_ = false;
    xrunsWithoutFrames_ = 0;
}

TransferWatch::Verdict TransferWatch::Moved(int frames, Clock::duration took)
{
    waited_ += took;
    if (frames <= 0) {
        if (waited_ < kSilentLimit || silenceTold_)
            return Verdict::Fine;
        silenceTold_ = true;
        return Verdict::Silent;
    }
    const bool flowing = Flowing();
    const Verdict verdict = xrunPending_                                        ? Verdict::Gap
                            : framesSeen_ && flowing && waited_ > stallLimit_ ? Verdict::Stall
                                                                               : Verdict::Fine;
    if (verdict == Verdict::Stall)
        lastStall_ = waited_;
    moved_ += frames;
    framesSeen_ = true;
    waited_ = {};
    silenceTold_ = false;
    xrunPending_ = false;
    xrunsWithoutFrames_ = 0;
    return verdict;
}

TransferWatch::Verdict TransferWatch::Xrun()
{
    if (++xrunsWithoutFrames_ > kRecoveriesWithoutFrames)
        return Verdict::Lost;
    if (framesSeen_ || capture_)
        xrunPending_ = true;
    return Verdict::Fine;
}
