// analyser/RtaSetupValues.cpp — values and button rules of the analyser's setup dialogs.
#include "analyser/RtaSetupValues.h"

#include <algorithm>
#include <cstdio>

namespace {

// The position is the list index of the dialog. ResolutionIndexOf and BandsPerOctaveAt have the
// length written in as numbers, so a new entry must be added there too.
constexpr int kResolutions[] = {1, 3, 6, 9, 12, 24};
// LowCutIndexOf and ApplyScale hold this table's length as fixed numbers as well.
constexpr float kLowCuts[] = {0, 10, 20, 100, 400};

std::string RangeMessage(const char* name, float low, float high) {
    char text[128];
    std::snprintf(text, sizeof text, "%s: please enter a number between %g and %g.", name, low, high);
    return text;
}

}  // namespace

int ResolutionIndexOf(int b) {
    for (int i = 0; i < 6; ++i)
        if (kResolutions[i] == b)
            return i;
    return 6;
}

int BandsPerOctaveAt(int index) {
    // Index 6, no selection, becomes 3 here, so a stored 7 that goes through the dialog comes back
    // as 3 bands per octave.
    return index >= 0 && index <= 5 ? kResolutions[index] : 3;
}

RtaGraphSetupValues GraphSetupFromSettings(const RtaViewSettings& s) {
    RtaGraphSetupValues v;
    v.Top = s.Top;
    v.Range = s.Range;
    v.High = s.HighFr;
    v.Low = s.LowFr;
    v.FilteredSmoothing = s.FilteredSmoothing;
    v.AxisType = s.FrAxisType;
    v.ResolutionIndex = ResolutionIndexOf(s.Smoothing);
    v.ThickLines = s.ThickLines;
    v.ThickGrid = s.ThickGrid;
    return v;
}

std::string CheckGraphSetup(const RtaGraphSetupValues& v) {
    // The tests are written as negated ranges so that NaN, for which every comparison is false, is
    // refused as well.
    if (!(v.Top >= -200 && v.Top <= 200))
        return RangeMessage("Top (dB)", -200, 200);
    if (!(v.Range >= 0.1f && v.Range <= 200))
        return RangeMessage("Range (dB)", 0.1f, 200);
    // High and Low are checked one by one; their order is not tested here but in ApplyGraphSetup.
    if (!(v.High >= 0.1f && v.High <= 100000))
        return RangeMessage("High", 0.1f, 100000);
    if (!(v.Low >= 0.1f && v.Low <= 100000))
        return RangeMessage("Low", 0.1f, 100000);
    return "";
}

void ApplyGraphSetup(const RtaGraphSetupValues& v, RtaViewSettings* r) {
    // Both limits are written or neither, so the record keeps its former pair for equal or
    // reversed values, such as 500 and 500.
    if (v.Low < v.High) {
        r->HighFr = v.High;
        r->LowFr = v.Low;
    }
    // Clamped again because this function does not itself call CheckGraphSetup; Top is taken as
    // given.
    r->Range = std::clamp(v.Range, 0.1f, 200.0f);
    r->Top = v.Top;
    r->FilteredSmoothing = v.FilteredSmoothing;
    r->FrAxisType = v.AxisType;
    r->Smoothing = BandsPerOctaveAt(v.ResolutionIndex);
    r->ThickLines = v.ThickLines;
    r->ThickGrid = v.ThickGrid;
}

void GraphSetupViewAll(float df, float fs, RtaGraphSetupValues* v) {
    // One bin is left out at each end: df 1.5 Hz at 48000 Hz gives 1.5 to 23998.5 Hz. The other
    // dialog values stay as they are.
    v->Low = std::max(df, 0.1f);
    v->High = std::min(fs / 2 - df, 100000.0f);
}

void GraphSetupDefaults(const RtaViewSettings& d, RtaGraphSetupValues* v) {
    *v = GraphSetupFromSettings(d);
}

int LowCutIndexOf(float hz) {
    // Exact comparison works because ApplyScale stores the table's own whole numbers. A stored 50
    // Hz finds no match, gives index 0, and is written back as 0 Hz.
    for (int i = 0; i < 5; ++i)
        if (kLowCuts[i] == hz)
            return i;
    return 0;
}

RtaScaleValues ScaleFromSettings(const RtaViewSettings& s) {
    RtaScaleValues v;
    v.SpectrumMode = s.SpectrumMode;
    v.LevelUnits = s.LevelUnits;
    v.SplUnits = s.SplUnits;
    v.Weighting = s.Weighting;
    v.ShowRms = s.ShowRms;
    v.ShowThd = s.ShowThd;
    v.ShowThdN = s.ShowThdN;
    v.ShowImd = s.ShowImd;
    v.ShowLowOrderImd = s.ShowLowOrderImd;
    v.ShowMultitoneDist = s.ShowMultitoneDist;
    v.NormalizeThdFullPower = s.NormalizeThdFullPower;
    v.FrWeightedDist = s.FrWeightedDist;
    v.LowCutIndex = LowCutIndexOf(s.ThdnLowFr);
    return v;
}

void ApplyScale(const RtaScaleValues& v, RtaViewSettings* r) {
    r->SpectrumMode = v.SpectrumMode;
    r->LevelUnits = v.LevelUnits;
    r->SplUnits = v.SplUnits;
    r->Weighting = v.Weighting;
    r->ShowRms = v.ShowRms;
    r->ShowThd = v.ShowThd;
    r->ShowThdN = v.ShowThdN;
    r->ShowImd = v.ShowImd;
    r->ShowLowOrderImd = v.ShowLowOrderImd;
    r->ShowMultitoneDist = v.ShowMultitoneDist;
    r->NormalizeThdFullPower = v.NormalizeThdFullPower;
    r->FrWeightedDist = v.FrWeightedDist;
    r->ThdnLowFr = v.LowCutIndex >= 1 && v.LowCutIndex <= 4 ? kLowCuts[v.LowCutIndex] : 0.0f;
}
