// analyser/TfGraphModel.h — the level-over-frequency graph of a transfer-function view in
// numbers: the view's model on the family's frequency graph, with its captions, magnitude,
// overlay, difference and target curves, cursor, legend and read-out (no wx).
#pragma once

#include "analyser/TfViewModel.h"
#include "core/GraphColors.h"
#include "ui/FrequencyGraphModel.h"

class TfGraphModel : public FrequencyGraphModel {
public:
    // Draws `model` (not owned); the targets (may be nullptr) are the document's array of
    // this view; inputChannel names the averaging caption's channel.
    TfGraphModel(TfViewModel* model, TargetFrMagArray* targets);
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

    // Curves in drawing order: overlay, magnitude, difference, targets.
    virtual std::vector<GraphStroke> Strokes() const;
    // "Magn", "Over", "Diff", then "Tgt%d"/"Fov%d" rows; empty without overlay and targets.
    // Numbers the shown fixed overlays and gives them their pens (in their records).
    std::vector<LegendEntry> Legend(const GraphColors& colors);

    // The cursor at client pixel x.
    void PlaceCursorAtPixel(int x);

protected:
    bool OverlayOrTargets() const;
    bool TargetShown(const CTargetFrMag& t) const;

    TfViewModel* model_;
    TargetFrMagArray* targets_;
    int inputChannel_ = 0;
};
