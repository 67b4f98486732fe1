// bench/MlsBench.cpp — times MlsDeconvolve beside the same deconvolution done as an FFT
// circular cross-correlation with the project's own FFT, and prints the ratios.
//
// The FFT side correlates one recorded period (L = 2^N - 1 samples, zero-padded to
// 2^(N+1) so that the circular lags can be folded out of the linear ones) with the
// sequence, whose conjugate spectrum is computed once outside the timed loop, as a
// measurement program would keep it. Per iteration: copy and pad, forward transform,
// spectral product, inverse transform, fold and scale. Both sides first copy the same
// recording, and before timing both results are compared, so the two really compute
// the same response.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dsp/Fft.h"
#include "dsp/Mls.h"
#include "dsp/Random.h"

namespace {

constexpr int kMinOrder = 16;
constexpr int kMaxOrder = 19;

int LengthOfOrder(int order) { return (1 << order) - 1; }

// One period of the sequence and a recording of it through a short decaying response.
struct Fixture {
    int L = 0;
    float amplitude = 0;
    std::vector<float> sequence;
    std::vector<float> recording;

    explicit Fixture(int order) : L(LengthOfOrder(order)), sequence(L), recording(L) {
        SetGenAmplitude(0.25f, -3.0f);
        MlsGenerate(L, sequence.data());
        amplitude = std::fabs(sequence[0]);
        std::mt19937 rng(order);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> h(400);
        for (size_t j = 0; j < h.size(); ++j) h[j] = noise(rng) * std::exp(-float(j) / 60.0f);
        h[20] = 1.0f;
        for (int k = 0; k < L; ++k) {
            double sum = 0;
            for (size_t j = 0; j < h.size(); ++j) sum += h[j] * sequence[(k - int(j) + L) % L];
            recording[k] = float(sum);
        }
    }
};

// The FFT correlation: state kept between calls as a program would keep it.
struct FftCorrelator {
    int L;
    int size;                    // 2^(N+1)
    float scale;                 // undoes 1/size^2 of two forward transforms, and 1/(L*A*A)
    std::vector<float> spectrum; // packed spectrum of the padded sequence, conjugated below
    std::vector<float> buffer;

    explicit FftCorrelator(const Fixture& f) : L(f.L), size(2 * (f.L + 1)), spectrum(size), buffer(size) {
        std::copy(f.sequence.begin(), f.sequence.end(), spectrum.begin());
        RealFft(spectrum.data(), size);
        scale = float(double(size) / (double(L) * f.amplitude * f.amplitude));
    }

    void Run(const float* recording, float* out) {
        float* b = buffer.data();
        std::memcpy(b, recording, L * sizeof(float));
        std::memset(b + L, 0, (size - L) * sizeof(float));
        RealFft(b, size);
        const float* s = spectrum.data();
        b[0] *= s[0];
        b[1] *= s[1];
        for (int k = 2; k < size; k += 2) {  // X * conj(S)
            const float xr = b[k], xi = b[k + 1], sr = s[k], si = s[k + 1];
            b[k] = xr * sr + xi * si;
            b[k + 1] = xi * sr - xr * si;
        }
        RealIfft(b, size);
        for (int n = 0; n < L; ++n) out[n] = (b[n] + b[size + n - L]) * scale;
    }
};

bool SameResponse(const Fixture& f) {
    std::vector<float> viaHadamard = f.recording, viaFft(f.L), work(f.L + 1);
    MlsDeconvolve(viaHadamard.data(), work.data(), f.L);
    FftCorrelator correlator(f);
    correlator.Run(f.recording.data(), viaFft.data());
    float worst = 0;
    for (int n = 0; n < f.L; ++n) worst = std::max(worst, std::fabs(viaHadamard[n] - viaFft[n]));
    return worst < 1e-4f;
}

void Hadamard(benchmark::State& state) {
    const Fixture f(int(state.range(0)));
    if (!SameResponse(f)) {
        state.SkipWithError("the two deconvolutions disagree");
        return;
    }
    std::vector<float> rec(f.L), work(f.L + 1);
    for (auto _ : state) {
        std::memcpy(rec.data(), f.recording.data(), f.L * sizeof(float));
        MlsDeconvolve(rec.data(), work.data(), f.L);
        benchmark::DoNotOptimize(rec.data());
        benchmark::ClobberMemory();
    }
}

void FftCorrelation(benchmark::State& state) {
    const Fixture f(int(state.range(0)));
    FftCorrelator correlator(f);
    std::vector<float> out(f.L);
    for (auto _ : state) {
        correlator.Run(f.recording.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    double Time(const std::string& name, int order) const {
        auto it = times.find(name + "/" + std::to_string(order));
        return it == times.end() ? 0.0 : it->second;
    }

    void PrintRatios() const {
        std::printf("\nMlsDeconvolve time relative to the FFT correlation (lower is faster)\n");
        std::printf("%6s %8s %12s %12s %8s\n", "order", "period", "Hadamard", "FFT", "ratio");
        for (int order = kMinOrder; order <= kMaxOrder; ++order) {
            const double hadamard = Time("MlsDeconvolve", order), fft = Time("FftCorrelation", order);
            if (hadamard > 0 && fft > 0)
                std::printf("%6d %8d %10.0fus %10.0fus %8.2f\n", order, LengthOfOrder(order), hadamard, fft,
                            hadamard / fft);
            else
                std::printf("%6d %8d %12s %12s %8s\n", order, LengthOfOrder(order), "-", "-", "-");
        }
    }
};

void Register() {
    auto orders = [](benchmark::internal::Benchmark* b) {
        for (int order = kMinOrder; order <= kMaxOrder; ++order) b->Arg(order);
        b->Unit(benchmark::kMicrosecond);
    };
    orders(benchmark::RegisterBenchmark("MlsDeconvolve", Hadamard));
    orders(benchmark::RegisterBenchmark("FftCorrelation", FftCorrelation));
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
