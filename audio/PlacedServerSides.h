// audio/PlacedServerSides.h — a side of the server stream that begins at a frame of the
// server's clock, inside a cycle rather than at its boundary, while its callback still fills
// or takes whole blocks of the stream's size. A stepped run places its next tone a pause after
// the last tone's end in the server's frames, and its capture from the same frame, however
// long the server's cycle: the silence between tones is then the pause at every period.
#pragma once

#include "audio/SoundEngineState.h"

#include <atomic>
#include <vector>

// The frames a side moves are numbered by the server's frame clock (ServerCycleClock): a
// cycle hands its first frame's number with its buffer.
class PlacedPlay {
public:
    // Sizes the block the callback fills and forgets every run: while no cycle runs (the
    // stream's open).
    void Prepare(int blockFrames, int channels);
    // The side's next run begins at `frame`, or with the first cycle that serves it when
    // `frame` is negative or already past. Before the run's callback is handed to the cycle.
    void Begin(long long frame);
    // The cycle's thread: the cycle's `frames` frames from clock frame `first` on, silent
    // before the run's first frame, then the callback's blocks back to back. A block the
    // callback ended the run with (returned 0) still plays; silence follows it. With no
    // callback (the side closed, or not started yet) the block under way plays to its end: a
    // block begun inside one cycle ends in the next, and a close that comes between them
    // (once the fade was filled) must not cut the fade's tail off.
    void Fill(float* out, long long first, int frames, SoundBufferCallback play);
    // The clock frame just past the block the callback fills now or filled last: while it
    // fills, its first frame lies FilledEnd() - block frames. -1 before the run's first block.
    long long FilledEnd() const { return filledEnd_.load(std::memory_order_acquire); }
    // Where the current run began on the clock; -1 until its first frame played.
    long long StartedAt() const { return startedAt_.load(std::memory_order_acquire); }
    // Whether a block begun inside one cycle still has frames to play in the next: a stream
    // that closes now would cut them off (a placed tone's fade tail).
    bool BlockUnderWay() const { return underWay_.load(std::memory_order_acquire); }

private:
    void FillCycle(float* out, long long first, int frames, SoundBufferCallback play);

    int blockFrames_ = 0;
    int channels_ = 0;
    std::vector<float> block_;
    std::atomic<long long> requested_{-1};
    std::atomic<unsigned> runs_{0};
    std::atomic<long long> filledEnd_{-1};
    std::atomic<long long> startedAt_{-1};
    std::atomic<bool> underWay_{false};
    // The cycle's thread only.
    unsigned seenRun_ = 0;
    long long start_ = -1;
    bool begun_ = false;
    bool ended_ = false;
    int used_ = 0;  // frames of the block already played
};

class PlacedRecord {
public:
    // Called with the clock frame of a block's first frame, just before the block is handed on.
    using BlockPlaced = void (*)(long long first);

    void Prepare(int blockFrames, int channels);
    // As PlacedPlay::Begin: the capture's first frame.
    void Begin(long long frame);
    // The cycle's thread: gathers the cycle's frames from the run's first frame on into blocks
    // and hands each whole one to the callback, until it returns 0.
    void Take(const float* in, long long first, int frames, SoundBufferCallback record, BlockPlaced placed);

private:
    int blockFrames_ = 0;
    int channels_ = 0;
    std::vector<float> block_;
    std::atomic<long long> requested_{-1};
    std::atomic<unsigned> runs_{0};
    unsigned seenRun_ = 0;
    long long start_ = -1;
    bool begun_ = false;
    bool ended_ = false;
    int have_ = 0;  // frames gathered into the block
    long long blockFirst_ = 0;
};
