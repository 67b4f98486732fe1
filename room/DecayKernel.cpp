// room/DecayKernel.cpp — the decay kernel's linear passes; long sums in double or extended precision.
#include "room/DecayKernel.h"

#include "core/PirHeader.h"

#include <algorithm>
#include <cmath>

// Turns a response's energy into decay curves, decay times and energy ratios, in passes over
// arrays the caller owns. A caller squares the samples, finds the onset and takes clarity,
// definition and centre time while the array still holds energy, because integration overwrites it
// with a curve in dB. The line fits then read the times from that curve. The state shared between
// calls is this one static estimate; the integrator's method 1 reads it, so it must belong to the
// response being integrated.
NoiseEstimate& CurrentNoiseEstimate() {
    static NoiseEstimate estimate;
    return estimate;
}

void SquareSamples(float* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = x[i] * x[i];
}

int FindOnsetIndex(int n, const float* x) {
    if (n <= 0) return 0;
    int peak = 0;
    // The strict comparison keeps the earliest of equal peaks.
    for (int i = 1; i < n; ++i)
        if (std::fabs(x[i]) > std::fabs(x[peak])) peak = i;
    // A tenth is 10 dB below the peak when x holds energy, but 20 dB when it holds plain samples.
    const float threshold = std::fabs(x[peak]) / 10.0f;
    int onset = peak;
    // The scan does not stop at a dip. For 0, 0.05, 0.2, 0.05, 1 the peak is index 4 and the
    // threshold 0.1, so index 3 fails, yet the result is 2.
    for (int i = peak; i >= 1; --i)
        if (std::fabs(x[i]) > threshold) onset = i;
    return onset;
}

int TrimRisingTail(const float* e, int n, float fs) {
    // The stretch is a twentieth of the response, at most an eighth of a second. With n = 48000 at
    // 48 kHz it is min(2400, 6000) = 2400, so the mean of the last 2400 samples is held against
    // that of the 4800 before them.
    const int w = std::min(n / 20, static_cast<int>(0.125f * fs));
    if (w <= 0 || 3 * w > n) return n;
    float last = 0.0f, before = 0.0f;
    for (int i = n - w; i < n; ++i) last += e[i];
    for (int i = n - 3 * w; i < n - w; ++i) before += e[i];
    return last / static_cast<float>(w) > before / static_cast<float>(2 * w) ? n - w : n;
}

void IntegrateDecayWithTail(float* e, int n, int tail, int method, float fs) {
    if (n <= 0) return;
    if (tail < 0 || tail > n) tail = 0;
    int m = method;
    // With less than 0.1 s ahead of the tail, method 2 takes over: the noise mean is still
    // subtracted, but the tail is not zeroed and no compensation is added.
    if (n - tail < static_cast<int>(0.1f * fs)) m = 2;
    // The trim looks at no more than the last 3n/20 samples, so this condition keeps both of its
    // stretches inside the noise tail.
    const int length = tail > 3 * n / 20 ? TrimRisingTail(e, n, fs) : n;
    const int cut = n - tail;
    if (tail != 0 && cut < length) {
        double noise = 0.0;
        for (int i = cut; i < length; ++i) noise += e[i];
        const float mean = static_cast<float>(noise / (length - cut));
        for (int i = 0; i < length; ++i) e[i] -= mean;
        if (m == 0 || m == 1)
            for (int i = cut; i < length; ++i) e[i] = 0.0f;
    }
    // Running from the end makes each entry the sum of itself and all later ones, and adds the
    // small tail values before the large early ones, which keeps their precision.
    long double acc = 0.0L;
    for (int i = length - 1; i >= 0; --i) {
        acc += e[i];
        e[i] = static_cast<float>(acc);
    }
    const double total = static_cast<double>(acc);
    // k stands for the decay energy lost beyond the cut, relative to the energy kept. An
    // exponential that has fallen to w at the cut keeps 1 - w of its energy, so w = 0.01 gives k =
    // 0.01 / 0.99, about 0.0101.
    double k = 0.0;
    const NoiseEstimate& estimate = CurrentNoiseEstimate();
    if (m == 1 && estimate.tau != 0.0 && estimate.fs > 0.0f) {
        const double w = std::exp(-((cut - estimate.peakStart) / static_cast<double>(estimate.fs)) / estimate.tau);
        if (w < 1.0) k = w / (1.0 - w);
    }
    for (int i = 0; i < length; ++i) {
        // Subtracting the mean can leave negative sums, so they are raised to 0 before the
        // logarithm. Ratios under 1e-10 go to -100 dB, the level of that limit, and a total of 0
        // or less puts the whole curve there.
        const double ratio = total > 0.0 ? std::max(0.0f, e[i]) / total : 0.0;
        e[i] = ratio >= 1e-10 ? static_cast<float>(10.0 * std::log10(ratio + k)) : -100.0f;
    }
}

// Sums 64 samples forward from each index with a sliding total, then scales the largest value to 0
// dB. The last 64 entries take their single sample. `e` and `out` must not overlap, since out[i]
// is written before e[i] is subtracted from the total.
void EnergyCurveDb(const float* e, float* out, int n) {
    if (n <= 0) return;
    double sum = 0.0;
    for (int i = 0; i < std::min(n, 64); ++i) sum += e[i];
    for (int i = 0; i < n; ++i) {
        if (i < n - 64) {
            out[i] = static_cast<float>(sum);
            sum += static_cast<double>(e[i + 64]) - e[i];
        } else {
            out[i] = e[i];
        }
    }
    const float peak = *std::max_element(out, out + n);
    for (int i = 0; i < n; ++i) {
        const double ratio = peak > 0.0f ? out[i] / static_cast<double>(peak) : 0.0;
        out[i] = ratio >= 1e-10 ? static_cast<float>(10.0 * std::log10(ratio)) : -100.0f;
    }
}

namespace {
// `y` is a callable, so one fit serves both a stored curve and energy converted to dB on the way.
// The sign of r follows the slope: a falling curve gives a negative r.
template <class Value>
int FitPoints(int n, double dx, Value y, double& a, double& b, double& r) {
    a = b = r = 0.0;
    if (n < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int k = 0; k < n; ++k) {
        const double x = k * dx, v = y(k);
        sx += x; sy += v; sxx += x * x; syy += v * v; sxy += x * v;
    }
    const double sxxc = sxx - sx * sx / n, sxyc = sxy - sx * sy / n, syyc = syy - sy * sy / n;
    if (sxxc == 0.0) return 0;
    b = sxyc / sxxc;
    a = sy / n - b * sx / n;
    // A flat curve would give 0 / 0 here, so it counts as a perfect fit.
    r = syyc == 0.0 ? 1.0 : sxyc / std::sqrt(sxxc * syyc);
    return 1;
}
} // namespace

int FitLine(const float* y, double dx, int n, double& a, double& b, double& r) {
    return FitPoints(n, dx, [y](int k) { return static_cast<double>(y[k]); }, a, b, r);
}

// Energies under 1e-40 count as -400 dB, which is that limit's own level, so a zero never reaches
// the logarithm.
int FitLineDb(const double* e, double dx, int n, double& a, double& b, double& r) {
    return FitPoints(n, dx, [e](int k) { return e[k] < 1e-40 ? -400.0 : 10.0 * std::log10(e[k]); }, a, b, r);
}

// The indices may come in either order, and the later one is left out of the fit. A slope of -30
// dB/s gives 2 s, while a rising curve gives a negative time that the caller must handle. When an
// index or the count is refused before the fit, r keeps the caller's value.
double DecayTimeBetween(const PirHeader& header, const float* curve, int i1, int i2, double& r) {
    const int n = header.NumSamples;
    if (i1 < 0 || i1 >= n) return 0.0;
    // The range stays inside the curve: a second index past the end ends the fit at n.
    const int from = std::max(0, std::min(i1, i2));
    const int count = std::min(std::abs(i1 - i2), n - from);
    if (count < 2) return 0.0;
    double a = 0, b = 0;
    if (!FitLine(curve + from, 1.0 / header.SampleRate, count, a, b, r) || b == 0.0) return 0.0;
    return -60.0 / b;
}

// The fit starts at the last sample before the curve is more than 1 dB under the onset level, and
// stops where it is more than 10 dB under that start, or at the end of the curve. A slope of -100
// dB/s gives 0.6 s.
double EarlyDecayTime(const PirHeader& header, const float* curve, int onset) {
    const int n = header.NumSamples;
    if (onset < 0 || onset >= n) return 0.0;
    const float l0 = curve[onset];
    int i = onset + 1;
    while (i < n && !(curve[i] < l0 - 1.0f)) ++i;
    const int first = i - 1;
    if (i >= n) return 0.0; // never 1 dB down: one point, no line
    const float l1 = curve[first];
    int j = i;
    while (j < n && !(curve[j] < l1 - 10.0f)) ++j;
    double a = 0, b = 0, r = 0;
    // A drop of more than 10 dB in one sample leaves a single point; FitLine then sets b to 0 and
    // the result is 0.
    FitLine(curve + first, 1.0 / header.SampleRate, j - first, a, b, r);
    return std::fabs(b) < 1e-10 ? 0.0 : -60.0 / b;
}

namespace {
// Energy of [start, start + early) and of the rest, both ending at n however short the response.
void SplitEnergy(const PirHeader& header, const float* e, int onset, double seconds, double& early, double& late) {
    const int n = header.NumSamples;
    const int start = std::max(0, onset);
    const int split = std::min(n, start + static_cast<int>(seconds * header.SampleRate));
    early = late = 0.0;
    for (int i = start; i < split; ++i) early += e[i];
    for (int i = split; i < n; ++i) late += e[i];
}

// An empty half gives 0 rather than an infinite level, so 0 can mean equal halves or no usable
// energy.
double Clarity(const PirHeader& header, const float* e, int onset, double seconds) {
    double early = 0, late = 0;
    SplitEnergy(header, e, onset, seconds, early, late);
    return early == 0.0 || late == 0.0 ? 0.0 : 10.0 * std::log10(early / late);
}
} // namespace

double Clarity80(const PirHeader& header, const float* e, int onset) { return Clarity(header, e, onset, 0.08); }
double Clarity50(const PirHeader& header, const float* e, int onset) { return Clarity(header, e, onset, 0.05); }

// A percentage: early energy 3 against late energy 1 gives 75.
double Definition50(const PirHeader& header, const float* e, int onset) {
    double early = 0, late = 0;
    SplitEnergy(header, e, onset, 0.05, early, late);
    return early + late > 0.0 ? 100.0 * early / (early + late) : 0.0;
}

// Energy-weighted mean time in milliseconds, counted from the clamped start. Two equal energies at
// 0 and 10 ms give 5.
double CentreTime(const PirHeader& header, const float* e, int start, int end) {
    start = std::max(0, start);
    end = std::min(end, header.NumSamples);
    if (end <= start) return 0.0;
    double weighted = 0, sum = 0;
    for (int k = start; k < end; ++k) {
        weighted += (k - start) / static_cast<double>(header.SampleRate) * e[k];
        sum += e[k];
    }
    if (sum == 0.0) return 0.0;
    const double ts = 1000.0 * weighted / sum;
    return ts < 0.0 ? 0.0 : ts;
}
