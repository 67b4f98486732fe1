// audio/ServerCycleClock.h — the sound server's cycles placed on one frame clock, and the
// frames the server lost placed on it: frames it skipped between two cycles (its frame time
// jumped further than the last cycle's frames), and the cycle an xrun notice hit.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// A run of frames on the server's clock, [from, to): a block whose own frames reach into it,
// or lie on both sides of it, did not capture what the device played or heard then.
struct FrameLoss {
    long long from = 0;
    long long to = 0;
};

class ServerCycleClock {
public:
    // At most this many losses are told with one cycle: a gap and the notices that came
    // since the last cycle. Notices past it are told as the cycle's own loss.
    static constexpr int kMaxLossesPerCycle = 4;

    struct Cycle {
        long long first = 0;  // the clock's frame of the cycle's first frame
        int lossCount = 0;
        std::array<FrameLoss, kMaxLossesPerCycle> losses{};
    };

    // An xrun notice, with the server's frame time read as it came (its notification
    // thread, after the fact). Any one thread besides the cycle's; no lock, no allocation.
    void NoteXrun(std::uint32_t frameTime);

    // The cycle the server runs now: its frame time (read in the cycle) and its frames. The
    // cycle's thread only. The first cycle after a halt has lost nothing before it: a stream
    // that has not begun to flow has lost nothing, and notices from before it are dropped.
    const Cycle& Advance(std::uint32_t frameTime, int frames);
    // The stream stopped flowing (stopped, or not started yet). The cycle's thread only.
    void Halt() { flowing_ = false; }
    // The stream starts (perhaps on another server, whose clock has nothing to do with the
    // last one's): its next cycle begins the clock anew. Any thread.
    void Restart() { restart_.store(true, std::memory_order_release); }
    // What the last Advance found; the cycle's thread only.
    const Cycle& Current() const { return cycle_; }

private:
    void Tell(FrameLoss loss);
    // Where a notice read at `frameTime` lies: the whole cycle holding that frame, on the grid
    // of the cycle starting at `cycleFirst` (raw time `cycleTime`) of `frames` frames, but
    // no later than the cycle before that one. The notice's frame time runs on with the wall
    // clock while the server's graph stands still (a client holding its cycle), and a notice
    // comes after the cycle it hit: it cannot concern a cycle the stream has not run yet.
    static FrameLoss CycleHolding(std::uint32_t frameTime, std::uint32_t cycleTime, long long cycleFirst, int frames);

    // Notices handed from their thread to the cycle's: one writer, one reader.
    static constexpr unsigned kNoticeSlots = 16;
    std::array<std::uint32_t, kNoticeSlots> notices_{};
    std::atomic<unsigned> noticesWritten_{0};
    std::atomic<unsigned> noticesRead_{0};
    // Notices that found every slot taken: placed on the cycle that reads this.
    std::atomic<unsigned> noticesOverflowed_{0};

    std::atomic<bool> restart_{false};
    bool flowing_ = false;
    bool everFlowed_ = false;
    std::uint32_t lastTime_ = 0;  // the server's raw frame time of the last cycle
    long long lastFirst_ = 0;
    int lastFrames_ = 0;
    long long flowedFrom_ = 0;    // the first frame since the stream last began to flow
    FrameLoss lastTold_{};
    Cycle cycle_{};
};
