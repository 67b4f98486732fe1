// bench/ThirdOctMeterBench.cpp — the third-octave SPL and loudness meter as a fraction of real
// time at 44.1, 48 and 192 kHz: each 100 ms block through the DC blocker, the weighting, the 30
// full-rate band filters and their averagers, then the band levels and the loudness.
#include <benchmark/benchmark.h>

#include <vector>

#include "spl/ThirdOctMeter.h"

namespace {

void BM_ThirdOctMeterWithLoudness(benchmark::State& state) {
    ThirdOctMeter meter;
    meter.rate = int(state.range(0));
    meter.timeWeighting = 1;
    meter.Start();
    const int n = meter.engine.BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    unsigned s = 12345;
    for (float& v : block) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23) * 0.3f;
    }
    for (auto _ : state) {
        meter.ProcessSamples(block.data(), n, 120.0);
        benchmark::DoNotOptimize(meter.data.loudness);
    }
    const double audioSeconds = double(state.iterations()) * n / meter.rate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ThirdOctMeterWithLoudness)->Arg(44100)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
