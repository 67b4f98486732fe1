// dsp/GccPhat.cpp — phase-transform cross-correlation and its peak.
#include "dsp/GccPhat.h"

#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>

void GccPhat(const float* G, int n, float* r) {
    std::copy(G, G + n, r);
    r[0] = 0;
    r[1] = 0;
    for (int j = 1; j < n / 2; ++j) {
        const double re = r[2 * j], im = r[2 * j + 1];
        const double m = std::sqrt(re * re + im * im);
        if (m > 0) {
            r[2 * j] = float(re / m);
            r[2 * j + 1] = float(im / m);
        }
    }
    RealIfft(r, n);
    for (int i = 0; i < n; ++i)
        r[i] *= float(n);
    // Zero lag to the middle, negative lags into the lower half.
    std::rotate(r, r + n / 2, r + n);
}

CorrelationPeak NormalizeCorrelationPeak(float* r, int n) {
    CorrelationPeak peak;
    float largest = -1;
    for (int i = 0; i < n; ++i)
        if (std::fabs(r[i]) > largest) {
            largest = std::fabs(r[i]);
            peak.index = i;
        }
    peak.magnitude = std::max(largest, 1e-20f);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        r[i] /= peak.magnitude;
        sum += r[i];
    }
    // A silent cross spectrum has no peak at all: its lag would be a made-up -n/2.
    peak.valid = largest > 0 && !(10.0 * sum / n > 1.0);
    peak.delaySamples = peak.index - n / 2;
    return peak;
}
