// bench/Iso3382Bench.cpp — the third-octave ISO 3382 evaluation of a 524288-sample response at
// 48 kHz (23 bands, the low bands with their time-reversed second pass), as a fraction of the
// response's own duration.
#include "core/PirHeader.h"
#include "room/RevEstData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSamples = 524288;
// Short enough that the bands up to 250 Hz take the reversed pass (T20 < 64 / fc).
constexpr double kT60 = 0.25;

// The response is generated on the first call and shared by all later ones.
const std::vector<float>& Response() {
    static const std::vector<float> response = [] {
        std::vector<float> x(kSamples);
        std::mt19937 rng(11);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        // The amplitude falls by 60 dB in kT60: at sample 12000 (0.25 s) the exponent is -3, a
        // factor of 0.001. The added 1e-4 leaves a steady noise floor 80 dB below the start.
        for (int i = 0; i < kSamples; ++i)
            x[std::size_t(i)] = noise(rng) * static_cast<float>(std::pow(10.0, -3.0 * i / (kT60 * kRate)) + 1e-4);
        return x;
    }();
    return response;
}

PirHeader Header() {
    PirHeader h{};
    h.SampleRate = kRate;
    h.SampleRateKHz = kRate / 1000.0f;
    h.NumSamples = kSamples;
    h.MarkerPos = -1;
    return h;
}

// Best time per evaluation in seconds, written by the reporter and read in main after the run;
// zero means that no run has been recorded yet.
double bestSeconds = 0;

void ThirdOctaveEvaluation(benchmark::State& state) {
    CRevEstData record;
    for (auto _ : state) {
        // The band mode is set before each evaluation, inside the timed loop.
        record.SetBandMode(3, 1);
        record.ComputeAllBands(Response().data(), Header());
        benchmark::DoNotOptimize(record.t30);
    }
    state.counters["bands"] = record.nBands;
}

class FractionReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                // The accumulated time is in seconds for all iterations together, so the quotient
                // is seconds per evaluation, whatever unit the console shows.
                const double seconds = run.real_accumulated_time / double(run.iterations);
                if (bestSeconds == 0 || seconds < bestSeconds)
                    bestSeconds = seconds;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Iso3382/thirdOctave524288", ThirdOctaveEvaluation)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    FractionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // 524288 samples at 48 kHz last about 10.92 s, so an evaluation of 0.1 s would print as 0.0092
    // of the duration.
    const double duration = double(kSamples) / kRate;
    std::printf("\nThird-octave ISO 3382 evaluation: %.3f s for %.3f s of response, %.4f of its duration\n",
                bestSeconds, duration, bestSeconds / duration);
    benchmark::Shutdown();
    return 0;
}
