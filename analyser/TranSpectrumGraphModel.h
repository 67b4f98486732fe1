// analyser/TranSpectrumGraphModel.h — the graph of a signal record's spectrum in numbers: the
// record-spectrum model on the family's level-over-frequency graph, with its captions, the
// overlay and spectrum curves, the cursor and the RMS read-out (no wx).
#pragma once

#include "analyser/TranSpectrumModel.h"
#include "ui/FrequencyGraphModel.h"

class TranSpectrumGraphModel : public FrequencyGraphModel {
public:
    explicit TranSpectrumGraphModel(TranSpectrumModel* model) : model_(model) {}

    float LowFrequency() const override { return model_->Settings().LowFr; }
    float HighFrequency() const override { return model_->Settings().HighFr; }
    FrequencyScale Scale() const override;
    float Top() const override { return model_->Settings().Top; }
    float Range() const override { return model_->Settings().Range; }

    // Two decimals while the range is below 2 dB, else one.
    std::vector<AxisTick> YAxisTicks() const override;
    std::string LevelCaption() const override { return model_->YCaption(); }
    std::string CornerText() const override { return model_->WindowLabel(); }
    std::string CursorReadout() const override { return model_->CursorText(); }
    // The RMS text while "Show RMS Level" is on.
    std::vector<std::string> ReadoutTexts() const override;
    bool CursorFrequency(double* frequency) const override;

    // The overlay first (its own bins, bin width and levels), then the spectrum: per pixel
    // column on the linear and logarithmic axes, polylines through the smoothing points,
    // bars for the bands.
    std::vector<GraphStroke> Strokes() const;

    // A click at client pixel x: the highest bin near the pixel on the linear and
    // logarithmic axes, the point at or above its frequency otherwise.
    void PlaceCursorAtPixel(int x);

private:
    TranSpectrumModel* model_;
};
