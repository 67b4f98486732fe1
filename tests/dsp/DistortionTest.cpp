// Tests of the distortion measures on synthetic spectra with known harmonic and
// intermodulation products.
#include "dsp/Distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBins = 8192;       // m: half of a 16384-point transform
constexpr float kDf = 48000.0f / 16384;

// A power spectrum of tones at whole bins: amplitude a puts power a^2 in one bin.
struct Spectrum {
    std::vector<float> p = std::vector<float>(kBins, 0.0f);
    Spectrum& Line(int bin, double amplitude) {
        p[bin] += float(amplitude * amplitude);
        return *this;
    }
    Spectrum& At(float f, double amplitude) { return Line(int(f / kDf + 0.5f), amplitude); }
    const float* data() const { return p.data(); }
};

TEST(PeakPowerNearBin, SearchWindow) {
    Spectrum s;
    EXPECT_EQ(PeakPowerNearBin(s.Line(1, 1).data(), 1, kBins), 0.0f); // k = 1 is not above w = 1
    Spectrum a;
    a.Line(3, 2);
    EXPECT_EQ(PeakPowerNearBin(a.data(), 2, kBins), 4.0f); // bins 1 .. 3
    Spectrum b;
    b.Line(4, 2);
    EXPECT_EQ(PeakPowerNearBin(b.data(), 2, kBins), 0.0f);
    Spectrum c;
    c.Line(4595, 1).Line(4606, 3);
    EXPECT_EQ(PeakPowerNearBin(c.data(), 4600, kBins), 1.0f); // 4595 .. 4605
    // The search stops at the last bin.
    Spectrum d;
    d.Line(kBins - 1, 1);
    EXPECT_EQ(PeakPowerNearBin(d.data(), kBins, kBins), 1.0f);
}

TEST(HarmonicDistortion, KnownHarmonics) {
    struct Case { std::vector<double> harmonics; double thd; };
    const Case cases[] = {
        {{}, 0.0},
        {{0.1}, 10.0},              // second harmonic of 1/100 power
        {{0.01, 0.005}, 1.118034},  // 1 % and 0.5 %
        {{0.003, 0.004, 0, 0.012}, 1.3},
    };
    for (const Case& c : cases) {
        Spectrum s;
        s.Line(100, 1.0);
        for (size_t k = 0; k < c.harmonics.size(); ++k) s.Line(100 * int(k + 2), c.harmonics[k]);
        EXPECT_NEAR(ComputeThd(s.data(), kBins, kDf, 0), c.thd, 1e-4) << c.thd;
        EXPECT_NEAR(ComputeThdAt(s.data(), kBins, kDf, 100 * kDf, 0), c.thd, 1e-4) << c.thd;
        EXPECT_NEAR(ComputeThdN(s.data(), kBins, kDf, 0, 20, 0), c.thd, 1e-4) << c.thd;
        // Relative to the total: D / (F + D).
        const double d = std::pow(c.thd / 100, 2);
        const double total = 100 * std::sqrt(d / (1 + d));
        EXPECT_NEAR(ComputeThd(s.data(), kBins, kDf, 1), total, 1e-4) << c.thd;
        EXPECT_NEAR(ComputeThdN(s.data(), kBins, kDf, 0, 20, 1), total, 1e-4) << c.thd;
    }
}

TEST(HarmonicDistortion, FundamentalSpreadAndNoise) {
    // THD+N takes the fundamental's skirt (0.6 h .. 1.4 h) as fundamental and everything else
    // from fLow up as distortion and noise; THD sees only the harmonics.
    Spectrum s;
    s.Line(1000, 1.0).Line(990, 0.1).Line(2000, 0.01).Line(3333, 0.02).Line(5, 0.5);
    const double F = 1 + 0.01, D = 0.0001 + 0.0004;
    EXPECT_NEAR(ComputeThdN(s.data(), kBins, kDf, 0, 50, 0), 100 * std::sqrt(D / F), 1e-4);
    // With fLow below bin 5, the low line counts too.
    EXPECT_NEAR(ComputeThdN(s.data(), kBins, kDf, 0, 1, 0), 100 * std::sqrt((D + 0.25) / F), 1e-4);
    EXPECT_NEAR(ComputeThd(s.data(), kBins, kDf, 0), 1.0, 1e-4); // harmonic 2 only
}

// The A-weighting magnitude of IEC 61672-1 (normalised to 1 kHz).
double AWeighting(double f) {
    const double f2 = f * f;
    return 1.2589 * 12200.0 * 12200 * f2 * f2 /
           ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12200.0 * 12200));
}

TEST(HarmonicDistortion, WeightedResidualOnly) {
    Spectrum s;
    s.Line(40, 1.0).Line(80, 0.1).Line(4000, 0.1);
    const double a80 = AWeighting(80 * kDf), a4000 = AWeighting(4000 * kDf);
    const double want = 100 * std::sqrt(0.01 * a80 * a80 + 0.01 * a4000 * a4000);
    EXPECT_NEAR(ComputeThdN(s.data(), kBins, kDf, 1, 20, 0), want, 1e-3 * want);
}

TEST(Distortion, AllZeroSpectrum) {
    Spectrum s;
    double x = -1, y = -1;
    EXPECT_EQ(ComputeThdN(s.data(), kBins, kDf, 0, 20, 0), 100);
    EXPECT_EQ(ComputeThdAt(s.data(), kBins, kDf, 1000, 0), 100);
    EXPECT_EQ(ComputeThd(s.data(), kBins, kDf, 0), 100);
    EXPECT_EQ(ComputeImd(s.data(), kBins, kDf, 250, 8000, 0), 100);
    EXPECT_EQ(ComputeImdSmpte(s.data(), kBins, kDf, 60, 7000, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = -1;
    EXPECT_EQ(ComputeImdDfd(s.data(), kBins, kDf, 13000, 14000, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    const float tones[2] = {1000, 2000};
    EXPECT_EQ(ComputeTdn(s.data(), kBins, kDf, 0, 2, tones), 1000);
    const float dim[2] = {15000, 3180};
    EXPECT_EQ(ComputeDim(s.data(), kBins, kDf, 2, dim), 0);
}

TEST(Intermodulation, SmpteDepthAndOrders) {
    // A 7 kHz carrier amplitude-modulated by 60 Hz at depth m: side bands of m/2 at H +- L,
    // and second-order side bands of q/2 at H +- 2L.
    const float L = 60 * kDf, H = 2800 * kDf; // on bins
    for (double depth : {0.001, 0.01, 0.05}) {
        Spectrum s;
        s.At(L, 4.0).At(H, 1.0).At(H - L, depth / 2).At(H + L, depth / 2).At(H - 2 * L, 0.002).At(H + 2 * L, 0.002);
        double md2 = 0, md3 = 0;
        const double result = ComputeImdSmpte(s.data(), kBins, kDf, L, H, &md2, &md3);
        EXPECT_NEAR(md2, 100 * depth, 1e-4) << depth;
        EXPECT_NEAR(md3, 100 * 0.004, 1e-4) << depth;
        EXPECT_NEAR(result, 100 * std::sqrt(depth * depth + 0.004 * 0.004), 1e-4) << depth;
        double swapped2 = 0, swapped3 = 0;
        EXPECT_EQ(ComputeImdSmpte(s.data(), kBins, kDf, H, L, &swapped2, &swapped3), result);
        EXPECT_EQ(swapped2, md2);
    }
}

TEST(Intermodulation, DifferenceFrequencyDistortion) {
    // Two equal tones of amplitude 1 at 13 and 14 kHz (on bins), a difference product of 0.01
    // and third-order products of 0.005 each.
    const float L = 4437 * kDf, H = 4779 * kDf, D = H - L;
    Spectrum s;
    s.At(L, 1).At(H, 1).At(D, 0.01).At(2 * L - H, 0.005).At(2 * H - L, 0.005);
    double dfd2 = 0, dfd3 = 0;
    const double result = ComputeImdDfd(s.data(), kBins, kDf, H, L, &dfd2, &dfd3);
    EXPECT_NEAR(dfd2, 0.5, 1e-5);
    EXPECT_NEAR(dfd3, 0.5, 1e-5);
    const double S = 0.0001 + 2 * 0.000025;
    EXPECT_NEAR(result, 100 * std::sqrt(S / (2 + S)), 1e-5);
}

TEST(Intermodulation, SumAndDifferenceProducts) {
    const float L = 86 * kDf, H = 2731 * kDf; // about 250 Hz and 8 kHz, ratio 4 in amplitude
    Spectrum s;
    s.At(L, 1.0).At(H, 0.25).At(H - L, 0.001).At(H + L, 0.001).At(H + 2 * L, 0.0005);
    const double S = 2e-6 + 0.25e-6, T = 1 + 0.0625;
    const double want = 100 * std::sqrt(S / (T + S));
    EXPECT_NEAR(ComputeImd(s.data(), kBins, kDf, L, H, 0), want, 1e-5);
    EXPECT_EQ(ComputeImd(s.data(), kBins, kDf, H, L, 0), ComputeImd(s.data(), kBins, kDf, L, H, 0));
    // With harmonics: the second harmonic of L also counts as distortion.
    s.At(2 * L, 0.002);
    EXPECT_NEAR(ComputeImd(s.data(), kBins, kDf, L, H, 1), 100 * std::sqrt((S + 4e-6) / (T + S + 4e-6)), 1e-5);

    // Tones one bin apart: H - L lies within 4 bins of DC and is not counted.
    Spectrum close;
    close.Line(1000, 1).Line(1001, 1).Line(1, 0.5).Line(2001, 0.01);
    EXPECT_NEAR(ComputeImd(close.data(), kBins, kDf, 1000 * kDf, 1001 * kDf, 0),
                100 * std::sqrt(1e-4 / (2 + 1e-4)), 1e-5);
}

TEST(MultitoneDistortion, ResidualBetweenTones) {
    const float tones[3] = {100 * kDf, 200 * kDf, 400 * kDf};
    Spectrum s;
    s.Line(100, 1).Line(200, 1).Line(400, 1);
    EXPECT_EQ(ComputeTdn(s.data(), kBins, kDf, 0, 0, tones), 100);
    s.Line(150, 0.01).Line(300, 0.02).Line(5000, 0.02);
    s.Line(1, 5).Line(kBins - 1, 5); // bins 1 and m - 1 never count
    const double want = 100 * std::sqrt((1e-4 + 4e-4 + 4e-4) / 3);
    EXPECT_NEAR(ComputeTdn(s.data(), kBins, kDf, 0, 3, tones), want, 1e-4);
    // More residual than ten times the tones: out of range.
    s.Line(3000, 6);
    EXPECT_EQ(ComputeTdn(s.data(), kBins, kDf, 0, 3, tones), 1000);
}

TEST(MultitoneDistortion, DynamicIntermodulation) {
    // The DIM signal's sine and square fundamental on bins; products |fs - k fq|.
    const float sine = 5120 * kDf, square = 1086 * kDf;
    const float tones[2] = {sine, square};
    Spectrum s;
    s.At(sine, 1.0).At(square, 3.0).At(std::fabs(sine - 5 * square), 0.003).At(std::fabs(sine - 4 * square), 0.004);
    EXPECT_NEAR(ComputeDim(s.data(), kBins, kDf, 2, tones), 0.5, 1e-4);
}

} // namespace
