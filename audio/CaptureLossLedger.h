// audio/CaptureLossLedger.h — which captured block holds a loss of the device's frames. The
// capture path places each block on the device's frame clock as it fills it; a loss placed on
// that clock spoils only the block whose frames reach into it or lie on both sides of it (a
// loss exactly between two blocks lies in neither), and a loss whose place the device did not
// tell spoils the block that takes the device's next buffer, under way or beginning in it. Each completed block carries its own verdict to its reader.
#pragma once

#include "audio/ServerCycleClock.h"

#include <array>
#include <atomic>

class CaptureLossLedger {
public:
    // The capture's thread. The driver places the buffer it hands the capture next on its
    // frame clock; a driver that does not is taken to hand frames on from the last buffer.
    void PlaceNextBuffer(long long first);
    // The capture's thread, before the buffer the loss came ahead of (a gap the server
    // skipped before it, the cycle a notice hit).
    void AddLoss(FrameLoss loss);
    // Any thread: the device lost frames somewhere before the capture's next buffer, or within
    // it (a device that lost frames while it filled a buffer tells it as the buffer comes).
    void AddUnplacedLoss() { unplaced_.store(true, std::memory_order_release); }

    // The capture's thread, as it takes a buffer of `frames` frames.
    void BeginBuffer(int frames);
    // The capture's thread: a block's first frame is frame `index` of the current buffer.
    void BlockBegins(int index);
    // The capture's thread: a block's last frame is frame `index` of the current buffer. Its
    // verdict is published before the block's message, which hands it to the reader.
    void BlockEnds(int index);

    // The reader's: whether the device lost frames within the block last completed. A loss
    // told after the block was posted still reaches it while it is the last one.
    bool LastBlockSpoiled() const { return lastSpoiled_.load(std::memory_order_acquire); }

    // A capture begins anew: no block is under way or completed. While no capture callback
    // runs (before the input opens).
    void Restart();

private:
    static bool Overlaps(const FrameLoss& loss, long long from, long long to) { return loss.from < to && loss.to > from; }
    void Keep(const FrameLoss& loss);

    std::atomic<bool> unplaced_{false};
    std::atomic<bool> lastSpoiled_{false};
    long long next_ = 0;          // the clock's frame of the next frame the capture takes
    long long bufferFirst_ = 0;   // ... of the current buffer's first frame
    bool underWay_ = false;
    bool underWaySpoiled_ = false;
    bool unplacedInBuffer_ = false;  // a loss of no known place came with the current buffer
    long long blockFirst_ = 0;
    bool completed_ = false;
    long long completedFrom_ = 0, completedTo_ = 0;
    // Losses that lie ahead of the frames taken so far, for the blocks still to come.
    static constexpr int kAhead = 4;
    std::array<FrameLoss, kAhead> ahead_{};
    int aheadCount_ = 0;
};

// The capture path's one ledger.
CaptureLossLedger& GetCaptureLossLedger();
