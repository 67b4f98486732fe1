// analyser/CorrModel.cpp — block handling and texts of the single-channel transfer-function view.
#include "analyser/CorrModel.h"

#include "analyser/CorrEstimate.h"
#include "dsp/WindowFunctions.h"

#include <cstdio>

namespace {

// Runs a captured block of the chosen channel through the single-channel estimate, between the
// base class's StartBlock and FinishBlock; when StartBlock refuses, the estimate is skipped. The
// block counter ties the methods together: the estimate returns its next value, the caption shows
// it less one, and the impulse conversion receives it as it is.
constexpr int kSpeechGenerator = 5;

}  // namespace

CorrModel::CorrModel(FrViewSettings* record, const float* X, float* S, float* H, float* M)
    : TfViewModel(record, H, M), X_(X), S_(S) {}

bool CorrModel::TakeBlock(RtaDocData& doc, const AnalyzerSettings& tf) {
    showDifference_ = tf.DisplayField1 != 0;
    inputChannel_ = tf.InputChannel == 1 ? 1 : 0;
    const float* Y = inputChannel_ == 1 ? doc.RightRecord : doc.LeftRecord;
    // The third argument is false when the channel's record or the excitation spectrum is a null
    // pointer.
    if (!StartBlock(doc, tf, Y && X_, SingleChannelCalibrationRatio(doc.Params, inputChannel_)))
        return false;
    k_ = EstimateSingleChannelResponse(avgType_, k_, n_, X_, Y, S_, H_);
    FinishBlock(doc);
    return true;
}

std::string CorrModel::AveragingCaption(int inputChannel) const {
    const bool right = inputChannel == 1;
    if (avgType_ == kTfAvgExp)
        return right ? "Right Avg:Exp" : "Left  Avg:Exp";
    char text[64];
    // The counter already names the next block: after three linear averages it is 4 and the
    // caption says 3.
    std::snprintf(text, sizeof text, right ? "Right  Avg:%d" : "Left  Avg:%d", k_ - 1);
    return text;
}

std::string CorrModel::ReadoutText() const {
    double f = 0, level = 0;
    if (OctaveAxis()) {
        if (bands_.Count() == 0)
            return {};
        f = bands_.Centre(bands_.Cursor());
        level = bands_.Value(bands_.Cursor());
    } else {
        f = CursorBin() * double(df_);
        level = mag_[CursorBin()];
    }
    char text[160];
    int used = std::snprintf(text, sizeof text, "Cursor: %.2f Hz, %.2f dB", f, level);
    // The difference is written over the terminating null of the first part, with the room left
    // reduced by the same length.
    if (DifferenceShown())
        std::snprintf(text + used, sizeof text - std::size_t(used), "      Diff: %.2f dB", Difference(CursorBin()));
    return text;
}

std::string CorrModel::CopyHeaderText() const {
    char text[160];
    std::snprintf(text, sizeof text, "Single Ch: Fs=%dHz, FFTsize=%d, Window=%s", int(fs_), n_,
                  GetWindowName(windowType_));
    return text;
}

ImpulseConversion CorrModel::Conversion(const AnalyzerParams& p) const {
    const TfAcquisition& a = acq_;
    const bool mic = p.UseMic != 0;
    // Without a microphone a sensitivity of 1 is passed on, and the generator variant is 0 unless
    // the speech generator was in use.
    return SingleChannelConversion(SingleChannelCalibrationRatio(p, p.InputChannel), a.N, int(a.Fs), mic ? 1 : 0,
                                   mic ? p.Sensitivity : 1.0f, k_, p.GenType,
                                   p.GenType == kSpeechGenerator ? p.GenVariant : 0);
}
