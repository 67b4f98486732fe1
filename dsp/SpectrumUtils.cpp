// dsp/SpectrumUtils.cpp — spectrum toolbox over packed real spectra.
#include "dsp/SpectrumUtils.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "dsp/Fft.h"
#include "dsp/FrequencyWeighting.h"

namespace {

constexpr float kUnwrapRise = 3.4557519f;  // 1.1 pi

inline float Power(const float* S, int k) {
    return S[2 * k] * S[2 * k] + S[2 * k + 1] * S[2 * k + 1];
}

// A bin's part as the products below take it: an infinite one as the largest float, so that a
// product with a zero part is 0, not NaN.
inline double Held(float part) {
    constexpr float top = std::numeric_limits<float>::max();
    return std::clamp(part, -top, top);
}

// A power or a cross term of two spectra, taken in double: a bin above 1.8e19 squares past the
// float range, into an infinity (and a cross term into inf - inf, a NaN). What a float array
// cannot keep is held at the largest float, as a level is held at its bound: the ratios of such
// terms (a coherence, a transfer function) then stay finite.
inline double PowerInDouble(const float* S, int k) {
    const double re = Held(S[2 * k]), im = Held(S[2 * k + 1]);
    return re * re + im * im;
}

// The real and imaginary parts of bin k of A times the conjugate of bin k of B, in double.
inline void CrossInDouble(const float* A, const float* B, int k, double& re, double& im) {
    const double ar = Held(A[2 * k]), ai = Held(A[2 * k + 1]), br = Held(B[2 * k]), bi = Held(B[2 * k + 1]);
    re = ar * br + ai * bi;
    im = ar * bi - ai * br;
}

// The floor of a quotient's divisor |den|^2 where no other is given.
constexpr float kQuotientFloor = 1e-20f;

// Whether a float lies within the float range (false for an infinity or a NaN).
inline bool WithinFloatRange(float x) { return std::fabs(x) <= std::numeric_limits<float>::max(); }

struct BinValue {
    float re, im;
};

// Bin k's quotient num/den, conj(den) num / max(|den|^2, minimum), taken in double: a bin above
// 1.8e19 squares past the float range, and a product of two bins passes it long before their
// quotient does (3e38 / 1e4). A bin whose quotient lies within the float range takes the plain
// conversion; any other (an infinite part, a quotient past the range, a NaN) is taken again from
// its parts held within the range, its quotient held at the largest float of its sign. Only such
// a bin pays for the holding, so the loops over ordinary spectra keep their speed.
BinValue HeldBinQuotient(const float* den, const float* num, int k, float minimum);

inline BinValue BinQuotient(const float* den, const float* num, int k, float minimum) {
    const double dr = den[2 * k], di = den[2 * k + 1], nr = num[2 * k], ni = num[2 * k + 1];
    const double inverse = 1 / std::max(dr * dr + di * di, double(minimum));
    const BinValue q{float((dr * nr + di * ni) * inverse), float((dr * ni - di * nr) * inverse)};
    return WithinFloatRange(q.re) && WithinFloatRange(q.im) ? q : HeldBinQuotient(den, num, k, minimum);
}

// A running mean fed silence decays by its weight each block; below the smallest normal
// float it would sink into the subnormal numbers and stay there for good (rounding holds a
// few steps above the smallest one), slow on many processors and never the zero that
// silence is. Such a mean is taken as zero here, whatever the processor's mode, as is a first
// block's term below that float: one rule for the powers and the cross terms, so that identical
// channels keep identical spectra. A mean that the block's own term, at or above that float,
// lifts from zero passes through the subnormal numbers on its way up and is kept: zeroed, it
// would never climb.
inline float ZeroIfSubnormal(float mean, double term) {
    constexpr float smallest = std::numeric_limits<float>::min();
    return std::fabs(mean) < smallest && std::fabs(term) < smallest ? 0.0f : mean;
}
// A first block's power or cross term as a float array keeps it: held within the float range,
// and zero below its smallest normal number.
inline float FirstBlockTerm(double term) { return ZeroIfSubnormal(HeldInFloat(term), term); }

}  // namespace

float HeldInFloat(double value) {
    constexpr double top = std::numeric_limits<float>::max();
    return float(std::clamp(value, -top, top));
}

namespace {

// Kept out of the loops, which seldom call it.
[[gnu::noinline]] BinValue HeldBinQuotient(const float* den, const float* num, int k, float minimum) {
    double crossRe, crossIm;
    CrossInDouble(den, num, k, crossRe, crossIm);
    const double p = std::max(PowerInDouble(den, k), double(minimum));
    return {HeldInFloat(crossRe / p), HeldInFloat(crossIm / p)};
}

// A work array that may be missing (the callers then zero their output).
std::unique_ptr<float[]> TryAllocate(int count) {
    return std::unique_ptr<float[]>(new (std::nothrow) float[size_t(count > 0 ? count : 1)]);
}

void Zero(float* out, int count) {
    for (int k = 0; k < count; ++k) out[k] = 0;
}

// Group delay from m unwrapped phase values (phase[m] may be read as 0 padding).
void PhaseDifferences(int m, float fs, const float* phase, float* out) {
    if (m < 1) return;
    out[0] = 0;
    if (m < 3) {
        for (int i = 1; i < m; ++i) out[i] = 0;
        return;
    }
    const float b = float(m / (kPi * fs));
    out[1] = b * (phase[1] - phase[2]);
    for (int i = 2; i <= m - 2; ++i) out[i] = 0.5f * b * (phase[i - 1] - phase[i + 1]);
    out[m - 1] = out[m - 2];
}

// Unwrapped phase of S into phase[0 .. m-1] (phase[m] set to 0).
void UnwrappedPhase(int n, const float* S, float* phase) {
    const int m = n / 2;
    phase[0] = 0;
    for (int k = 1; k < m; ++k) phase[k] = std::atan2(S[2 * k + 1], S[2 * k]);
    phase[m] = 0;
    UnwrapPhase(m, phase);
}

// The first-block rule shared by the power averages.
void FirstPowerBlock(int n, const float* S, float* out, float minimum) {
    out[0] = 0;
    for (int b = 1; b < n / 2; ++b) {
        const float p = FirstBlockTerm(PowerInDouble(S, b));
        out[b] = p > minimum ? p : minimum;
    }
}

}  // namespace

int IntLog2(int x) {
    if (x == 0) return 0;
    int halvings = 0;
    while (x != 0) {
        x /= 2;
        ++halvings;
    }
    return halvings - 1;
}

int IsPow2(int x) {
    return x >= 2 && (x & (x - 1)) == 0 ? 1 : 0;
}

int NextPow2(unsigned x) {
    unsigned p = 1;
    while (p < x && p != 0x80000000u) p <<= 1;
    return int(p);
}

int NextPow2Above(unsigned x) {
    unsigned p = 1;
    while (p <= x && p != 0x80000000u) p <<= 1;
    return int(p);
}

int PrevPow2(unsigned x) {
    if (x <= 1) return 0;
    unsigned p = 1;
    while (p * 2 < x && p != 0x80000000u) p <<= 1;
    return int(p);
}

void RemoveDcOffset(float* x, int n) {
    if (n <= 0) return;
    float sum = 0;
    for (int k = 0; k < n; ++k) sum += x[k];
    const float mean = sum / float(n);
    for (int k = 0; k < n; ++k) x[k] -= mean;
}

double SumOfSquares(const float* x, int n) {
    long double sum = 0;
    for (int k = 0; k < n; ++k) sum += (long double)x[k] * x[k];
    return double(sum);
}

double MeanSquare(const float* x, int n) {
    return n > 0 ? SumOfSquares(x, n) / n : 0.0;
}

void MagnitudeSpectrum(int n, const float* S, float* out) {
    out[0] = 0;
    for (int k = 1; k < n / 2; ++k) {
        // The power in double: a bin above 1.8e19 squares past the float range, one below 1e-19
        // below its normal numbers. A power among the normal floats takes the float root; any
        // other the double one, held within the float range (an infinite part, or parts near the
        // largest float, give the largest float).
        const double re = S[2 * k], im = S[2 * k + 1];
        const double power = re * re + im * im;
        const float floatPower = float(power);
        out[k] = (floatPower >= std::numeric_limits<float>::min()) & (floatPower <= std::numeric_limits<float>::max())
                     ? std::sqrt(floatPower)
                     : HeldInFloat(std::sqrt(PowerInDouble(S, k)));
    }
}

void PowerSpectrum(int n, const float* S, float* out, float minimum) {
    FirstPowerBlock(n, S, out, minimum);
}

void PhaseSpectrum(int n, const float* S, float* out) {
    out[0] = 0;
    for (int k = 1; k < n / 2; ++k) out[k] = std::atan2(S[2 * k + 1], S[2 * k]);
}

void PhaseSpectrumDelay(int n, const float* S, float* out, float fs, float delayMs) {
    out[0] = 0;
    if (n < 4) return;
    if (delayMs == 0) {
        PhaseSpectrum(n, S, out);
        return;
    }
    const double theta = 2 * kPi * double(fs) * double(delayMs) / (1000.0 * n);
    for (int k = 1; k < n / 2; ++k) {
        const double c = std::cos(theta * k), s = std::sin(theta * k);
        const double re = S[2 * k], im = S[2 * k + 1];
        out[k] = float(std::atan2(im * c + re * s, re * c - im * s));
    }
}

void MinimumPhase(int n, const float* S, float* out) {
    const int m = n / 2;
    auto work = TryAllocate(n);
    if (!work) {
        Zero(out, m);
        return;
    }
    float* w = work.get();
    // Log magnitude, then the real cepstrum folded onto its causal part: its transform
    // has the minimum phase as imaginary part.
    for (int k = 1; k < m; ++k) {
        const float p = Power(S, k);
        w[2 * k] = float(0.5 * std::log(p > 1e-20f ? p : 1e-20f));
        w[2 * k + 1] = 0;
    }
    w[0] = n > 2 ? w[2] : 0;
    const float nyquistPower = S[1] * S[1];
    w[1] = float(0.5 * std::log(nyquistPower > 1e-20f ? nyquistPower : 1e-20f));
    RealIfft(w, n);
    for (int j = 1; j < m; ++j) {
        w[j] *= 2;
        w[n - j] = 0;
    }
    RealFft(w, n);
    out[0] = 0;
    for (int k = 1; k < m; ++k) out[k] = w[2 * k + 1];
}

void UnwrapPhase(int m, float* phase) {
    if (m < 2) return;
    phase[0] = phase[1];
    float offset = 0;
    float previous = phase[1];
    for (int i = 2; i < m; ++i) {
        const float raw = phase[i];
        const float d = raw - previous;
        if (d > kUnwrapRise)
            offset += kTwoPiF;
        else if (d < -kPiF)
            offset -= kTwoPiF;
        phase[i] = raw - offset;
        previous = raw;
    }
}

void ExcessPhase(int n, const float* S, float* phase) {
    const int m = n / 2;
    auto minimum = TryAllocate(m);
    if (!minimum) {
        Zero(phase, m);
        return;
    }
    MinimumPhase(n, S, minimum.get());
    UnwrapPhase(m, minimum.get());
    UnwrapPhase(m, phase);
    for (int k = 0; k < m; ++k) phase[k] -= minimum[k];
}

void GroupDelay(int n, float fs, const float* S, float* out) {
    const int m = n / 2;
    auto phase = TryAllocate(m + 1);
    if (!phase) {
        Zero(out, m);
        return;
    }
    UnwrappedPhase(n, S, phase.get());
    PhaseDifferences(m, fs, phase.get(), out);
}

void GroupDelayFromPhase(int m, float fs, const float* phase, float* out) {
    PhaseDifferences(m, fs, phase, out);
}

void ExcessGroupDelay(int n, float fs, const float* S, float* out) {
    const int m = n / 2;
    auto phase = TryAllocate(m + 1);
    auto minimum = TryAllocate(m);
    if (!phase || !minimum) {
        Zero(out, m);
        return;
    }
    UnwrappedPhase(n, S, phase.get());
    MinimumPhase(n, S, minimum.get());
    UnwrapPhase(m, minimum.get());
    for (int k = 0; k < m; ++k) phase[k] -= minimum[k];
    PhaseDifferences(m, fs, phase.get(), out);
}

void GroupDelayTimeWeighted(int n, float fs, const float* S, float* out) {
    const int m = n / 2;
    for (int k = 0; k < n; ++k) out[k] = S[k];
    out[0] = 0;
    RealIfft(out, n);
    for (int i = 0; i < n; ++i) {
        const float exponent = -2.0f * float(i) / float(n);
        out[i] *= float(i / double(fs) * std::exp(double(exponent)));
    }
    RealFft(out, n);
    // Results go to out[k] while the transform is read from out[2k] on: never overtaken.
    out[0] = 0;
    for (int k = 1; k < m; ++k) {
        const float p = Power(S, k);
        out[k] = p == 0 ? 0.0f : (out[2 * k] * S[2 * k] + out[2 * k + 1] * S[2 * k + 1]) / p;
    }
}

void NormalizeSpectrumMagnitude(int n, float* S) {
    for (int k = 1; k < n / 2; ++k) {
        const float p = Power(S, k);
        if (p == 0) {
            S[2 * k] = S[2 * k + 1] = 0;
            continue;
        }
        const double scale = 1.0 / std::sqrt(double(p));
        S[2 * k] = float(S[2 * k] * scale);
        S[2 * k + 1] = float(S[2 * k + 1] * scale);
    }
    S[0] = 0;
    S[1] = 1;
}

void AveragePowerSpectrum(int k, int n, const float* S, float* out, float minimum) {
    if (k <= 1) {
        FirstPowerBlock(n, S, out, minimum);
        return;
    }
    const float c = 1.0f / float(k);
    const float d = c * float(k - 1);
    out[0] = 0;
    for (int b = 1; b < n / 2; ++b) {
        const double p = PowerInDouble(S, b);
        out[b] = ZeroIfSubnormal(HeldInFloat(c * p + d * out[b]), p);
    }
}

void PeakHoldPowerSpectrum(int k, int n, const float* S, float* out, float minimum) {
    if (k <= 1) {
        FirstPowerBlock(n, S, out, minimum);
        return;
    }
    out[0] = 0;
    for (int b = 1; b < n / 2; ++b) {
        const float p = HeldInFloat(PowerInDouble(S, b));
        if (p > out[b]) out[b] = p;
    }
}

void AccumulatePowerSpectrum(int k, int n, const float* S, float* out, float minimum) {
    if (k <= 1) {
        FirstPowerBlock(n, S, out, minimum);
        return;
    }
    out[0] = 0;
    for (int b = 1; b < n / 2; ++b) out[b] = HeldInFloat(double(out[b]) + PowerInDouble(S, b));
}

void CrossSpectrum(int n, const float* A, const float* B, float* out) {
    out[0] = HeldInFloat(Held(A[0]) * Held(B[0]));
    out[1] = HeldInFloat(Held(A[1]) * Held(B[1]));
    for (int k = 1; k < n / 2; ++k) {
        double re, im;
        CrossInDouble(A, B, k, re, im);
        out[2 * k] = HeldInFloat(re);
        out[2 * k + 1] = HeldInFloat(im);
    }
}

void AverageCrossSpectrum(int k, int n, const float* A, const float* B, float* out) {
    // The first block (and any count below it, which has no mean to continue) starts afresh.
    if (k <= 1) {
        out[0] = FirstBlockTerm(Held(A[0]) * Held(B[0]));
        out[1] = FirstBlockTerm(Held(A[1]) * Held(B[1]));
        for (int b = 1; b < n / 2; ++b) {
            double re, im;
            CrossInDouble(A, B, b, re, im);
            out[2 * b] = FirstBlockTerm(re);
            out[2 * b + 1] = FirstBlockTerm(im);
        }
        return;
    }
    const float c = 1.0f / float(k);
    const float d = c * float(k - 1);
    auto mean = [&](double term, float previous) {
        return ZeroIfSubnormal(HeldInFloat(c * term + d * previous), term);
    };
    out[0] = mean(Held(A[0]) * Held(B[0]), out[0]);
    out[1] = mean(Held(A[1]) * Held(B[1]), out[1]);
    for (int b = 1; b < n / 2; ++b) {
        double re, im;
        CrossInDouble(A, B, b, re, im);
        out[2 * b] = mean(re, out[2 * b]);
        out[2 * b + 1] = mean(im, out[2 * b + 1]);
    }
}

void AccumulateCrossSpectrum(int k, int n, const float* A, const float* B, float* out) {
    const int m = n / 2;
    if (k <= 1) out[0] = 0;
    for (int b = 1; b < m; ++b) {
        double re, im;
        CrossInDouble(A, B, b, re, im);
        if (k <= 1) {
            out[2 * b] = HeldInFloat(re);
            out[2 * b + 1] = HeldInFloat(im);
        } else {
            out[2 * b] = HeldInFloat(out[2 * b] + re);
            out[2 * b + 1] = HeldInFloat(out[2 * b + 1] + im);
        }
    }
    if (m >= 2) out[1] = out[2 * (m - 1)];
}

void AccumulateTransferFunction(int k, int n, const float* A, const float* B, float* out) {
    const int m = n / 2;
    out[0] = 0;
    for (int b = 1; b < m; ++b) {
        const BinValue q = BinQuotient(A, B, b, kQuotientFloor);
        if (k <= 1) {
            out[2 * b] = q.re;
            out[2 * b + 1] = q.im;
        } else {
            const float re = out[2 * b] + q.re, im = out[2 * b + 1] + q.im;
            // A sum past the float range is held at the largest float, as every value here is.
            out[2 * b] = WithinFloatRange(re) ? re : HeldInFloat(double(out[2 * b]) + q.re);
            out[2 * b + 1] = WithinFloatRange(im) ? im : HeldInFloat(double(out[2 * b + 1]) + q.im);
        }
    }
    if (m >= 2) out[1] = out[2 * (m - 1)];
}

// Each bin is read whole before its quotient is written: out may be num.
void DivideSpectra(int n, const float* den, const float* num, float* out, float minimum) {
    const int m = n / 2;
    for (int b = 1; b < m; ++b) {
        const BinValue q = BinQuotient(den, num, b, minimum);
        out[2 * b] = q.re;
        out[2 * b + 1] = q.im;
    }
    out[0] = 0;
    if (m >= 2) out[1] = out[2 * (m - 1)];
}

void SpectrumQuotient(int n, const float* num, const float* den, float* out) {
    for (int b = 1; b < n / 2; ++b) {
        const BinValue q = BinQuotient(den, num, b, kQuotientFloor);
        out[2 * b] = q.re;
        out[2 * b + 1] = q.im;
    }
    if (den[0] != 0) out[0] = HeldInFloat(Held(num[0]) / Held(den[0]));
    if (den[1] != 0) out[1] = HeldInFloat(Held(num[1]) / Held(den[1]));
}

// With the forward transform scaled by 1/n, the circular correlation has the spectrum
// n conj(A) B; the unscaled inverse transform then gives the sums directly.
void Autocorrelation(int n, float* x, float* out) {
    RealFft(x, n);
    const float scale = float(n);
    out[0] = scale * x[0] * x[0];
    out[1] = scale * x[1] * x[1];
    for (int k = 1; k < n / 2; ++k) {
        out[2 * k] = scale * Power(x, k);
        out[2 * k + 1] = 0;
    }
    RealIfft(out, n);
}

void CrossCorrelation(int n, float* a, float* b, float* out) {
    RealFft(a, n);
    RealFft(b, n);
    CrossSpectrum(n, a, b, out);
    const float scale = float(n);
    for (int k = 0; k < n; ++k) out[k] *= scale;
    RealIfft(out, n);
}

void LogFrequencyGrid(int count, float* out, float f1, float f2) {
    if (count <= 0) return;
    out[0] = f1;
    if (count == 1) return;
    const float ratio = f2 / f1;
    const float logRatio = float(std::log10(double(ratio)));
    const float c = logRatio / float(count - 1);
    for (int i = 1; i < count; ++i) out[i] = float(double(f1) * std::pow(10.0, double(c) * i));
}

double WeightedPowerSum(const float* P, int n, float df, int type) {
    double sum = 0;
    for (int i = 1; i < n; ++i) {
        const float f = float(i) * df;
        double g = 1;
        switch (type) {
        case 1: g = WeightingGainA(f); break;
        case 2: g = WeightingGainB(f); break;
        case 3: g = WeightingGainC(f); break;
        default: break;
        }
        sum += double(P[i]) * g * g;
    }
    return sum;
}
