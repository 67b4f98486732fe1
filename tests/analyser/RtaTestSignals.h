// tests/analyser/RtaTestSignals.h — blocks for the analyser tests: a windowed, transformed
// block in a document record, as the acquisition leaves it.
#pragma once

#include "analyser/RtaModel.h"
#include "dsp/Fft.h"
#include "dsp/WindowFunctions.h"

#include <cmath>
#include <vector>

inline constexpr double kTestPi = 3.14159265358979323846;

// A sum of sines (amplitude, frequency in bins) over n samples.
inline std::vector<float> Sines(int n, std::initializer_list<std::pair<double, double>> tones) {
    std::vector<float> x(n, 0.0f);
    for (auto [amplitude, bin] : tones)
        for (int i = 0; i < n; ++i)
            x[i] += float(amplitude * std::sin(2 * kTestPi * bin * i / n));
    return x;
}

// Owns a document with its two channel records and the model's work arrays.
struct RtaBench {
    explicit RtaBench(int n, int sampleRate = 48000, int windowType = 0, int averaging = 0)
        : left(n), right(n), P(n / 2), Pc(n / 2), L(n / 2), model(RtaViewSettings{}, AnalyzerSettings{}, P.data(), Pc.data(), L.data()) {
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
        doc.Params.SampleRate = sampleRate;
        doc.GenSettings.SpectrumGenType = 0;
        analyzer.FftLength = n;
        analyzer.WindowType = windowType;
        analyzer.AveragingType = averaging;
    }
    ~RtaBench() {
        doc.LeftRecord = nullptr; // the records are this bench's, not the process buffers
        doc.RightRecord = nullptr;
    }
    // Windows and transforms `x` into the record of `channel` and hands it to the model.
    bool Feed(std::vector<float> x, int channel = 0) {
        ApplyWindow(analyzer.WindowType, x.data(), int(x.size()));
        RealFft(x.data(), int(x.size()));
        SetRecord(channel, x);
        doc.NewBlockFlag = 1;
        return model.TakeBlock(doc, analyzer);
    }

    // Puts a packed spectrum into a channel record (the document keeps pointing at it).
    void SetRecord(int channel, const std::vector<float>& packed) {
        std::vector<float>& record = channel ? right : left;
        record = packed;
        doc.LeftRecord = left.data();
        doc.RightRecord = right.data();
    }

    std::vector<float> left, right, P, Pc, L;
    RtaDocData doc;
    AnalyzerSettings analyzer;
    RtaModel model;
};
