// bench/ResampleBench.cpp — the Downsample command's conversion of the longest record
// (524,288 samples, cut-off 0.95, the dearest the dialog takes): design and conversion
// together, from the rates the record readers take up to 2,147,483,647 Hz, beside an
// ordinary 48 kHz to 44.1 kHz conversion in the same run.
#include "dsp/Resampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRecord = 524288;

void BM_DownsampleLongestRecord(benchmark::State& state) {
    const unsigned rateIn = unsigned(state.range(0)), rateOut = unsigned(state.range(1));
    std::vector<float> record(kRecord), out(kRecord + 1);
    for (int i = 0; i < kRecord; ++i) record[i] = float(std::sin(0.001 * i));
    for (auto _ : state) {
        CResample resampler;
        resampler.Init(rateOut, rateIn, 0.95f, 1);
        benchmark::DoNotOptimize(resampler.Process(out.data(), record.data(), kRecord));
    }
}
BENCHMARK(BM_DownsampleLongestRecord)
    ->Unit(benchmark::kMillisecond)
    ->Args({48000, 44100})
    ->Args({192000, 44100})
    ->Args({1999999, 1000})
    ->Args({2000000, 1000})
    ->Args({40000001, 48000})
    ->Args({199999, 199998})
    ->Args({2147483647, 1000})
    ->Args({2147483647, 48000})
    ->Args({2147483647, 199999});

}  // namespace

BENCHMARK_MAIN();
