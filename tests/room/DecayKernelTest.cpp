// Tests of the decay kernel: ideal exponential decays in closed form, a double slope, noise
// removal against the noise-free truth, and the degenerate inputs that must stay inside arrays.
#include "room/DecayKernel.h"

#include "core/PirHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

PirHeader Header(int fs, int n) {
    PirHeader h{};
    h.SampleRate = fs;
    h.SampleRateKHz = fs / 1000.0f;
    h.NumSamples = n;
    return h;
}

// Energy of a decay falling 60 dB in each `t60` seconds, from sample 0.
std::vector<float> ExponentialEnergy(int fs, double seconds, double t60, double floor = 0.0) {
    std::vector<float> e(static_cast<size_t>(seconds * fs));
    for (size_t i = 0; i < e.size(); ++i)
        e[i] = static_cast<float>(std::pow(10.0, -6.0 * (i / static_cast<double>(fs)) / t60) + floor);
    return e;
}

int FirstBelow(const std::vector<float>& curve, float db) {
    for (size_t i = 0; i < curve.size(); ++i)
        if (curve[i] < db) return static_cast<int>(i);
    return static_cast<int>(curve.size());
}

double TimeBetweenLevels(const PirHeader& h, const std::vector<float>& curve, float from, float to) {
    double r = 0;
    return DecayTimeBetween(h, curve.data(), FirstBelow(curve, from), FirstBelow(curve, to), r);
}

} // namespace

// On an exponential decay every range of the Schroeder curve gives the same T; the energy
// ratios follow from geometric sums, Ts from the time constant T / (6 ln 10).
TEST(DecayKernel, IdealExponentialDecayInClosedForm) {
    struct Case { int fs; double t60; };
    const Case cases[] = {{8000, 0.3}, {48000, 1.0}, {16000, 2.5}};
    for (const auto& c : cases) {
        const double seconds = 4.0 * c.t60; // ends 240 dB down: no truncation to speak of
        auto e = ExponentialEnergy(c.fs, seconds, c.t60);
        const int n = static_cast<int>(e.size());
        const PirHeader h = Header(c.fs, n);
        const double q = std::pow(10.0, -6.0 / (c.t60 * c.fs));
        for (double window : {0.08, 0.05}) {
            const int split = static_cast<int>(window * c.fs);
            const double early = (1 - std::pow(q, split)), late = std::pow(q, split) - std::pow(q, n);
            const double clarity = 10 * std::log10(early / late);
            EXPECT_NEAR(window == 0.08 ? Clarity80(h, e.data(), 0) : Clarity50(h, e.data(), 0), clarity, 1e-3)
                << c.t60;
            if (window == 0.05) {
                EXPECT_NEAR(Definition50(h, e.data(), 0), 100 * early / (early + late), 1e-3);
            }
        }
        const double tau = c.t60 / (6 * std::log(10.0));
        EXPECT_NEAR(CentreTime(h, e.data(), 0, n), 1000 * (tau - 0.5 / c.fs), 0.05) << c.t60;

        IntegrateDecayWithTail(e.data(), n, 0, 0, static_cast<float>(c.fs));
        EXPECT_NEAR(e[0], 0.0f, 1e-4);
        const double tolerance = 0.002 * c.t60;
        EXPECT_NEAR(TimeBetweenLevels(h, e, -5, -25), c.t60, tolerance) << "T20";
        EXPECT_NEAR(TimeBetweenLevels(h, e, -5, -35), c.t60, tolerance) << "T30";
        EXPECT_NEAR(EarlyDecayTime(h, e.data(), 0), c.t60, tolerance) << "EDT";
    }
}

// A fast decay with a slow one 30 dB under it: the first 10 dB follow the fast slope, so EDT
// stays near it while T30 reaches into the slow part.
TEST(DecayKernel, DoubleSlopeEdtBelowT30) {
    const int fs = 16000;
    auto fast = ExponentialEnergy(fs, 4.0, 0.5), slow = ExponentialEnergy(fs, 4.0, 2.0);
    std::vector<float> e(fast.size());
    for (size_t i = 0; i < e.size(); ++i) e[i] = fast[i] + 1e-3f * slow[i];
    const PirHeader h = Header(fs, static_cast<int>(e.size()));
    IntegrateDecayWithTail(e.data(), h.NumSamples, 0, 0, fs);
    const double edt = EarlyDecayTime(h, e.data(), 0), t30 = TimeBetweenLevels(h, e, -5, -35);
    EXPECT_NEAR(edt, 0.5, 0.05);
    EXPECT_GT(t30, 1.2 * edt);
}

// A noise floor 60 dB under the start: removing it (cut or subtraction) brings T20 and T30
// back to the noise-free value; left in, the floor lengthens T30.
TEST(DecayKernel, NoiseRemovalRestoresTheDecay) {
    const int fs = 8000;
    const double t60 = 0.5;
    const auto noisy = ExponentialEnergy(fs, 3.0, t60, 1e-6);
    const int n = static_cast<int>(noisy.size());
    const PirHeader h = Header(fs, n);
    const int tail = n - static_cast<int>(1.0 * fs); // from 1 s on only the floor is left
    for (int method : {0, 2}) {
        auto e = noisy;
        IntegrateDecayWithTail(e.data(), n, tail, method, fs);
        EXPECT_NEAR(TimeBetweenLevels(h, e, -5, -25), t60, 0.01) << method;
        EXPECT_NEAR(TimeBetweenLevels(h, e, -5, -35), t60, 0.01) << method;
    }
    auto e = noisy;
    IntegrateDecayWithTail(e.data(), n, 0, 0, fs);
    EXPECT_GT(TimeBetweenLevels(h, e, -5, -35), t60 * 1.02);
}

// Responses shorter than the early windows: the sums end at n.
TEST(DecayKernel, ShortResponsesStayInside) {
    const int fs = 48000;
    struct Case { int n; int onset; double c80, c50, d50; };
    const Case cases[] = {
        {1000, 0, 0.0, 0.0, 100.0},   // 21 ms: all of it early, no late energy
        {3000, 2000, 0.0, 0.0, 100.0}, // onset near the end
        {4000, -5, 0.0, 0.0, 0.0},     // negative onset counts as 0; 83 ms leaves late energy
    };
    for (const auto& c : cases) {
        std::vector<float> e(static_cast<size_t>(c.n), 1.0f);
        const PirHeader h = Header(fs, c.n);
        if (c.n == 4000) {
            EXPECT_NEAR(Clarity80(h, e.data(), c.onset), 10 * std::log10(3840.0 / 160.0), 1e-6);
            EXPECT_NEAR(Definition50(h, e.data(), c.onset), 100.0 * 2400 / 4000, 1e-9);
            continue;
        }
        EXPECT_EQ(Clarity80(h, e.data(), c.onset), c.c80) << c.n;
        EXPECT_EQ(Clarity50(h, e.data(), c.onset), c.c50) << c.n;
        EXPECT_EQ(Definition50(h, e.data(), c.onset), c.d50) << c.n;
    }
    // A decay range whose second index lies past the end is fitted up to the last sample.
    std::vector<float> curve(100);
    for (int i = 0; i < 100; ++i) curve[i] = -0.6f * i;
    const PirHeader h = Header(1000, 100);
    double r = 0;
    EXPECT_NEAR(DecayTimeBetween(h, curve.data(), 50, 100000, r), 0.1, 1e-6);
    EXPECT_NEAR(r, -1.0, 1e-9);
    EXPECT_EQ(DecayTimeBetween(h, curve.data(), 100, 10, r), 0.0);
}

TEST(DecayKernel, DegenerateCurves) {
    const PirHeader h = Header(1000, 50);
    std::vector<float> flat(50, -3.0f);
    EXPECT_EQ(EarlyDecayTime(h, flat.data(), 0), 0.0); // never 1 dB down
    double a = 0, b = 0, r = 0;
    EXPECT_EQ(FitLine(flat.data(), 0.001, 50, a, b, r), 1);
    EXPECT_EQ(r, 1.0);
    EXPECT_NEAR(b, 0.0, 1e-9);
    EXPECT_EQ(FitLine(flat.data(), 0.001, 1, a, b, r), 0);
    EXPECT_EQ(FitLine(flat.data(), 0.0, 10, a, b, r), 0); // all x equal
    EXPECT_EQ(CentreTime(h, flat.data(), 10, 10), 0.0);
}

// FitLine against scipy.stats.linregress of the same points (slope, intercept, rvalue).
TEST(DecayKernel, FitLineMatchesLinearRegression) {
    // y = [3, -1, 4, 1, -5, 9, 2, -6] at x = 0, 0.5, ..., 3.5:
    // linregress -> slope -0.9285714285714286, intercept 2.5, rvalue -0.2329240467555515
    const float y[] = {3, -1, 4, 1, -5, 9, 2, -6};
    double a = 0, b = 0, r = 0;
    ASSERT_EQ(FitLine(y, 0.5, 8, a, b, r), 1);
    EXPECT_NEAR(b, -0.9285714285714286, 1e-12);
    EXPECT_NEAR(a, 2.5, 1e-12);
    EXPECT_NEAR(r, -0.2329240467555515, 1e-12);
}

TEST(DecayKernel, OnsetAndRisingTail) {
    struct Case { std::vector<float> x; int onset; };
    const std::vector<Case> cases = {
        {{0.5f, 0.0f, 0.05f, 0.2f, 1.0f, 0.3f}, 3},   // 0.05 under a tenth; index 0 never unless peak
        {{1.0f, 0.5f, 0.2f}, 0},
        {{0.0f, 0.11f, 0.0f, 1.0f}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindOnsetIndex(static_cast<int>(c.x.size()), c.x.data()), c.onset);

    std::vector<float> e(2000, 1.0f);
    EXPECT_EQ(TrimRisingTail(e.data(), 2000, 48000), 2000);
    for (int i = 1900; i < 2000; ++i) e[i] = 2.0f; // last n/20 louder
    EXPECT_EQ(TrimRisingTail(e.data(), 2000, 48000), 1900);
}

// The display curve sums 64 samples ahead; the last 64 are copied as they are, so a constant
// energy shows 0 dB and then 10 log10(1/64) at the end; silence shows -100 dB.
TEST(DecayKernel, EnergyCurveDb) {
    std::vector<float> e(200, 1.0f), out(200);
    EnergyCurveDb(e.data(), out.data(), 200);
    EXPECT_NEAR(out[0], 0.0f, 1e-5);
    EXPECT_NEAR(out[135], 0.0f, 1e-5);
    EXPECT_NEAR(out[136], 10 * std::log10(1.0 / 64), 1e-4);
    EXPECT_NEAR(out[199], 10 * std::log10(1.0 / 64), 1e-4);
    std::vector<float> silent(100, 0.0f);
    EnergyCurveDb(silent.data(), out.data(), 100);
    EXPECT_EQ(out[0], -100.0f);
    EXPECT_EQ(out[99], -100.0f);
}
