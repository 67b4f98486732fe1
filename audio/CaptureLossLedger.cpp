// audio/CaptureLossLedger.cpp — captured blocks judged by the losses their own frames hold.
#include "audio/CaptureLossLedger.h"

#include <algorithm>

void CaptureLossLedger::PlaceNextBuffer(long long first) { next_ = first; }

void CaptureLossLedger::AddLoss(FrameLoss loss)
{
    if (loss.to <= loss.from) return;
    // Told late, after the block holding it was posted: its reader may not have judged it yet.
    if (completed_ && Overlaps(loss, completedFrom_, completedTo_)) lastSpoiled_.store(true, std::memory_order_release);
    // The block under way goes on past the frames taken so far, so it also spans a loss that
    // ends right where its next frame comes.
    if (underWay_ && loss.from < next_ && loss.to > blockFirst_) underWaySpoiled_ = true;
    if (loss.to > next_) Keep(loss);
}

void CaptureLossLedger::Keep(const FrameLoss& loss)
{
    if (aheadCount_ < kAhead) {
        ahead_[aheadCount_++] = loss;
        return;
    }
    // Full: the last one kept grows to hold this one, spoiling no less than each would.
    FrameLoss& last = ahead_[kAhead - 1];
    last = {std::min(last.from, loss.from), std::max(last.to, loss.to)};
}

void CaptureLossLedger::BeginBuffer(int frames)
{
    bufferFirst_ = next_;
    next_ = bufferFirst_ + std::max(frames, 0);
    unplacedInBuffer_ = unplaced_.exchange(false, std::memory_order_acquire);
    if (unplacedInBuffer_ && underWay_) underWaySpoiled_ = true;
}

void CaptureLossLedger::BlockBegins(int index)
{
    underWay_ = true;
    // Where the device does not say where it lost frames, they may lie within this buffer: a
    // wave device's buffer is often one whole block, and its gap is told as that buffer comes.
    underWaySpoiled_ = unplacedInBuffer_;
    blockFirst_ = bufferFirst_ + index;
}

void CaptureLossLedger::BlockEnds(int index)
{
    const long long end = bufferFirst_ + index + 1;
    bool spoiled = underWay_ && underWaySpoiled_;
    int kept = 0;
    for (int k = 0; k < aheadCount_; ++k) {
        if (Overlaps(ahead_[k], blockFirst_, end)) spoiled = true;
        if (ahead_[k].to > end) ahead_[kept++] = ahead_[k];
    }
    aheadCount_ = kept;
    underWay_ = false;
    completed_ = true;
    completedFrom_ = blockFirst_;
    completedTo_ = end;
    lastSpoiled_.store(spoiled, std::memory_order_release);
}

void CaptureLossLedger::Restart()
{
    unplaced_.store(false, std::memory_order_relaxed);
    lastSpoiled_.store(false, std::memory_order_release);
    underWay_ = underWaySpoiled_ = completed_ = unplacedInBuffer_ = false;
    aheadCount_ = 0;
}

CaptureLossLedger& GetCaptureLossLedger()
{
    static CaptureLossLedger ledger;
    return ledger;
}
