// Tests of the recursive filter design against reference designs (fixtures from the committed script) and analytic properties.
#include "dsp/IirDesign.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FilterFixtures.h"

namespace {


std::complex<double> StoreResponse(double f, double fs) {
    const IirSectionStore& s = GetIirSections();
    std::complex<double> h = 1.0;
    for (int k = 0; k < s.count; ++k)
        h *= filterref::Section(s.num[k][0], s.num[k][1], s.num[k][2], s.den[k][1], s.den[k][2], f, fs);
    return h;
}

double StoreGain(double f, double fs) { return std::abs(StoreResponse(f, fs)); }

std::vector<float> Sine(double f, double fs, int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(std::sin(2 * kPi * f * i / fs));
    return x;
}

TEST(IirDesign, MatchesReferenceDesigns) {
    const auto blocks = filterref::ReadResponses(KELVO_FIXTURE_DIR "/iir_reference_responses.txt");
    ASSERT_EQ(blocks.size(), 19u);
    for (const auto& b : blocks) {
        const std::string& proto = b.header[1];
        const std::string& band = b.header[2];
        const int order = std::stoi(b.header[3]);
        const float fs = std::stof(b.header[8]);
        IirDesign(order, band.c_str(), proto.c_str(), std::stof(b.header[4]), std::stof(b.header[5]),
                  std::stof(b.header[6]), std::stof(b.header[7]), 1.0f / fs);
        for (size_t i = 0; i < b.freq.size(); ++i) {
            const double want = b.db[i];
            const double got = filterref::Db(StoreGain(b.freq[i], fs));
            // 1e-3 dB, plus what rounding the reference's own sections to float moves it by
            // (narrow low bands and deep stop bands; our sections are paired differently), and
            // 0.05 dB more below -60 dB, beside the zeros of a Chebyshev II stop band.
            const double tolerance = 1e-3 + 3 * b.extra[i] + (want < -60 ? 0.05 : 0);
            EXPECT_NEAR(got, want, tolerance)
                << proto << " " << band << " order " << order << " at " << b.freq[i] << " Hz";
        }
    }
}

TEST(IirDesign, SecondOrderLowpassFiltersDcAndCorner) {
    IirDesign(2, "LP", "BU", 0, 0, 0, 1000, 1 / 48000.0f);
    std::vector<float> ones(4800, 1.0f);
    IirFilterForward(ones.data(), int(ones.size()));
    EXPECT_NEAR(ones.back(), 1.0f, 1e-5f);

    std::vector<float> x = Sine(1000, 48000, 9600);
    IirFilterForward(x.data(), int(x.size()));
    EXPECT_NEAR(filterref::SineAmplitude(x, 1000, 48000, 4800), 1 / std::sqrt(2.0), 1e-4);
}

TEST(IirDesign, FirstOrderLowpassNumeratorIsOneTwoOne) {
    IirDesign(1, "LP", "BU", 0, 0, 0, 2000, 1 / 48000.0f);
    const IirSectionStore& s = GetIirSections();
    ASSERT_EQ(s.count, 1);
    EXPECT_NEAR(s.num[0][1] / s.num[0][0], 2.0f, 1e-5f);
    EXPECT_NEAR(s.num[0][2] / s.num[0][0], 1.0f, 1e-5f);
}

TEST(IirDesign, BandpassAndBandstopCentreAndEdges) {
    const double fs = 48000;
    IirDesign(3, "BP", "BU", 0, 0, 500, 2000, float(1 / fs));
    // The digital centre is the geometric mean of the warped corners, unwarped.
    const double centre = std::atan(std::sqrt(std::tan(kPi * 500 / fs) * std::tan(kPi * 2000 / fs))) * fs / kPi;
    EXPECT_NEAR(StoreGain(centre, fs), 1.0, 1e-5);
    EXPECT_NEAR(StoreGain(500, fs), 1 / std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(StoreGain(2000, fs), 1 / std::sqrt(2.0), 1e-5);
    EXPECT_LT(StoreGain(0, fs), 1e-6);
    EXPECT_LT(StoreGain(fs / 2, fs), 1e-6);

    // Chebyshev I of even order: the dc value is 1/sqrt(1 + eps^2), and a band-stop keeps it at DC.
    const double wr = 1.5, eps = std::sqrt(100.0 - 1) / std::cosh(4 * std::acosh(wr));
    IirDesign(4, "BR", "C1", 10, 0.5f, 500, 2000, float(1 / fs));
    // (1 + a1 + a2 cancels to about 1e-3 here, so float sections hold about 1e-4.)
    EXPECT_NEAR(StoreGain(0, fs), 1 / std::sqrt(1 + eps * eps), 1e-4);
}

TEST(IirDesign, ChebyshevDcGainsAndStopBandEdge) {
    const double fs = 48000;
    struct Case { const char* proto; int order; double dcGain; };
    const double wr = 1.5;
    const double eps4 = std::sqrt(99.0) / std::cosh(4 * std::acosh(wr));
    for (Case c : {Case{"C1", 4, 1 / std::sqrt(1 + eps4 * eps4)}, Case{"C1", 5, 1.0}, Case{"C2", 4, 1.0},
                   Case{"C2", 5, 1.0}}) {
        IirDesign(c.order, "LP", c.proto, 10, 0.5f, 0, 1000, float(1 / fs));
        EXPECT_NEAR(StoreGain(0, fs), c.dcGain, 1e-5) << c.proto << c.order;
        // 1/a = 0.1 at 1.5 times the warped corner (1497.3 Hz once unwarped).
        const double stopEdge = std::atan(wr * std::tan(kPi * 1000 / fs)) * fs / kPi;
        EXPECT_NEAR(StoreGain(stopEdge, fs), 0.1, 1e-4) << c.proto << c.order;
    }
}

TEST(IirDesign, ZeroPhaseKeepsASymmetricPulseSymmetric) {
    IirDesign(4, "BP", "BU", 0, 0, 1000, 3000, 1 / 48000.0f);
    std::vector<float> x(4001, 0.0f);
    const int centre = 2000;
    for (int k = -3; k <= 3; ++k) x[centre + k] = float(4 - std::abs(k));
    IirFilterZeroPhase(x.data(), int(x.size()), 1);
    double peak = 0;
    for (float v : x) peak = std::max(peak, double(std::fabs(v)));
    for (int k = 1; k < 300; ++k) ASSERT_NEAR(x[centre + k], x[centre - k], 1e-4 * peak) << k;

    // zeroPhase = 0 is a forward pass only: the output is no longer symmetric.
    std::vector<float> y(4001, 0.0f);
    y[centre] = 1;
    IirFilterZeroPhase(y.data(), int(y.size()), 0);
    EXPECT_EQ(y[centre - 1], 0.0f);
    EXPECT_NE(y[centre + 1], 0.0f);
}

TEST(IirDesign, BackwardPassIsTheTimeMirrorOfTheForwardPass) {
    IirDesign(3, "HP", "BE", 0, 0, 300, 0, 1 / 44100.0f);
    std::vector<float> forward(1000, 0.0f), backward(1000, 0.0f);
    forward[10] = 1, backward[989] = 1;
    IirFilterForward(forward.data(), 1000);
    IirFilterBackward(backward.data(), 1000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(forward[i], backward[999 - i]) << i;

    float untouched[2] = {0.5f, -0.5f};
    IirFilterForward(untouched, 0);
    IirFilterZeroPhase(untouched, -1, 1);
    EXPECT_EQ(untouched[0], 0.5f);
    EXPECT_EQ(untouched[1], -0.5f);
}

TEST(FilterBandIir, OctaveEdgesAndCornerGains) {
    struct Case { int order; double fl, fh; };
    for (Case c : {Case{4, 713.15, 1402.22}, Case{5, 710.98, 1406.51}}) {
        float fl, fh;
        BandIirEdges(c.order, 1, 1000, &fl, &fh);
        EXPECT_NEAR(fl, c.fl, 0.01) << c.order;
        EXPECT_NEAR(fh, c.fh, 0.01) << c.order;
        // Computed from K = (pi/2N)/sin(pi/2N): the -3 dB band is (f2 - f1)/K wide.
        const double theta = kPi / (2 * c.order), K = theta / std::sin(theta);
        EXPECT_NEAR(double(fh) - fl, 1000 * (std::sqrt(2.0) - 1 / std::sqrt(2.0)) / K, 0.02);
        EXPECT_NEAR(double(fl) * fh, 1e6, 1.0);

        std::vector<float> x = Sine(fh, 48000, 48000);
        FilterBandIir(x.data(), int(x.size()), c.order, 1, 1000, 48000);
        EXPECT_NEAR(StoreGain(fl, 48000), 1 / std::sqrt(2.0), 1e-4) << c.order;
        EXPECT_NEAR(StoreGain(fh, 48000), 1 / std::sqrt(2.0), 1e-4) << c.order;
    }
}

TEST(FilterBandIir, FiltersTheBufferWithTheDesignedResponse) {
    // A third-octave band at 500 Hz, order 5: the sine at each frequency comes out scaled by
    // the designed gain, forward and backward alike.
    for (double f : {400.0, 500.0, 630.0, 1000.0}) {
        const double fs = 48000;
        std::vector<float> x = Sine(f, fs, 96000), y = x;
        FilterBandIir(x.data(), int(x.size()), 5, 3, 500, float(fs));
        const double want = StoreGain(f, fs);
        EXPECT_NEAR(filterref::SineAmplitude(x, f, fs, 48000), want, 2e-4) << f;
        FilterBandIirBackward(y.data(), int(y.size()), 5, 3, 500, float(fs));
        std::vector<float> head(y.begin(), y.begin() + 48000);
        EXPECT_NEAR(filterref::SineAmplitude(head, f, fs, 0), want, 2e-4) << f;
    }
}

} // namespace
