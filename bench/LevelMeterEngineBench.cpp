// bench/LevelMeterEngineBench.cpp — the live level-meter engine as a fraction of real time at
// 48, 96 and 192 kHz: as the speech and noise meter runs it (one channel, DC blocker, A weighting,
// ten octaves, linear averagers) and in the heaviest configuration a meter may ask for (two
// channels, 30 third-octave bands, half-band decimators, all four averagers of every band), the
// latter also on a silent input after 200 s of silence, which should cost what noise costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/LevelMeterEngine.h"

namespace {

LevelMeterConfig SpeechMeter(int rate) {
    LevelMeterConfig c;
    c.sampleRate = rate;
    c.bandCentres = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    c.integrationTime = 15;
    return c;
}

LevelMeterConfig Heaviest(int rate) {
    LevelMeterConfig c;
    c.sampleRate = rate;
    c.channels = 2;
    c.bandsPerOctave = 3;
    for (int i = -17; i <= 13; ++i) c.bandCentres.push_back(1000 * std::pow(2.0, i / 3.0));
    c.decimationStages = 4;
    c.weightings = {true, true, true, true};
    c.integrationTime = 10;
    return c;
}

// With `silentSeconds` > 0 the meter first measures noise, then that long a silence (an input
// left unconnected), and is timed on further silence, its states decayed as far as they go.
void Run(benchmark::State& state, const LevelMeterConfig& config, double silentSeconds = 0) {
    CLevelMeterEngine engine;
    engine.Configure(config);
    const int n = engine.BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    unsigned s = 12345;
    for (float& v : block) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23) * 0.3f;
    }
    if (silentSeconds > 0) {
        for (int c = 0; c < config.channels; ++c) engine.ProcessBlock(c, block.data(), n);
        std::fill(block.begin(), block.end(), 0.0f);
        const long silentBlocks = std::lround(silentSeconds * config.sampleRate / n);
        for (long b = 0; b < silentBlocks; ++b)
            for (int c = 0; c < config.channels; ++c) engine.ProcessBlock(c, block.data(), n);
    }
    for (auto _ : state) {
        for (int c = 0; c < config.channels; ++c) engine.ProcessBlock(c, block.data(), n);
        benchmark::DoNotOptimize(engine.WidebandMeanSquare(0, MeterTimeWeighting::Linear));
    }
    const double audioSeconds = double(state.iterations()) * n / config.sampleRate;
    // Seconds of processing per second of audio.
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SpeechMeter(benchmark::State& state) { Run(state, SpeechMeter(int(state.range(0)))); }
void BM_Heaviest(benchmark::State& state) { Run(state, Heaviest(int(state.range(0)))); }
void BM_HeaviestAfterLongSilence(benchmark::State& state) { Run(state, Heaviest(int(state.range(0))), 200); }

}  // namespace

BENCHMARK(BM_SpeechMeter)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heaviest)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestAfterLongSilence)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
