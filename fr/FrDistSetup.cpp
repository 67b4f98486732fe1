// fr/FrDistSetup.cpp — the distortion graph's setup values.
#include "fr/FrDistSetup.h"

#include "core/ViewSettingsRecords.h"
#include "fr/FrDistGraphModel.h"

#include <algorithm>
#include <cmath>

// Moves the distortion setup between the graph, the view settings and a plain value struct that
// can be edited in between. A struct starts from the live graph or from a settings record alone,
// may be widened to the resolved band, and is then written back to both. Frequency limits are cut
// to whole hertz, so 20.7 becomes 20. Harmonic k sits at Show[k - 2], which puts the second
// harmonic at index 0.
FrDistSetupValues FrDistSetupFromGraph(const FrDistGraphModel& graph, const FrViewSettings& settings) {
    FrDistSetupValues v;
    v.HighFrequency = static_cast<int>(graph.HighFrequency());
    v.LowFrequency = static_cast<int>(graph.LowFrequency());
    v.Top = graph.Top();
    v.Range = graph.Range();
    v.TimeBandwidth = graph.TimeBandwidth();
    for (int k = 2; k <= 4; ++k)
        v.Show[k - 2] = graph.ShowsHarmonic(k);
    v.ThickLines = settings.ThickLines != 0;
    v.PercentMode = settings.ShowPercentageDist != 0;
    v.LowestPercent = settings.LowestDist;
    return v;
}

void FrDistSetupViewAll(const FrDistGraphModel& graph, FrDistSetupValues* values) {
    const FrDistAnalysis& a = graph.Analysis();
    if (!a.HasData())
        return;
    const float df = a.Resolution();
    // With a resolution of 2.5 Hz at a 48000 Hz sample rate the limits become 2 and 23997. At 0.5
    // Hz the floor is 0, so the lower limit is raised to 1.
    values->LowFrequency = std::max(static_cast<int>(std::floor(df)), 1);
    values->HighFrequency = std::min(static_cast<int>(std::floor(a.SampleRate() / 2 - df)), 50000);
}

FrDistSetupValues FrDistSetupDefaults(const FrViewSettings& d) {
    FrDistSetupValues v;
    v.HighFrequency = static_cast<int>(d.HighFr);
    v.LowFrequency = static_cast<int>(d.LowFr);
    v.Top = d.DistMagnTop;
    v.Range = d.DistMagnRange;
    v.TimeBandwidth = d.TimeBandwidth != 0;
    v.ThickLines = d.ThickLines != 0;
    v.Show[0] = d.ShowH2 != 0;
    v.Show[1] = d.ShowH3 != 0;
    v.Show[2] = d.ShowH4 != 0;
    v.PercentMode = d.ShowPercentageDist != 0;
    v.LowestPercent = d.LowestDist;
    return v;
}

void FrDistSetupApply(FrDistSetupValues* v, FrViewSettings& s, FrDistGraphModel& graph) {
    // The clamped numbers go back through the pointer, so the caller sees what was really stored.
    v->Top = std::clamp(v->Top, -200.0f, 300.0f);
    v->Range = std::clamp(v->Range, 0.1f, 200.0f);
    s.DistMagnTop = v->Top;
    s.DistMagnRange = v->Range;
    s.TimeBandwidth = v->TimeBandwidth ? 1 : 0;
    s.ThickLines = v->ThickLines ? 1 : 0;
    s.ShowH2 = v->Show[0] ? 1 : 0;
    s.ShowH3 = v->Show[1] ? 1 : 0;
    s.ShowH4 = v->Show[2] ? 1 : 0;
    s.ShowPercentageDist = v->PercentMode ? 1 : 0;
    s.LowestDist = v->LowestPercent;
    // Equal or reversed limits, such as 500 and 500, leave the old band in both the settings and
    // the graph, while the other values still take effect.
    if (v->LowFrequency < v->HighFrequency) {
        s.LowFr = static_cast<float>(v->LowFrequency);
        s.HighFr = static_cast<float>(v->HighFrequency);
        graph.SetFrequencies(s.LowFr, s.HighFr);
    }
    graph.SetMagnitudeAxis(v->Top, v->Range);
    for (int k = 2; k <= 4; ++k)
        graph.SetShowHarmonic(k, v->Show[k - 2]);
    graph.SetPercentMode(v->PercentMode);
    graph.SetLowestPercent(v->LowestPercent);
    graph.SetTimeBandwidth(v->TimeBandwidth);
}
