// analyser/CtfModel.h — what the dual-channel transfer-function view shows, in numbers:
// the averaged estimate with its coherence and phase on top of the shared response display
// (scale, steps, cursor, overlay), and the view's own captions and read-outs (no wx).
#pragma once

#include "analyser/TfViewModel.h"

#include <string>
#include <vector>

class CtfModel : public TfViewModel {
public:
    // The four averaged spectra live in caller-owned arrays (the view gives it the upper
    // parts of the process-wide buffers): Gab and H with room for kTfMaxFftLength floats,
    // Gaa and Gbb for half that. The graph record (not owned) gives the starting values
    // and receives the lasting changes; may be nullptr.
    CtfModel(FrViewSettings* record, const TfSpectra& spectra);

    // One update: the chart mode, averaging type and N from the settings, the calibration
    // and rate from the document; a new block of the document is estimated and the display
    // recomputed, and the document's flag cleared. True when a block was taken.
    bool TakeBlock(RtaDocData& doc, const AnalyzerSettings& tf);

    // The magnitude display, and the phase and coherence the chart mode asks for.
    void ComputeDisplayCurves() override;

    std::string AveragingCaption(int inputChannel) const override;
    std::string ReadoutText() const override;
    // "Dual Ch: Fs=%dHz, FFTsize=%d, Window=%s" of the copy header.
    std::string CopyHeaderText() const override;

    int ChartMode() const { return chartMode_; }
    void SetChartMode(int mode) { chartMode_ = mode; }
    const TfSpectra& Spectra() const { return s_; }
    const float* Phase() const { return phase_.data(); }
    const float* Coherence() const { return coh_.data(); }
    const float* SmoothedPhase() const { return smoothedPhase_; }
    const float* SmoothedCoherence() const { return smoothedCoh_; }

protected:
    // Overlays this view sets carry source 2, and only those are compared with.
    int OverlaySource() const override { return 2; }
    bool ComparableSource(int source) const override { return source == 2; }

private:
    TfSpectra s_;
    std::vector<float> magStore_;
    std::vector<float> phase_;
    std::vector<float> coh_;
    float smoothedPhase_[CBandAnalyzer::kMaxBands] = {};
    float smoothedCoh_[CBandAnalyzer::kMaxBands] = {};
    int chartMode_ = 0;
};
