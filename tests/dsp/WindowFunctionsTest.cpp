// Tests of the analysis windows, their corrections and the impulse-response tail taper.
#include "dsp/WindowFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DspReference.h"
#include "dsp/FirFilter.h"

namespace {

TEST(Windows, CosineWindowsMatchScipyPeriodicForms) {
    const auto rows = dspref::ReadFixture("windows_periodic16.txt");  // 16 rows of 3
    ASSERT_EQ(rows.size(), 48u);
    const int types[3] = {1, 2, 3};  // Hanning, Blackman3, Blackman4
    for (int c = 0; c < 3; ++c) {
        std::vector<float> w(16, -1.0f);
        MakeWindow(types[c], w.data(), 16);
        std::vector<float> ones(16, 1.0f);
        ApplyWindow(types[c], ones.data(), 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(w[i], rows[3 * i + c], 5e-7) << "type " << types[c] << " i " << i;
            EXPECT_EQ(ones[i], w[i]) << "type " << types[c] << " i " << i;
        }
    }
}

TEST(Windows, KaiserMatchesScipy) {
    const auto k = dspref::ReadFixture("windows_kaiser.txt");  // 16 rows of 2, then 2 values
    ASSERT_EQ(k.size(), 34u);
    std::vector<float> w5(16), w7(16);
    MakeWindow(4, w5.data(), 16);
    MakeWindow(5, w7.data(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(w5[i], k[2 * i], 1e-7 + 1e-6 * k[2 * i]) << i;
        EXPECT_NEAR(w7[i], k[2 * i + 1], 1e-7 + 1e-6 * k[2 * i + 1]) << i;
    }
    // n = 2 multiplies both samples by 1/I0(5 pi); n = 1 leaves the sample alone.
    float two[2] = {2.0f, 3.0f};
    ApplyWindow(4, two, 2);
    EXPECT_FLOAT_EQ(two[0], float(2 * k[32]));
    EXPECT_FLOAT_EQ(two[1], float(3 * k[33]));
    float one[1] = {0.7f};
    ApplyWindow(4, one, 1);
    ApplyKaiserWindow(one, 1, 3.0f);
    EXPECT_EQ(one[0], 0.7f);
}

TEST(Windows, BesselI0MatchesScipy) {
    const auto v = dspref::ReadFixture("bessel_i0.txt");
    for (size_t r = 0; r + 1 < v.size(); r += 2) EXPECT_NEAR(BesselI0(v[r]), v[r + 1], 1e-14 * v[r + 1]) << v[r];
}

TEST(Windows, FlatTopAndExponentialAnalyticValues) {
    const int n = 1024;
    std::vector<float> w(n);
    MakeWindow(6, w.data(), n);
    // The cosine terms vanish over a period: the mean is 1/4.6402 of the peak, and the
    // peak at the centre is (1 + 1.93 + 1.29 + 0.388 + 0.0322) / 4.6402 = 1.
    double sum = 0;
    for (float x : w) sum += x;
    EXPECT_NEAR(sum / n, 1 / 4.6402, 1e-6);
    EXPECT_NEAR(w[n / 2], 1.0, 1e-6);

    MakeWindow(7, w.data(), n);
    EXPECT_EQ(w[0], 1.0f);
    EXPECT_NEAR(w[n - 1], std::exp(-2.0 * (n - 1) / n), 1e-7);
    EXPECT_NEAR(w[n / 2], std::exp(-1.0), 1e-7);
}

TEST(Windows, HannSamplesAndUntouchedTypes) {
    std::vector<float> data(64, 3.0f);
    ApplyWindow(1, data.data(), 64);
    EXPECT_EQ(data[0], 0.0f);
    EXPECT_EQ(data[32], 3.0f);
    for (int type : {0, 8, 9, -1}) {
        std::vector<float> out(8, 5.0f);
        MakeWindow(type, out.data(), 8);
        ApplyWindow(type, out.data(), 8);
        for (float x : out) EXPECT_EQ(x, 5.0f) << type;
    }
}

// The correction table holds the analytic gains of the windows it names: check each
// against WindowGains of a long window (sums in float, so to about 1e-4). This caught a
// Kaiser5 bandwidth of 2.2183 bins where the window has 2.2831.
TEST(Windows, CorrectionsMatchMeasuredGains) {
    const int n = 65536;
    std::vector<float> w(n);
    for (int type = 1; type <= 6; ++type) {
        MakeWindow(type, w.data(), n);
        float amplitude, rms, enbw;
        WindowGains(w.data(), n, &amplitude, &rms, &enbw);
        EXPECT_NEAR(GetWindowCorrection(type, 2), amplitude, 2e-4 * amplitude) << type;
        EXPECT_NEAR(GetWindowCorrection(type, 1), rms, 2e-4 * rms) << type;
        EXPECT_NEAR(GetWindowCorrection(type, 3), std::sqrt(enbw), 2e-4 * enbw) << type;
    }
    struct Case { int type, kind; float value; };
    for (Case c : {Case{1, 2, 2.0f}, Case{6, 1, 2.3898f}, Case{1, 3, std::sqrt(1.5f)}, Case{7, 1, 1.0f},
                   Case{3, 4, 1.0f}, Case{0, 2, 1.0f}, Case{-3, 1, 1.0f}})
        EXPECT_EQ(GetWindowCorrection(c.type, c.kind), c.value) << c.type << "/" << c.kind;

    MakeWindow(1, w.data(), 4096);
    float amplitude, rms, enbw;
    WindowGains(w.data(), 4096, &amplitude, &rms, &enbw);
    EXPECT_NEAR(amplitude, 2.0f, 1e-5);
    EXPECT_NEAR(rms, 1.63299f, 1e-4);
    EXPECT_NEAR(enbw, 1.5f, 1e-5);
}

TEST(Windows, Names) {
    const char* expected[] = {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "Flat-top"};
    for (int t = 0; t < 7; ++t) EXPECT_EQ(std::string(GetWindowName(t)), expected[t]);
    for (int t : {7, 8, -1}) EXPECT_EQ(std::string(GetWindowName(t)), "Uniform") << t;
    EXPECT_EQ(std::string(GetIrWindowName(1)), "Han12%%");
    EXPECT_EQ(std::string(GetIrWindowName(2)), "Han25%%");
    EXPECT_EQ(std::string(GetIrWindowName(3)), "Han50%%");
    EXPECT_EQ(std::string(GetIrWindowName(4)), "Uniform");
}

TEST(Windows, TailTaperTouchesOnlyTheFallingHalf) {
    struct Case { int type, n, firstChanged; };
    for (Case c : {Case{1, 1024, 896}, Case{2, 1024, 768}, Case{3, 1024, 512}}) {
        std::vector<float> data(c.n, 1.0f);
        TaperTailHalfHann(c.type, data.data(), c.n);
        const int length = c.type == 1 ? c.n / 4 : c.type == 2 ? c.n / 2 : c.n;
        const int start = c.n - length;
        for (int i = 0; i < c.n; ++i) {
            if (i < c.firstChanged) {
                ASSERT_EQ(data[i], 1.0f) << c.type << " " << i;
            } else {  // falling half of a symmetric Hann window of the tail length
                const int j = i - start;
                ASSERT_NEAR(data[i], 0.5 - 0.5 * std::cos(2 * dspref::kPi * j / (length - 1)), 1e-6)
                    << c.type << " " << i;
            }
        }
        EXPECT_EQ(data[c.n - 1], 0.0f) << c.type;
        EXPECT_LT(data[c.firstChanged], 1.0f) << c.type;
    }
    std::vector<float> data(16, 1.0f);
    TaperTailHalfHann(0, data.data(), 16);
    TaperTailHalfHann(4, data.data(), 16);
    TaperTailHalfHann(1, data.data(), 4);  // a tail of one sample is left alone
    for (float x : data) EXPECT_EQ(x, 1.0f);
}

}  // namespace
