// bench/ChannelLevelsBench.cpp — the two-channel level meter as a fraction of real time at 44.1,
// 48 and 192 kHz, as it runs (26 bands behind the half-band decimator), against the same meter with
// every band at the full rate, and the stationary loudness of one block's 28 band levels.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/LevelMeterEngine.h"
#include "spl/ChannelLevels.h"
#include "spl/Loudness.h"

namespace {

void Run(benchmark::State& state, const LevelMeterConfig& config) {
    CLevelMeterEngine engine;
    engine.Configure(config);
    const int n = engine.BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    unsigned s = 12345;
    for (float& v : block) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23) * 0.3f;
    }
    for (auto _ : state) {
        engine.ProcessBlock(0, block.data(), n);
        engine.ProcessBlock(1, block.data(), n);
        benchmark::DoNotOptimize(engine.BandMeanSquare(1, 0, MeterTimeWeighting::Fast));
    }
    const double audioSeconds = double(state.iterations()) * n / config.sampleRate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChannelLevels(benchmark::State& state) {
    Run(state, ChannelLevelsConfig(int(state.range(0)), 'A', kChFast, 10));
}

void BM_ChannelLevelsAllFullRate(benchmark::State& state) {
    LevelMeterConfig config = ChannelLevelsConfig(int(state.range(0)), 'A', kChFast, 10);
    config.decimationStages = 0;
    Run(state, config);
}

// One call a 100 ms block: its share of the block is the time below divided by 100 ms.
void BM_Loudness(benchmark::State& state) {
    double levels[kLoudnessBands];
    for (int i = 0; i < kLoudnessBands; ++i) levels[i] = 70 - 0.8 * i;
    for (auto _ : state) benchmark::DoNotOptimize(ComputeLoudness(levels, 0));
}

}  // namespace

BENCHMARK(BM_ChannelLevels)->Arg(44100)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelLevelsAllFullRate)->Arg(44100)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loudness)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
