// analyser/TfEstimate.cpp — averaging, transfer function and coherence of two channels.
#include "analyser/TfEstimate.h"

#include "dsp/SpectrumUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The auto spectra have no floor of their own: a term or a mean below the smallest normal float
// is silence, exactly zero, in the auto spectra and the cross spectrum alike (the averaging's one
// rule), and the divisions below take a zero reference as no transfer. A floor on the auto
// spectra alone would weigh against a cross spectrum that has none: identical channels whose bin
// was below it in one block would read a transfer and a coherence of less than 1.
constexpr float kAutoFloor = 0;
constexpr int kExpWeight = 10; // the running mean of exponential averaging: new block 1/10

void TransferAndCoherence(int n, bool averaged, const TfSpectra& s) {
    s.H[0] = 0;
    s.Coherence[0] = 0;
    for (int j = 1; j < n / 2; ++j) {
        const double re = s.Gab[2 * j], im = s.Gab[2 * j + 1];
        const double gaa = s.Gaa[j];
        // A silent reference (or one whose exponential mean has decayed to zero in a long
        // silence) has no transfer to estimate; dividing would make it 0/0.
        // A reference far below the measured channel gives a ratio past the float range: held
        // at its bound, as every level is.
        s.H[2 * j] = gaa == 0 ? 0.0f : HeldInFloat(re / gaa);
        s.H[2 * j + 1] = gaa == 0 ? 0.0f : HeldInFloat(im / gaa);
        if (averaged) {
            // A silent channel has no cross spectrum with the other, so no coherence: 0. Nothing
            // is floored (a floor on every spectrum would read silence as a perfect 1).
            const double autos = gaa * double(s.Gbb[j]);
            const double cross = re * re + im * im;
            s.Coherence[j] = autos > 0 ? float(std::min(cross / autos, 1.0)) : 0.0f;
        } else {
            s.Coherence[j] = 1;
        }
    }
    s.H[1] = s.H[n - 2];
}

}  // namespace

AveragingStep NextAveragingStep(int averagingType, int k) {
    switch (averagingType) {
    case kTfAvgLinear: return {k, k + 1};
    case kTfAvgExp: return {k <= 1 ? 1 : kExpWeight, kExpWeight};
    default: return {1, 1};
    }
}

int EstimateTransferFunction(int averagingType, int k, int n, const float* A, const float* B, const TfSpectra& s) {
    const auto [weight, next] = NextAveragingStep(averagingType, k);
    AverageCrossSpectrum(weight, n, A, B, s.Gab);
    AveragePowerSpectrum(weight, n, A, s.Gaa, kAutoFloor);
    AveragePowerSpectrum(weight, n, B, s.Gbb, kAutoFloor);
    TransferAndCoherence(n, averagingType == kTfAvgLinear || averagingType == kTfAvgExp, s);
    return next;
}

float TfCalibrationRatio(const AnalyzerParams& p, bool measuredRight) {
    if (measuredRight)
        return (p.ExtGainL / p.ExtGainR) * (p.InFullScaleR / p.InFullScaleL);
    return (p.ExtGainR / p.ExtGainL) * (p.InFullScaleL / p.InFullScaleR);
}

double TfLevelOffset(float cal, bool mic, float sensitivity, int units) {
    double offset = 20 * std::log10(double(cal));
    if (!mic)
        return offset;
    switch (units) {
    case kUnitsPaPer283V:
        return offset + 20 * std::log10(2.83) - 20 * std::log10(double(sensitivity) * 0.00002);
    case kUnitsOnePaPerV:
        return offset - 20 * std::log10(double(sensitivity));
    default:
        return offset - 20 * std::log10(double(sensitivity) * 0.00002);
    }
}
