// analyser/RtaGraphModel.h — the spectrum analyser's graph in numbers: the analyser's model
// on the family's level-over-frequency graph, with its captions, curves, cursor, legend and
// read-out line (no wx).
#pragma once

#include "analyser/RtaModel.h"
#include "core/GraphColors.h"
#include "ui/FrequencyGraphModel.h"

class RtaDocData;

class RtaGraphModel : public FrequencyGraphModel {
public:
    // Draws `model` (not owned); the document (may be nullptr) gives the targets and the
    // generator the read-outs measure.
    explicit RtaGraphModel(RtaModel* model, RtaDocData* document = nullptr);
    void SetDocument(RtaDocData* document) { document_ = document; }

    // The axes read the analyser's settings and shown frequency pair: nothing is copied.
    float LowFrequency() const override { return model_->LowFr(); }
    float HighFrequency() const override { return model_->HighFr(); }
    FrequencyScale Scale() const override;
    float Top() const override { return model_->Settings().Top; }
    float Range() const override { return model_->Settings().Range; }

    std::string TitleText() const override { return "Spectrum"; }
    std::string LevelCaption() const override { return model_->YCaption(); }
    std::string CornerText() const override { return model_->AveragingLabel(); }
    std::string CursorReadout() const override;
    std::vector<std::string> ReadoutTexts() const override;
    bool CursorFrequency(double* frequency) const override;

    // The curves in drawing order: the overlay, the spectrum, the difference from the
    // overlay when shown, then the document's targets that the axis shows.
    std::vector<GraphStroke> Strokes() const;
    // "Magn", "Over", "Diff" and the targets' rows; empty without an overlay and targets.
    // Numbers the shown fixed overlays and gives them their colours (in their records).
    std::vector<LegendEntry> Legend(const GraphColors& colors);

    // The cursor at client pixel x: the highest bin between the pixels either side on the
    // linear and logarithmic axes, the point at or above the frequency otherwise.
    void PlaceCursorAtPixel(int x);

private:
    void AddTargets(std::vector<GraphStroke>* strokes) const;

    RtaModel* model_;
    RtaDocData* document_;
};
