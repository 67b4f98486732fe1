// Tests of the FFT against double-precision reference transforms and NumPy fixtures.
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "DspReference.h"

namespace {

// Switches the 64-bit option for one test and always leaves it off.
struct Precision {
    // The option is process-wide state, so it is set through an object whose lifetime bounds the
    // test. 524288 is 2^19, the largest n in these tests, and is the work buffer length reported
    // right after switching on.
    explicit Precision(bool use64) { SetUse64bitFFT(use64 ? 1 : 0, 524288); }
    // Runs on an early return from a failed ASSERT too, so a failing 64-bit test cannot leave the
    // mode on for the tests after it.
    ~Precision() { SetUse64bitFFT(0, 0); }
};

// Gives the peak magnitude that the tolerances scale with; an empty vector gives 0.
double MaxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// A 64-bit result must be the reference rounded to float once: within half an ulp of
// the value, plus the reference's own double-precision error.
void ExpectRoundedOnce(const std::vector<float>& got, const std::vector<double>& want, const char* what, int n) {
    // The reference's own error grows with the peak of the whole transform, not with the single
    // value, so a bin near zero needs this allowance on top of its tiny ulp.
    const double slack = 1e-12 * MaxAbs(want);
    for (size_t k = 0; k < want.size(); ++k) {
        // The gap from the rounded magnitude up to the next float: for 1.0 it is 2^-23, about
        // 1.19e-7, so the half ulp allowed is about 6e-8.
        const double ulp = std::nextafter(std::fabs(float(want[k])), INFINITY) - std::fabs(float(want[k]));
        // ASSERT leaves only this helper; the calling test goes on with its next check.
        ASSERT_LE(std::fabs(double(got[k]) - want[k]), 0.5 * ulp + slack) << what << " n=" << n << " k=" << k;
    }
}

void ExpectClose(const std::vector<float>& got, const std::vector<double>& want, double relative, const char* what,
                 int n) {
    // The bound is relative to the largest expected value, since float rounding error spreads over
    // the bins and a small bin cannot be held to its own size.
    const double tolerance = relative * MaxAbs(want);
    double worst = 0;
    size_t worstAt = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        const double e = std::fabs(double(got[k]) - want[k]);
        // Keeping only the worst element gives one failure message per transform instead of one
        // per bin.
        if (e > worst) worst = e, worstAt = k;
    }
    EXPECT_LE(worst, tolerance) << what << " n=" << n << " at " << worstAt;
}

TEST(FftReference, TextbookRadix2MatchesDirectDft) {  // the large-size reference is itself checked
    auto x = dspref::RandomSignal(2048, 7);
    std::vector<std::complex<double>> z(1024);
    for (int j = 0; j < 1024; ++j) z[j] = {x[2 * j], x[2 * j + 1]};
    // Both are called directly because Transform would pick Radix2 for 1024 points, above its
    // limit of 512, and the comparison would prove nothing.
    auto a = dspref::Dft(z, -1), b = dspref::Radix2(z, -1);
    for (int k = 0; k < 1024; ++k) ASSERT_LT(std::abs(a[k] - b[k]), 1e-11) << k;
}

// Every size from 2 to 2^19, in float and in 64-bit mode: forward against the reference,
// then the inverse back to the input.
TEST(Fft, RealTransformsMatchReferenceAtEverySize) {
    for (bool use64 : {false, true}) {
        Precision precision(use64);
        // Starts at n = 2, the smallest size with both a DC and an n/2 value for the packed
        // layout's first two slots.
        for (int bits = 1; bits <= 19; ++bits) {
            const int n = 1 << bits;
            const auto x = dspref::RandomSignal(n, 100 + bits);
            const auto want = dspref::PackedReference(x);
            auto data = x;
            RealFft(data.data(), n);
            if (use64)
                ExpectRoundedOnce(data, want, "RealFft 64-bit", n);
            else
                ExpectClose(data, want, 2e-6, "RealFft", n);

            // The input here is the spectrum already rounded to float, so even the 64-bit round
            // trip is held to a peak-relative tolerance and not to half an ulp.
            RealIfft(data.data(), n);
            std::vector<double> input(x.begin(), x.end());
            ExpectClose(data, input, use64 ? 1.5e-7 : 2e-6, use64 ? "RealIfft 64-bit" : "RealIfft", n);
        }
    }
}

TEST(Fft, ComplexTransformsMatchReferenceAtEverySize) {
    for (bool use64 : {false, true}) {
        Precision precision(use64);
        // Size 1 is included: a one-point transform returns its input in both directions.
        for (int bits = 0; bits <= 19; ++bits) {
            const int n = 1 << bits;
            const auto x = dspref::RandomSignal(2 * n, 300 + bits);
            std::vector<std::complex<double>> z(n);
            for (int j = 0; j < n; ++j) z[j] = {x[2 * j], x[2 * j + 1]};
            std::vector<double> forward(2 * n), inverse(2 * n);
            const auto F = dspref::Transform(z, -1), I = dspref::Transform(z, +1);
            for (int k = 0; k < n; ++k) {
                // Only the forward transform carries the 1/n factor, which is why forward followed
                // by inverse restores the input without further scaling.
                forward[2 * k] = F[k].real() / n;
                forward[2 * k + 1] = F[k].imag() / n;
                inverse[2 * k] = I[k].real();
                inverse[2 * k + 1] = I[k].imag();
            }
            auto data = x;
            ComplexFft(data.data(), n);
            auto data2 = x;
            ComplexIfft(data2.data(), n);
            if (use64) {
                ExpectRoundedOnce(data, forward, "ComplexFft 64-bit", n);
                ExpectRoundedOnce(data2, inverse, "ComplexIfft 64-bit", n);
            } else {
                ExpectClose(data, forward, 2e-6, "ComplexFft", n);
                ExpectClose(data2, inverse, 2e-6, "ComplexIfft", n);
            }
            ComplexIfft(data.data(), n);
            std::vector<double> input(x.begin(), x.end());
            ExpectClose(data, input, use64 ? 1.5e-7 : 2e-6, "ComplexIfft(ComplexFft)", n);
        }
    }
}

TEST(Fft, ImpulseSineAndConstant) {
    for (bool use64 : {false, true}) {
        Precision precision(use64);
        std::vector<float> impulse(8, 0.0f);
        impulse[0] = 1;
        RealFft(impulse.data(), 8);
        // An impulse has the value 1 in every bin, or 1/8 after scaling. Slots 0 and 1 hold the
        // real DC and n/2 values, later even slots the real parts, and later odd slots the zero
        // imaginary parts.
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(impulse[k], (k < 2 || k % 2 == 0) ? 0.125f : 0.0f) << k;

        const int n = 1024;
        std::vector<float> sine(n);
        for (int j = 0; j < n; ++j) sine[j] = float(std::sin(2 * dspref::kPi * j / n));
        RealFft(sine.data(), n);
        // One sine cycle gives -i*n/2 in bin 1, so -0.5 after scaling, and the imaginary part of
        // bin 1 sits in slot 3.
        for (int k = 0; k < n; ++k) EXPECT_NEAR(sine[k], k == 3 ? -0.5 : 0.0, 1e-7) << k;

        std::vector<float> ones(2 * 64);
        for (int j = 0; j < 64; ++j) ones[2 * j] = 1, ones[2 * j + 1] = 0;
        ComplexFft(ones.data(), 64);
        for (int k = 0; k < 128; ++k) EXPECT_NEAR(ones[k], k == 0 ? 1.0 : 0.0, 1e-7) << k;

        float two[2] = {3.0f, -5.0f};
        RealFft(two, 2);
        // (3 - 5) / 2 = -1 is DC and (3 + 5) / 2 = 4 is the n/2 bin; the unscaled inverse gives
        // back -1 + 4 = 3 and -1 - 4 = -5.
        EXPECT_FLOAT_EQ(two[0], -1.0f);
        EXPECT_FLOAT_EQ(two[1], 4.0f);
        RealIfft(two, 2);
        EXPECT_FLOAT_EQ(two[0], 3.0f);
        EXPECT_FLOAT_EQ(two[1], -5.0f);
    }
}

// NumPy's rfft and fft (negative exponent, unscaled) mapped onto the packed layout.
TEST(Fft, AgreesWithNumpyConventions) {
    const auto real = dspref::ReadFixture("fft_numpy_real32.txt");  // 32 inputs, then 17 (re, im) pairs
    ASSERT_EQ(real.size(), 32u + 34u);
    std::vector<float> x(real.begin(), real.begin() + 32);
    RealFft(x.data(), 32);
    const double* bins = real.data() + 32;
    EXPECT_NEAR(x[0], bins[0] / 32, 1e-6);
    // Bin 16 is n/2, purely real for real input, so the packed layout keeps it in slot 1, where
    // the always-zero imaginary part of DC would be.
    EXPECT_NEAR(x[1], bins[2 * 16] / 32, 1e-6);
    for (int k = 1; k < 16; ++k) {
        EXPECT_NEAR(x[2 * k], bins[2 * k] / 32, 1e-6) << k;
        EXPECT_NEAR(x[2 * k + 1], bins[2 * k + 1] / 32, 1e-6) << k;
    }

    const auto cx = dspref::ReadFixture("fft_numpy_complex16.txt");  // 16 (re, im) inputs, then 16 outputs
    ASSERT_EQ(cx.size(), 64u);
    std::vector<float> z(cx.begin(), cx.begin() + 32);
    ComplexFft(z.data(), 16);
    for (int k = 0; k < 32; ++k) EXPECT_NEAR(z[k], cx[32 + k] / 16, 1e-6) << k;
}

TEST(Fft, WorkBufferFollowsTheTransformLength) {
    SetUse64bitFFT(0, 0);
    auto x = dspref::RandomSignal(4096, 5);
    RealFft(x.data(), 4096);
    EXPECT_EQ(GetFftWorkBufferLength(), 0u);  // option off: nothing allocated
    EnsureFftWorkBuffer(100);
    EXPECT_EQ(GetFftWorkBufferLength(), 0u);

    Precision precision(true);
    EXPECT_EQ(GetUse64bitFFT(), 1);
    EXPECT_EQ(GetFftWorkBufferLength(), 524288u);
    struct Step { int n; bool complex; unsigned length; };
    // The order grows, shrinks and grows again, so a buffer that merely kept its largest size
    // would fail at 256. Lengths count reals: n for a real transform, 2n for a complex one.
    for (Step s : {Step{1024, false, 1024}, Step{1024, true, 2048}, Step{256, false, 256}, Step{1024, false, 1024}}) {
        const auto input = dspref::RandomSignal(s.complex ? 2 * s.n : s.n, unsigned(s.n));
        auto data = input;
        if (s.complex) {
            ComplexFft(data.data(), s.n);
            ComplexIfft(data.data(), s.n);
        } else {
            RealFft(data.data(), s.n);
            RealIfft(data.data(), s.n);
        }
        EXPECT_EQ(GetFftWorkBufferLength(), s.length) << s.n;
        for (size_t k = 0; k < input.size(); ++k) ASSERT_NEAR(data[k], input[k], 1e-6) << s.n << " " << k;
    }
    // Switching off must release the buffer even when a nonzero length is passed.
    SetUse64bitFFT(0, 524288);
    EXPECT_EQ(GetUse64bitFFT(), 0);
    EXPECT_EQ(GetFftWorkBufferLength(), 0u);
}

TEST(Fft, FloatAndDoubleResultsAgreeToSinglePrecision) {
    const int n = 65536;
    const auto x = dspref::RandomSignal(n, 11);
    auto a = x, b = x;
    RealFft(a.data(), n);
    {
        // The inner scope confines 64-bit mode to the second transform; the first has already run
        // in float.
        Precision precision(true);
        RealFft(b.data(), n);
    }
    float peak = 0;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    for (int k = 0; k < n; ++k) ASSERT_NEAR(a[k], b[k], 2e-6 * peak) << k;
}

// The shared work buffer must not be used by two transforms at once.
TEST(Fft, ConcurrentTransformsIn64BitModeStayCorrect) {
    // Set before the threads start and, being declared first, undone only after both have been
    // joined.
    Precision precision(true);
    // Reports through a flag that only its own thread writes and that is read after join, so the
    // flags need no locking.
    auto worker = [](int n, unsigned seed, bool* ok) {
        const auto x = dspref::RandomSignal(n, seed);
        *ok = true;
        for (int round = 0; round < 40; ++round) {
            auto data = x;
            RealFft(data.data(), n);
            RealIfft(data.data(), n);
            for (int k = 0; k < n; ++k)
                if (std::fabs(data[k] - x[k]) > 1e-6f) *ok = false;
        }
    };
    bool ok1 = false, ok2 = false;
    // Different sizes make the two threads want different buffer lengths, so a resize by one could
    // disturb the other's transform if the calls were not serialised.
    std::thread t1(worker, 4096, 1u, &ok1), t2(worker, 2048, 2u, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

}  // namespace
