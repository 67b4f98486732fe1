// fr/BurstDecayGraph.cpp — texts and limits of the burst decay graph.
#include "fr/BurstDecayGraph.h"

#include "fr/BurstDecay.h"

#include <cmath>

// Turns a burst decay result into what the waterfall window draws: a table over its levels, and
// options holding labels, limits and caption. SetBurstDecayOptions calls the label and caption
// helpers that the drawing mode needs. Depth labels count down from the full length, so 30 periods
// give 30.0 Periods, 24.0, 18.0, 12.0, 6.0 and 0.0.
std::vector<std::string> BurstDepthLabels(int periods) {
    std::vector<std::string> labels;
    for (int j = 0; j < 5; ++j)
        labels.push_back(WaterfallLabel("%4.1f", periods - periods * j / 5.0));
    labels[0] += " Periods";
    labels.push_back("0.0");
    return labels;
}

std::vector<std::string> BurstSonogramTimeLabels(int periods) {
    std::vector<std::string> labels{"0"};
    for (int j = 1; j <= 10; ++j)
        labels.push_back(WaterfallLabel("%4.1f", periods * j / 10.0));
    return labels;
}

// 480 samples at 48000 Hz give 10.00 ms; a rate of zero or below gives 0.00 instead of dividing by
// it.
std::string GatedCaption(int sampleCount, float sampleRate) {
    return WaterfallLabel("Gated %.2f ms ", sampleRate > 0 ? sampleCount * 1000.0 / sampleRate : 0.0);
}

WaterfallTable BurstDecayTable(const BurstDecayResult& result) {
    WaterfallTable table;
    if (result.numFrequencies <= 0 || result.levels.empty())
        return table;
    // The table points into the result's vectors, so the result must outlive it and keep them
    // unresized.
    table.levels = result.levels.data();
    table.slices = result.numSlices;
    table.frequencies = result.numFrequencies;
    table.sliceStride = result.numFrequencies;
    table.frequencyHz = result.frequencies.data();
    return table;
}

void SetBurstDecayOptions(WaterfallOptions& o, int mode, const BurstDecayResult& result, float fLow, float fHigh,
                          bool gated, int sampleCount, float sampleRate) {
    o.title = "Burst Decay";
    o.logFrequency = true;
    o.fLow = fLow;
    o.fHigh = fHigh;
    o.periods = result.numPeriods;
    o.stepsPerPeriod = result.stepsPerPeriod;
    o.depthFactor = 0.9f;
    // Mode 1 takes neither branch and gets just the shared options above.
    if (mode == 0) {
        o.depthLabels = BurstDepthLabels(result.numPeriods);
        if (gated)
            o.gatedText = GatedCaption(sampleCount, sampleRate);
    } else if (mode == 2) {
        o.timeLabels = BurstSonogramTimeLabels(result.numPeriods);
        o.sonogramTimeCaption = "Periods";
    }
}

void RoundFrequencyLimits(float* fLow, float* fHigh) {
    *fLow = std::floor(*fLow);
    *fHigh = std::ceil(*fHigh);
}
