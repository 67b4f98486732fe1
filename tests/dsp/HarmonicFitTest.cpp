// Tests of the least-squares tone fit: a periodic tone is rebuilt sample for sample, with its
// quadrature, at any frequency from near DC to near half the rate and over a capture that is not
// a whole number of periods; the capture's own frequency is found within a clock's offset.
#include "dsp/HarmonicFit.h"

#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Partial { int order; double amplitude; double phase; };

TEST(HarmonicFit, RebuildsAPeriodicToneAndItsQuadrature) {
    struct Case { const char* name; int fs; double f0; int n; double dc; std::vector<Partial> partials; };
    const Case cases[] = {
        {"1 kHz, 20.37 periods", 48000, 1000, 977, 0, {{1, 0.5, 0.3}}},
        {"5 Hz, 5.2 periods, with DC", 48000, 5, 49920, 0.1, {{1, 0.8, 1.0}, {2, 0.1, -0.4}}},
        {"20 Hz, 5.7 periods, rich in harmonics", 44100, 20, 12569, 0, {{1, 0.5, 0}, {3, 0.15, 2.0}, {7, 0.05, 0.5}, {30, 0.01, 1.1}}},
        {"3 Hz below half the rate, 2048 samples", 48000, 23997, 2048, 0, {{1, 0.7, 0.9}}},
        {"3 Hz below half the rate, 0.5 s", 32000, 15997, 16000, 0.01, {{1, 0.7, -1.2}}},
        {"a third of the rate", 48000, 16000.5, 4097, 0, {{1, 0.4, 0.2}}},
    };
    for (const Case& c : cases) {
        std::vector<float> x(c.n);
        std::vector<double> expectedQuadrature(c.n);
        for (int i = 0; i < c.n; ++i) {
            double v = c.dc, q = 0;
            for (const Partial& p : c.partials) {
                const double angle = kTwoPi * p.order * c.f0 * i / c.fs + p.phase;
                v += p.amplitude * std::sin(angle);
                q += p.amplitude * std::sin(angle - kPi / 2);
            }
            x[i] = float(v);
            expectedQuadrature[i] = q;
        }
        std::vector<float> tone(c.n), quadrature(c.n);
        const HarmonicFit fit = FitHarmonics(x.data(), c.n, c.fs, c.f0, 50, tone.data(), quadrature.data());
        EXPECT_NEAR(fit.dc, c.dc, 1e-6) << c.name;
        double toneError = 0, quadratureError = 0;
        for (int i = 0; i < c.n; ++i) {
            toneError = std::max(toneError, std::abs(fit.dc + tone[i] - x[i]));
            quadratureError = std::max(quadratureError, std::abs(quadrature[i] - expectedQuadrature[i]));
        }
        EXPECT_LT(toneError, 1e-5) << c.name;
        // Near half the rate a tone and its quadrature sample alike where the envelope passes
        // zero; the quadrature is still the tone's, a quarter period on, to the fit's precision.
        EXPECT_LT(quadratureError, 1e-4) << c.name;
    }
}

TEST(HarmonicFit, FindsTheCapturesOwnFrequency) {
    struct Case { int fs; double f0; double ppm; double seconds; };
    const Case cases[] = {
        {48000, 20000, 100, 1}, {48000, 20000, -200, 1}, {192000, 20000, 150, 2},
        {44100, 1000, -200, 2}, {48000, 23990, 100, 1},
    };
    for (const Case& c : cases) {
        const int n = int(c.seconds * c.fs);
        const double actual = c.f0 * (1 + c.ppm * 1e-6);
        std::vector<float> x(n);
        for (int i = 0; i < n; ++i) x[i] = float(0.5 * std::sin(kTwoPi * actual * i / c.fs + 0.4));
        const double found = RefineToneFrequency(x.data(), n, c.fs, c.f0, 300e-6);
        // A fiftieth of the capture's frequency resolution turns the phase by a fiftieth of a
        // period over the capture at most.
        EXPECT_NEAR(found, actual, 0.02 / c.seconds) << c.f0 << " Hz, " << c.ppm << " ppm at " << c.fs;
    }
    // A short capture of a low tone: an offset of 300 ppm could not turn it; left alone.
    std::vector<float> x(2048);
    for (int i = 0; i < 2048; ++i) x[i] = float(std::sin(kTwoPi * 100.01 * i / 48000));
    EXPECT_EQ(RefineToneFrequency(x.data(), 2048, 48000, 100, 300e-6), 100);
}

}  // namespace
