// tests/dsp/GccPhatTest.cpp — the phase-transform cross-correlation against the reference
// script: delays of both signs, inverted polarity, noise only and silence.
#include "dsp/Fft.h"
#include "dsp/GccPhat.h"
#include "dsp/SpectrumUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& name) { return std::string(KELVO_TESTS_DIR) + "/analyser/fixtures/tf/" + name; }

// The file is taken as raw floats in the host's byte order. Bytes left over after the last whole
// float are dropped, and a file that cannot be opened gives an empty vector.
std::vector<float> ReadFloats(const std::string& name) {
    std::ifstream in(Fixture(name), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> values(bytes.size() / sizeof(float));
    std::copy(bytes.data(), bytes.data() + values.size() * sizeof(float), reinterpret_cast<char*>(values.data()));
    return values;
}

}  // namespace

TEST(GccPhat, MatchesTheReferenceScript) {
    std::ifstream cases(Fixture("gcc_cases.txt"));
    std::string line;
    int count = 0;
    while (std::getline(cases, line)) {
        std::istringstream fields(line);
        std::string name;
        int peakIndex = 0, valid = 0;
        fields >> name >> peakIndex >> valid;
        const std::vector<float> f = ReadFloats("gcc_" + name + ".bin");
        // Each fixture holds n, then both input signals and the expected correlation, n floats
        // each: with n = 4, a is f[1..4], b is f[5..8] and want is f[9..12].
        const int n = int(f[0]);
        std::vector<float> a(f.begin() + 1, f.begin() + 1 + n), b(f.begin() + 1 + n, f.begin() + 1 + 2 * n);
        const std::vector<float> want(f.begin() + 1 + 2 * n, f.begin() + 1 + 3 * n);
        RealFft(a.data(), n);
        RealFft(b.data(), n);
        std::vector<float> g(n), r(n);
        CrossSpectrum(n, a.data(), b.data(), g.data());
        GccPhat(g.data(), n, r.data());
        const CorrelationPeak peak = NormalizeCorrelationPeak(r.data(), n);
        EXPECT_EQ(peak.index, peakIndex) << name;
        // Lag zero sits at index n / 2, so index 0 is a delay of -n / 2.
        EXPECT_EQ(peak.delaySamples, peakIndex - n / 2) << name;
        EXPECT_EQ(peak.valid, valid != 0) << name;
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(r[i], want[i], 2e-4) << name << " lag " << i - n / 2;
        ++count;
    }
    // Without this count, a case list that failed to open would skip the loop and pass.
    EXPECT_EQ(count, 6);
}

TEST(GccPhat, PeakSignFollowsPolarityAndDelayFollowsTheLag) {
    const int n = 256;
    struct Case { int delay; float polarity; };
    // With n = 256, delays 127 and -128 are the two ends of the lag range, indices 255 and 0.
    for (Case c : {Case{0, 1}, Case{9, 1}, Case{-9, 1}, Case{9, -1}, Case{127, 1}, Case{-128, 1}}) {
        // A cross spectrum of pure delay: conj(A) B with B = polarity * A, d samples late.
        std::vector<float> g(n), r(n);
        // Bins 1 to 127 fill g[2] to g[255] as real and imaginary pairs; g[0] and g[1] stay zero.
        for (int k = 1; k < n / 2; ++k) {
            const double phase = -2 * M_PI * k * c.delay / n;
            g[2 * k] = float(c.polarity * 3 * std::cos(phase));
            g[2 * k + 1] = float(c.polarity * 3 * std::sin(phase));
        }
        GccPhat(g.data(), n, r.data());
        const CorrelationPeak peak = NormalizeCorrelationPeak(r.data(), n);
        EXPECT_EQ(peak.delaySamples, c.delay) << c.delay;
        // The magnitude of 3 must not show here, only the sign: an inverted signal peaks at -1, so
        // the peak has to be picked by absolute value.
        EXPECT_FLOAT_EQ(r[peak.index], c.polarity) << c.delay;
        EXPECT_TRUE(peak.valid);
    }
}
