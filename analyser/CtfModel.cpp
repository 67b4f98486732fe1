// analyser/CtfModel.cpp — estimate, phase and coherence display and texts of the dual-channel
// transfer-function view.
#include "analyser/CtfModel.h"

#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns pairs of left and right records into an averaged transfer function and derives the phase,
// coherence and texts shown with it. TakeBlock feeds a new block into the averaged spectra, and
// ComputeDisplayCurves then works out the curves from H and the coherence. The read-outs only pick
// values from those arrays, so they are as current as the last computation. The chart mode bits
// decide which curves are computed and which values the texts name.
constexpr double kDegreesPerRadian = 57.29578;

std::string Format(const char* format, double a) {
    char text[160];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

}  // namespace

CtfModel::CtfModel(FrViewSettings* record, const TfSpectra& spectra)
    : TfViewModel(record, spectra.H, nullptr), s_(spectra), magStore_(kTfMaxFftLength + 1, 0.0f),
      phase_(kTfMaxFftLength + 1, 0.0f), coh_(kTfMaxFftLength + 1, 0.0f) {
    // The base class is constructed before the vectors exist, so it gets a null magnitude pointer
    // that is set here. Both pointers lead into this object's own vectors, which must therefore
    // not be resized.
    mag_ = magStore_.data();
    s_.Coherence = coh_.data();
}

bool CtfModel::TakeBlock(RtaDocData& doc, const AnalyzerSettings& tf) {
    // Both settings are taken before the block test, so they change even when no new block is
    // accepted.
    chartMode_ = tf.ChannelMode;
    showDifference_ = tf.DisplayField2 != 0;
    const bool measuredRight = doc.Params.InputChannel == 1;
    if (!StartBlock(doc, tf, doc.LeftRecord && doc.RightRecord, TfCalibrationRatio(doc.Params, measuredRight)))
        return false;
    // A is the reference channel and B the measured one; input channel 1 makes the right record
    // the measured one.
    const float* A = measuredRight ? doc.LeftRecord : doc.RightRecord;
    const float* B = measuredRight ? doc.RightRecord : doc.LeftRecord;
    // The counter goes in and comes back advanced, which carries the average from block to block.
    k_ = EstimateTransferFunction(avgType_, k_, n_, A, B, s_);
    FinishBlock(doc);
    return true;
}

void CtfModel::ComputeDisplayCurves() {
    TfViewModel::ComputeDisplayCurves();
    if (n_ < 4 || !(chartMode_ & 3))
        return;
    const int m = n_ / 2;
    const float* H = s_.H;
    const bool smoothing = axisType_ == kTfAxisSmoothing;
    if (chartMode_ & 1) {
        // H holds real and imaginary parts in pairs, bin j at 2j and 2j+1. Bin 0 is not computed
        // from them but fixed at 0.
        phase_[0] = 0;
        for (int j = 1; j < m; ++j)
            phase_[j] = float(std::atan2(double(H[2 * j + 1]), double(H[2 * j])));
        // For smoothing the phase stays in radians and unwrapped; on the other axes it becomes
        // degrees, so H = 1+1i gives 45.
        if (smoothing)
            UnwrapPhase(m, phase_.data());
        else
            for (int j = 1; j < m; ++j)
                phase_[j] = float(phase_[j] * kDegreesPerRadian);
    }
    if (!smoothing)
        return;
    // The smoothed phase is averaged unwrapped and wrapped again afterwards.
    const int count = bands_.Count();
    if (chartMode_ & 1) {
        // Averaging wrapped values would be wrong at the jump: 179 and -179 degrees would give 0
        // instead of 180.
        bands_.ComputeBands(phase_.data(), smoothedPhase_, 0);
        bands_.SmoothBands(smoothedPhase_);
        // Taking the angle of the sine and cosine folds any value back into -180 to 180 degrees,
        // so an averaged 190 becomes -170.
        for (int i = 0; i < count; ++i)
            smoothedPhase_[i] =
                float(std::atan2(std::sin(double(smoothedPhase_[i])), std::cos(double(smoothedPhase_[i]))) *
                      kDegreesPerRadian);
    }
    if (chartMode_ & 2) {
        bands_.ComputeBands(coh_.data(), smoothedCoh_, 0);
        bands_.SmoothBands(smoothedCoh_);
    }
}

// ---- texts ----

std::string CtfModel::AveragingCaption(int inputChannel) const {
    const bool right = inputChannel == 1;
    if (avgType_ == kTfAvgExp)
        return right ? "Right/Left Avg:Exp" : "Left/Right  Avg:Exp";
    char text[64];
    // k_ runs one ahead of the number of averaged blocks, hence the minus one.
    std::snprintf(text, sizeof text, right ? "Right/Left  Avg:%d" : "Left/Right  Avg:%d", k_ - 1);
    return text;
}

std::string CtfModel::ReadoutText() const {
    char text[256];
    const bool diff = DifferenceShown();
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands) {
        if (bands_.Count() == 0)
            return {};
        const int c = bands_.Cursor();
        std::string out;
        std::snprintf(text, sizeof text, "Cursor:%.2f Hz, %.2f dB", double(bands_.Centre(c)), double(bands_.Value(c)));
        out = text;
        // Smoothed phase and coherence are computed on the smoothing axis only, so the bands axis
        // shows the level alone.
        if (axisType_ == kTfAxisSmoothing) {
            if (chartMode_ & 1)
                out += Format(", %.2f\xC2\xB0", smoothedPhase_[c]);
            if (chartMode_ & 2)
                out += Format(", Coh:%.2f", smoothedCoh_[c]);
        }
        if (diff)
            out += Format(", Diff: %.2f dB", Difference(c));
        return out;
    }
    // On the bin axes the cursor is a bin index, and its frequency is the index times the bin
    // width.
    const int j = CursorBin();
    const double f = j * double(df_), level = mag_[j], phase = phase_[j], coh = coh_[j];
    switch (chartMode_ & 3) {
    case 1:
        std::snprintf(text, sizeof text, "Cursor:%.2f Hz, %.2f dB, %.1f\xC2\xB0", f, level, phase);
        break;
    case 2:
        std::snprintf(text, sizeof text, "Cursor:%.2f Hz, %.2f dB, Coh:%.2f", f, level, coh);
        break;
    case 3:
        std::snprintf(text, sizeof text,
                      axisType_ == kTfAxisLog ? "Cursor:%.2f Hz, %.2f dB, %.1f\xC2\xB0,Coh:%.2f"
                                              : "Crs:%.2f Hz, %.2f dB, %.1f\xC2\xB0, Coh:%.2f",
                      f, level, phase, coh);
        break;
    default:
        std::snprintf(text, sizeof text, "Cursor:%.2f Hz, %.2f dB", f, level);
        break;
    }
    std::string out = text;
    if (diff)
        out += Format(axisType_ == kTfAxisLog ? ", Diff:%.2f dB" : ", Diff: %.2f dB", Difference(j));
    return out;
}

std::string CtfModel::CopyHeaderText() const {
    char text[160];
    std::snprintf(text, sizeof text, "Dual Ch: Fs=%dHz, FFTsize=%d, Window=%s", int(fs_), n_,
                  GetWindowName(windowType_));
    return text;
}
