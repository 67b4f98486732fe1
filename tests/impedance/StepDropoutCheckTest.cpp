// A stepped run's step judged by its reference capture: a sound server's lost quantum spoils
// it, a healthy or a silent reference does not.
#include "impedance/StepDropoutCheck.h"

#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Five periods of a 40 Hz step at 48 kHz, as the run analyses them, with the input's noise
// 70 dB down; `lostAt` (when not negative) is where a quantum of 1024 frames came as zeros.
std::vector<float> StepReference(double peak, int lostAt) {
    constexpr int kFs = 48000;
    std::vector<float> x(5 * kFs / 40 + 1);
    std::mt19937 generator(5);
    std::normal_distribution<double> noise(0.0, 0.5 * std::pow(10.0, -70.0 / 20));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(peak * std::sin(kTwoPi * 40 * double(i) / kFs) + noise(generator));
    if (lostAt >= 0) std::fill(x.begin() + lostAt, x.begin() + lostAt + 1024, 0.0f);
    return x;
}

TEST(StepDropoutCheck, ALostQuantumSpoilsTheStep) {
    struct Case { const char* name; std::vector<float> reference; bool spoiled; };
    const Case cases[] = {
        {"healthy", StepReference(0.3, -1), false},
        {"a quantum lost", StepReference(0.3, 2000), true},
        {"no tone, the input's noise alone", StepReference(0, -1), false},
        {"no tone, zeros", std::vector<float>(6001, 0.0f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dunx::StepSpoiledByDropout(c.reference.data(), int(c.reference.size()), 48000, 40), c.spoiled)
            << c.name;
}

}  // namespace
