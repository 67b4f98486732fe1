// A stepped run's step judged by its reference capture: a sound server's lost or skipped quantum
// spoils it; a healthy reference, however quiet, distorted or near half the rate, and a silent
// one do not.
#include "impedance/StepDropoutCheck.h"

#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The span a step at f0 analyses (five periods and at least 2048 samples, then a whole number of
// periods and one sample) of a tone of `peak` with the input's noise `noiseRms`, rounded to a
// 16-bit format's steps when `quantise`.
struct Step {
    int fs = 48000;
    double f0 = 40;
    double peak = 0.3;
    double noiseRms = 0.5 * 3.16e-4;  // 70 dB below the tone
    bool quantise = false;
    double seconds = 0;  // longer than the minimum span when set

    std::vector<float> Reference() const {
        double span = std::max({5.0 / f0, 2048.0 / fs, seconds});
        span = (std::floor(f0 * span) + 1) / f0;
        std::vector<float> x(std::size_t(span * fs + 0.5));
        std::mt19937 generator(5);
        std::normal_distribution<double> noise(0.0, noiseRms);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double v = peak * std::sin(kTwoPi * f0 * double(i) / fs) + noise(generator);
            x[i] = float(quantise ? std::round(v * 32768) / 32768 : v);
        }
        return x;
    }
};

std::vector<float> QuantumLost(const Step& s, int at) {
    std::vector<float> x = s.Reference();
    std::fill(x.begin() + at, x.begin() + at + 1024, 0.0f);
    return x;
}

std::vector<float> QuantumSkipped(Step s, int at) {
    s.seconds += 1024.0 / s.fs;
    std::vector<float> x = s.Reference();
    x.erase(x.begin() + at, x.begin() + at + 1024);
    return x;
}

TEST(StepDropoutCheck, ALostQuantumSpoilsTheStep) {
    const Step at40;
    const Step quiet{.f0 = 40, .peak = 1.3 / 32768, .noiseRms = 0, .quantise = true};
    const Step nearHalfTheRate{.fs = 32000, .f0 = 15990, .seconds = 0.25};
    const Step noisy{.f0 = 1000, .noiseRms = 0.1 * 0.3 / std::sqrt(2.0), .seconds = 0.5};
    const Step at1k{.f0 = 1000, .seconds = 0.5};
    struct Case { const char* name; Step step; std::vector<float> reference; bool spoiled; };
    const Case cases[] = {
        {"healthy", at40, at40.Reference(), false},
        {"a quantum lost", at40, QuantumLost(at40, 2000), true},
        {"no tone, the input's noise alone", {.peak = 0}, Step{.peak = 0}.Reference(), false},
        {"no tone, zeros", at40, std::vector<float>(6001, 0.0f), false},
        {"a response of 1.3 steps of a 16-bit format", quiet, quiet.Reference(), false},
        {"10 Hz below half the rate", nearHalfTheRate, nearHalfTheRate.Reference(), false},
        {"a quantum lost under noise 20 dB down", noisy, [&] {
             std::vector<float> x = noisy.Reference();
             std::mt19937 generator(9);
             std::normal_distribution<double> noise(0.0, noisy.noiseRms);
             for (int i = 10000; i < 10000 + 1024; ++i) x[std::size_t(i)] = float(noise(generator));
             return x;
         }(), true},
        {"a quantum skipped", at1k, QuantumSkipped(at1k, 9000), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dunx::StepSpoiledByDropout(c.reference.data(), int(c.reference.size()), c.step.fs, c.step.f0),
                  c.spoiled)
            << c.name;
}

}  // namespace
