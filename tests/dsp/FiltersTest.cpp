// Tests of the cookbook biquad, the Kaiser low-pass FIR designs and the Hilbert transformer.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "DspReference.h"
#include "dsp/Biquad.h"
#include "dsp/FirFilter.h"

namespace {

// Response of the designed section at f, from its coefficients.
std::complex<double> Response(const CBiquad& q, double f, double fs) {
    const std::complex<double> z1 = std::polar(1.0, -2 * dspref::kPi * f / fs), z2 = z1 * z1;
    return (double(q.b0) + double(q.b1) * z1 + double(q.b2) * z2) / (double(q.a0) + double(q.a1) * z1 + double(q.a2) * z2);
}

double Db(std::complex<double> h) {
    return 20 * std::log10(std::abs(h));
}

TEST(Biquad, CookbookIdentities) {
    struct Case { float gainDb, f0, bw, fs; };
    for (Case c : {Case{6, 1000, 1, 48000}, Case{-12, 250, 0.3f, 44100}, Case{9, 8000, 2, 96000}}) {
        CBiquad q;
        q.Design(4, c.gainDb, c.f0, c.bw, c.fs);  // peaking: the full gain at f0, 0 dB far away
        EXPECT_NEAR(Db(Response(q, c.f0, c.fs)), c.gainDb, 0.01) << c.f0;
        EXPECT_NEAR(Db(Response(q, 0, c.fs)), 0, 0.05) << c.f0;
        q.Design(5, c.gainDb, c.f0, c.bw, c.fs);  // low shelf: half the gain at f0, all of it at DC
        EXPECT_NEAR(Db(Response(q, c.f0, c.fs)), c.gainDb / 2, 0.01) << c.f0;
        EXPECT_NEAR(Db(Response(q, 0, c.fs)), c.gainDb, 0.01) << c.f0;
        q.Design(6, c.gainDb, c.f0, c.bw, c.fs);  // high shelf: half at f0, all at half the rate
        EXPECT_NEAR(Db(Response(q, c.f0, c.fs)), c.gainDb / 2, 0.01) << c.f0;
        EXPECT_NEAR(Db(Response(q, c.fs / 2, c.fs)), c.gainDb, 0.01) << c.f0;
        q.Design(2, 0, c.f0, c.bw, c.fs);  // band-pass: 0 dB peak at f0
        EXPECT_NEAR(Db(Response(q, c.f0, c.fs)), 0, 0.01) << c.f0;
        q.Design(3, 0, c.f0, c.bw, c.fs);  // notch: a zero at f0, unity at DC
        EXPECT_LT(std::abs(Response(q, c.f0, c.fs)), 1e-3) << c.f0;
        EXPECT_NEAR(std::abs(Response(q, 0, c.fs)), 1, 1e-4) << c.f0;
        q.Design(0, 0, c.f0, c.bw, c.fs);  // low-pass: unity at DC, a double zero at fs/2
        EXPECT_NEAR(std::abs(Response(q, 0, c.fs)), 1, 1e-4) << c.f0;
        EXPECT_LT(std::abs(Response(q, c.fs / 2, c.fs)), 1e-6) << c.f0;
        q.Design(1, 0, c.f0, c.bw, c.fs);  // high-pass: the mirror image
        EXPECT_LT(std::abs(Response(q, 0, c.fs)), 1e-6) << c.f0;
        EXPECT_NEAR(std::abs(Response(q, c.fs / 2, c.fs)), 1, 1e-4) << c.f0;
    }
}

TEST(Biquad, PassThroughCasesAndClearedStates) {
    CBiquad q;
    q.x1 = q.x2 = q.y1 = q.y2 = 7;
    q.Design(7, 6, 1000, 1, 48000);
    EXPECT_EQ(q.b0, 1.0f);
    EXPECT_EQ(q.a0, 1.0f);
    for (float v : {q.b1, q.b2, q.a1, q.a2, q.x1, q.x2, q.y1, q.y2}) EXPECT_EQ(v, 0.0f);
    q.Design(4, 0, 1000, 1, 48000);  // a peaking section of 0 dB is a pass-through: b = a
    EXPECT_FLOAT_EQ(q.b0, 1.0f);
    EXPECT_FLOAT_EQ(q.b1, q.a1);
    EXPECT_FLOAT_EQ(q.b2, q.a2);
}

TEST(Fir, KaiserLowpassMatchesScipyFirwin) {
    struct Case { const char* fixture; int n; float fc, beta; size_t taps; };
    for (Case c : {Case{"firwin_kaiser_65_fc047165534_b5.txt", 65, 0.47165534f, 5, 65},
                   Case{"firwin_kaiser_63_fc025_b9.txt", 64, 0.25f, 9, 63}}) {  // an even n makes n - 1
        const auto want = dspref::ReadFixture(c.fixture);
        ASSERT_EQ(want.size(), c.taps);
        std::vector<float> taps(c.n, 99.0f);
        DesignKaiserLowpass(taps.data(), c.n, c.fc, c.beta);
        double sum = 0;
        for (size_t k = 0; k < c.taps; ++k) {
            EXPECT_NEAR(taps[k], want[k], 5e-7) << c.fixture << " " << k;
            EXPECT_EQ(taps[k], taps[c.taps - 1 - k]) << k;
            sum += taps[k];
        }
        EXPECT_NEAR(sum, 1.0, 1e-6);
        if (size_t(c.n) > c.taps) {
            EXPECT_EQ(taps[c.n - 1], 99.0f);  // the dropped tap is not written
        }
    }
}

TEST(Fir, CircularLowpassDelaysA1kHzSineBy32Samples) {
    const int n = 4410;  // 100 periods of 1 kHz at 44.1 kHz: the sine is periodic in the block
    std::vector<float> in(n), out(n);
    for (int i = 0; i < n; ++i) in[i] = float(std::sin(2 * dspref::kPi * 1000.0 * i / 44100.0));
    FirLowpassCircular(in.data(), out.data(), n, 44100);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(out[i], in[(i - 32 + n) % n], 2e-4) << i;

    // 48 kHz design: unity at DC, well down near half the rate.
    std::vector<float> dc(256, 1.0f), dcOut(256), nyquist(256), nyOut(256);
    for (int i = 0; i < 256; ++i) nyquist[i] = (i % 2) ? -1.0f : 1.0f;
    FirLowpassCircular(dc.data(), dcOut.data(), 256, 48000);
    FirLowpassCircular(nyquist.data(), nyOut.data(), 256, 48000);
    EXPECT_NEAR(dcOut[100], 1.0f, 1e-5);
    EXPECT_LT(std::fabs(nyOut[100]), 1e-3);
}

TEST(Fir, FilterObjectConvolvesWithItsTaps) {
    CFirFilter filter;
    EXPECT_EQ(filter.Process(1.0f), 0.0f);  // no taps yet: silence, no crash
    const float taps[4] = {0.5f, -0.25f, 0.125f, 2.0f};
    filter.SetTaps(4, taps);
    // Long enough to wrap the delay line several times; compare with direct convolution.
    const auto x = dspref::RandomSignal(50, 3);
    for (int i = 0; i < 50; ++i) {
        double want = 0;
        for (int k = 0; k < 4; ++k)
            if (i - k >= 0) want += taps[k] * x[i - k];
        ASSERT_NEAR(filter.Process(x[i]), want, 1e-6) << i;
        EXPECT_EQ(filter.LastOutput(), float(filter.LastOutput()));
    }
    filter.DesignLowpass(0.25f);
    EXPECT_EQ(filter.TapCount(), 65);
    float y = 0;
    for (int i = 0; i < 200; ++i) y = filter.Process(1.0f);
    EXPECT_NEAR(y, 1.0f, 1e-5);  // unit gain at DC
}

TEST(Fir, HilbertGivesNinetyDegreesAtUnityGain) {
    const int n = 400;
    std::vector<float> in(n), out(n);
    for (int i = 0; i < n; ++i) in[i] = float(std::cos(dspref::kPi * i / 2));  // fs/4
    EXPECT_EQ(HilbertFir(n, in.data(), out.data()), n - 1);
    // Where all 61 taps see data: cos turns into -sin (a 90 degree lead) within 0.5%.
    for (int i = 30; i < n - 30; ++i) ASSERT_NEAR(out[i], -std::sin(dspref::kPi * i / 2), 5e-3) << i;

    std::vector<float> constant(n, 1.0f);
    HilbertFir(n, constant.data(), out.data());
    for (int i = 30; i < n - 30; ++i) ASSERT_NEAR(out[i], 0.0f, 1e-6) << i;
    EXPECT_GT(std::fabs(out[0]), 0.1f);  // near the ends the taps see zeros outside the block
}

}  // namespace
