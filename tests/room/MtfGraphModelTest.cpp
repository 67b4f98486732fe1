// Tests of the modulation transfer function window's numbers: the bins of an exponential
// decay against its closed form, the analysis length for every kind of record length, the
// bands a rate can carry, a silent response, and the cursor's limits and snapping.
#include "room/MtfGraphModel.h"
#include "dsp/MathConstants.h"

#include "core/PirHeader.h"

#include "StiResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <vector>

namespace {


// |int_0^L e^-at e^-jwt dt| / int_0^L e^-at dt for the squared envelope of a decay of T60.
double ClosedFormMtf(double f, double seconds, double t60) {
    const double a = 13.8155 / t60, w = 2 * kPi * f;
    const std::complex<double> s(a, w);
    return std::abs((1.0 - std::exp(-s * seconds)) / s) / ((1 - std::exp(-a * seconds)) / a);
}

MtfGraphModel ModelOf(const std::vector<float>& h, int fs) {
    MtfGraphModel m;
    m.SetResponse(stiref::ResponseHeader(fs, int(h.size())), h.data());
    m.ComputeMargins({0, 0, 700, 400}, 56, 14);
    return m;
}

}  // namespace

TEST(MtfGraphModel, BinsOfAnExponentialDecayFollowTheClosedForm) {
    // A tone at the band's centre under the decay: its band signal squared is the decay's
    // envelope (and a component at twice the tone, far above 20 Hz), so every bin holds the
    // closed form, without the scatter of a noise carrier.
    const int fs = 48000, n = 131072;
    for (double t60 : {0.4, 1.0}) {
        for (float band : {500.0f, 2000.0f, 4000.0f}) {
            std::vector<float> h(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                h[std::size_t(i)] = float(std::exp(-6.9078 * i / (t60 * fs)) * std::sin(2 * kPi * band * i / fs));
            MtfGraphModel m = ModelOf(h, fs);
            m.ComputeBand(band);
            for (int k = m.FirstBin(); k < m.EndBin(); ++k)
                EXPECT_NEAR(m.Bin(k), ClosedFormMtf(k * m.Df(), double(n) / fs, t60), 0.01)
                    << "T " << t60 << ", " << band << " Hz, bin " << k;
        }
    }
}

TEST(MtfGraphModel, AnalysisLengthOfEachKindOfRecord) {
    struct Case {
        int fs, n, length;
        double df;
    };
    const Case cases[] = {{48000, 96000, 131072, 0.3662}, {48000, 65536, 65536, 0.7324}, {48000, 400000, 262144, 0.1831},
                          {48000, 524288, 524288, 0.0916}, {44100, 44100, 65536, 0.6729}};
    for (const Case& c : cases) {
        std::vector<float> h(std::size_t(c.n), 0.0f);
        h[100] = 1;
        MtfGraphModel m = ModelOf(h, c.fs);
        EXPECT_EQ(m.AnalysisLength(), c.length) << c.n;
        EXPECT_NEAR(m.Df(), c.df, 1e-4) << c.n;
        EXPECT_EQ(m.FirstBin(), std::max(1, int(0.3f / m.Df()))) << c.n;
        EXPECT_EQ(m.EndBin(), int(20 / m.Df())) << c.n;
        // An impulse keeps nearly all modulation.
        EXPECT_GT(m.Bin(5), 0.99f) << c.n;
        EXPECT_LE(m.Bin(5), 0.99999f) << c.n;
    }
}

TEST(MtfGraphModel, BandsTheRateCarriesAndSilentResponses) {
    std::vector<float> silent(96000, 0.0f);
    MtfGraphModel m = ModelOf(silent, 22050);
    EXPECT_TRUE(m.BandAvailable(4000));   // 11025 > 5640
    EXPECT_FALSE(m.BandAvailable(8000));  // 11025 <= 11280
    for (int k = 0; k < 100; ++k) EXPECT_EQ(m.Bin(k), 0.0f) << k;  // no 0/0 anywhere
    EXPECT_EQ(m.ReadoutTexts().at(0).substr(0, 8), "Cursor: ");
    MtfGraphModel low = ModelOf(silent, 11025);
    EXPECT_FALSE(low.BandAvailable(4000));
}

TEST(MtfGraphModel, CursorLimitsAndSnapping) {
    const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.8, 0, 31);
    MtfGraphModel m = ModelOf(h, 48000);
    const IntRect& p = m.Plot();
    // Far right: held at 20 Hz, then kept on the last bin drawn.
    m.SetCursorFromX(p.right + 500);
    m.ClampCursor();
    EXPECT_EQ(m.CursorBin(), m.EndBin() - 1);
    m.SetCursorFromX(p.left - 500);
    EXPECT_EQ(m.CursorBin(), 1);
    // Where several bins share a column (a narrow plot) the cursor takes the largest of them.
    m.ComputeMargins({0, 0, 150, 300}, 56, 14);
    const int x = m.FrequencyToX(12.0);
    m.SetCursorFromX(x);
    const int bin = m.CursorBin();
    const double df = m.Df();
    const int lo = int(std::sqrt(m.XToFrequency(x - 1) * m.XToFrequency(x)) / df + 0.5);
    const int hi = int(std::sqrt(m.XToFrequency(x + 1) * m.XToFrequency(x)) / df + 0.5);
    ASSERT_GT(hi, lo);
    EXPECT_GE(bin, lo);
    EXPECT_LE(bin, hi);
    for (int k = lo; k <= hi; ++k) EXPECT_LE(m.Bin(k), m.Bin(bin)) << k;
    // Keys: left stops at 0, right below n/2 - 2.
    m.SetCursorBin(0);
    m.CursorLeft();
    EXPECT_EQ(m.CursorBin(), 0);
    m.SetCursorBin(m.AnalysisLength() / 2 - 2);
    m.CursorRight();
    EXPECT_EQ(m.CursorBin(), m.AnalysisLength() / 2 - 2);
}

TEST(MtfGraphModel, AxesAndTexts) {
    const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.8, 0, 31);
    MtfGraphModel m = ModelOf(h, 48000);
    const std::vector<AxisTick> y = m.YAxisTicks();
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y[0].label, " 0.00");
    EXPECT_EQ(y[10].label, " 1.00");
    auto labels = [](const std::vector<AxisTick>& ticks) {
        std::vector<std::string> out;
        for (const AxisTick& t : ticks)
            if (!t.label.empty()) out.push_back(t.label);
        return out;
    };
    EXPECT_EQ(labels(m.XAxisTicks()), (std::vector<std::string>{"0.5", "1", "2", "5", "10", "20"}));
    m.ComputeMargins({0, 0, 330, 300}, 56, 14);  // a plot narrower than 300 pixels
    EXPECT_EQ(labels(m.XAxisTicks()), (std::vector<std::string>{"1", "10"}));
    EXPECT_EQ(m.TitleText(), "MTF Magnitude -   500 Hz");
    m.SetCursorBin(10);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Cursor: %7.1f Hz, %.2f m", 10 * m.Df(), double(m.Bin(10)));
    EXPECT_EQ(m.ReadoutTexts().at(0), expected);
}
