// Tests of the maximum-length sequences and their deconvolution: properties of the
// sequence itself, and the deconvolution against a double-precision FFT correlation.
#include "dsp/Mls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <set>
#include <vector>

#include "DspReference.h"
#include "dsp/Random.h"

namespace {

struct Order {
    int length;  // the period asked for
    int bits;    // the register length it selects
};
// Every register length the generator knows, 8191 reached through the default.
constexpr Order kOrders[] = {{8191, 13},    {16383, 14},  {32767, 15}, {65535, 16},
                             {131071, 17}, {262143, 18}, {524287, 19}};

// Sets the generator amplitude for one test and restores the start value.
struct Amplitude {
    explicit Amplitude(float scale, float dB = 0) { SetGenAmplitude(scale, dB); }
    ~Amplitude() { SetGenAmplitude(0.25f, 0); }
};

using Complex = std::complex<double>;

std::vector<Complex> Spectrum(const std::vector<double>& x, size_t size) {
    std::vector<Complex> z(size);
    for (size_t k = 0; k < x.size(); ++k) z[k] = x[k];
    return dspref::Radix2(std::move(z), -1);
}

// Circular correlation over period L, c[n] = sum_k x[k] y[(k - n) mod L], by a
// zero-padded double-precision FFT (so that L need not be a power of two). With
// conjugate = false it is the circular convolution sum_j x[j] y[(n - j) mod L].
std::vector<double> Circular(const std::vector<double>& x, const std::vector<double>& y, bool conjugate) {
    const size_t L = x.size();
    size_t size = 1;
    while (size < 2 * L) size <<= 1;
    auto X = Spectrum(x, size);
    auto Y = Spectrum(y, size);
    for (size_t k = 0; k < size; ++k) X[k] *= conjugate ? std::conj(Y[k]) : Y[k];
    auto linear = dspref::Radix2(std::move(X), +1);
    std::vector<double> c(L);
    for (size_t n = 0; n < L; ++n)  // fold the lags that wrap around the period
        c[n] = (linear[n].real() + linear[conjugate ? size + n - L : n + L].real()) / double(size);
    return c;
}

std::vector<double> ToDouble(const std::vector<float>& v) { return {v.begin(), v.end()}; }

TEST(MlsSetup, SelectsTheOrderOfTheTable) {
    struct Case {
        int length, order, period;
    };
    for (Case c : {Case{16383, 14, 16383}, Case{32767, 15, 32767}, Case{65535, 16, 65535},
                   Case{131071, 17, 131071}, Case{262143, 18, 262143}, Case{524287, 19, 524287},
                   Case{8191, 13, 8191}, Case{0, 13, 8191}, Case{1000, 13, 8191}, Case{16384, 13, 8191}}) {
        MlsSetup(c.length);
        EXPECT_EQ(MlsOrder(), c.order) << c.length;
        EXPECT_EQ(MlsPeriod(), c.period) << c.length;
    }
}

// The defining properties of a maximum-length sequence: the register walks through
// every non-zero state once per period (so the period is exactly 2^N - 1 and no
// shorter), and the circular autocorrelation is 1 at lag 0 and -1/L everywhere else.
TEST(MlsGenerate, IsAMaximumLengthSequence) {
    Amplitude amplitude(0.25f);
    for (Order o : kOrders) {
        const int L = (1 << o.bits) - 1;
        std::vector<float> m(L + 1, 7.0f);
        MlsGenerate(o.length, m.data());
        EXPECT_EQ(m[L], 7.0f) << "wrote past one period, L=" << L;
        EXPECT_EQ(m[0], -0.25f) << "the first sample is -A, L=" << L;

        // N consecutive outputs are the register state; as a cyclic sequence every
        // non-zero N-bit word must appear exactly once.
        std::vector<bool> seen(size_t(1) << o.bits, false);
        unsigned word = 0;
        for (int k = 0; k < o.bits - 1; ++k) word = (word << 1) | (m[k] < 0);
        int distinct = 0;
        for (int k = 0; k < L; ++k) {
            ASSERT_TRUE(m[k] == 0.25f || m[k] == -0.25f) << "L=" << L << " k=" << k;
            word = ((word << 1) | (m[(k + o.bits - 1) % L] < 0)) & unsigned(L);
            if (word != 0 && !seen[word]) ++distinct;
            seen[word] = true;
        }
        EXPECT_EQ(distinct, L) << "L=" << L;

        std::vector<double> s(L);
        for (int k = 0; k < L; ++k) s[k] = m[k] / 0.25f;
        const auto r = Circular(s, s, true);
        EXPECT_NEAR(r[0] / L, 1.0, 1e-9) << "L=" << L;
        double worst = 0;
        for (int n = 1; n < L; ++n) worst = std::max(worst, std::fabs(r[n] / L + 1.0 / L));
        EXPECT_LT(worst, 1e-9) << "L=" << L;
    }
}

// Deconvolving the sequence itself gives the ideal MLS response: 1 at sample 0 and
// -1/L elsewhere. With A = 0.25 every sum is exact, so the values are exact.
TEST(MlsDeconvolve, OfTheSequenceItselfIsExact) {
    Amplitude amplitude(0.25f);
    std::vector<float> work(1 << 19);
    for (Order o : kOrders) {
        const int L = (1 << o.bits) - 1;
        std::vector<float> rec(L);
        MlsGenerate(o.length, rec.data());
        MlsDeconvolve(rec.data(), work.data(), o.length);
        EXPECT_EQ(rec[0], 1.0f) << "L=" << L;
        const float off = -1.0f / float(L);
        int wrong = 0;
        for (int k = 1; k < L; ++k) wrong += rec[k] != off;
        EXPECT_EQ(wrong, 0) << "L=" << L;
    }
}

// A recording of a period played through h deconvolves to ((L+1) h - sum(h)) / L: the
// MLS correlation differs from an impulse by its constant -1/L floor. The reference is
// the circular cross-correlation of the recording with the sequence in double
// precision; h is a decaying random response as long as the period, plus a delay.
TEST(MlsDeconvolve, MatchesTheFftCorrelationForAKnownResponse) {
    Amplitude amplitude(0.3f, -6.0f);  // an amplitude whose sums do not come out exact
    const float A = 0.3f * std::pow(10.0f, -6.0f / 20.0f);
    std::vector<float> work(1 << 19);
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (Order o : kOrders) {
        const int L = (1 << o.bits) - 1;
        const int delay = 37 * o.bits;
        std::vector<double> h(L, 0.0);
        for (int k = delay; k < L; ++k) h[k] = noise(rng) * std::exp(-double(k - delay) / (0.01 * L));
        h[delay] = 1.0;

        std::vector<float> m(L);
        MlsGenerate(o.length, m.data());
        const auto recorded = Circular(h, ToDouble(m), false);
        std::vector<float> rec(recorded.begin(), recorded.end());

        const auto correlation = Circular(ToDouble(rec), ToDouble(m), true);
        double sumH = 0;
        for (double v : h) sumH += v;

        MlsDeconvolve(rec.data(), work.data(), o.length);

        double worstCorrelation = 0, worstAnalytic = 0;
        for (int n = 0; n < L; ++n) {
            const double viaFft = correlation[n] / (double(L) * A * A);
            const double analytic = ((L + 1) * h[n] - sumH) / L;
            worstCorrelation = std::max(worstCorrelation, std::fabs(rec[n] - viaFft));
            worstAnalytic = std::max(worstAnalytic, std::fabs(rec[n] - analytic));
        }
        EXPECT_LT(worstCorrelation, 1e-5) << "L=" << L;  // h peaks at 1: relative error
        EXPECT_LT(worstAnalytic, 1e-5) << "L=" << L;
        EXPECT_EQ(std::max_element(rec.begin(), rec.end()) - rec.begin(), delay) << "L=" << L;
    }
}

// A pure delay, circularly wrapped: the peak lands at the delay, also at the last sample.
TEST(MlsDeconvolve, CircularDelayMovesThePeak) {
    Amplitude amplitude(0.25f);
    std::vector<float> work(1 << 14);
    const int L = 16383;
    std::vector<float> m(L), rec(L);
    MlsGenerate(L, m.data());
    for (int d : {0, 1, 13, 14, 300, 8191, L - 1}) {
        for (int k = 0; k < L; ++k) rec[(k + d) % L] = m[k];
        MlsDeconvolve(rec.data(), work.data(), L);
        EXPECT_EQ(rec[d], 1.0f) << "d=" << d;
        EXPECT_EQ(rec[(d + 1) % L], -1.0f / L) << "d=" << d;
        EXPECT_EQ(std::max_element(rec.begin(), rec.end()) - rec.begin(), d);
    }
}

// The deconvolution divides by the amplitude of the last generated sequence, whatever
// sequence was generated in between, and restarts its own register every time.
TEST(MlsDeconvolve, UsesTheAmplitudeOfTheLastGeneration) {
    std::vector<float> work(1 << 15);
    std::vector<float> m(16383), rec(16383), other(32767);
    {
        Amplitude amplitude(0.5f);
        MlsGenerate(16383, m.data());
    }
    {
        Amplitude amplitude(0.125f);
        MlsGenerate(32767, other.data());  // leaves the register and the order elsewhere
    }
    rec = m;
    MlsDeconvolve(rec.data(), work.data(), 16383);
    EXPECT_EQ(rec[0], 4.0f);  // recorded at 0.5, divided by 0.125
    EXPECT_EQ(rec[1], -4.0f / 16383);
}

}  // namespace
