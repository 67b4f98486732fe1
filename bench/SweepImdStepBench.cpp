// One step of the distortion-against-level measurement in its two-tone modes, against the
// step it serves: generating the 262144-sample SMPTE burst (60 Hz + 7 kHz, 4:1), and
// analysing one captured step (scaling, the analysis window and the Goertzel passes of the
// 4:1 measure) over the longest integration a step can have, at 48 and 192 kHz. The counter
// "of_step" is the time as a fraction of the step's length (integration and transient).
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/TarviSignal.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The longest integration (up to the dialog's 2 s, in 10 ms steps) whose step still fits
// the capture buffer with the default 50 ms transient.
SweepStepTiming LongestImdStep(int fs) {
    SweepStepTiming best = ComputeSweepStepTiming(60, fs, 0, 0.05, 0);
    for (int ms = 10; ms <= 2000; ms += 10) {
        const SweepStepTiming t = ComputeSweepStepTiming(60, fs, ms / 1000.0, 0.05, 0);
        if (!t.FitsCaptureBuffer())
            break;
        best = t;
    }
    return best;
}

benchmark::Counter OfStep(const SweepStepTiming& t) {
    return benchmark::Counter(t.stepTime, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GenerateTwoToneBurst(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    std::vector<float> buffer(kSweepBufferSamples);
    int loop = 0;
    for (auto _ : state) {
        float f1 = 60, f2 = 7000;
        benchmark::DoNotOptimize(
            tarvi::GenerateTwoTone(&f1, &f2, 0.5f, 4, &loop, buffer.data(), fs, kSweepBufferSamples));
    }
    state.counters["of_step"] = OfStep(LongestImdStep(fs));
}

void BM_AnalyseImdStep(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const SweepStepTiming t = LongestImdStep(fs);
    std::vector<float> burst(kSweepBufferSamples), capture(static_cast<std::size_t>(t.captured)),
        block(static_cast<std::size_t>(t.analysed));
    float f1 = 60, f2 = 7000;
    int loop = 0;
    tarvi::GenerateTwoTone(&f1, &f2, 0.5f, 4, &loop, burst.data(), fs, kSweepBufferSamples);
    for (std::size_t i = 0; i < capture.size(); ++i) {
        const float x = burst[i % static_cast<std::size_t>(loop)];
        capture[i] = x + 0.02f * x * x;
    }
    const DistortionTones tones = DistortionModeTones(2, 0);
    for (auto _ : state) {
        PrepareSweepStepChannel(capture.data(), t, 1000.0f, block.data());
        benchmark::DoNotOptimize(AnalyseDistortionStep(2, block.data(), t.analysed, fs, tones));
    }
    state.counters["of_step"] = OfStep(t);
    state.counters["samples"] = t.analysed;
}

}  // namespace

BENCHMARK(BM_GenerateTwoToneBurst)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseImdStep)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
