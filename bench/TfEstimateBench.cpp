// bench/TfEstimateBench.cpp — the dual-channel view's per-block cost (estimate and display
// arrays, per axis) as a share of the block's duration, and the graph's curves at 65536
// bins against 4096.
#include "analyser/CtfGraphModel.h"
#include "analyser/CtfModel.h"
#include "dsp/Fft.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Measurement {
    Measurement(int n, int fs) : left(n), right(n), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2),
        gbb(kTfMaxFftLength / 2), h(kTfMaxFftLength), model(nullptr, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr}) {
        std::mt19937 random(3);
        std::normal_distribution<float> noise;
        for (int i = 0; i < n; ++i) {
            right[std::size_t(i)] = noise(random);
            left[std::size_t(i)] = 0.5f * right[std::size_t(i)] + 0.1f * noise(random);
        }
        RealFft(left.data(), n);
        RealFft(right.data(), n);
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.Params.SampleRate = fs;
        doc.Params.InFullScaleL = doc.Params.InFullScaleR = 1;
        doc.Params.ExtGainL = doc.Params.ExtGainR = 1;
        tf.FftLength = n;
        tf.AveragingType = kTfAvgLinear;
        tf.ChannelMode = 3;
    }
    std::vector<float> left, right, gab, gaa, gbb, h;
    RtaDocData doc;
    AnalyzerSettings tf;
    CtfModel model;
};

// args: N, fs, axis type.
void BM_BlockPerAxis(benchmark::State& state) {
    const int n = int(state.range(0)), fs = int(state.range(1));
    Measurement m(n, fs);
    m.model.SetAxisType(int(state.range(2)));
    for (auto _ : state) {
        m.doc.NewBlockFlag = 1;
        m.model.TakeBlock(m.doc, m.tf);
        benchmark::ClobberMemory();
    }
    // The share of real time one block's work takes.
    state.counters["block_share"] =
        benchmark::Counter(double(n) / fs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Axes(benchmark::internal::Benchmark* b) {
    for (int axis = 0; axis < 4; ++axis) {
        b->Args({4096, 192000, axis});
        b->Args({131072, 48000, axis});
    }
}
BENCHMARK(BM_BlockPerAxis)->Apply(Axes)->Unit(benchmark::kMicrosecond);

// The curves of one paint on the linear axis (magnitude, phase and coherence strips).
void BM_PaintCurves(benchmark::State& state) {
    const int n = int(state.range(0)) * 2;
    Measurement m(n, 48000);
    m.model.SetAxisType(kTfAxisLinear);
    m.doc.NewBlockFlag = 1;
    m.model.TakeBlock(m.doc, m.tf);
    m.model.SetAxisType(kTfAxisLinear);
    CtfGraphModel graph(&m.model, nullptr);
    graph.ComputeMargins({0, 0, 1200, 700}, 56, 14);
    m.model.TakeGraphSetup({24000, 1, 20, 100, kTfAxisLinear, 3, 0, 0, 0});
    for (auto _ : state)
        benchmark::DoNotOptimize(graph.Strokes());
}
BENCHMARK(BM_PaintCurves)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
