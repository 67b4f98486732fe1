// bench/FftBench.cpp — times the FFT entry points beside single-precision FFTW and prints the ratios.
//
// FFTW plans are made with FFTW_ESTIMATE outside the timed loops; real transforms are
// in place on both sides. Each benchmark is repeated eight times in random interleaved
// order and the ratio table compares the best repetition of each side. Every iteration first copies the same input into the
// transform buffer (on both sides), so that repeated scaling cannot drift the data into
// denormals and the inverse transforms always see a valid spectrum.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dsp/Fft.h"

namespace {

constexpr int kMinBits = 10;
constexpr int kMaxBits = 19;

std::vector<float> Noise(size_t count) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v) x = dist(rng);
    return v;
}

struct Use64 {
    explicit Use64(bool on) { SetUse64bitFFT(on ? 1 : 0, 524288); }
    ~Use64() { SetUse64bitFFT(0, 0); }
};

void OursRealFft(benchmark::State& state, bool use64) {
    const int n = int(state.range(0));
    Use64 option(use64);
    const auto input = Noise(n);
    std::vector<float> data(n);
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), n * sizeof(float));
        RealFft(data.data(), n);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}

void OursRealIfft(benchmark::State& state, bool use64) {
    const int n = int(state.range(0));
    Use64 option(use64);
    auto input = Noise(n);
    RealFft(input.data(), n);  // a genuine packed spectrum
    std::vector<float> data(n);
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), n * sizeof(float));
        RealIfft(data.data(), n);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}

void OursComplexFft(benchmark::State& state, bool use64) {
    const int n = int(state.range(0));
    Use64 option(use64);
    const auto input = Noise(2 * size_t(n));
    std::vector<float> data(2 * size_t(n));
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), 2 * n * sizeof(float));
        ComplexFft(data.data(), n);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}

void FftwRealForward(benchmark::State& state) {
    const int n = int(state.range(0));
    float* data = fftwf_alloc_real(n + 2);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, data, reinterpret_cast<fftwf_complex*>(data), FFTW_ESTIMATE);
    const auto input = Noise(n + 2);
    for (auto _ : state) {
        std::memcpy(data, input.data(), n * sizeof(float));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

void FftwRealInverse(benchmark::State& state) {
    const int n = int(state.range(0));
    float* data = fftwf_alloc_real(n + 2);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(data), data, FFTW_ESTIMATE);
    // A genuine half spectrum: the forward transform of noise.
    auto input = Noise(n + 2);
    {
        fftwf_plan forward =
            fftwf_plan_dft_r2c_1d(n, input.data(), reinterpret_cast<fftwf_complex*>(input.data()), FFTW_ESTIMATE);
        fftwf_execute(forward);
        fftwf_destroy_plan(forward);
    }
    for (auto _ : state) {
        std::memcpy(data, input.data(), (n + 2) * sizeof(float));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

void FftwComplexForward(benchmark::State& state) {
    const int n = int(state.range(0));
    auto* data = fftwf_alloc_complex(n);
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    const auto input = Noise(2 * size_t(n));
    for (auto _ : state) {
        std::memcpy(data, input.data(), 2 * n * sizeof(float));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

// Console output as usual, and the best CPU time per iteration of every benchmark over
// its repetitions, kept by name (the best is the least disturbed by other load).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const double t = run.GetAdjustedCPUTime();
            auto it = times.find(name);
            if (it == times.end() || t < it->second) times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Time(const std::string& name, int n) const {
        auto it = times.find(name + "/" + std::to_string(n));
        return it == times.end() ? 0.0 : it->second;
    }

    void PrintRatios() const {
        struct Column { const char* title; const char* ours; const char* fftw; };
        const Column columns[] = {
            {"RealFft", "RealFft/float", "RealFft/fftw"},
            {"RealFft64", "RealFft/64bit", "RealFft/fftw"},
            {"RealIfft", "RealIfft/float", "RealIfft/fftw"},
            {"RealIfft64", "RealIfft/64bit", "RealIfft/fftw"},
            {"ComplexFft", "ComplexFft/float", "ComplexFft/fftw"},
            {"ComplexFft64", "ComplexFft/64bit", "ComplexFft/fftw"},
        };
        std::printf("\nTime relative to single-precision FFTW (FFTW_ESTIMATE, in place; best CPU time of the\n"
                    "repetitions on each side), lower is faster\n");
        std::printf("%8s", "n");
        for (const Column& c : columns) std::printf(" %12s", c.title);
        std::printf("\n");
        for (int bits = kMinBits; bits <= kMaxBits; ++bits) {
            const int n = 1 << bits;
            std::printf("%8d", n);
            for (const Column& c : columns) {
                const double ours = Time(c.ours, n), fftw = Time(c.fftw, n);
                if (ours > 0 && fftw > 0)
                    std::printf(" %12.2f", ours / fftw);
                else
                    std::printf(" %12s", "-");
            }
            std::printf("\n");
        }
    }
};

void Register() {
    auto sizes = [](benchmark::internal::Benchmark* b) {
        for (int bits = kMinBits; bits <= kMaxBits; ++bits) b->Arg(1 << bits);
        b->Unit(benchmark::kMicrosecond);
        b->Repetitions(8);
        b->ReportAggregatesOnly(false);
    };
    sizes(benchmark::RegisterBenchmark("RealFft/float", OursRealFft, false));
    sizes(benchmark::RegisterBenchmark("RealFft/64bit", OursRealFft, true));
    sizes(benchmark::RegisterBenchmark("RealFft/fftw", FftwRealForward));
    sizes(benchmark::RegisterBenchmark("RealIfft/float", OursRealIfft, false));
    sizes(benchmark::RegisterBenchmark("RealIfft/64bit", OursRealIfft, true));
    sizes(benchmark::RegisterBenchmark("RealIfft/fftw", FftwRealInverse));
    sizes(benchmark::RegisterBenchmark("ComplexFft/float", OursComplexFft, false));
    sizes(benchmark::RegisterBenchmark("ComplexFft/64bit", OursComplexFft, true));
    sizes(benchmark::RegisterBenchmark("ComplexFft/fftw", FftwComplexForward));
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of all benchmarks run in random interleaved order unless asked
    // otherwise, so that both sides of each ratio see the same load on a shared machine.
    std::vector<char*> args(argv, argv + argc);
    bool interleavingGiven = false;
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "benchmark_enable_random_interleaving")) interleavingGiven = true;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven) args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    argv = args.data();
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
