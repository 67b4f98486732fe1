// bench/SpectrumDivisionBench.cpp — the spectrum toolbox's per-bin paths that the sweep and
// noise impulse responses, the spatial measurement and the modulation transfer function run
// once per measurement or block: magnitudes, the quotient of two spectra, and the averages of
// powers, cross spectra and transfer functions, over a 65536- and a 524288-point spectrum.
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Spectra {
    explicit Spectra(int n) : a(size_t(n)), b(size_t(n)), out(size_t(n)) {
        std::mt19937 random(5);
        std::normal_distribution<float> noise;
        for (int i = 0; i < n; ++i) {
            a[size_t(i)] = noise(random);
            b[size_t(i)] = 0.5f * a[size_t(i)] + 0.1f * noise(random);
        }
        RealFft(a.data(), n);
        RealFft(b.data(), n);
    }
    std::vector<float> a, b, out;
};

template <typename Run>
void Time(benchmark::State& state, Run run) {
    const int n = int(state.range(0));
    Spectra s(n);
    int k = 1;
    for (auto _ : state) {
        run(s, n, k);
        k = k % 16 + 1;  // averages keep running, a fresh start now and then
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (n / 2));
}

void BM_MagnitudeSpectrum(benchmark::State& state) {
    Time(state, [](Spectra& s, int n, int) { MagnitudeSpectrum(n, s.a.data(), s.out.data()); });
}
void BM_DivideSpectra(benchmark::State& state) {
    Time(state, [](Spectra& s, int n, int) { DivideSpectra(n, s.a.data(), s.b.data(), s.out.data(), 1e-20f); });
}
void BM_SpectrumQuotient(benchmark::State& state) {
    Time(state, [](Spectra& s, int n, int) { SpectrumQuotient(n, s.b.data(), s.a.data(), s.out.data()); });
}
void BM_AccumulateTransferFunction(benchmark::State& state) {
    Time(state, [](Spectra& s, int n, int k) {
        AccumulateTransferFunction(k, n, s.a.data(), s.b.data(), s.out.data());
    });
}
void BM_AveragePowerSpectrum(benchmark::State& state) {
    Time(state, [](Spectra& s, int n, int k) { AveragePowerSpectrum(k, n, s.a.data(), s.out.data(), 0.0f); });
}
void BM_AverageCrossSpectrum(benchmark::State& state) {
    Time(state, [](Spectra& s, int n, int k) { AverageCrossSpectrum(k, n, s.a.data(), s.b.data(), s.out.data()); });
}

}  // namespace

BENCHMARK(BM_MagnitudeSpectrum)->Arg(65536)->Arg(524288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DivideSpectra)->Arg(65536)->Arg(524288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrumQuotient)->Arg(65536)->Arg(524288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccumulateTransferFunction)->Arg(65536)->Arg(524288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AveragePowerSpectrum)->Arg(65536)->Arg(524288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AverageCrossSpectrum)->Arg(65536)->Arg(524288)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
