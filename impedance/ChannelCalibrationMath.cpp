// impedance/ChannelCalibrationMath.cpp — ratio, band difference and smoothing.
#include "impedance/ChannelCalibrationMath.h"

#include "dsp/Fft.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>

namespace dunx {

// Compares two input channels that recorded the same signal and turns their difference into a
// correction spectrum. MeasureChannelDifference transforms both channels in place and writes their
// ratio as magnitude and phase pairs, and SmoothCalibration averages those pairs over neighbouring
// bins into real and imaginary parts. The ratio is written even when the difference is too large,
// so the caller has to look at accepted before using it.
ChannelDifference MeasureChannelDifference(float* left, float* right, int n, int frames, float* ratio) {
    if (frames > 1)
        for (int i = 0; i < n; ++i) {
            left[i] /= frames;
            right[i] /= frames;
        }
    RealFft(left, n);
    RealFft(right, n);
    ratio[0] = ratio[1] = 1.0f;
    for (int k = 1; k < n / 2; ++k) {
        const double lr = left[2 * k], li = left[2 * k + 1], rr = right[2 * k], ri = right[2 * k + 1];
        // A right channel without signal in a bin must not divide by zero.
        const double r2 = std::max(rr * rr + ri * ri, 1e-30);
        // Complex division as left times the conjugate of right over |right|^2. With left = 2j and
        // right = 1 this gives 0 and 2, so magnitude 2 and phase pi/2.
        const double qRe = (lr * rr + li * ri) / r2, qIm = (li * rr - lr * ri) / r2;
        ratio[2 * k] = static_cast<float>(std::sqrt(qRe * qRe + qIm * qIm));
        ratio[2 * k + 1] = static_cast<float>(std::atan2(qIm, qRe));  // the quadrant is the channel's polarity
    }
    ChannelDifference result;
    double sum = 0;
    int bins = 0;
    // For n = 4096 the band is bins 341 to 408. For a very small n, such as 16, it is empty and
    // the difference counts as 1, which is 0 dB.
    for (int k = std::max(1, n / 12); k < n / 10 && k < n / 2; ++k, ++bins)
        sum += double(ratio[2 * k]) * ratio[2 * k];
    result.difference = bins > 0 ? std::sqrt(sum / bins) : 1.0;
    // The absolute value treats both directions alike: ratios of 2 and 0.5 both give about 6 dB.
    result.differenceDb = std::fabs(20 * std::log10(std::max(result.difference, 1e-30)));
    if (result.differenceDb > 3)
        ShowMessage("Something is wrong: channel difference larger than 3dB!\n\n"
                    "Check whether left and right input channels are connected on generator output?\n"
                    "Check whether input level controls are at same position?\n"
                    "Check whether input probes have same gain\n"
                    "Check whether cables and connectors are OK?");
    result.accepted = result.differenceDb < 3;
    return result;
}

// output must not be the ratio array, because later bins still read their lower neighbours as
// magnitude and phase.
void SmoothCalibration(const float* ratio, float* output, int n) {
    output[0] = 1.0f;
    output[1] = 0.0f;
    const double twelfth = std::pow(2.0, 1.0 / 12);
    for (int k = 1; k < n / 2; ++k) {
        // Half width in bins, rounded and then limited: k = 20 gives 1 and is raised to 3, k = 100
        // gives 6, and k = 400 gives 24 and is cut to 15.
        const int w = std::clamp(static_cast<int>(twelfth * k + 0.5) - k, 3, 15);
        double power = 0, phase = 0;
        int count = 0;
        const double centre = ratio[2 * k + 1];
        for (int j = std::max(1, k - w); j <= k + w && j < n / 2; ++j, ++count) {
            power += double(ratio[2 * j]) * ratio[2 * j];
            // Phases are taken around the centre bin's, so that a band straddling +-180 degrees
            // (an inverted channel) averages to its middle, not to 0.
            phase += centre + std::remainder(ratio[2 * j + 1] - centre, 2 * M_PI);
        }
        // Bin k itself is always in the window, so count is at least 1.
        const double magnitude = std::sqrt(power / count), meanPhase = phase / count;
        output[2 * k] = static_cast<float>(magnitude * std::cos(meanPhase));
        output[2 * k + 1] = static_cast<float>(magnitude * std::sin(meanPhase));
    }
}

}  // namespace dunx
