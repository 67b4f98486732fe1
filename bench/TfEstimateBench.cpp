// bench/TfEstimateBench.cpp — the dual-channel view's per-block cost (estimate and display
// arrays, per axis) as a share of the block's duration, and the graph's curves at 65536
// bins against 4096.
#include "AnalyserBlockBench.h"
#include "analyser/CtfGraphModel.h"
#include "analyser/CtfModel.h"

#include <vector>

namespace {

struct Measurement {
    Measurement(int n, int fs) : left(n), right(n), gab(kTfMaxFftLength), gaa(kTfMaxFftLength / 2),
        gbb(kTfMaxFftLength / 2), h(kTfMaxFftLength), model(nullptr, {gab.data(), gaa.data(), gbb.data(), h.data(), nullptr}),
        tf(LinearAveraging(n)) {
        FillRelatedSpectra(right, left, n);
        SetUnitGainDocument(doc, left.data(), right.data(), fs);
        tf.ChannelMode = 3;
    }
    std::vector<float> left, right, gab, gaa, gbb, h;
    RtaDocData doc;
    CtfModel model;
    AnalyzerSettings tf;
};

BENCHMARK(MeasureBlockPerAxis<Measurement>)->Name("BM_BlockPerAxis")->Apply(BlockSizesPerAxis)->Unit(benchmark::kMicrosecond);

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
