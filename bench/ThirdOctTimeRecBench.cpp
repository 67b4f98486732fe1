// bench/ThirdOctTimeRecBench.cpp — the third-octave time recorder as a fraction of real time at
// 48 kHz (30 bands at the full rate, loudness every block, a record every block), and the
// waterfall and sonogram of a full ring of 100 records as a fraction of the 200 ms between
// repaints.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "spl/ThirdOctTimeRecViewModel.h"
#include "spl/ThirdOctTimeRecorder.h"

namespace {

void BM_TimeRecorder(benchmark::State& state) {
    ThirdOctTimeRecorder recorder;
    recorder.rate = int(state.range(0));
    recorder.timeWeighting = 1;  // Fast
    recorder.stepIndex = 1;      // a record every block: the most work a block can ask
    recorder.Start();
    const int n = recorder.Engine().BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    unsigned s = 12345;
    for (float& v : block) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23) * 0.3f;
    }
    for (auto _ : state) {
        recorder.Engine().ProcessBlock(0, block.data(), n);
        benchmark::DoNotOptimize(recorder.OnBlock(94));
    }
    const double audioSeconds = double(state.iterations()) * n / recorder.rate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A full ring of 100 records of a sloping, moving spectrum, drawn at 900 x 600 pixels.
void Repaint(benchmark::State& state, int mode) {
    TrOct3SplSettings settings;
    CThirdOctTimeRecData set;
    set.SetRecordsToKeep(100);
    for (int j = 0; j < 100; ++j) {
        CThirdOctTimeRecord r;
        for (int i = 0; i < kThirdOctBands; ++i) r.bandLevel[i] = 60 + 20 * std::sin(0.3 * i + 0.1 * j);
        set.AddRecord(r);
    }
    CThirdOctTimeRecord current = set.GetOrderedRecord(99);
    ThirdOctTimeRecViewModel model(&settings);
    model.Attach(&current, &set);
    FloatingHorizon horizon;
    const IntRect client{0, 0, 900, 600};
    for (auto _ : state) {
        PixelBuffer pixels(client.Width(), client.Height(), Rgb(255, 255, 255));
        const WaterfallDrawing d = mode == kTimeRecSonogram ? model.DrawSonogram(pixels, client, 8, 14)
                                                            : model.DrawWaterfall(pixels, horizon, client, 8, 14);
        benchmark::DoNotOptimize(d.texts.size());
        benchmark::DoNotOptimize(pixels.Data());
    }
    state.counters["interval_fraction"] =
        benchmark::Counter(0.2 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WaterfallRepaint(benchmark::State& state) { Repaint(state, kTimeRecWaterfall); }
void BM_SonogramRepaint(benchmark::State& state) { Repaint(state, kTimeRecSonogram); }

}  // namespace

BENCHMARK(BM_TimeRecorder)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterfallRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SonogramRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
