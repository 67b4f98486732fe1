// bench/SpatialBench.cpp — IACC of a 524288-sample binaural pair at 48 kHz (10.9 s) and the
// scale-model conversion of such a response with air-absorption compensation, each as a
// fraction of the response's duration (seconds of computing per second of response).
#include "core/MeterSettingsRecords.h"
#include "ir/PirEditing.h"
#include "room/SpatialParameters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kLength = 524288;

// A direct sound and a decaying diffuse tail (T60 1.5 s), partly correlated between the ears.
struct Pair {
    std::vector<float> left, right;
};

const Pair& Responses() {
    static const Pair pair = [] {
        Pair p{std::vector<float>(kLength, 0.0f), std::vector<float>(kLength, 0.0f)};
        std::mt19937 rng(11);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        p.left[300] = 1.0f;
        p.right[310] = 0.8f;
        for (int i = 400; i < kLength; ++i) {
            const float decay = static_cast<float>(std::exp(-6.9 * (i - 400) / (1.5 * kRate)));
            const float common = noise(rng);
            p.left[static_cast<std::size_t>(i)] = 0.2f * decay * (common + 0.5f * noise(rng));
            p.right[static_cast<std::size_t>(i)] = 0.2f * decay * (common + 0.5f * noise(rng));
        }
        return p;
    }();
    return pair;
}

PirHeader Header() {
    PirHeader h{};
    h.SampleRate = kRate;
    h.SampleRateKHz = kRate / 1000.0f;
    h.NumSamples = kLength;
    h.RecordKind = kRecordImpulseResponse;
    return h;
}

void SetDurationFraction(benchmark::State& state) {
    const double responseSeconds = double(state.iterations()) * kLength / kRate;
    state.counters["duration_fraction"] =
        benchmark::Counter(responseSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Iacc(benchmark::State& state) {
    CIaccData iacc;
    iacc.SetResponses(Responses().left.data(), Header(), Responses().right.data(), Header());
    for (auto _ : state) {
        iacc.Compute();
        benchmark::DoNotOptimize(iacc.IaccA[0]);
    }
    SetDurationFraction(state);
}

void BM_ScaleModelWithCompensation(benchmark::State& state) {
    ScaleModelSettings settings;  // 1 : 10, compensation on
    std::vector<float> work(kLength), out(kLength);
    for (auto _ : state) {
        ConvertScaleModelResponse(Responses().left.data(), kLength, kRate, settings, work.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetDurationFraction(state);
}

}  // namespace

BENCHMARK(BM_Iacc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleModelWithCompensation)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
