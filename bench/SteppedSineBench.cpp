// The stepped-sine loop's per-step work against the step it serves: generating the 262144-
// sample excitation burst, and analysing one step (the analysis window on both records and
// eleven Goertzel passes) over the longest integration of a 20 Hz to 20 kHz run, at 48 and
// 192 kHz. The counter "of_step" is the time as a fraction of the step's recorded length.
#include "steppedsine/TarviSignal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBurstLength = 262144;

// The lowest step of a default run: 20 Hz, 0.2 s minimum integration rounded to whole
// periods after the five-period minimum, transient 2/f0, no delay.
struct Step {
    double integration, transient;
};
Step LowestStep(double f0) {
    const double ti = (std::floor(f0 * std::max(0.2, 5 / f0)) + 1) / f0;
    return {ti, std::max(2 / f0, 0.02)};
}

double StepSeconds(double f0) {
    const Step s = LowestStep(f0);
    return (s.integration + s.transient) * 1.1;
}

void BM_GenerateBurst(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    std::vector<float> buffer(kBurstLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvi::GenerateBinSine(20, 0.7f, buffer.data(), fs, kBurstLength));
    state.counters["of_step"] = benchmark::Counter(StepSeconds(20), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

void BM_AnalyseStep(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const double f0 = 20;
    const int n = static_cast<int>(LowestStep(f0).integration * fs + 0.5);
    std::vector<float> reference(n), response(n), work(n);
    for (int i = 0; i < n; ++i) {
        reference[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * f0 * i / fs));
        response[i] = reference[i] + 0.01f * reference[i] * reference[i];
    }
    for (auto _ : state) {
        work = response;
        std::vector<float> ref = reference;
        tarvi::ApplyAnalysisWindow(2, ref.data(), n);
        tarvi::ApplyAnalysisWindow(2, work.data(), n);
        float m = 0;
        benchmark::DoNotOptimize(tarvi::GoertzelMagPhase(ref.data(), static_cast<float>(f0), fs, n, &m));
        for (int k = 1; k <= 11; ++k)
            benchmark::DoNotOptimize(tarvi::GoertzelMagPhase(work.data(), static_cast<float>(k * f0), fs, n, &m));
    }
    state.counters["of_step"] = benchmark::Counter(StepSeconds(f0), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_GenerateBurst)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseStep)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
