// bench/CorrEstimateBench.cpp — the single-channel view's per-block cost (estimate against
// the excitation spectrum and display curve, per axis) as a share of the block's duration;
// TfEstimateBench gives the dual-channel figures to set beside it.
#include "AnalyserBlockBench.h"
#include "analyser/CorrModel.h"

#include <vector>

namespace {

struct Measurement {
    Measurement(int n, int fs) : x(kTfMaxFftLength), s(kTfMaxFftLength), h(kTfMaxFftLength),
        m(kTfMaxFftLength / 2 + 1), left(n), right(n), model(nullptr, x.data(), s.data(), h.data(), m.data()),
        tf(LinearAveraging(n)) {
        // The excitation's spectrum lives in the model's own buffer; the left channel hears it.
        FillRelatedSpectra(x, left, n);
        SetUnitGainDocument(doc, left.data(), right.data(), fs);
    }
    std::vector<float> x, s, h, m, left, right;
    RtaDocData doc;
    CorrModel model;
    AnalyzerSettings tf;
};

BENCHMARK(MeasureBlockPerAxis<Measurement>)->Name("BM_SingleChannelBlockPerAxis")->Apply(BlockSizesPerAxis)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
