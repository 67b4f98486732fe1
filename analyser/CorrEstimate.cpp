// analyser/CorrEstimate.cpp — averaged cross spectrum against the known excitation.
#include "analyser/CorrEstimate.h"

#include "analyser/TfEstimate.h"
#include "dsp/SpectrumUtils.h"

#include <algorithm>

namespace {

// Divides the averaged cross spectrum of excitation and capture by the excitation's own power, bin
// by bin, and supplies the factor that scales that digital ratio to a ratio of voltages.
constexpr double kExcitationFloor = 1e-20;

}  // namespace

int EstimateSingleChannelResponse(int averagingType, int k, int n, const float* X, const float* Y, float* S, float* H) {
    const auto [weight, next] = NextAveragingStep(averagingType, k);
    AverageCrossSpectrum(weight, n, X, Y, S);
    H[0] = 0;
    H[1] = 0;
    // Bin j occupies floats 2j and 2j + 1, and slots 0 and 1 were cleared above; with n = 8 the
    // loop covers bins 1 to 3, floats 2 to 7.
    for (int j = 1; j < n / 2; ++j) {
        const double xr = X[2 * j], xi = X[2 * j + 1];
        const double power = std::max(xr * xr + xi * xi, kExcitationFloor);
        H[2 * j] = float(S[2 * j] / power);
        H[2 * j + 1] = float(S[2 * j + 1] / power);
    }
    return next;
}

float SingleChannelCalibrationRatio(const AnalyzerParams& p, int inputChannel) {
    const bool right = inputChannel == 1;
    const float inFullScale = right ? p.InFullScaleR : p.InFullScaleL;
    const float extGain = right ? p.ExtGainR : p.ExtGainL;
    return inFullScale / (p.OutFullScale * p.PowerAmpGain * extGain);
}
