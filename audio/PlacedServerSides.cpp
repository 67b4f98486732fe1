// audio/PlacedServerSides.cpp — sides that begin inside a cycle of the server.
#include "audio/PlacedServerSides.h"

#include <algorithm>
#include <cstring>

namespace {

void Silence(float* out, int channels, int from, int to)
{
    if (to > from) std::memset(out + static_cast<size_t>(from) * channels, 0, sizeof(float) * (to - from) * channels);
}

// Where a run that asked for `start` begins in the cycle of `frames` frames from `first`: its
// offset in the cycle, or -1 when it begins in a later cycle. A start already past (or none
// asked for) begins with this cycle.
int OffsetInCycle(long long& start, long long first, int frames)
{
    if (start < first) start = first;
    return start < first + frames ? static_cast<int>(start - first) : -1;
}

} // namespace

void PlacedPlay::Prepare(int blockFrames, int channels)
{
    blockFrames_ = std::max(blockFrames, 1);
    channels_ = std::max(channels, 1);
    block_.assign(static_cast<size_t>(blockFrames_) * channels_, 0.0f);
    // Nothing of a last stream's run plays on.
    begun_ = ended_ = false;
    used_ = blockFrames_;
    seenRun_ = runs_.load(std::memory_order_relaxed);
    start_ = -1;
    underWay_.store(false, std::memory_order_relaxed);
}

void PlacedPlay::Begin(long long frame)
{
    requested_.store(frame, std::memory_order_relaxed);
    filledEnd_.store(-1, std::memory_order_relaxed);
    startedAt_.store(-1, std::memory_order_relaxed);
    runs_.fetch_add(1, std::memory_order_release);
}

void PlacedPlay::Fill(float* out, long long first, int frames, SoundBufferCallback play)
{
    FillCycle(out, first, frames, play);
    underWay_.store(begun_ && used_ < blockFrames_, std::memory_order_release);
}

void PlacedPlay::FillCycle(float* out, long long first, int frames, SoundBufferCallback play)
{
    int i = 0;
    if (const unsigned run = runs_.load(std::memory_order_acquire); run != seenRun_) {
        // The last run's block under way plays to its end first: its fade's tail, when the next
        // run began as soon as the last one closed.
        if (begun_ && used_ < blockFrames_) {
            i = std::min(frames, blockFrames_ - used_);
            std::memcpy(out, block_.data() + static_cast<size_t>(used_) * channels_, sizeof(float) * i * channels_);
            used_ += i;
            if (used_ < blockFrames_) return;
        }
        seenRun_ = run;
        start_ = requested_.load(std::memory_order_relaxed);
        begun_ = ended_ = false;
        used_ = blockFrames_;
    }
    if (!begun_) {
        const int at = play ? OffsetInCycle(start_, first + i, frames - i) : -1;
        if (at < 0) {
            Silence(out, channels_, i, frames);
            return;
        }
        Silence(out, channels_, i, i + at);
        i += at;
        begun_ = true;
        startedAt_.store(start_, std::memory_order_release);
    }
    const int bytes = blockFrames_ * channels_ * static_cast<int>(sizeof(float));
    while (i < frames) {
        if (used_ == blockFrames_) {
            // A run whose side closed plays out the block it had begun (the fade's tail).
            if (ended_ || !play) {
                Silence(out, channels_, i, frames);
                return;
            }
            filledEnd_.store(first + i + blockFrames_, std::memory_order_release);
            if (!play(block_.data(), bytes, channels_, 5)) ended_ = true;
            used_ = 0;
        }
        const int n = std::min(frames - i, blockFrames_ - used_);
        std::memcpy(out + static_cast<size_t>(i) * channels_, block_.data() + static_cast<size_t>(used_) * channels_,
                    sizeof(float) * n * channels_);
        i += n;
        used_ += n;
    }
}

void PlacedRecord::Prepare(int blockFrames, int channels)
{
    blockFrames_ = std::max(blockFrames, 1);
    channels_ = std::max(channels, 1);
    block_.assign(static_cast<size_t>(blockFrames_) * channels_, 0.0f);
    begun_ = ended_ = false;
    have_ = 0;
    seenRun_ = runs_.load(std::memory_order_relaxed);
    start_ = -1;
}

void PlacedRecord::Begin(long long frame)
{
    requested_.store(frame, std::memory_order_relaxed);
    runs_.fetch_add(1, std::memory_order_release);
}

void PlacedRecord::Take(const float* in, long long first, int frames, SoundBufferCallback record, BlockPlaced placed)
{
    if (const unsigned run = runs_.load(std::memory_order_acquire); run != seenRun_) {
        seenRun_ = run;
        start_ = requested_.load(std::memory_order_relaxed);
        begun_ = ended_ = false;
        have_ = 0;
    }
    if (ended_ || !record) return;
    int i = 0;
    if (!begun_) {
        i = OffsetInCycle(start_, first, frames);
        if (i < 0) return;
        begun_ = true;
    }
    const int bytes = blockFrames_ * channels_ * static_cast<int>(sizeof(float));
    while (i < frames) {
        if (have_ == 0) blockFirst_ = first + i;
        const int n = std::min(frames - i, blockFrames_ - have_);
        std::memcpy(block_.data() + static_cast<size_t>(have_) * channels_, in + static_cast<size_t>(i) * channels_,
                    sizeof(float) * n * channels_);
        i += n;
        have_ += n;
        if (have_ == blockFrames_) {
            have_ = 0;
            if (placed) placed(blockFirst_);
            if (!record(block_.data(), bytes, channels_, 5)) {
                ended_ = true;
                return;
            }
        }
    }
}
