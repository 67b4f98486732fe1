// dsp/BandFilters.cpp — design of the bandwidth-corrected third-order Butterworth band-pass.
#include "dsp/BandFilters.h"
#include "dsp/MathConstants.h"
#include "dsp/Resampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <vector>

namespace {

CBandFilter g_sharedFilter;

// The exact base-ten mid-band frequency of the 1/b-octave band nearest to f: 1000 G^(k/b) for
// odd b, 1000 G^((2k+1)/(2b)) for even b, with the octave ratio G = 10^(3/10).
double ExactMidBand(int b, double f) {
    const double steps = b * std::log10(f / 1000) / 0.3;  // 1/b-octave steps from 1 kHz
    const double k = b % 2 ? std::round(steps) : std::round(steps - 0.5) + 0.5;
    return 1000 * std::pow(10.0, 0.3 * k / b);
}

// The band's upper edge lies above a quarter of the rate, and its lower edge below half of it
// (a band wholly beyond what the rate carries passes silence at the rate itself).
bool FiltersAtTwiceTheRate(int b, double fc, double fs) {
    const double fm = ExactMidBand(b, fc), edge = std::pow(10.0, 0.3 / (2.0 * b));
    return fm * edge > fs / 4 && fm / edge < fs / 2;
}

// x[0 .. n-1] at twice its rate, x[i] at 2i: the interpolator's delay is dropped, and zeros
// after x bring out its last samples.
std::vector<float> UpsampledOnce(const float* x, int n) {
    CResample upsampler;
    upsampler.Init(2, 1, 1.0f, 1.0f);  // only the ratio shapes an upsampler
    const int delay = upsampler.TapCount() / 2;
    const int flush = delay / 2 + 1;
    std::vector<float> up(2 * std::size_t(n + flush) + 1);
    int written = upsampler.Process(up.data(), x, unsigned(n));
    const std::vector<float> zeros(std::size_t(flush), 0.0f);
    written += upsampler.Process(up.data() + written, zeros.data(), unsigned(flush));
    up.erase(up.begin(), up.begin() + delay);
    up.resize(2 * std::size_t(n));
    return up;
}

// Filters buf[0 .. n-1] in place, from the first sample or from the last, in blocks.
void Run(CBandFilter& filter, float* buf, int n, bool reversed) {
    constexpr int kBlock = 4096;
    for (int from = 0; from < n; from += kBlock) {
        const int to = std::min(n, from + kBlock);
        if (reversed)
            for (int i = n - 1 - from; i >= n - to; --i) buf[i] = float(filter.Process(buf[i]));
        else
            for (int i = from; i < to; ++i) buf[i] = float(filter.Process(buf[i]));
        filter.FlushTinyStates();
    }
}

void FilterBandRun(float* buf, int n, int b, double fc, double fs, bool reversed) {
    if (n <= 0) return;
    if (!FiltersAtTwiceTheRate(b, fc, fs)) {
        g_sharedFilter.Design(b, fc, fs);
        Run(g_sharedFilter, buf, n, reversed);
        return;
    }
    std::vector<float> up = UpsampledOnce(buf, n);
    g_sharedFilter.Design(b, fc, 2 * fs);
    Run(g_sharedFilter, up.data(), 2 * n, reversed);
    for (int i = 0; i < n; ++i) buf[i] = up[2 * std::size_t(i)];
}

} // namespace

void CBandFilter::Design(int b, double fc, double fs) {
    const double fm = ExactMidBand(b, fc);
    const double edge = std::pow(10.0, 0.3 / (2.0 * b));  // G^(1/(2b))
    const double f1 = fm / edge, f2 = fm * edge;
    // A third-order Butterworth band-pass has an effective (noise) bandwidth (pi/6)/sin(pi/6)
    // times its -3 dB bandwidth; narrowing by that factor makes the effective band nominal.
    const double qe = (kPi / 3.0) * fm / (f2 - f1);
    const double r = (1.0 + std::sqrt(1.0 + 4.0 * qe * qe)) / (2.0 * qe);
    const double fl = fm / r;
    double fh = fm * r;
    // An upper edge at or above half the rate would warp past the tangent's pole and put
    // poles outside the unit circle (the 16 kHz octave at 44.1 kHz): the band is cut at
    // 0.95 of half the rate instead, where nothing above it exists anyway. A band that
    // starts above that limit holds nothing the rate can carry: it passes silence.
    const double edgeLimit = 0.95 * fs / 2;
    sectionCount_ = 3;
    if (fl >= edgeLimit) {
        for (int k = 0; k < kMaxSections; ++k) a1_[k] = a2_[k] = b1_[k] = b2_[k] = 0;
        gain_ = 0;
        Reset();
        return;
    }
    fh = std::min(fh, edgeLimit);

    const double wl = std::tan(kPi * fl / fs), wh = std::tan(kPi * fh / fs);
    const double w0sq = wl * wh, bw = wh - wl;

    // Analogue band-pass sections: numerator bw*s, denominators from the prototype poles.
    struct Analog { double d0, d1, d2; };
    Analog sections[3];
    const std::complex<double> pole(-0.5, std::sqrt(3.0) / 2.0);
    // Real pole p = -1: s^2 + bw s + w0^2.
    sections[0] = {w0sq, bw, 1.0};
    // Complex pole: the roots of s^2 - bw p s + w0^2, each with its conjugate.
    const std::complex<double> bp = bw * pole;
    const std::complex<double> root = std::sqrt(bp * bp - 4.0 * w0sq);
    const std::complex<double> r1 = (bp + root) / 2.0, r2 = (bp - root) / 2.0;
    sections[1] = {std::norm(r1), -2.0 * r1.real(), 1.0};
    sections[2] = {std::norm(r2), -2.0 * r2.real(), 1.0};

    double gain = 1;
    for (int k = 0; k < 3; ++k) {
        const Analog& d = sections[k];
        const double u = d.d0 + d.d1 + d.d2;
        // Numerator bw*s: e0 = 0, e1 = bw, e2 = 0 -> (bw, 0, -bw) / u.
        const double n0 = bw / u, n1 = 0.0, n2 = -bw / u;
        a1_[k] = 2.0 * (d.d0 - d.d2) / u;
        a2_[k] = (d.d0 - d.d1 + d.d2) / u;
        b1_[k] = n1 / n0;
        b2_[k] = n2 / n0;
        gain *= n0;
    }
    gain_ = gain;
    Reset();
}

void CBandFilter::Reset() {
    for (int k = 0; k < kMaxSections; ++k) x1_[k] = x2_[k] = y1_[k] = y2_[k] = 0;
}

void CBandFilter::FlushTinyStates() {
    constexpr double kTiny = 1e-200;
    for (double* states : {x1_, x2_, y1_, y2_})
        for (int k = 0; k < kMaxSections; ++k)
            if (std::fabs(states[k]) < kTiny) states[k] = 0;
}

void CBandFilter::Section(int k, double* b1, double* b2, double* a1, double* a2) const {
    *b1 = b1_[k], *b2 = b2_[k], *a1 = a1_[k], *a2 = a2_[k];
}

void FilterBand(float* buf, int n, int b, double fc, double fs) { FilterBandRun(buf, n, b, fc, fs, false); }

void FilterBandReverse(float* buf, int n, int b, double fc, double fs) { FilterBandRun(buf, n, b, fc, fs, true); }

float BandFilterQ(int b) {
    return float(1.047198 / (std::pow(2.0, 1.0 / (2.0 * b)) - std::pow(2.0, -1.0 / (2.0 * b))));
}

float BandFilterPowerGain(float f, float fc, float q) {
    const double x = q * (double(f) / fc - double(fc) / f);
    return float(1.0 / (1.0 + std::pow(x, 6)));
}
