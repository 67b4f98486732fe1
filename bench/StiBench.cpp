// bench/StiBench.cpp — the speech transmission index of the longest response the document
// holds (524288 samples at 48 kHz, 10.9 s) as a fraction of the response's duration, beside
// the condensed methods on the same response.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/PirHeader.h"
#include "room/RastiCalc.h"
#include "room/StiCalc.h"

namespace {

constexpr int kRate = 48000;
constexpr int kLength = 524288;

// A seeded noise carrier under a 1.2 s exponential decay.
const std::vector<float>& Response() {
    static const std::vector<float> h = [] {
        std::vector<float> x(kLength);
        unsigned s = 12345;
        for (int i = 0; i < kLength; ++i) {
            s = s * 1664525u + 1013904223u;
            const double carrier = double(int(s >> 8) - (1 << 23)) / double(1 << 23);
            x[std::size_t(i)] = float(carrier * std::exp(-6.9078 * i / (1.2 * kRate)));
        }
        return x;
    }();
    return h;
}

PirHeader Header() {
    PirHeader h{};
    h.SampleRate = kRate;
    h.SampleRateKHz = kRate / 1000.0f;
    h.NumSamples = kLength;
    h.RecordKind = kRecordImpulseResponse;
    h.NumAverages = 1;
    h.ExcitationType = 14;
    return h;
}

template <typename Calc>
void RunCalculator(benchmark::State& state) {
    Calc calc;
    calc.Setup(Header(), Response().data());
    for (auto _ : state) {
        calc.Compute(true, true);
        benchmark::ClobberMemory();
    }
    const double responseSeconds = double(state.iterations()) * kLength / kRate;
    // Seconds of computing per second of response.
    state.counters["duration_fraction"] =
        benchmark::Counter(responseSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Sti(benchmark::State& state) { RunCalculator<CStiCalc>(state); }
void BM_Stipa(benchmark::State& state) { RunCalculator<CStipaCalc>(state); }
void BM_Stitel(benchmark::State& state) { RunCalculator<CStitelCalc>(state); }

void BM_Rasti(benchmark::State& state) {
    CRastiCalc calc;
    calc.Setup(Header(), Response().data());
    for (auto _ : state) {
        calc.Compute(true);
        benchmark::ClobberMemory();
    }
    const double responseSeconds = double(state.iterations()) * kLength / kRate;
    state.counters["duration_fraction"] =
        benchmark::Counter(responseSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Sti)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stipa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stitel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rasti)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
