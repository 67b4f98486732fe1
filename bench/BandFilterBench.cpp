// bench/BandFilterBench.cpp — cost of a third-octave filter bank (30 bands, 25 Hz .. 20 kHz,
// two channels) at 48 kHz, as a fraction of real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/BandFilters.h"

namespace {

constexpr int kBands = 30;
constexpr int kChannels = 2;
constexpr float kRate = 48000;
constexpr int kBlock = 4800; // 100 ms per channel

struct Bank {
    CBandFilter filter[kChannels][kBands];
    Bank() {
        for (int c = 0; c < kChannels; ++c)
            for (int b = 0; b < kBands; ++b) filter[c][b].Design(3, float(1000 * std::pow(2.0, (b - 16) / 3.0)), kRate);
    }
};

std::vector<float> Noise() {
    std::vector<float> x(kBlock * kChannels);
    unsigned s = 12345;
    for (float& v : x) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23);
    }
    return x;
}

// Every band of both channels sample by sample, as the meters run them; the band powers
// are summed so that nothing is optimised away.
void BM_ThirdOctaveBank(benchmark::State& state) {
    Bank bank;
    const std::vector<float> input = Noise();
    double power[kChannels][kBands] = {};
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < kChannels; ++c) {
                const float x = input[i * kChannels + c];
                for (int b = 0; b < kBands; ++b) {
                    const double y = bank.filter[c][b].Process(x);
                    power[c][b] += y * y;
                }
            }
        benchmark::DoNotOptimize(power);
    }
    const double audioSeconds = double(state.iterations()) * kBlock / kRate;
    // Seconds of processing per second of audio: the fraction of real time the bank takes.
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds per sample frame (both channels, all bands).
    state.counters["per_frame"] =
        benchmark::Counter(double(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThirdOctaveBank)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
