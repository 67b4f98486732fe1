// A side of the server stream placed inside a cycle: the output's first frame lands on the
// frame asked for, its blocks follow back to back, and the frame the callback is told it fills
// is where its samples play; the capture hands on blocks from that same frame.
#include "audio/PlacedServerSides.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kChannels = 2;

// A play callback whose samples count up from 1, frame by frame, and that notes the frame it
// was told it fills.
struct CountingPlay {
    static inline long long next = 0;
    static inline int blocksLeft = -1;  // ends the run with the block that brings it to 0
    static inline PlacedPlay* side = nullptr;
    static inline std::vector<long long> firstFrames;
    static int Fill(void* buffer, int bytes, int channels, int)
    {
        auto* p = static_cast<float*>(buffer);
        const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
        firstFrames.push_back(side->FilledEnd() - frames);
        for (int i = 0; i < frames; ++i) {
            const float x = static_cast<float>(++next);
            for (int c = 0; c < channels; ++c) p[i * channels + c] = x + (c ? 0.5f : 0.0f);
        }
        if (blocksLeft > 0 && --blocksLeft == 0) return 0;
        return 1;
    }
};

struct PlayCase {
    int cycle;
    int block;
    long long start;     // asked for; -1 for the first cycle that serves the side
    long long expected;  // where the first sample lands
};

TEST(PlacedPlay, TheFirstSampleLandsOnTheFrameAskedForAndTheBlocksFollowBackToBack)
{
    const PlayCase cases[] = {
        {256, 256, 1000, 1000},     {1024, 1024, 5000, 5000}, {4096, 4096, 10000, 10000},
        {4096, 4096, 8192, 8192},   // on a cycle's boundary
        {4096, 4096, -1, 4096},     // none asked for: the first cycle run
        {1024, 1024, 100, 1024},    // already past when the first cycle comes: that cycle
        {256, 1024, 1300, 1300},    // blocks longer than the cycle
        {1024, 256, 2100, 2100},    // and shorter
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cycle " << c.cycle << " block " << c.block << " start " << c.start);
        PlacedPlay play;
        play.Prepare(c.block, kChannels);
        play.Begin(c.start);
        CountingPlay::next = 0;
        CountingPlay::blocksLeft = -1;
        CountingPlay::side = &play;
        CountingPlay::firstFrames.clear();
        const long long first = c.cycle;  // the clock's first cycle served
        const int cycles = 40000 / c.cycle + 4;
        std::vector<float> heard;
        for (int k = 0; k < cycles; ++k) {
            std::vector<float> out(static_cast<size_t>(c.cycle) * kChannels, -1.0f);
            play.Fill(out.data(), first + static_cast<long long>(k) * c.cycle, c.cycle, CountingPlay::Fill);
            heard.insert(heard.end(), out.begin(), out.end());
        }
        const long long at = c.expected - first;
        for (long long i = 0; i < static_cast<long long>(heard.size()) / kChannels; ++i) {
            const float left = heard[static_cast<size_t>(i) * kChannels];
            const float right = heard[static_cast<size_t>(i) * kChannels + 1];
            const float want = i < at ? 0.0f : static_cast<float>(i - at + 1);
            ASSERT_EQ(left, want) << "frame " << first + i;
            ASSERT_EQ(right, i < at ? 0.0f : want + 0.5f) << "frame " << first + i;
        }
        EXPECT_EQ(play.StartedAt(), c.expected);
        ASSERT_FALSE(CountingPlay::firstFrames.empty());
        for (size_t b = 0; b < CountingPlay::firstFrames.size(); ++b)
            EXPECT_EQ(CountingPlay::firstFrames[b], c.expected + static_cast<long long>(b) * c.block) << "block " << b;
    }
}

TEST(PlacedPlay, ARunEndedByItsCallbackPlaysThatBlockThenSilenceAndANewRunBeginsAfresh)
{
    PlacedPlay play;
    play.Prepare(512, kChannels);
    play.Begin(700);
    CountingPlay::next = 0;
    CountingPlay::blocksLeft = 2;
    CountingPlay::side = &play;
    CountingPlay::firstFrames.clear();
    std::vector<float> out(512 * kChannels);
    long long frame = 0;
    std::vector<float> heard;
    for (int k = 0; k < 6; ++k, frame += 512) {
        play.Fill(out.data(), frame, 512, CountingPlay::Fill);
        for (int i = 0; i < 512; ++i) heard.push_back(out[static_cast<size_t>(i) * kChannels]);
    }
    EXPECT_EQ(CountingPlay::firstFrames.size(), 2u);
    EXPECT_EQ(heard[699], 0.0f);
    EXPECT_EQ(heard[700 + 1023], 1024.0f);  // the last block, played whole
    EXPECT_EQ(heard[700 + 1024], 0.0f);
    EXPECT_EQ(heard.back(), 0.0f);

    // The next run (a stepped run's next tone) begins where it is placed, from a new block.
    play.Begin(frame + 100);
    CountingPlay::blocksLeft = -1;
    play.Fill(out.data(), frame, 512, CountingPlay::Fill);
    EXPECT_EQ(out[99 * kChannels], 0.0f);
    EXPECT_EQ(out[100 * kChannels], 1025.0f);
    EXPECT_EQ(play.StartedAt(), frame + 100);
}

// A stepped run closes its output as soon as the fade was filled and places the next tone at
// once: the block that holds the fade's tail, begun inside a cycle, still plays to its end in
// the next one, before the next run's silence and tone.
TEST(PlacedPlay, AClosedRunsBlockUnderWayPlaysToItsEndBeforeTheNextRunBegins)
{
    for (const bool nextRunAtOnce : {false, true}) {
        SCOPED_TRACE(nextRunAtOnce ? "the next run begun before the tail played" : "closed, no run yet");
        PlacedPlay play;
        play.Prepare(1024, kChannels);
        play.Begin(1024 + 600);  // the blocks straddle the cycles: 424 frames in one, 600 in the next
        CountingPlay::next = 0;
        CountingPlay::blocksLeft = -1;
        CountingPlay::side = &play;
        CountingPlay::firstFrames.clear();
        std::vector<float> out(1024 * kChannels);
        play.Fill(out.data(), 0, 1024, CountingPlay::Fill);
        play.Fill(out.data(), 1024, 1024, CountingPlay::Fill);
        ASSERT_EQ(out[1023 * kChannels], 424.0f);
        // The side closes here; the next run is placed well after the block's end.
        if (nextRunAtOnce) play.Begin(2048 + 800);
        play.Fill(out.data(), 2048, 1024, nextRunAtOnce ? CountingPlay::Fill : nullptr);
        EXPECT_EQ(out[0], 425.0f);
        EXPECT_EQ(out[599 * kChannels], 1024.0f);  // the block's last frame
        EXPECT_EQ(out[600 * kChannels], 0.0f);
        EXPECT_EQ(out[799 * kChannels], 0.0f);
        EXPECT_EQ(out[800 * kChannels], nextRunAtOnce ? 1025.0f : 0.0f);
    }
}

struct GatheringRecord {
    static inline std::vector<float> taken;
    static inline std::vector<long long> placed;
    static inline int blocksLeft = -1;
    static int Take(void* buffer, int bytes, int channels, int)
    {
        const auto* p = static_cast<const float*>(buffer);
        const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
        for (int i = 0; i < frames; ++i) taken.push_back(p[i * channels]);
        if (blocksLeft > 0 && --blocksLeft == 0) return 0;
        return 1;
    }
    static void Place(long long first) { placed.push_back(first); }
};

TEST(PlacedRecord, BlocksBeginOnTheFrameAskedForAndArePlacedOnTheClock)
{
    const PlayCase cases[] = {
        {256, 256, 1000, 1000}, {4096, 4096, 10000, 10000}, {1024, 1024, -1, 1024}, {1024, 4096, 3000, 3000},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cycle " << c.cycle << " block " << c.block << " start " << c.start);
        PlacedRecord record;
        record.Prepare(c.block, kChannels);
        record.Begin(c.start);
        GatheringRecord::taken.clear();
        GatheringRecord::placed.clear();
        GatheringRecord::blocksLeft = -1;
        const long long first = c.cycle;
        // Each captured frame holds its own clock frame.
        for (int k = 0; k < 40000 / c.cycle + 4; ++k) {
            const long long cycleFirst = first + static_cast<long long>(k) * c.cycle;
            std::vector<float> in(static_cast<size_t>(c.cycle) * kChannels);
            for (int i = 0; i < c.cycle; ++i) in[static_cast<size_t>(i) * kChannels] = static_cast<float>(cycleFirst + i);
            record.Take(in.data(), cycleFirst, c.cycle, GatheringRecord::Take, GatheringRecord::Place);
        }
        ASSERT_GE(GatheringRecord::taken.size(), static_cast<size_t>(c.block));
        ASSERT_EQ(GatheringRecord::taken.size() % c.block, 0u);
        for (size_t i = 0; i < GatheringRecord::taken.size(); ++i)
            ASSERT_EQ(GatheringRecord::taken[i], static_cast<float>(c.expected + static_cast<long long>(i))) << i;
        for (size_t b = 0; b < GatheringRecord::placed.size(); ++b)
            EXPECT_EQ(GatheringRecord::placed[b], c.expected + static_cast<long long>(b) * c.block);
    }
}

TEST(PlacedRecord, ACallbackThatEndsItsRunIsCalledNoMoreUntilTheNextRun)
{
    PlacedRecord record;
    record.Prepare(256, kChannels);
    record.Begin(-1);
    GatheringRecord::taken.clear();
    GatheringRecord::placed.clear();
    GatheringRecord::blocksLeft = 1;
    std::vector<float> in(1024 * kChannels, 0.25f);
    record.Take(in.data(), 0, 1024, GatheringRecord::Take, GatheringRecord::Place);
    record.Take(in.data(), 1024, 1024, GatheringRecord::Take, GatheringRecord::Place);
    EXPECT_EQ(GatheringRecord::taken.size(), 256u);
    record.Begin(2048 + 10);
    GatheringRecord::blocksLeft = -1;
    record.Take(in.data(), 2048, 1024, GatheringRecord::Take, GatheringRecord::Place);
    EXPECT_EQ(GatheringRecord::taken.size(), 256u + 3 * 256u);
    EXPECT_EQ(GatheringRecord::placed.back(), 2048 + 10 + 2 * 256);
}

}  // namespace
