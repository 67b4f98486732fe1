// bench/ParameterFitBench.cpp — the loudspeaker model's fits against the interactive budget
// they run in (100 ms on the GUI thread), and the solver's cost on classic problems with its
// evaluation count (the reference implementation's counts are in the solver test's fixture).
#include "dsp/LevenbergMarquardt.h"
#include "impedance/ParameterFit.h"
#include "tests/impedance/SyntheticCurves.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Each fit bench divides its measured time by this, so both counters must keep using it for their
// shares to compare.
constexpr double kBudgetSeconds = 0.100;

// The curve is built from the unshifted model before the loop, so its cost is not timed; kind
// picks both the driver and the model fitted to it.
void FitKind(benchmark::State& state, int kind) {
    const SpeakerModel truth = synth::Driver(kind);
    const CImpCurve curve = synth::CurveOf(truth);
    for (auto _ : state) {
        // A new copy per iteration makes every fit start from the same displaced guess: Le 30%
        // high, R2 30% low, L2 40% high.
        SpeakerModel model = truth;
        model.Le *= 1.3f;
        model.R2 *= 0.7f;
        model.L2 *= 1.4f;
        ResetFitRestartSequence();
        benchmark::DoNotOptimize(FitInductanceModel(model, curve, kind));
    }
    // The inverted rate is time / (iterations * 0.1 s): 50 fits in 1 s give 1 / 5 = 0.2, a fifth
    // of the budget per fit.
    state.counters["shareOf100ms"] = benchmark::Counter(double(state.iterations()) * kBudgetSeconds,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InductanceFitKind2(benchmark::State& state) { FitKind(state, 2); }
void BM_InductanceFitKind0(benchmark::State& state) { FitKind(state, 0); }

// Starts with Fs 10% high and Qms 20% low against the curve of driver 0.
void BM_MotionalFit(benchmark::State& state) {
    const SpeakerModel truth = synth::Driver(0);
    const CImpCurve curve = synth::CurveOf(truth);
    for (auto _ : state) {
        SpeakerModel model = truth;
        model.Fs *= 1.1f;
        model.Qms *= 0.8f;
        benchmark::DoNotOptimize(FitMotionalModel(model, curve, true));
    }
    state.counters["shareOf100ms"] = benchmark::Counter(double(state.iterations()) * kBudgetSeconds,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const double kOsborne1Y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751,
                               0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490,
                               0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};

// Residual is data minus model at t = 10 * i; m must not exceed the 33 table entries. At the start
// point, i = 0 gives 0.844 - (0.5 + 1.5 - 1.0) = -0.156.
int Osborne1(int m, int, const double* x, double* f, void*) {
    for (int i = 0; i < m; ++i)
        f[i] = kOsborne1Y[i] - (x[0] + x[1] * std::exp(-10.0 * i * x[3]) + x[2] * std::exp(-10.0 * i * x[4]));
    return 0;
}

// 99 evaluations for the reference implementation at these tolerances.
void BM_Osborne1(benchmark::State& state) {
    // Declared outside the loop because the counters read the last solve's result after it.
    LmResult result;
    for (auto _ : state) {
        // Set again per iteration, so no solve starts from an earlier one's answer.
        double p[5] = {0.5, 1.5, -1.0, 0.01, 0.02};
        LmConfiguration config;
        config.maxIterations = 1000000;
        benchmark::DoNotOptimize(LevenbergMarquardtFit(Osborne1, 33, 5, p, nullptr, &config, nullptr, &result));
    }
    state.counters["evaluations"] = result.evaluations;
    // 1.0 matches the reference count; 198 evaluations would give 2.0.
    state.counters["evaluationsOverReference"] = result.evaluations / 99.0;
}

}  // namespace

BENCHMARK(BM_InductanceFitKind2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InductanceFitKind0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotionalFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Osborne1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
