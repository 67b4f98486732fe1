// bench/AnalyserBlockBench.h — what the single- and dual-channel views' block benchmarks
// share: a recorded pair where one channel is half the other plus a little noise, a document
// at unit gains, linear averaging, and the per-axis loop that reports one block's work as a
// share of the block's duration.
#pragma once

#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "analyser/TfEstimate.h"
#include "core/RtaDocData.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// `source` white noise, `driven` = 0.5 * source + noise 20 dB down; both transformed in place.
inline void FillRelatedSpectra(std::vector<float>& source, std::vector<float>& driven, int n) {
    std::mt19937 random(3);
    std::normal_distribution<float> noise;
    for (int i = 0; i < n; ++i) {
        source[std::size_t(i)] = noise(random);
        driven[std::size_t(i)] = 0.5f * source[std::size_t(i)] + 0.1f * noise(random);
    }
    RealFft(source.data(), n);
    RealFft(driven.data(), n);
}

inline void SetUnitGainDocument(RtaDocData& doc, float* left, float* right, int fs) {
    doc.LeftRecord = left;
    doc.RightRecord = right;
    doc.Params.SampleRate = fs;
    doc.Params.InFullScaleL = doc.Params.InFullScaleR = 1;
    doc.Params.OutFullScale = doc.Params.PowerAmpGain = 1;
    doc.Params.ExtGainL = doc.Params.ExtGainR = 1;
}

inline AnalyzerSettings LinearAveraging(int n) {
    AnalyzerSettings tf;
    tf.FftLength = n;
    tf.AveragingType = kTfAvgLinear;
    return tf;
}

// Times one new block through the view's model on the axis given as the third argument.
template <typename Measurement>
void MeasureBlockPerAxis(benchmark::State& state) {
    const int n = int(state.range(0)), fs = int(state.range(1));
    Measurement m(n, fs);
    m.model.SetAxisType(int(state.range(2)));
    for (auto _ : state) {
        m.doc.NewBlockFlag = 1;
        m.model.TakeBlock(m.doc, m.tf);
        benchmark::ClobberMemory();
    }
    state.counters["block_share"] =
        benchmark::Counter(double(n) / fs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// args: N, fs, axis type — a short block at a high rate and the longest at 48 kHz.
inline void BlockSizesPerAxis(benchmark::internal::Benchmark* b) {
    for (int axis = 0; axis < 4; ++axis) {
        b->Args({4096, 192000, axis});
        b->Args({131072, 48000, axis});
    }
}
