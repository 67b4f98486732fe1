// analyser/CtfGraphModel.h — the dual-channel transfer-function graph in numbers: the
// view's model on the family's level-over-frequency graph, with its captions, magnitude,
// overlay, difference and target curves, the phase and coherence strips, cursor, legend
// and read-out (no wx).
#pragma once

#include "analyser/CtfModel.h"
#include "core/GraphColors.h"
#include "ui/FrequencyGraphModel.h"

class CtfGraphModel : public FrequencyGraphModel {
public:
    // Draws `model` (not owned); the targets (may be nullptr) are the document's array of
    // this view; inputChannel names the averaging caption's channel order.
    CtfGraphModel(CtfModel* model, TargetFrMagArray* targets);
    void SetTargets(TargetFrMagArray* targets) { targets_ = targets; }
    void SetInputChannel(int channel) { inputChannel_ = channel; }

    float LowFrequency() const override { return model_->LowFr(); }
    float HighFrequency() const override { return model_->HighFr(); }
    FrequencyScale Scale() const override;
    float Top() const override { return model_->Top(); }
    float Range() const override { return model_->Range(); }

    std::string TitleText() const override { return {}; }
    std::string LevelCaption() const override { return model_->Title(); }
    std::string CornerText() const override { return model_->AveragingCaption(inputChannel_); }
    std::string CursorReadout() const override;
    bool CursorFrequency(double* frequency) const override;

    // Whether the strips are drawn: on the linear, logarithmic and smoothing axes, the
    // phase only while no overlay and no target exists.
    bool PhaseStripShown() const;
    bool CoherenceStripShown() const;
    // Divisions of the strips: 2 on a short grid, and for the coherence also beside an
    // overlay or targets; else 4.
    int StripDivisions(bool coherence) const;
    // The level (dB) at which a strip value is drawn: the strip runs from the first grid
    // line up by its divisions in grid steps.
    double PhaseLevel(double degrees) const;
    double CoherenceLevel(double coherence) const;

    // A label of a strip at pixel row y (its vertical centre): the phase labels stand left-
    // aligned in the margin right of the plot; the coherence labels are right-aligned 5 px
    // inside the plot's right edge, opaque on the graph background in the plot3 colour.
    struct StripLabel {
        std::string text;
        int y;
        bool insidePlot;
    };
    // The caption ("Ph (°)", "Coh") one grid step above its strip, then the values at their
    // levels: every division of the phase from -180 to 180 degrees, the coherence's from
    // its first division up to 1.
    std::vector<StripLabel> StripLabels() const;

    // Curves in drawing order: overlay, magnitude, difference, targets, phase, coherence.
    std::vector<GraphStroke> Strokes() const;
    // "Magn", "Over", "Diff", then "Tgt%d"/"Fov%d" rows; empty without overlay and targets.
    // Numbers the shown fixed overlays and gives them their pens (in their records).
    std::vector<LegendEntry> Legend(const GraphColors& colors);

    // The cursor at client pixel x.
    void PlaceCursorAtPixel(int x);

private:
    bool OverlayOrTargets() const;
    bool TargetShown(const CTargetFrMag& t) const;

    CtfModel* model_;
    TargetFrMagArray* targets_;
    int inputChannel_ = 0;
};
