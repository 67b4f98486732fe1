// Tests of the spectrum toolbox against analytic spectra and direct sums.
#include "dsp/SpectrumUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <complex>
#include <vector>

#include "DspReference.h"
#include "dsp/Fft.h"

namespace {

using dspref::kPi;

// Packed spectrum (negative exponent, 1/n) of an impulse of height 1 at sample d,
// written from the formula e^(-2 pi i k d / n) / n.
std::vector<float> DelaySpectrum(int n, double d) {
    std::vector<float> S(n);
    S[0] = float(1.0 / n);
    S[1] = float(std::cos(kPi * d) / n);
    for (int k = 1; k < n / 2; ++k) {
        S[2 * k] = float(std::cos(2 * kPi * k * d / n) / n);
        S[2 * k + 1] = float(-std::sin(2 * kPi * k * d / n) / n);
    }
    return S;
}

// Packed spectrum of the samples 1, -0.5 (a zero inside the unit circle: minimum phase).
std::vector<float> MinimumPhaseExample(int n) {
    std::vector<float> S(n);
    S[0] = 0.5f / n;
    S[1] = 1.5f / n;
    for (int k = 1; k < n / 2; ++k) {
        const double w = 2 * kPi * k / n;
        S[2 * k] = float((1 - 0.5 * std::cos(w)) / n);
        S[2 * k + 1] = float(0.5 * std::sin(w) / n);
    }
    return S;
}

TEST(SpectrumUtils, PowersOfTwo) {
    struct Case { unsigned x; int prev, next, above; };
    for (Case c : {Case{1024, 512, 1024, 2048}, Case{1000, 512, 1024, 1024}, Case{1, 0, 1, 2}, Case{0, 0, 1, 1},
                   Case{3, 2, 4, 4}})
        EXPECT_EQ(std::vector<int>({PrevPow2(c.x), NextPow2(c.x), NextPow2Above(c.x)}),
                  std::vector<int>({c.prev, c.next, c.above}))
            << c.x;
    struct Log { int x, log; };
    for (Log c : {Log{0, 0}, Log{1, 0}, Log{1023, 9}, Log{1024, 10}, Log{-5, 2}}) EXPECT_EQ(IntLog2(c.x), c.log) << c.x;
    for (int x : {2, 4, 1 << 19}) EXPECT_EQ(IsPow2(x), 1) << x;
    for (int x : {1, 0, -4, 6, 1000}) EXPECT_EQ(IsPow2(x), 0) << x;
}

TEST(SpectrumUtils, SmallArrayFunctions) {
    std::vector<float> x = {1, 2, 3, 6};
    EXPECT_DOUBLE_EQ(SumOfSquares(x.data(), 4), 50.0);
    EXPECT_DOUBLE_EQ(MeanSquare(x.data(), 4), 12.5);
    EXPECT_EQ(MeanSquare(x.data(), 0), 0.0);
    RemoveDcOffset(x.data(), 4);
    EXPECT_EQ(x, std::vector<float>({-2, -1, 0, 3}));
    RemoveDcOffset(x.data(), 0);
    EXPECT_EQ(x, std::vector<float>({-2, -1, 0, 3}));

    std::vector<float> grid(4);
    LogFrequencyGrid(4, grid.data(), 10, 10000);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(grid[i], std::pow(10.0, i + 1), 1e-5 * std::pow(10.0, i + 1)) << i;
}

TEST(SpectrumUtils, UnwrapThresholdsDiffer) {
    struct Case { std::vector<float> in, out; };
    const float twoPi = 6.2831855f;
    for (const Case& c : {Case{{9, 3.0f, -3.0f, -2.9f}, {3.0f, 3.0f, -3.0f + twoPi, -2.9f + twoPi}},
                          Case{{9, -3.0f, 3.0f}, {-3.0f, -3.0f, 3.0f - twoPi}},
                          Case{{0, 0.0f, 3.3f}, {0.0f, 0.0f, 3.3f}},            // a rise of 3.3 is kept
                          Case{{0, 0.0f, -3.3f}, {0.0f, 0.0f, -3.3f + twoPi}}}) {  // a fall of 3.3 is not
        auto phase = c.in;
        UnwrapPhase(int(phase.size()), phase.data());
        for (size_t i = 0; i < phase.size(); ++i) EXPECT_FLOAT_EQ(phase[i], c.out[i]) << i;
    }
}

TEST(SpectrumUtils, MagnitudePowerPhaseAndNormalise) {
    const int n = 64;
    auto S = DelaySpectrum(n, 3);
    S[2 * 5] = S[2 * 5 + 1] = 0;  // one empty bin
    std::vector<float> mag(n / 2), pow(n / 2), phase(n / 2), delayed(n / 2);
    MagnitudeSpectrum(n, S.data(), mag.data());
    PowerSpectrum(n, S.data(), pow.data(), 1e-20f);
    PhaseSpectrum(n, S.data(), phase.data());
    PhaseSpectrumDelay(n, S.data(), delayed.data(), 48000, float(3 / 48.0));  // 3 samples in ms
    EXPECT_EQ(mag[0], 0.0f);
    EXPECT_EQ(pow[0], 0.0f);
    EXPECT_EQ(phase[0], 0.0f);
    EXPECT_EQ(pow[5], 1e-20f);
    for (int k = 1; k < n / 2; ++k) {
        if (k == 5) continue;
        EXPECT_NEAR(mag[k], 1.0 / n, 1e-8) << k;
        EXPECT_NEAR(pow[k], 1.0 / (n * n), 1e-9) << k;
        EXPECT_NEAR(std::remainder(phase[k] + 2 * kPi * k * 3 / n, 2 * kPi), 0, 1e-5) << k;
        EXPECT_NEAR(delayed[k], 0, 1e-5) << k;  // the delay removed leaves no phase
    }
    std::vector<float> same(n / 2);
    PhaseSpectrumDelay(n, S.data(), same.data(), 48000, 0);
    EXPECT_EQ(same, phase);

    std::vector<float> zero(n, 0.0f), floor(n / 2);
    PowerSpectrum(n, zero.data(), floor.data(), 1e-20f);
    EXPECT_EQ(floor[0], 0.0f);
    for (int k = 1; k < n / 2; ++k) EXPECT_EQ(floor[k], 1e-20f);

    auto N = S;
    NormalizeSpectrumMagnitude(n, N.data());
    EXPECT_EQ(N[0], 0.0f);
    EXPECT_EQ(N[1], 1.0f);
    EXPECT_EQ(N[10], 0.0f);
    EXPECT_EQ(N[11], 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        if (k == 5) continue;
        EXPECT_NEAR(std::hypot(N[2 * k], N[2 * k + 1]), 1.0, 1e-6) << k;
        EXPECT_NEAR(std::atan2(N[2 * k + 1], N[2 * k]), std::atan2(S[2 * k + 1], S[2 * k]), 1e-6) << k;
    }
}

TEST(SpectrumUtils, MinimumAndExcessPhase) {
    const int n = 1024, m = n / 2;
    const auto S = MinimumPhaseExample(n);
    std::vector<float> minimum(m);
    MinimumPhase(n, S.data(), minimum.data());
    for (int k = 1; k < m; ++k) {
        const double w = 2 * kPi * k / n;
        // Bin 0 borrows the log magnitude of bin 1, which costs a few 1e-5 near DC.
        ASSERT_NEAR(minimum[k], std::atan2(0.5 * std::sin(w), 1 - 0.5 * std::cos(w)), 1e-4) << k;
    }
    // Delaying a minimum-phase response by 7 samples leaves an excess phase of -w*7.
    std::vector<float> delayed(n);
    delayed[0] = S[0];
    delayed[1] = -S[1];  // e^(-i pi 7) at half the rate
    for (int k = 1; k < m; ++k) {
        const std::complex<double> v = std::complex<double>(S[2 * k], S[2 * k + 1]) * std::polar(1.0, -2 * kPi * k * 7 / n);
        delayed[2 * k] = float(v.real());
        delayed[2 * k + 1] = float(v.imag());
    }
    std::vector<float> excess(m);
    PhaseSpectrum(n, delayed.data(), excess.data());
    ExcessPhase(n, delayed.data(), excess.data());
    std::vector<float> excessDelay(m);
    ExcessGroupDelay(n, 48000, delayed.data(), excessDelay.data());
    for (int k = 1; k < m; ++k) {
        ASSERT_NEAR(excess[k] - excess[1], -2 * kPi * (k - 1) * 7 / n, 1e-3) << k;
        ASSERT_NEAR(excessDelay[k], 7 / 48000.0, k < 3 ? 2e-7 : 1e-8) << k;  // near DC: see above
    }
}

TEST(SpectrumUtils, GroupDelayOfAPureDelay) {
    const int n = 1024, m = n / 2;
    const float fs = 44100;
    for (double d : {10.0, 2.5}) {
        const auto S = DelaySpectrum(n, d);
        std::vector<float> delay(m);
        GroupDelay(n, fs, S.data(), delay.data());
        EXPECT_EQ(delay[0], 0.0f);
        for (int k = 1; k < m; ++k) ASSERT_NEAR(delay[k], d / fs, 1e-8) << d << " " << k;

        std::vector<float> phase(m), fromPhase(m);
        PhaseSpectrum(n, S.data(), phase.data());
        UnwrapPhase(m, phase.data());
        GroupDelayFromPhase(m, fs, phase.data(), fromPhase.data());
        EXPECT_EQ(fromPhase, delay);
    }
    // Time weighting: the response without its DC value (the impulse at 10 minus 1/n),
    // weighted by t e^(-2t/n); T = its transform, then Re(T conj S) / |S|^2.
    const auto S = DelaySpectrum(n, 10);
    std::vector<float> weighted(n);
    GroupDelayTimeWeighted(n, fs, S.data(), weighted.data());
    std::vector<std::complex<double>> h(n);
    for (int i = 0; i < n; ++i) h[i] = ((i == 10 ? 1.0 : 0.0) - 1.0 / n) * (i / double(fs)) * std::exp(-2.0 * i / n);
    const auto T = dspref::Radix2(h, -1);
    EXPECT_EQ(weighted[0], 0.0f);
    for (int k = 1; k < m; ++k) {
        const std::complex<double> Sk(S[2 * k], S[2 * k + 1]);
        const double want = (T[k] / double(n) * std::conj(Sk)).real() / std::norm(Sk);
        ASSERT_NEAR(weighted[k], want, 1e-4 * std::fabs(want) + 1e-9) << k;
    }
    EXPECT_NEAR(weighted[m / 2], 10 / fs * std::exp(-20.0 / n), 2e-5);  // far from DC: the impulse alone
}

TEST(SpectrumUtils, PowerAveragingRules) {
    const int n = 8;
    auto spectrumOfPower = [n](float p) {
        std::vector<float> S(n, 0.0f);
        for (int k = 1; k < n / 2; ++k) S[2 * k] = std::sqrt(p);
        return S;
    };
    struct Case { void (*average)(int, int, const float*, float*, float); float result; };
    for (Case c : {Case{AveragePowerSpectrum, 6}, Case{PeakHoldPowerSpectrum, 9}, Case{AccumulatePowerSpectrum, 18}}) {
        std::vector<float> out(n / 2, -1.0f);
        float powers[3] = {3, 6, 9};
        for (int k = 1; k <= 3; ++k) c.average(k, n, spectrumOfPower(powers[k - 1]).data(), out.data(), 1e-20f);
        EXPECT_EQ(out[0], 0.0f);
        for (int b = 1; b < n / 2; ++b) EXPECT_NEAR(out[b], c.result, 1e-5) << c.result;
    }
}

// Bins whose squares pass the float range (above 1.8e19), and infinite ones, give powers and
// cross terms held at the largest float by every averaging, never an infinity or a NaN (an
// infinite part times a zero one is 0).
TEST(SpectrumUtils, HugeAndInfiniteBinsAverageToFiniteValues) {
    const int n = 8;
    const float top = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    for (const float part : {1e20f, 3e38f, top, inf}) {
        SCOPED_TRACE(part);
        std::vector<float> S(n, 0.0f), Z(n, 0.0f);
        for (int k = 1; k < n / 2; ++k) {
            S[2 * k] = part;
            Z[2 * k + 1] = part;  // a quarter turn: S times the conjugate of Z has a zero part
        }
        for (auto average : {AveragePowerSpectrum, PeakHoldPowerSpectrum, AccumulatePowerSpectrum}) {
            std::vector<float> out(n / 2, 0.0f);
            for (int k = 1; k <= 3; ++k) average(k, n, S.data(), out.data(), 1e-20f);
            for (int b = 1; b < n / 2; ++b) EXPECT_EQ(out[b], top) << "bin " << b;
        }
        for (auto cross : {AverageCrossSpectrum, AccumulateCrossSpectrum}) {
            std::vector<float> out(n, 0.0f);
            for (int k = 1; k <= 3; ++k) cross(k, n, S.data(), Z.data(), out.data());
            for (int b = 1; b < n / 2; ++b) {
                EXPECT_EQ(out[2 * b], 0.0f) << "bin " << b;
                EXPECT_EQ(out[2 * b + 1], top) << "bin " << b;
            }
        }
    }
}

// Finite bins whose squares pass the float range (from 1.84e19 up to the largest float), and
// quotients whose products pass it on the way (3e38 / 1e4): magnitudes and quotients come out
// as the complex numbers give them, a result past the float range held at the largest float of
// its sign, never an infinity or a NaN. A bin of ordinary size keeps its ordinary quotient, and
// one whose square falls below the normal floats its magnitude.
TEST(SpectrumUtils, HugeFiniteBinsGiveMagnitudesAndQuotientsWithinTheFloatRange) {
    const float top = std::numeric_limits<float>::max();
    using C = std::complex<double>;
    struct Case { const char* name; C num, den; };
    const Case cases[] = {
        {"squares past the range", {2e20, 0}, {1e20, 0}},
        {"a quarter turn", {1e20, 0}, {0, 1e20}},
        {"just past the square root of the range", {1.84e19, 1.84e19}, {1.84e19, 0}},
        {"largest floats", {top, top}, {top, -top}},
        {"a product past the range, the quotient inside", {3e38, 0}, {1e4, 0}},
        {"a quotient past the range", {3e38, -3e38}, {1e-4, 0}},
        {"ordinary bins", {3, 4}, {1, 2}},
        {"a bin whose square leaves the normal floats", {3e-25, 4e-25}, {1, 0}},
    };
    auto held = [top](double x) { return std::clamp(x, -double(top), double(top)); };
    const int n = 8, m = n / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> num(n), den(n);
        for (int k = 0; k < m; ++k) {  // DC and half rate take the real parts
            num[2 * k] = float(c.num.real());
            num[2 * k + 1] = k == 0 ? float(c.num.real()) : float(c.num.imag());
            den[2 * k] = float(c.den.real());
            den[2 * k + 1] = k == 0 ? float(c.den.real()) : float(c.den.imag());
        }
        const C numBin(num[2], num[3]), denBin(den[2], den[3]);
        const C quotient = numBin / denBin;
        auto expectBins = [&](const std::vector<float>& out, C want, const char* what) {
            for (int k = 1; k < m; ++k) {
                ASSERT_TRUE(std::isfinite(out[2 * k]) && std::isfinite(out[2 * k + 1])) << what << " bin " << k;
                EXPECT_NEAR(out[2 * k], held(want.real()), 1e-6 * std::abs(want)) << what << " bin " << k;
                EXPECT_NEAR(out[2 * k + 1], held(want.imag()), 1e-6 * std::abs(want)) << what << " bin " << k;
            }
        };

        std::vector<float> magnitude(m);
        MagnitudeSpectrum(n, num.data(), magnitude.data());
        for (int k = 1; k < m; ++k)
            EXPECT_NEAR(magnitude[k], held(std::abs(numBin)), 1e-6 * std::abs(numBin)) << "magnitude bin " << k;

        std::vector<float> divided(n);
        DivideSpectra(n, den.data(), num.data(), divided.data(), 1e-20f);
        expectBins(divided, quotient, "DivideSpectra");
        EXPECT_EQ(divided[1], divided[2 * (m - 1)]);

        std::vector<float> spectrumQuotient(n);
        SpectrumQuotient(n, num.data(), den.data(), spectrumQuotient.data());
        expectBins(spectrumQuotient, quotient, "SpectrumQuotient");
        if (den[0] != 0)
            EXPECT_NEAR(spectrumQuotient[0], held(double(num[0]) / den[0]), 1e-6 * std::abs(double(num[0]) / den[0]));

        std::vector<float> transfer(n);
        AccumulateTransferFunction(1, n, den.data(), num.data(), transfer.data());
        expectBins(transfer, quotient, "transfer, one block");
        AccumulateTransferFunction(2, n, den.data(), num.data(), transfer.data());
        expectBins(transfer, 2.0 * quotient, "transfer, two blocks");
    }
}

TEST(SpectrumUtils, CrossSpectraAndDivision) {
    const int n = 16, m = n / 2;
    auto a = dspref::RandomSignal(n, 21), b = dspref::RandomSignal(n, 22);
    auto A = a, B = b;
    RealFft(A.data(), n);
    RealFft(B.data(), n);
    auto bin = [](const std::vector<float>& s, int k) { return std::complex<double>(s[2 * k], s[2 * k + 1]); };

    std::vector<float> cross(n), mean(n), sum(n), transfer(n);
    CrossSpectrum(n, A.data(), B.data(), cross.data());
    EXPECT_FLOAT_EQ(cross[0], A[0] * B[0]);
    EXPECT_FLOAT_EQ(cross[1], A[1] * B[1]);
    AverageCrossSpectrum(1, n, A.data(), B.data(), mean.data());
    AverageCrossSpectrum(2, n, B.data(), A.data(), mean.data());  // mean of conj(A)B and conj(B)A: real
    AccumulateCrossSpectrum(1, n, A.data(), B.data(), sum.data());
    AccumulateCrossSpectrum(2, n, A.data(), B.data(), sum.data());
    AccumulateTransferFunction(1, n, A.data(), B.data(), transfer.data());
    for (int k = 1; k < m; ++k) {
        const auto want = std::conj(bin(A, k)) * bin(B, k);
        EXPECT_NEAR(std::abs(bin(cross, k) - want), 0, 1e-7) << k;
        EXPECT_NEAR(mean[2 * k], want.real(), 1e-7) << k;
        EXPECT_NEAR(mean[2 * k + 1], 0, 1e-7) << k;
        EXPECT_NEAR(std::abs(bin(sum, k) - 2.0 * want), 0, 1e-7) << k;
        EXPECT_NEAR(std::abs(bin(transfer, k) - bin(B, k) / bin(A, k)), 0, 1e-4 * std::abs(bin(B, k) / bin(A, k)))
            << k;
    }
    EXPECT_EQ(sum[0], 0.0f);
    EXPECT_EQ(sum[1], sum[2 * (m - 1)]);
    EXPECT_EQ(transfer[0], 0.0f);
    EXPECT_EQ(transfer[1], transfer[2 * (m - 1)]);

    // A spectrum divided by itself is 1; a zero denominator bin gives 0; in place works.
    auto num = A;
    auto den = A;
    den[6] = den[7] = 0;
    DivideSpectra(n, den.data(), num.data(), num.data(), 1e-20f);
    EXPECT_EQ(num[0], 0.0f);
    EXPECT_FLOAT_EQ(num[1], 1.0f);
    for (int k = 1; k < m; ++k) {
        EXPECT_NEAR(num[2 * k], k == 3 ? 0.0 : 1.0, 1e-5) << k;
        EXPECT_NEAR(num[2 * k + 1], 0.0, 1e-5) << k;
    }
    std::vector<float> quotient(n, 5.0f), zeroDen(n, 0.0f);
    SpectrumQuotient(n, B.data(), A.data(), quotient.data());
    EXPECT_FLOAT_EQ(quotient[0], B[0] / A[0]);
    EXPECT_FLOAT_EQ(quotient[1], B[1] / A[1]);
    for (int k = 1; k < m; ++k)
        EXPECT_NEAR(std::abs(bin(quotient, k) - bin(B, k) / bin(A, k)), 0, 1e-4 * std::abs(bin(B, k) / bin(A, k)));
    std::fill(quotient.begin(), quotient.end(), 5.0f);
    SpectrumQuotient(n, B.data(), zeroDen.data(), quotient.data());
    EXPECT_EQ(quotient[0], 5.0f);  // real parts divided only by a non-zero divisor
    EXPECT_EQ(quotient[1], 5.0f);
}

TEST(SpectrumUtils, CircularCorrelationsMatchDirectSums) {
    const int n = 256;
    const auto a = dspref::RandomSignal(n, 31);
    std::vector<float> b(n);
    for (int j = 0; j < n; ++j) b[j] = a[(j - 5 + n) % n];  // b lags a by 5 samples

    auto aa = a, bb = b;
    std::vector<float> cross(n), autoc(n);
    CrossCorrelation(n, aa.data(), bb.data(), cross.data());
    auto x = a;
    Autocorrelation(n, x.data(), autoc.data());
    int peak = 0;
    for (int t = 0; t < n; ++t) {
        double wantCross = 0, wantAuto = 0;
        for (int j = 0; j < n; ++j) {
            wantCross += double(a[j]) * b[(j + t) % n];
            wantAuto += double(a[j]) * a[(j + t) % n];
        }
        ASSERT_NEAR(cross[t], wantCross, 1e-4) << t;
        ASSERT_NEAR(autoc[t], wantAuto, 1e-4) << t;
        if (cross[t] > cross[peak]) peak = t;
    }
    EXPECT_EQ(peak, 5);
    auto transformed = a;
    RealFft(transformed.data(), n);
    EXPECT_EQ(x, transformed);  // the input is left transformed
}

TEST(SpectrumUtils, WeightedPowerSum) {
    std::vector<float> P(101, 0.0f);
    P[0] = 100;  // bin 0 never counts
    P[10] = 1;   // 1 kHz at df = 100 Hz
    P[1] = 2;    // 100 Hz
    EXPECT_DOUBLE_EQ(WeightedPowerSum(P.data(), 101, 100, 0), 3.0);
    // 1 kHz is 0 dB in every weighting; 100 Hz is -19.1 dB (A), -5.6 dB (B), -0.3 dB (C).
    struct Case { int type; double db100; };
    for (Case c : {Case{1, -19.1}, Case{2, -5.6}, Case{3, -0.3}})
        EXPECT_NEAR(WeightedPowerSum(P.data(), 101, 100, c.type), 1 + 2 * std::pow(10.0, c.db100 / 10), 0.01) << c.type;
    EXPECT_EQ(WeightedPowerSum(P.data(), 1, 100, 1), 0.0);
}

}  // namespace
