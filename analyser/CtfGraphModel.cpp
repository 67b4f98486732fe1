// analyser/CtfGraphModel.cpp — the phase and coherence strips of the dual-channel graph.
#include "analyser/CtfGraphModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {


}  // namespace

// Places the phase and coherence of the dual-channel estimate as two strips on the dB grid of the
// shared magnitude graph. Degrees and coherence values are first turned into levels counted from
// the first grid line, and from there on they are drawn like magnitudes. Labels and curves use the
// same level functions and the same tests for being shown, which keeps them aligned. The model is
// only pointed to, so it must outlive the graph.
CtfGraphModel::CtfGraphModel(CtfModel* model, TargetFrMagArray* targets) : TfGraphModel(model, targets), ctf_(model) {}

bool CtfGraphModel::PhaseStripShown() const {
    // The chart mode is a bit mask: 1 asks for the phase, 2 for the coherence, 3 for both.
    return (ctf_->ChartMode() & 1) && ctf_->AxisType() != kTfAxisBands && !OverlayOrTargets();
}

bool CtfGraphModel::CoherenceStripShown() const {
    return (ctf_->ChartMode() & 2) && ctf_->AxisType() != kTfAxisBands;
}

int CtfGraphModel::StripDivisions(bool coherence) const {
    // Levels, labels and captions take the strip height from here, so a change moves them
    // together.
    if (ctf_->GridDivisions() < 7 || (coherence && OverlayOrTargets()))
        return 2;
    return 4;
}

double CtfGraphModel::PhaseLevel(double degrees) const {
    const double span = StripDivisions(false) * double(ctf_->GridStep());
    // With 4 divisions of 5 dB the span is 20 dB: -180 degrees lies on the first grid line, 0 is
    // 10 dB above it and +180 is 20 dB above it.
    return ctf_->FirstGridLevel() + (degrees + 180) / 360 * span;
}

double CtfGraphModel::CoherenceLevel(double coherence) const {
    const double span = StripDivisions(true) * double(ctf_->GridStep());
    return ctf_->FirstGridLevel() + coherence * span;
}

std::vector<CtfGraphModel::StripLabel> CtfGraphModel::StripLabels() const {
    std::vector<StripLabel> labels;
    if (ctf_->FftLength() < 4)
        return labels;
    const double g0 = ctf_->FirstGridLevel();
    const double step = ctf_->GridStep();
    char text[32];
    if (PhaseStripShown()) {
        const int m = StripDivisions(false);
        labels.push_back({"Ph (\xC2\xB0)", LevelToY(g0 + (m + 1) * step), false});
        const bool smoothing = ctf_->AxisType() == kTfAxisSmoothing;
        for (int i = 0; i <= m; ++i) {
            // m is 2 or 4, so the steps are 180 or 90 degrees and the cut to int below loses
            // nothing.
            const double degrees = -180.0 + i * 360.0 / m;
            if (smoothing)
                std::snprintf(text, sizeof text, "%+d", int(degrees));
            else
                std::snprintf(text, sizeof text, "%6.1f", degrees);
            labels.push_back({text, LevelToY(PhaseLevel(degrees)), false});
        }
    }
    if (CoherenceStripShown()) {
        const int m = StripDivisions(true);
        labels.push_back({"Coh", LevelToY(g0 + (m + 1) * step), true});
        // Starting at 1 leaves the base line without a 0.00; 4 divisions give 0.25, 0.50, 0.75 and
        // 1.00.
        for (int i = 1; i <= m; ++i) {
            std::snprintf(text, sizeof text, "%.2f", double(i) / m);
            labels.push_back({text, LevelToY(CoherenceLevel(double(i) / m)), true});
        }
    }
    return labels;
}

std::vector<GraphStroke> CtfGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes = TfGraphModel::Strokes();
    const CtfModel& m = *ctf_;
    if (m.FftLength() < 4)
        return strokes;
    const int axis = m.AxisType();
    const int first = m.FirstShownBin();
    // The end bin is exclusive; the max keeps the range from running backwards when no bin is
    // shown.
    const int last = std::max(m.EndShownBin() - 1, first);
    if (PhaseStripShown()) {
        GraphStroke stroke{{GraphPenRef::Plot2, 0}, {}, {}};
        if (axis == kTfAxisSmoothing) {
            // The smoothed arrays are indexed by band, not by bin, so each point stands at its
            // band's centre frequency.
            const CBandAnalyzer& bands = m.Bands();
            stroke.lines = PointCurve(
                bands.Count(), [&](int i) { return double(bands.Centre(i)); },
                [&](int i) { return PhaseLevel(m.SmoothedPhase()[i]); });
        } else {
            stroke.lines = BinCurve(first, last, m.Df(), [&](int i) { return PhaseLevel(m.Phase()[i]); });
        }
        strokes.push_back(std::move(stroke));
    }
    if (CoherenceStripShown()) {
        GraphStroke stroke{{GraphPenRef::Plot3, 0}, {}, {}};
        if (axis == kTfAxisSmoothing) {
            const CBandAnalyzer& bands = m.Bands();
            stroke.lines = PointCurve(
                bands.Count(), [&](int i) { return double(bands.Centre(i)); },
                [&](int i) { return CoherenceLevel(m.SmoothedCoherence()[i]); });
        } else {
            stroke.lines = BinCurve(first, last, m.Df(), [&](int i) { return CoherenceLevel(m.Coherence()[i]); });
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}
