// tests/audio/FrameClockWatchTest.cpp — a direction's frames judged against the device's clock,
// on a simulated device whose clock, cycles and readings the test sets: a dropped cycle, a
// capture ring that overflowed and a playback ring that ran empty are lost frames; the steps of
// a device's cycles, jitter in its cycles and in the reads, a card's clock that drifts, a
// scheduler that delays the reads, and an output's first fill are not.
#include "audio/FrameClockWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kQuantum = 1024;
constexpr double kCycleSeconds = double(kQuantum) / kRate;

// A device that moves a quantum at each of its cycles, its cycles timed by its own clock
// (`ppm` off the system's, each cycle up to `cycleJitter` seconds late); `lostCycles` lists the
// cycles whose frames it drops (they never count). Readings come once a block of four quanta,
// each late by `readDelay(k)` seconds after the cycle that completed the block.
struct SimulatedDevice {
    double ppm = 0;
    double cycleJitter = 0;
    std::vector<int> lostCycles;
    std::function<double(int)> readDelay = [](int) { return 0.0; };
    int blocks = 200; // about 17 s

    // The blocks at which the watch told a loss, and the frames it told in all.
    std::vector<int> Run(long long* lostFrames = nullptr) const
    {
        FrameClockWatch watch;
        watch.Start(kRate, kQuantum);
        std::vector<int> told;
        std::uint32_t noise = 12345;
        auto jitter = [&] {
            noise = noise * 1664525u + 1013904223u;
            return cycleJitter * double(noise >> 8) / double(1u << 24);
        };
        long long total = 0;
        for (int block = 0; block < blocks; ++block) {
            const int cycle = (block + 1) * 4;
            const double at = cycle * kCycleSeconds / (1 + ppm * 1e-6) + readDelay(block);
            // Cycles completed by then, each taken late by its jitter at most.
            int completed = int(at * (1 + ppm * 1e-6) / kCycleSeconds);
            if (completed > cycle && jitter() > (at - completed * kCycleSeconds)) --completed;
            int counted = completed;
            for (int lost : lostCycles)
                if (lost < completed) --counted;
            const long long lostNow = watch.Note(static_cast<long long>(counted) * kQuantum, std::llround(at * 1e9));
            if (lostNow > 0) {
                told.push_back(block);
                total += lostNow;
            }
        }
        if (lostFrames) *lostFrames = total;
        return told;
    }
};

TEST(FrameClockWatch, AHealthyDeviceLosesNothingWhateverItsClockAndTheReadsDo)
{
    struct Case {
        const char* name;
        SimulatedDevice device;
    };
    auto uniformDelay = [](double most) {
        return [most](int block) { return most * std::fmod(block * 0.618034, 1.0); };
    };
    const Case cases[] = {
        {"exact", {}},
        // For minutes: drift of 100 ppm adds up to cycles by then.
        {"the card's clock 100 ppm fast", {100, 0, {}, [](int) { return 0.0; }, 5000}},
        {"the card's clock 100 ppm slow", {-100, 0, {}, [](int) { return 0.0; }, 5000}},
        {"its cycles a few milliseconds late at random", {0, 0.004}},
        // Reads at any point of a cycle, and up to three cycles late: the frames the device
        // counts by then are there.
        {"reads late at random", {0, 0, {}, uniformDelay(3 * kCycleSeconds)}},
        {"reads late and slow drift", {-100, 0.002, {}, uniformDelay(2 * kCycleSeconds)}},
        // A scheduler that keeps the reader away for a while, then lets it run again.
        {"reads held back for a quarter of a second once",
         {0, 0, {}, [](int block) { return block == 50 ? 0.25 : 0.0; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.device.Run(), std::vector<int>{});
    }
}

TEST(FrameClockWatch, FramesThatFallBehindTheClockForGoodAreLost)
{
    struct Case {
        const char* name;
        SimulatedDevice device;
        int fromBlock;     // the first block at which the loss can be seen
        long long frames;  // what was lost
    };
    const Case cases[] = {
        {"one cycle dropped", {0, 0, {401}}, 100, kQuantum},
        {"one cycle dropped, reads late at random",
         {0, 0, {401}, [](int block) { return kCycleSeconds * std::fmod(block * 0.618034, 1.0); }}, 100, kQuantum},
        {"one cycle dropped under slow drift", {-100, 0.002, {401}}, 100, kQuantum},
        // A ring that overflowed, or ran empty and waited to be filled again: many cycles.
        {"a second's frames lost", {0, 0, [] {
              std::vector<int> cycles;
              for (int c = 401; c < 401 + 47; ++c) cycles.push_back(c);
              return cycles;
          }()}, 100, 47 * kQuantum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long long frames = 0;
        const std::vector<int> told = c.device.Run(&frames);
        // Told as soon as it shows, and once more as often as a loss that goes on grows; what
        // is told comes within a cycle of what was lost.
        ASSERT_GE(told.size(), 1u);
        EXPECT_GE(told[0], c.fromBlock);
        EXPECT_LE(told[0], c.fromBlock + 2) << "told late";
        EXPECT_NEAR(double(frames), double(c.frames), kQuantum);
    }
}

// An output's first writes fill the device before it plays: the watch is started once it
// flows, and a direction started again after an xrun counts afresh.
TEST(FrameClockWatch, AStartAnchorsTheCountAfresh)
{
    FrameClockWatch watch;
    watch.Start(kRate, kQuantum);
    const long long second = 1'000'000'000;
    EXPECT_EQ(watch.Note(0, 0), 0);
    EXPECT_EQ(watch.Note(kRate, second), 0);
    // Recovered after an xrun: the device counts from 0 again, later.
    watch.Start(kRate, kQuantum);
    EXPECT_EQ(watch.Note(0, 5 * second), 0);
    EXPECT_EQ(watch.Note(kRate, 6 * second), 0);
    // Without a start, the same jump back is a loss.
    EXPECT_GT(watch.Note(kRate, 7 * second), 0);
}

} // namespace
