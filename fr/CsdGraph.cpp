// fr/CsdGraph.cpp — texts and axes of the cumulative spectral decay graph.
#include "fr/CsdGraph.h"

#include "fr/BurstDecayGraph.h"
#include "fr/CsdModel.h"


// Turns a computed CsdModel into the table, title, labels and axis limits of the waterfall or
// sonogram. SetCsdOptions gathers the texts and limits, taking the time span from the model and
// passing it to the label functions. CsdTimeText picks the format by the span and not by the
// value, so the computed labels of one axis share the same number of decimals.
std::string CsdTimeText(float spanMs, float valueMs) {
    const char* format = spanMs < 10 ? "%4.2f" : spanMs < 100 ? "%5.2f" : spanMs < 1000 ? "%5.1f" : spanMs < 10000 ? "%5.0f" : "%6.0f";
    return WaterfallLabel(format, valueMs);
}

std::vector<std::string> CsdDepthLabels(float spanMs) {
    std::vector<std::string> labels;
    // A span of 5 ms gives 5.00 ms, 4.00, 3.00, 2.00 and 1.00 before the closing zero.
    for (int j = 0; j < 5; ++j)
        labels.push_back(CsdTimeText(spanMs, spanMs - spanMs * static_cast<float>(j) / 5.0f));
    labels[0] += " ms";
    labels.push_back("  0");
    return labels;
}

std::vector<std::string> CsdSonogramTimeLabels(float spanMs) {
    std::vector<std::string> labels{"ms 0"};
    for (int j = 1; j <= 10; ++j)
        labels.push_back(CsdTimeText(spanMs, spanMs * static_cast<float>(j) / 10.0f));
    return labels;
}

std::string CsdTitle(const CsdParams& p, bool smoothedTitle) {
    std::string title = p.analysisKind == kCsdStf ? "Cumulative STF Spectrum" : "Cumulative Spectral Decay";
    if (smoothedTitle && p.smooth && p.logFrAxis)
        title += WaterfallLabel(" (smoothed 1/%.0f octave)", p.smoothingRes);
    return title;
}

WaterfallTable CsdTable(const CsdModel& model) {
    WaterfallTable table;
    // The table points into the model's own storage, so the model must outlive it.
    table.levels = model.Row(0);
    table.slices = model.SliceCount();
    table.frequencies = model.BinCount();
    // Each row holds one spare element after its last bin, so the stride is one more than the
    // count.
    table.sliceStride = model.BinCount() + 1;
    table.frequencyHz = model.Frequencies().data();
    return table;
}

void SetCsdOptions(WaterfallOptions& o, bool sonogram, const CsdModel& model, const CsdParams& p, bool shortData) {
    o.title = CsdTitle(p, !sonogram);
    o.logFrequency = p.logFrAxis;
    // The axis starts at one bin width, since a logarithmic axis cannot show 0 Hz.
    o.fLow = model.BinWidth();
    o.fHigh = model.TopFrequency();
    o.depthFactor = p.analysisKind == kCsdStf ? 2.25f : 0.9f;
    const float span = model.TimeSpanMs();
    if (sonogram) {
        o.timeLabels = CsdSonogramTimeLabels(span);
    } else {
        o.depthLabels = CsdDepthLabels(span);
        if (shortData)
            o.gatedText = GatedCaption(p.sampleCount, p.sampleRate);
    }
}
