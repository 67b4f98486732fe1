// bench/FrRecomputeBench.cpp — recomputing the magnitude and phase of a dual-gated
// 262144-point smoothed response, as a ratio to one RealFft of that length in the same run.
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "fr/FrResponse.h"
#include "ir/ResponseGating.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLength = 262144;

// A decaying noise tail behind a direct sound: a room-like response of 300000 samples.
std::vector<float> MakeRecord() {
    // More samples than kLength, so the plain FFT benchmark can copy its 262144 input points from
    // the same record.
    std::vector<float> record(300000, 0.0f);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    record[0] = 1.0f;
    // The envelope starts at 0.2 and falls by a factor e every 20000 samples, to about 0.074 at
    // sample 20000. The fixed seed gives both benchmarks identical data.
    for (std::size_t i = 1; i < record.size(); ++i)
        record[i] = 0.2f * noise(rng) * static_cast<float>(std::exp(-double(i) / 20000.0));
    return record;
}

void Recompute(benchmark::State& state) {
    static const std::vector<float> record = MakeRecord();
    PirAnalysisSettings settings;
    // 5000 ms at 48 kHz are 240000 samples, and the next power of two is 262144.
    settings.Gate2 = 5000;  // a long gate of 5 s: the largest dual FFT, 262144 points at 48 kHz
    std::vector<float> work(2 * kDualGateSecondHalf);
    // The length is tested after the call because gating reports it through the settings. Any
    // other length would make the ratio to the 262144-point FFT meaningless, so the run is
    // reported as an error instead.
    if (!GateDual({record.data(), static_cast<int>(record.size()), 0, -1, 48000, 48.0f}, settings, work.data()) ||
        settings.DualGateFftLength != kLength) {
        state.SkipWithError("gating failed");
        return;
    }
    PirHeader header{};
    header.SampleRate = 48000;
    header.SampleRateKHz = 48;
    header.Sensitivity = 1;
    settings.DualGate = 1;
    FrResponse response;
    if (!response.InitResponse(header, work.data(), settings) || response.FftLength() != kLength) {
        state.SkipWithError("binding failed");
        return;
    }
    response.PlotKind = kFrMagnitudePhase;
    for (auto _ : state) {
        // The flag is raised again before every call, so that each pass requests a full
        // calculation.
        response.NeedsRecompute = true;
        response.Recompute();
        benchmark::DoNotOptimize(response.Magnitude());
        benchmark::ClobberMemory();
    }
}

void OneRealFft(benchmark::State& state) {
    static const std::vector<float> record = MakeRecord();
    std::vector<float> data(kLength);
    for (auto _ : state) {
        // The transform works in place, so each pass starts from a fresh copy; otherwise the
        // values would grow from pass to pass. The copy is part of the measured time.
        std::memcpy(data.data(), record.data(), sizeof(float) * kLength);
        RealFft(data.data(), kLength);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}

// The best CPU time of each benchmark over its repetitions (the least disturbed by load).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows such as mean and deviation are not single runs, and failed runs have
            // no usable time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double t = run.GetAdjustedCPUTime();
            // The count test has to come first: best[name] would insert a zero for a new name, and
            // no time could then be smaller.
            if (!best.count(name) || t < best[name])
                best[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The two names must match the lookups after the run exactly, since they are the keys of the
    // reporter's map.
    benchmark::RegisterBenchmark("Recompute/dual262144", Recompute)->Unit(benchmark::kMillisecond)->Repetitions(6);
    benchmark::RegisterBenchmark("RealFft/262144", OneRealFft)->Unit(benchmark::kMillisecond)->Repetitions(6);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double recompute = reporter.best["Recompute/dual262144"];
    const double fft = reporter.best["RealFft/262144"];
    // A benchmark that was filtered out or failed reads as zero here, and then no ratio is
    // printed.
    if (recompute > 0 && fft > 0)
        std::printf("\nRecompute of magnitude and phase / one RealFft of 262144 points: %.1f\n", recompute / fft);
    benchmark::Shutdown();
    return 0;
}
