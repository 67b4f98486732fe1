// fr/DftFrParValues.cpp — the DFT graph setup's values.
#include "fr/DftFrParValues.h"

#include "core/ViewSettingsRecords.h"
#include "fr/DftFrGraphModel.h"

#include <algorithm>

namespace {

// Moves the DFT graph's setup values between the settings record, the dialog's value struct and
// the graph model. Both loaders share one conversion and differ only in the magnitude top: the
// live graph's for the current values, the record's own for the defaults. View-all edits just the
// struct, and nothing reaches the record or the graph until the values are applied.
DftFrParValues FromRecord(const FrViewSettings& s, float magnitudeTop) {
    DftFrParValues v;
    v.MagnitudeTop = magnitudeTop;
    v.MagnitudeRange = s.MagnRange;
    v.HighFrequency = static_cast<int>(s.HighFr);
    v.LowFrequency = static_cast<int>(s.LowFr);
    v.PhaseTop = s.PhaseTop;
    v.PhaseRange = s.PhaseRange;
    v.GroupDelayTop = s.GroupDelayTop;
    v.GroupDelayRange = s.GroupDelayRange;
    v.TimeBandwidth = s.TimeBandwidth != 0;
    v.ThickLines = s.DftThickLines != 0;
    v.ThickGrid = s.DftThickGrid != 0;
    return v;
}

}  // namespace

DftFrParValues DftFrParFromSettings(const FrViewSettings& settings, const DftFrGraphModel& graph) {
    return FromRecord(settings, graph.MagnitudeTop());
}

DftFrParValues DftFrParDefaults(const FrViewSettings& defaults) { return FromRecord(defaults, defaults.MagnTop); }

void DftFrParViewAll(const DftFrGraphModel& graph, DftFrParValues* values) {
    const DftFrResponse& r = graph.Response();
    if (!r.Bound())
        return;
    const float df = r.BinWidth();
    // At 48000 Hz and 32768 points a bin is 1.46 Hz, which gives 1 and 23998 Hz; at 192000 Hz the
    // upper limit stops at 50000.
    values->LowFrequency = std::max(1, static_cast<int>(df));
    values->HighFrequency = std::min(50000, static_cast<int>(r.SampleRate() / 2 - df));
}

void DftFrParApply(DftFrParValues* v, FrViewSettings& s, DftFrGraphModel& graph) {
    v->MagnitudeRange = std::clamp(v->MagnitudeRange, 0.1f, 200.0f);
    s.MagnTop = v->MagnitudeTop;
    s.MagnRange = v->MagnitudeRange;
    // A reversed or equal pair, say 500 and 200, leaves the old limits in both record and graph,
    // while the other values are still taken.
    if (v->LowFrequency < v->HighFrequency) {
        s.LowFr = static_cast<float>(v->LowFrequency);
        s.HighFr = static_cast<float>(v->HighFrequency);
        graph.SetFrequencies(s.LowFr, s.HighFr);
    }
    s.PhaseTop = v->PhaseTop;
    s.PhaseRange = v->PhaseRange;
    s.GroupDelayTop = v->GroupDelayTop;
    s.GroupDelayRange = v->GroupDelayRange;
    s.TimeBandwidth = v->TimeBandwidth ? 1 : 0;
    s.DftThickLines = v->ThickLines ? 1 : 0;
    s.DftThickGrid = v->ThickGrid ? 1 : 0;
    graph.SetMagnitudeAxis(v->MagnitudeTop, v->MagnitudeRange);
    graph.SetPhaseAxis(v->PhaseTop, v->PhaseRange);
    graph.SetGroupDelayAxis(v->GroupDelayTop, v->GroupDelayRange);
    graph.SetTimeBandwidth(v->TimeBandwidth);
}
