// dsp/FrequencyWeighting.cpp — weighting curves and their bilinear-mapped filter designs.
#include "dsp/FrequencyWeighting.h"
#include "dsp/MathConstants.h"

#include <cmath>

namespace {


// Provides the A, B and C weightings in two forms: closed-form magnitudes at a given frequency,
// and a recursive filter for samples. Design picks the section count and starting gain, lets
// BilinearSection turn each analogue section into digital coefficients while folding its scale
// into gain_, and clears the states. Process then passes every sample through the sections in
// turn. Before Design there are no sections, and a sample passes unchanged.
inline double Sq(double x) {
    return x * x;
}

}  // namespace

float WeightingGainA(float f) {
    const double F = Sq(f);
    return float(1.2589 * Sq(12200.0) * F * F /
                 ((F + Sq(20.6)) * std::sqrt((F + Sq(107.7)) * (F + Sq(737.9))) * (F + Sq(12200.0))));
}

float WeightingGainB(float f) {
    const double F = Sq(f);
    return float(1.0198 * Sq(12200.0) * F * double(f) /
                 ((F + Sq(20.6)) * std::sqrt(F + Sq(158.5)) * (F + Sq(12200.0))));
}

float WeightingGainC(float f) {
    const double F = Sq(f);
    return float(1.0069 * Sq(12200.0) * F / ((F + Sq(20.6)) * (F + Sq(12200.0))));
}

void CWeightingFilter::BilinearSection(int index, double q0, double q1, double q2, double d0, double d1, double d2,
                                       double fs) {
    const double fs2 = fs * fs;
    // B and C are the constant terms after multiplying through by (1 + z^-1)^2; both must be
    // nonzero. With q2 = d2 = 0 a first-order section keeps a common factor 1 + z^-1, which
    // cancels.
    const double B = 4 * fs2 * q2 + 2 * fs * q1 + q0;
    const double C = 4 * fs2 * d2 + 2 * fs * d1 + d0;
    gain_ *= B / C;
    a1_[index] = (2 * d0 - 8 * fs2 * d2) / C;
    a2_[index] = (4 * fs2 * d2 - 2 * fs * d1 + d0) / C;
    b1_[index] = (2 * q0 - 8 * fs2 * q2) / B;
    b2_[index] = (4 * fs2 * q2 - 2 * fs * q1 + q0) / B;
}

void CWeightingFilter::Design(int letter, double fs) {
    // Corner frequencies of the standard, prewarped so that the digital corners land on them.
    auto prewarp = [fs](double fc) { return 2 * fs * std::tan(kPi * fc / fs); };
    const double wLow = prewarp(20.598997);
    const double wHigh = prewarp(12194.217);
    // BilinearSection multiplies into gain_, so a redesign must start afresh.
    gain_ = 1;
    if (letter == 'A' || letter == 'a') {
        sections_ = 4;
        gain_ = std::pow(10.0, 0.09985);
    } else if (letter == 'B' || letter == 'b') {
        sections_ = 3;
        gain_ = std::pow(10.0, 0.0085);
    } else {
        sections_ = 2;
        gain_ = std::pow(10.0, 0.003095);
    }
    BilinearSection(0, 0, 0, 1 / Sq(wLow), 1, 2 / wLow, 1 / Sq(wLow), fs);     // double high-pass
    BilinearSection(1, 1, 0, 0, 1, 2 / wHigh, 1 / Sq(wHigh), fs);              // double low-pass
    if (sections_ == 4) {
        const double w2 = prewarp(107.65265), w3 = prewarp(737.86223);
        BilinearSection(2, 0, 1 / w2, 0, 1, 1 / w2, 0, fs);  // first-order high-passes
        BilinearSection(3, 0, 1 / w3, 0, 1, 1 / w3, 0, fs);
    } else if (sections_ == 3) {
        const double w2 = prewarp(158.5);
        BilinearSection(2, 0, 1 / w2, 0, 1, 1 / w2, 0, fs);
    }
    Reset();
}

double CWeightingFilter::Process(double x) {
    double v = gain_ * x;
    for (int k = 0; k < sections_; ++k) {
        const double y = v + b1_[k] * x1_[k] + b2_[k] * x2_[k] - a1_[k] * y1_[k] - a2_[k] * y2_[k];
        // The older sample moves first; the reverse order would lose it.
        x2_[k] = x1_[k];
        x1_[k] = v;
        y2_[k] = y1_[k];
        y1_[k] = y;
        v = y;
    }
    return v;
}

void CWeightingFilter::Reset() {
    for (int k = 0; k < kMaxSections; ++k) x1_[k] = x2_[k] = y1_[k] = y2_[k] = 0;
}
