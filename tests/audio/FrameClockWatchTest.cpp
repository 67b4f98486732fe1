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
#include <utility>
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
        // A server whose timer wakes late under load and schedules its next cycle from there
        // (JACK's dummy driver) runs slow by far more: its frames creep behind, none is lost.
        {"a server's clock 1 % slow", {-10000, 0, {}, [](int) { return 0.0; }, 1000}},
        {"a server's clock 3 % slow, its cycles late at random", {-30000, 0.004, {}, [](int) { return 0.0; }, 1000}},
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
        {"one cycle dropped by a server whose clock runs 1 % slow", {-10000, 0, {401}}, 100, kQuantum},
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

// A sound server stopped for a while (a stall of its process) and let go on: its clients' frames
// stand still, then come as the server goes on. Readings once a cycle at pace for a second, none
// during the stall, then `afterStall`: each (milliseconds after the stall ended, frames behind the
// pace); then once a cycle again, `behindForGood` frames behind the pace. The shapes are those a
// PipeWire graph on a timer showed for its ALSA plugin's streams, stopped for 40 to 250 ms.
struct Stall {
    const char* name;
    double stallMs;
    std::vector<std::pair<double, long long>> afterStall;
    long long behindForGood;
};

long long FramesToldOver(const Stall& stall)
{
    FrameClockWatch watch;
    watch.Start(kRate, kQuantum);
    long long told = 0;
    auto note = [&](double seconds, long long behind) {
        told += watch.Note(std::llround(seconds * kRate) - behind, std::llround(seconds * 1e9));
    };
    double at = 0;
    for (; at < 1.0; at += kCycleSeconds)
        note(at, 0);
    const double resumed = at + stall.stallMs * 1e-3;
    for (const auto& [ms, behind] : stall.afterStall)
        note(resumed + ms * 1e-3, behind);
    for (at = resumed + kCycleSeconds; at < resumed + 1.0; at += kCycleSeconds)
        note(at, stall.behindForGood);
    return told;
}

TEST(FrameClockWatch, AStallIsALossOnlyForTheFramesStillMissingACycleAfterIt)
{
    const Stall cases[] = {
        // What the server made up the moment it went on was only delayed, however short the
        // readings in the burst and however many.
        {"made up within a millisecond of a quarter second's stall", 250,
         {{0.0, 10364}, {0.1, 9343}, {0.5, 1168}, {0.5, 1169}, {0.5, 1170}, {0.5, 1171}, {0.6, 148}}, 0},
        {"three readings a cycle short at once as it goes on, made up within the cycle", 65,
         {{0.0, 1024}, {0.0, 1025}, {0.1, 1024}, {8.0, 1}}, 0},
        {"a cycle's stall, no reading short", 21, {{0.0, 0}}, 0},
        // The server skipped the cycles its timer missed: they are lost for good.
        {"two cycles skipped", 61, {{0.0, 2048}, {0.2, 2049}}, 2048},
        {"half made up at once, two of four cycles skipped for good", 101,
         {{0.0, 4096}, {0.1, 4096}, {0.1, 4097}, {0.4, 2048}}, 2048},
        {"ten cycles skipped", 251, {{0.0, 10240}, {2.6, 10240}}, 10240},
    };
    for (const Stall& stall : cases) {
        SCOPED_TRACE(stall.name);
        const long long told = FramesToldOver(stall);
        if (stall.behindForGood == 0)
            EXPECT_EQ(told, 0);
        else
            EXPECT_NEAR(double(told), double(stall.behindForGood), kQuantum / 4.0);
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
    // Without a start, the same jump back, standing, is a loss.
    long long lost = 0;
    for (int cycle = 0; cycle < 4; ++cycle)
        lost += watch.Note(kRate + cycle * kQuantum, 7 * second + std::llround(cycle * kCycleSeconds * 1e9));
    EXPECT_GT(lost, 0);
}

} // namespace
