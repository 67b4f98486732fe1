// fr/CsdGraph.h — what the cumulative spectral decay graph shows besides the table: titles,
// depth and time labels by the time span, and the frequency axis (no wx).
#pragma once

#include "ui/WaterfallModel.h"

class CsdModel;
struct CsdParams;

// A time in ms in the format the span T calls for: "%4.2f" below 10 ms, "%5.2f" below 100,
// "%5.1f" below 1000, "%5.0f" below 10000, else "%6.0f".
std::string CsdTimeText(float spanMs, float valueMs);
// Depth labels front (j = 0) to back: T - T j / 5, the first followed by " ms", the last "  0".
std::vector<std::string> CsdDepthLabels(float spanMs);
// Time labels of the sonogram, top to bottom: "ms 0", then T j / 10.
std::vector<std::string> CsdSonogramTimeLabels(float spanMs);
// "Cumulative Spectral Decay" or "Cumulative STF Spectrum"; with smoothing on a logarithmic
// axis and `smoothedTitle`, followed by " (smoothed 1/%d octave)".
std::string CsdTitle(const CsdParams& params, bool smoothedTitle);

WaterfallTable CsdTable(const CsdModel& model);
// Fills the CSD view's part of `options` for `sonogram` or the waterfall; `shortData` adds
// the gated caption.
void SetCsdOptions(WaterfallOptions& options, bool sonogram, const CsdModel& model, const CsdParams& params,
                   bool shortData);
