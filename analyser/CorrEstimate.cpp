// analyser/CorrEstimate.cpp — averaged cross spectrum against the known excitation.
#include "analyser/CorrEstimate.h"

#include "analyser/TfEstimate.h"
#include "dsp/SpectrumUtils.h"

#include <algorithm>

namespace {

constexpr double kExcitationFloor = 1e-20;
constexpr int kExpWeight = 10; // the running mean of exponential averaging: new block 1/10

}  // namespace

int EstimateSingleChannelResponse(int averagingType, int k, int n, const float* X, const float* Y, float* S, float* H) {
    int next = 1;
    int weight = 1;
    switch (averagingType) {
    case kTfAvgLinear:
        weight = k;
        next = k + 1;
        break;
    case kTfAvgExp:
        weight = k <= 1 ? 1 : kExpWeight;
        next = kExpWeight;
        break;
    default:
        break;
    }
    AverageCrossSpectrum(weight, n, X, Y, S);
    H[0] = 0;
    H[1] = 0;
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
