// fr/BurstDecayGraph.h — what the burst decay graph shows besides the table: titles, depth
// and time labels, frequency limits and the gated caption, per drawing mode (no wx).
#pragma once

#include "ui/WaterfallModel.h"

struct BurstDecayResult;

// Depth labels of the waterfall by frequency, front (j = 0) to back: P - P j / 5 as "%4.1f",
// the first followed by " Periods", the last "0.0".
std::vector<std::string> BurstDepthLabels(int periods);
// Time labels of the sonogram, top to bottom: "0", then P j / 10 as "%4.1f".
std::vector<std::string> BurstSonogramTimeLabels(int periods);
// "Gated %.2f ms " of the analysed length.
std::string GatedCaption(int sampleCount, float sampleRate);

// The table of a result (empty when it holds no frequencies).
WaterfallTable BurstDecayTable(const BurstDecayResult& result);

// Fills the burst view's part of `options` for `mode` (0 by frequency, 1 by periods,
// 2 sonogram), with the view's frequency limits and, when `gated`, the gated caption.
void SetBurstDecayOptions(WaterfallOptions& options, int mode, const BurstDecayResult& result, float fLow,
                          float fHigh, bool gated, int sampleCount, float sampleRate);

// The frequency limits of the waterfall by periods, which the other modes then keep: the
// first grid frequency rounded down and the last rounded up to whole Hz.
void RoundFrequencyLimits(float* fLow, float* fHigh);
