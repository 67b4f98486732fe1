// dsp/FirFilter.cpp — Kaiser-windowed sinc low-pass designs, FIR filtering and the Hilbert transformer.
//
// The tap sets are designed into local arrays on every call rather than into shared
// tables, so that two filters designed on different threads cannot overwrite each other.
#include "dsp/FirFilter.h"
#include "dsp/MathConstants.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kLowpassTaps = 65;
constexpr int kHilbertHalf = 30;

}  // namespace

double BesselI0(double x) {
    // Power series sum_k ((x/2)^k / k!)^2: every term is positive, so the sum is
    // accurate to rounding; it stops once a term no longer changes it.
    const double quarterSquare = 0.25 * x * x;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 1000; ++k) {
        term *= quarterSquare / (double(k) * double(k));
        const double next = sum + term;
        if (next == sum) break;
        sum = next;
    }
    return sum;
}

void DesignKaiserLowpass(float* taps, int n, float fc, float beta) {
    if (n <= 0) return;
    if (n % 2 == 0) --n;
    const int m = (n - 1) / 2;
    const double i0Beta = BesselI0(beta);
    taps[m] = float(2.0 * fc);
    for (int k = 1; k <= m; ++k) {
        const double ratio = double(k) / m;
        const double window = BesselI0(beta * std::sqrt(1.0 - ratio * ratio)) / i0Beta;
        const float tap = float(std::sin(2.0 * kPi * fc * k) / (kPi * k) * window);
        taps[m - k] = tap;
        taps[m + k] = tap;
    }
    float sum = 0;
    for (int k = 0; k < n; ++k) sum += taps[k];
    if (sum == 0) return;  // fc = 0: no pass band to normalise
    for (int k = 0; k < n; ++k) taps[k] /= sum;
}

void FirLowpassCircular(const float* in, float* out, int n, int fs) {
    if (n <= 0) return;
    float taps[kLowpassTaps];
    if (fs == 44100)
        DesignKaiserLowpass(taps, kLowpassTaps, 0.47165534f, 5.0f);
    else
        DesignKaiserLowpass(taps, kLowpassTaps, 0.44583333f, 9.0f);
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int k = 0; k < kLowpassTaps; ++k) {
            int index = (i - k) % n;
            if (index < 0) index += n;
            sum += taps[k] * in[index];
        }
        out[i] = sum;
    }
}

int HilbertFir(int n, const float* in, float* out) {
    // h[k] = -(2/(pi k)) (0.54 + 0.46 cos(pi k/30)) for odd k, 0 for even k, h[-k] = -h[k]:
    // a Hamming-windowed ideal Hilbert transformer, +90 degrees at every frequency.
    float h[2 * kHilbertHalf + 1];
    for (int k = -kHilbertHalf; k <= kHilbertHalf; ++k) {
        float value = 0;
        if (k % 2 != 0) {
            const int a = k < 0 ? -k : k;
            const double magnitude = 2.0 / (kPi * a) * (0.54 + 0.46 * std::cos(kPi * a / kHilbertHalf));
            value = float(k > 0 ? -magnitude : magnitude);
        }
        h[k + kHilbertHalf] = value;
    }
    for (int j = 0; j < n; ++j) {
        const int kLow = j - n + 1 > -kHilbertHalf ? j - n + 1 : -kHilbertHalf;
        const int kHigh = j < kHilbertHalf ? j : kHilbertHalf;
        float sum = 0;
        for (int k = kLow; k <= kHigh; ++k) sum += h[k + kHilbertHalf] * in[j - k];
        out[j] = sum;
    }
    return n - 1;
}

void CFirFilter::SetTaps(int n, const float* taps) {
    taps_.reset();
    delay_.reset();
    tapCount_ = 0;
    pos_ = 0;
    if (n <= 0) return;
    taps_.reset(new float[n]);
    delay_.reset(new float[2 * size_t(n)]());
    std::memcpy(taps_.get(), taps, sizeof(float) * size_t(n));
    tapCount_ = n;
    pos_ = n;
}

float CFirFilter::Process(float x) {
    if (tapCount_ == 0) {
        lastOutput_ = 0;
        return 0;
    }
    const int n = tapCount_;
    float y = taps_[0] * x;
    for (int k = 1; k < n; ++k) y += taps_[k] * delay_[pos_ - k];
    delay_[pos_] = x;
    if (++pos_ == 2 * n) {
        std::memcpy(delay_.get(), delay_.get() + n, sizeof(float) * size_t(n));
        pos_ = n;
    }
    lastOutput_ = y;
    return y;
}

void CFirFilter::DesignLowpass(float fc) {
    float taps[kLowpassTaps];
    DesignKaiserLowpass(taps, kLowpassTaps, fc, fc > 0.45f ? 5.0f : 9.0f);
    SetTaps(kLowpassTaps, taps);
}
