// Tests of the noise estimate: decays over floors of known level give the cross point where the
// decay meets the floor, the decay's time constant, and decay times of the noise-free truth.
#include "room/DecayKernel.h"

#include "core/PirHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<float> DecayOverFloor(int fs, double seconds, double t60, double floorDb) {
    std::vector<float> e(static_cast<size_t>(seconds * fs));
    const double floor = std::pow(10.0, floorDb / 10.0);
    for (size_t i = 0; i < e.size(); ++i)
        e[i] = static_cast<float>(std::pow(10.0, -6.0 * (i / static_cast<double>(fs)) / t60) + floor);
    return e;
}

double T30(int fs, const std::vector<float>& curve, int n) {
    int i1 = 0, i2 = 0;
    while (i1 < n && curve[i1] >= -5.0f) ++i1;
    while (i2 < n && curve[i2] >= -35.0f) ++i2;
    PirHeader h{};
    h.SampleRate = fs;
    h.NumSamples = n;
    double r = 0;
    return DecayTimeBetween(h, curve.data(), i1, i2, r);
}

} // namespace

// The decay meets the floor where -60 t / T60 equals the floor's level; tau is T60 / (6 ln 10).
TEST(NoiseTailEstimate, DecaysOverKnownFloors) {
    struct Case { int fs; double t60; double floorDb; float fc; };
    const Case cases[] = {
        {8000, 0.5, -60, 0},
        {16000, 1.0, -50, 1000},
        {48000, 0.8, -70, 125},
    };
    for (const auto& c : cases) {
        for (int method : {0, 1, 2}) {
            auto e = DecayOverFloor(c.fs, 4.0 * c.t60 + 0.5, c.t60, c.floorDb);
            const int n = static_cast<int>(e.size());
            const int tail = EstimateNoiseTail(e.data(), n, method, static_cast<float>(c.fs), c.fc);
            const NoiseEstimate& est = CurrentNoiseEstimate();
            const double meet = -c.floorDb / 60.0 * c.t60 * c.fs;
            SCOPED_TRACE(testing::Message() << c.t60 << " s over " << c.floorDb << " dB, method " << method);
            // The crossing is resolved to whole intervals (72 ms for the wide band, 10 ms at 1 kHz)
            // and interval sums of a fast decay lie under the floor's: allow one and a half.
            const double interval = (c.fc < 100 ? 0.072 : c.fc < 200 ? 0.04 : 0.01) * c.fs;
            EXPECT_NEAR(est.crossPoint, meet, 0.05 * meet + 1.5 * interval);
            EXPECT_GT(est.noiseStart, est.crossPoint);
            EXPECT_NEAR(est.tau, c.t60 / (6 * std::log(10.0)), 0.05 * c.t60 / 13.8155);
            EXPECT_GT(tail, 0);
            EXPECT_LT(tail, n);
            IntegrateDecayFromEstimate();
            EXPECT_NEAR(T30(c.fs, e, n), c.t60, 0.03 * c.t60);
        }
    }
}

// Degenerate responses end the estimate early with the cross point in the last interval:
// a flat floor (under 10 dB between peak and minimum), and a response whose energy maximum
// lies in the last interval (nothing follows it to look at).
TEST(NoiseTailEstimate, NoUsableTail) {
    const int fs = 8000, n = 8000; // 32 intervals of 250 samples
    std::vector<float> flat(n, 1e-3f), rising(n);
    for (int i = 0; i < n; ++i) rising[i] = static_cast<float>(i + 1);
    for (auto* e : {&flat, &rising}) {
        const int tail = EstimateNoiseTail(e->data(), n, 0, fs, 0);
        const NoiseEstimate& est = CurrentNoiseEstimate();
        const int s = est.length / 32;
        EXPECT_EQ(est.crossPoint, 31 * s - s / 2);
        EXPECT_EQ(tail, s - s / 2 + (est.length - 32 * s));
        EXPECT_DOUBLE_EQ(est.tau, 1e-6);
    }
}

// Against make_noise_tail_reference.py, a second implementation of the estimate and of the
// integration from it: the same intervals give the same indices and tail to the sample.
TEST(NoiseTailEstimate, MatchesIndependentImplementation) {
    std::ifstream in(KELVO_FIXTURE_DIR "/noise_tail_reference.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int fs = 0, method = 0, cross = 0, noise = 0, tail = 0;
        double seconds = 0, t60 = 0, floorDb = 0, fc = 0, tau = 0, t30 = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %d %d %d %d %lf %lf", &fs, &seconds, &t60, &floorDb,
                              &fc, &method, &cross, &noise, &tail, &tau, &t30), 11) << line;
        SCOPED_TRACE(line);
        auto e = DecayOverFloor(fs, seconds, t60, floorDb);
        const int n = static_cast<int>(e.size());
        EXPECT_EQ(EstimateNoiseTail(e.data(), n, method, static_cast<float>(fs), static_cast<float>(fc)), tail);
        const NoiseEstimate& est = CurrentNoiseEstimate();
        EXPECT_EQ(est.crossPoint, cross);
        EXPECT_EQ(est.noiseStart, noise);
        EXPECT_NEAR(est.tau, tau, 1e-6 * tau);
        IntegrateDecayFromEstimate();
        EXPECT_NEAR(T30(fs, e, est.length), t30, 1e-4 * t30);
        ++rows;
    }
    EXPECT_EQ(rows, 15);
}

// The integrator overrides the asked method: a cross point earlier than 100 ms subtracts
// the noise without a cut, one in the last 5 % compensates; compensation adds at most 0.95
// times the raw tail energy relative to the kept total.
TEST(NoiseTailEstimate, IntegrationSwitchesMethod) {
    const int fs = 8000, n = 4000;
    std::vector<float> source(n);
    for (int i = 0; i < n; ++i) source[i] = static_cast<float>(std::exp(-i / 400.0) + 1e-3);
    struct Case { int method, cross, noiseStart; double tau; };
    const Case cases[] = {
        {0, 500, 3900, 0.0},    // before 0.1 fs = 800: subtraction, nothing cut
        {0, 3900, n, 1e6},      // last 5 %: compensation, held to 0.95 of the tail
        {1, 2000, n, 0.0},      // compensation asked, no time constant: none
        {0, 2000, n, 0.0},      // truncation: everything from the cross point is cut
    };
    for (const auto& c : cases) {
        auto e = source;
        NoiseEstimate& est = CurrentNoiseEstimate();
        est = NoiseEstimate{e.data(), n, c.method, static_cast<float>(fs), 0, c.cross, c.noiseStart, c.tau};
        double kept = 0, tail = 0;
        for (int i = 0; i < n; ++i) (i < c.cross ? kept : tail) += source[i];
        IntegrateDecayFromEstimate();
        SCOPED_TRACE(c.cross);
        if (c.cross < 800) {
            EXPECT_GT(e[c.cross + 100], -100.0f);
            EXPECT_NEAR(e[0], 0.0f, 1e-4);
        } else if (c.tau != 0.0) {
            EXPECT_NEAR(e[0], 10 * std::log10(1 + 0.95 * tail / kept), 1e-4);
        } else {
            EXPECT_NEAR(e[0], 0.0f, 1e-4);
            EXPECT_EQ(e[c.cross], -100.0f);
        }
    }
}
