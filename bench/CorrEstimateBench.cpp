// bench/CorrEstimateBench.cpp — the single-channel view's per-block cost (estimate against
// the excitation spectrum and display curve, per axis) as a share of the block's duration;
// TfEstimateBench gives the dual-channel figures to set beside it.
#include "analyser/CorrModel.h"
#include "dsp/Fft.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Measurement {
    Measurement(int n, int fs) : x(kTfMaxFftLength), s(kTfMaxFftLength), h(kTfMaxFftLength),
        m(kTfMaxFftLength / 2 + 1), left(n), right(n), model(nullptr, x.data(), s.data(), h.data(), m.data()) {
        std::mt19937 random(3);
        std::normal_distribution<float> noise;
        for (int i = 0; i < n; ++i) {
            x[std::size_t(i)] = noise(random);
            left[std::size_t(i)] = 0.5f * x[std::size_t(i)] + 0.1f * noise(random);
        }
        RealFft(x.data(), n);
        RealFft(left.data(), n);
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.Params.SampleRate = fs;
        doc.Params.InFullScaleL = doc.Params.InFullScaleR = 1;
        doc.Params.OutFullScale = doc.Params.PowerAmpGain = 1;
        doc.Params.ExtGainL = doc.Params.ExtGainR = 1;
        tf.FftLength = n;
        tf.AveragingType = kTfAvgLinear;
    }
    std::vector<float> x, s, h, m, left, right;
    RtaDocData doc;
    AnalyzerSettings tf;
    CorrModel model;
};

// args: N, fs, axis type.
void BM_SingleChannelBlockPerAxis(benchmark::State& state) {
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
BENCHMARK(BM_SingleChannelBlockPerAxis)->Apply(Axes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
