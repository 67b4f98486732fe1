// The lost-frame check of a stepped run's reference against the step it serves: a capture of
// one second, at 192 kHz of a 20 Hz tone (the most harmonics to fit) and of a 20 kHz tone (the
// widest search for the capture's own frequency), and at 48 kHz of 1 kHz. The counter
// "of_capture" is the time as a fraction of the capture's length; the check runs on the GUI
// thread between two steps, within the pause between them.
#include "dsp/CapturedToneGap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

void BM_FindCapturedToneGap(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const double f0 = static_cast<double>(state.range(1));
    const int n = fs;  // one second
    std::vector<float> x(n);
    std::mt19937 generator(1);
    std::normal_distribution<double> noise(0.0, 1e-4);
    for (int i = 0; i < n; ++i) {
        const double phase = 2 * M_PI * f0 * (1 + 50e-6) * i / fs;
        x[i] = static_cast<float>(0.5 * std::sin(phase) + 0.05 * std::sin(3 * phase) + noise(generator));
    }
    for (auto _ : state) benchmark::DoNotOptimize(FindCapturedToneGap(x.data(), n, fs, f0));
    state.counters["of_capture"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FindCapturedToneGap)
    ->Args({192000, 20})
    ->Args({192000, 20000})
    ->Args({48000, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
