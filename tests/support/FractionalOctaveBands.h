// tests/support/FractionalOctaveBands.h — the fractional-octave standard's band geometry, as the
// band-filter and band-level tests derive their frequencies and expected powers from it: the
// base-ten octave ratio, the exact mid-band frequency a nominal label names, the band edges,
// the normalised frequencies of the limits, and the meters' DC blocker in front of the bands.
#pragma once

#include <cmath>

namespace bands {

inline constexpr double kPi = 3.14159265358979323846;

// G = 10^(3/10).
inline double OctaveRatio() { return std::pow(10.0, 0.3); }

// The exact mid-band frequency 1000 G^(k/b) of the 1/b-octave band (b odd) that `nominal`
// labels (160 Hz: 158.49 Hz).
inline double ExactMidBand(int b, double nominal) {
    const double k = std::round(b * std::log10(nominal / 1000) / 0.3);
    return 1000 * std::pow(OctaveRatio(), k / b);
}

// The edges f1 = fm G^(-1/(2b)) and f2 = fm G^(1/(2b)) of that band.
struct Edges {
    double lower, upper;
};
inline Edges BandEdges(int b, double nominal) {
    const double fm = ExactMidBand(b, nominal), half = std::pow(OctaveRatio(), 1 / (2.0 * b));
    return {fm / half, fm * half};
}

// The normalised frequency at x >= 0 octaves from mid-band of a 1/b-octave filter:
// 1 + (G^(1/(2b)) - 1) / (G^(1/2) - 1) (G^x - 1); fm times it above mid-band, fm over it below.
inline double NormalisedFrequency(int b, double x) {
    const double g = OctaveRatio();
    return 1 + (std::pow(g, 1 / (2.0 * b)) - 1) / (std::pow(g, 0.5) - 1) * (std::pow(g, x) - 1);
}

// |H(f)|^2 of the meters' DC blocker y = x - x1 + (1 - 10 pi / fs) y1.
inline double DcBlockerPower(double f, double fs) {
    const double r = 1 - 10 * kPi / fs, w = 2 * kPi * f / fs;
    return (2 - 2 * std::cos(w)) / (1 + r * r - 2 * r * std::cos(w));
}

// The mean of density(f) |H_dc(f)|^2 over [f1, f2] times the width: the power that noise of
// that spectral density puts into the band behind the DC blocker.
template <class Density>
double PowerBehindDcBlocker(Edges e, double fs, Density density) {
    const int steps = 2000;
    const double step = (e.upper - e.lower) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i) {
        const double f = e.lower + (i + 0.5) * step;
        sum += density(f) * DcBlockerPower(f, fs) * step;
    }
    return sum;
}

}  // namespace bands
