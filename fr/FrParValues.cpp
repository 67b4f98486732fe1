// fr/FrParValues.cpp — reading and taking the graph setup of the smoothed response.
#include "fr/FrParValues.h"

#include "fr/FrGraphModel.h"

#include <algorithm>
#include <utility>

namespace {

// Moves the graph setup between the settings record, a plain set of values for editing, and the
// graph model. Both readers share one copy of the record and then fill in the magnitude top
// themselves, from the graph or from the defaults. The record holds two phase pairs; the graph's
// unwrap flag selects the pair on reading and again on applying, so the other pair is left alone.
FrParValues FromRecord(const FrViewSettings& s, const FrGraphModel& graph) {
    FrParValues v;
    v.HighFrequency = static_cast<int>(s.HighFr);
    v.LowFrequency = static_cast<int>(s.LowFr);
    v.MagnitudeRange = s.MagnRange;
    v.TimeBandwidth = s.TimeBandwidth != 0;
    v.ThickLines = s.ThickLines != 0;
    v.ThickGrid = s.ThickGrid != 0;
    v.GroupDelayTop = s.GroupDelayTop;
    v.GroupDelayRange = s.GroupDelayRange;
    v.ImpedanceMax = s.ImpedanceMax;
    v.ImpedanceMin = s.ImpedanceMin;
    const bool unwrap = graph.Response().Unwrap;
    v.PhaseTop = unwrap ? s.UnwrappedPhaseTop : s.PhaseTop;
    v.PhaseRange = unwrap ? s.UnwrappedPhaseRange : s.PhaseRange;
    return v;
}

}  // namespace

FrParValues FrParFromSettings(const FrViewSettings& settings, const FrGraphModel& graph) {
    FrParValues v = FromRecord(settings, graph);
    // Taken from the graph, so a top that has moved away from the stored one is shown as it
    // stands.
    v.MagnitudeTop = graph.MagnitudeTop();
    return v;
}

FrParValues FrParDefaults(const FrViewSettings& defaults, const FrGraphModel& graph) {
    FrParValues v = FromRecord(defaults, graph);
    v.MagnitudeTop = defaults.MagnTop;
    return v;
}

void FrParViewAll(const FrGraphModel& graph, FrParValues* values) {
    const FrResponse& r = graph.Response();
    // Both limits are cut to whole hertz. At 48000 Hz and 65536 points a bin is 0.73 Hz, so low
    // becomes 0 and is raised to 1, and high becomes 23999.
    values->LowFrequency = std::max(1, static_cast<int>(r.BinWidth()));
    values->HighFrequency = std::min(50000, static_cast<int>(r.SampleRate() / 2 - r.BinWidth()));
}

void FrParApply(FrParValues* v, FrViewSettings& s, FrGraphModel& graph) {
    v->MagnitudeRange = std::clamp(v->MagnitudeRange, 0.1f, 200.0f);
    s.MagnTop = v->MagnitudeTop;
    s.MagnRange = v->MagnitudeRange;
    s.TimeBandwidth = v->TimeBandwidth ? 1 : 0;
    s.ThickLines = v->ThickLines ? 1 : 0;
    s.ThickGrid = v->ThickGrid ? 1 : 0;
    s.GroupDelayRange = v->GroupDelayRange;
    s.GroupDelayTop = v->GroupDelayTop;
    if (graph.Response().Unwrap) {
        s.UnwrappedPhaseTop = v->PhaseTop;
        s.UnwrappedPhaseRange = v->PhaseRange;
    } else {
        s.PhaseTop = v->PhaseTop;
        s.PhaseRange = v->PhaseRange;
    }
    // Swapped before storing, so the record and the axis get the same ordered pair: minimum 50
    // with maximum 8 becomes 8 to 50.
    if (v->ImpedanceMin > v->ImpedanceMax)
        std::swap(v->ImpedanceMin, v->ImpedanceMax);
    s.ImpedanceMax = v->ImpedanceMax;
    s.ImpedanceMin = v->ImpedanceMin;
    graph.SetImpedanceAxis(v->ImpedanceMin, v->ImpedanceMax);
    graph.SetMagnitudeAxis(v->MagnitudeTop, v->MagnitudeRange);
    graph.SetPhaseAxis(v->PhaseTop, v->PhaseRange);
    graph.SetGroupDelayAxis(v->GroupDelayTop, v->GroupDelayRange);
    // With 500 as low and 200 as high, the record and the graph both keep their former
    // frequencies, while the other values are still taken.
    if (v->LowFrequency < v->HighFrequency) {
        s.LowFr = static_cast<float>(v->LowFrequency);
        s.HighFr = static_cast<float>(v->HighFrequency);
        graph.SetFrequencies(s.LowFr, s.HighFr);
    }
    graph.SetTimeBandwidth(v->TimeBandwidth);
}
