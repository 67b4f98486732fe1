// room/StiIndex.cpp — modulation transfer, masking, transmission indices and ratings.
#include "room/StiIndex.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace {
// The phasor is rotated by multiplication and set exactly again this often, which keeps
// its error near the double's precision at a small fraction of the cost of sin and cos
// at every sample.
constexpr int kPhasorResync = 1024;
}  // namespace

float ModulationTransferAt(int count, const float* x, float fm, float fs) {
    const double omega = 2 * kPi * double(fm) / double(fs);
    const double stepC = std::cos(omega), stepS = std::sin(omega);
    double energy = 0, c = 0, s = 0;
    for (int start = 0; start < count; start += kPhasorResync) {
        double pc = std::cos(omega * start), ps = std::sin(omega * start);
        const int end = std::min(count, start + kPhasorResync);
        for (int i = start; i < end; ++i) {
            const double e = double(x[i]) * double(x[i]);
            energy += e;
            c += e * pc;
            s -= e * ps;
            const double nc = pc * stepC - ps * stepS;
            ps = ps * stepC + pc * stepS;
            pc = nc;
        }
    }
    if (!(energy > 0))
        return 0;
    return float(std::sqrt(c * c + s * s) / energy);
}

float WholePeriodModulation(int count, const float* x, float fm, float fs) {
    // The quotient is rounded to float before the floor. A response long enough for its
    // lowest modulation frequency holds at least one period; the guard keeps a rounding
    // at exactly one period from leaving none.
    const float periods = std::floor(float(fm * float(count) / fs));
    const float k = std::max(periods, 1.0f);
    int length = int(k * fs / fm);
    length = std::clamp(length, 1, count);
    const float fitted = k * fs / float(length);
    return ModulationTransferAt(length, x, fitted, fs);
}

float MaskingSlopeFactor(float level) {
    double amf;
    if (level < 63)
        amf = 0.5 * level - 65;
    else if (level < 67)
        amf = 1.8 * level - 146.9;
    else if (level < 100)
        amf = 0.5 * level - 59.8;
    else
        amf = -10;
    return float(std::pow(10.0, amf / 10));
}

double TransmissionIndexOf(float m) {
    double snr;
    if (!(m > 0))
        snr = -15;  // m = 0: -infinity
    else if (m >= 1)
        snr = 15;   // m = 1: +infinity
    else
        snr = std::clamp(10 * std::log10(double(m) / (1 - double(m))), -15.0, 15.0);
    return (snr + 15) / 30;
}

float WeightedStiIndex(const float* ti, int bands, const float* alpha, const float* beta) {
    float index = 0;
    for (int k = 0; k < bands; ++k) {
        index += alpha[k] * ti[k];
        if (k != bands - 1)
            index -= beta[k] * std::sqrt(ti[k] * ti[k + 1]);
    }
    return index;
}

const char* StiRatingWord(float value) {
    const double x = value;
    if (x < 0.30) return "BAD";
    if (x < 0.45) return "POOR";
    if (x < 0.60) return "FAIR";
    if (x < 0.75) return "GOOD";
    return "EXCELLENT";
}

const char* StiQualificationBand(float value) {
    static const struct {
        double below;
        const char* band;
    } kBands[] = {{0.36, "U band"}, {0.40, "J band"}, {0.44, "I band"}, {0.48, "H band"},
                  {0.52, "G band"}, {0.56, "F band"}, {0.60, "E band"}, {0.64, "D band"},
                  {0.68, "C band"}, {0.72, "B band"}, {0.76, "A band"}};
    const double x = value;
    for (const auto& b : kBands)
        if (x < b.below)
            return b.band;
    return "A+ band";
}

float StiAlcons(float value) { return float(170.5405 * std::exp(-5.419 * double(value))); }
