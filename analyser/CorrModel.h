// analyser/CorrModel.h — what the single-channel transfer-function view shows, in numbers:
// the response to the program's own periodic noise, averaged per averaging type, on the
// shared response display, with the view's own captions, read-out and copy header (no wx).
#pragma once

#include "analyser/TfConversion.h"
#include "analyser/TfViewModel.h"

#include <string>

// Pressure units and the axis come from the shared display; the show-difference switch of
// this view is its own field of the transfer-function settings record.
class CorrModel : public TfViewModel {
public:
    // The four work arrays are the caller's and are never allocated here: X the excitation
    // spectrum (n floats, packed), S and H room for kTfMaxFftLength floats, M (the display
    // magnitude per bin) room for kTfMaxFftLength / 2 + 1 floats.
    CorrModel(FrViewSettings* record, const float* X, float* S, float* H, float* M);

    // One update: averaging type, N and input channel from the settings, the calibration
    // and rate from the document. A new block (the chosen channel's record) is estimated
    // and the display recomputed, and the document's flag cleared. True when taken.
    bool TakeBlock(RtaDocData& doc, const AnalyzerSettings& tf);

    // "Left  Avg:%d" / "Right  Avg:%d" with the blocks averaged, or "... Avg:Exp".
    std::string AveragingCaption(int inputChannel) const override;
    // "Cursor: %.2f Hz, %.2f dB", and the difference while it is shown.
    std::string ReadoutText() const override;
    // "Single Ch: Fs=%dHz, FFTsize=%d, Window=%s".
    std::string CopyHeaderText() const override;

    // How the estimate becomes an impulse response: the calibration of the document's
    // acquisition for the input channel stored there, the rate and length the estimate was
    // made at, the averaging counter.
    ImpulseConversion Conversion(const AnalyzerParams& documentParams) const;

    const float* CrossSpectrumAverage() const { return S_; }
    int InputChannel() const { return inputChannel_; }

protected:
    // Overlays this view sets carry source 1; it compares with overlays of sources up to 1.
    int OverlaySource() const override { return 1; }
    bool ComparableSource(int source) const override { return source <= 1; }

private:
    const float* X_;
    float* S_;
    int inputChannel_ = 0;
};
