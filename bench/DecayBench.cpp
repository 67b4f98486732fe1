// bench/DecayBench.cpp — burst decay at its defaults on a 1-s response at 48 kHz per
// frequency, and the largest cumulative spectral decay (200 slices of 2048) per slice, each
// as a ratio to FFTW's transform of that length in the same run; and a waterfall paint of a
// 2000-pixel client (the pixels and texts of the largest CSD table) against 100 ms.
#include "fr/BurstDecay.h"
#include "fr/CsdGraph.h"
#include "fr/CsdModel.h"
#include "ui/ColorMaps.h"
#include "ui/WaterfallModel.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
// The 35 periods last 0.875 s at 40 Hz, which is 42000 samples at 48 kHz; the next power of two is
// 65536. The length is also written out in a benchmark name and a report text in main, so change
// them together.
constexpr int kBurstFftLength = 65536;  // the first transform at 40 Hz: (5 + 30) periods
constexpr int kCsdFftLength = 2048;
constexpr int kCsdSlices = 200;

// The seed is fixed so that every run measures the same record: 200 zeros, a unit peak, then noise
// whose envelope falls by a factor e each 4000 samples, for example from 0.2 to about 0.074 at
// sample 4000.
std::vector<float> MakeRecord() {
    std::vector<float> record(kRate, 0.0f);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    record[200] = 1.0f;
    for (std::size_t i = 201; i < record.size(); ++i)
        record[i] = 0.2f * noise(rng) * static_cast<float>(std::exp(-double(i) / 4000.0));
    return record;
}

// Built at the first call and kept until the program ends, so the sample pointers handed to the
// CSD parameters stay valid.
const std::vector<float>& Record() {
    static const std::vector<float> record = MakeRecord();
    return record;
}

void BurstDecayPerFrequency(benchmark::State& state) {
    BurstDecayResult result;
    for (auto _ : state) {
        ComputeBurstDecay(result, Record().data(), kRate, kRate, 40, 20000, 30, 3, 3, 12, false, nullptr);
        benchmark::DoNotOptimize(result.levels.data());
    }
    state.SetItemsProcessed(state.iterations() * result.numFrequencies);
}

void CsdPerSlice(benchmark::State& state) {
    CsdParams p;
    p.samples = Record().data();
    p.sampleCount = kRate;
    p.fftLength = kCsdFftLength;
    p.maxSlices = kCsdSlices;
    p.shift = 64;
    CsdModel model(p);
    for (auto _ : state) {
        model.Compute();
        benchmark::DoNotOptimize(model.Row(0));
    }
    // The divisor is the requested maximum, so the result is a time per slice only while the model
    // computes all 200 slices.
    state.SetItemsProcessed(state.iterations() * kCsdSlices);
}

// The drawing of one paint: background, hidden-line curves, bars and the texts' places.
// The window adds one transfer of the finished pixels to the screen.
void WaterfallPaint2000(benchmark::State& state) {
    CsdParams p;
    p.samples = Record().data();
    p.sampleCount = kRate;
    p.fftLength = kCsdFftLength;
    p.maxSlices = kCsdSlices;
    p.shift = 64;
    CsdModel model(p);
    model.Compute();
    WaterfallOptions options;
    // Argument 1 selects the sonogram and any other value the waterfall, here and in the loop
    // below.
    SetCsdOptions(options, state.range(0) == 1, model, p, false);
    // Set after SetCsdOptions, so that the call cannot replace it.
    options.range = 50;
    ColorRef palette[kColorMapSize];
    MakeColorMap(palette, 0, true);
    const WaterfallTable table = CsdTable(model);
    const IntRect client{0, 0, 2000, 1200};
    // Kept across the paints and used only by the waterfall branch.
    FloatingHorizon horizon;
    for (auto _ : state) {
        PixelBuffer pixels(client.right, client.bottom, Rgb(255, 255, 255));
        const WaterfallDrawing drawing = state.range(0) == 1
            ? DrawSonogram(pixels, palette, table, options, client, 9, 18)
            : DrawWaterfallByFrequency(pixels, horizon, palette, table, options, client, 9, 18);
        benchmark::DoNotOptimize(pixels.Data());
        benchmark::DoNotOptimize(drawing.texts.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void FftwComplex(benchmark::State& state) {
    const int n = kBurstFftLength;
    fftwf_complex* data = fftwf_alloc_complex(n);
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    // The transform is longer than the record, so the index wraps: element 48000 takes sample 0
    // again and the last one, 65535, takes sample 17535.
    for (int i = 0; i < n; ++i)
        data[i][0] = data[i][1] = Record()[static_cast<std::size_t>(i % kRate)];
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

void FftwReal(benchmark::State& state) {
    const int n = kCsdFftLength;
    // An in-place real transform writes n / 2 + 1 complex values, here 1025 or 2050 floats, two
    // more than its input.
    float* data = fftwf_alloc_real(n + 2);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, data, reinterpret_cast<fftwf_complex*>(data), FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i)
        data[i] = Record()[static_cast<std::size_t>(i)];
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

// The best time per item of each benchmark over its repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as the mean and standard
            // deviation; taken as runs they would corrupt the minimum.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto items = run.counters.find("items_per_second");
            if (items == run.counters.end() || items->second.value <= 0)
                continue;
            // The function name leaves out the argument and repetition suffixes, so it equals the
            // string registered in main, and the two paints stay apart although they share one
            // function.
            const std::string name = run.run_name.function_name;
            const double perItem = 1.0 / items->second.value;
            // The count test is needed because reading a missing key would insert 0, which no
            // later time could beat.
            if (!best.count(name) || perItem < best[name])
                best[name] = perItem;
        }
        // The base class prints the usual console table, which would otherwise be missing.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BurstDecay/perFrequency", BurstDecayPerFrequency)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("Fftw/complex65536", FftwComplex)->Repetitions(3);
    benchmark::RegisterBenchmark("Csd/perSlice2048", CsdPerSlice)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("Fftw/real2048", FftwReal)->Repetitions(3);
    benchmark::RegisterBenchmark("Waterfall/paint2000", WaterfallPaint2000)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("Sonogram/paint2000", WaterfallPaint2000)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a command-line filter has no entry; the lookup then yields 0, and
    // the test returns 0 instead of dividing by it.
    const auto ratio = [&](const char* ours, const char* fftw) {
        return reporter.best[fftw] > 0 ? reporter.best[ours] / reporter.best[fftw] : 0.0;
    };
    std::printf("\nBurst decay per frequency / FFTW complex transform of 65536: %.1f\n",
                ratio("BurstDecay/perFrequency", "Fftw/complex65536"));
    std::printf("CSD per slice / FFTW real transform of 2048: %.1f\n", ratio("Csd/perSlice2048", "Fftw/real2048"));
    // One item is one paint, so the stored value is seconds per paint: 0.02 s prints as 0.200.
    std::printf("Waterfall paint of a 2000-pixel client / 100 ms: %.3f\n", reporter.best["Waterfall/paint2000"] / 0.1);
    std::printf("Sonogram paint of a 2000-pixel client / 100 ms: %.3f\n", reporter.best["Sonogram/paint2000"] / 0.1);
    benchmark::Shutdown();
    return 0;
}
