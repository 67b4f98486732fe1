// tests/analyser/TfEstimateTest.cpp — the dual-channel estimate against scipy's freqz and
// coherence, the averaging counter and its restarts, calibration ratio and units.
#include "TfFixtures.h"
#include "analyser/CtfModel.h"
#include "analyser/TfEstimate.h"
#include "core/SampleBuffers.h"
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Spectra of one measurement, owned by the test.
struct Spectra {
    explicit Spectra(int n) : gab(n), gaa(n / 2), gbb(n / 2), h(n), coh(n / 2) {}
    TfSpectra View() { return {gab.data(), gaa.data(), gbb.data(), h.data(), coh.data()}; }
    std::vector<float> gab, gaa, gbb, h, coh;
};

struct EstimateRun {
    int n = 0;
    std::vector<float> h;       // packed
    std::vector<float> coh;
    std::vector<float> refH;    // re, im pairs per bin
    std::vector<float> refCoh;
};

// Runs the estimator over the fixture's blocks as the view would see them (uniform window,
// RealFft), with the given averaging type.
EstimateRun RunFixture(const std::string& name, int averagingType) {
    const std::vector<float> f = ReadFloats("est_" + name + ".bin");
    EstimateRun run;
    run.n = int(f[0]);
    const int blocks = int(f[1]);
    const int n = run.n;
    const float* a = f.data() + 2;
    const float* b = a + n * blocks;
    run.refH.assign(b + n * blocks, b + n * blocks + n);
    run.refCoh.assign(b + n * blocks + n, b + n * blocks + n + n / 2);
    Spectra s(n);
    std::vector<float> A(n), B(n);
    int k = 1;
    for (int i = 0; i < blocks; ++i) {
        std::copy(a + i * n, a + (i + 1) * n, A.begin());
        std::copy(b + i * n, b + (i + 1) * n, B.begin());
        RealFft(A.data(), n);
        RealFft(B.data(), n);
        k = EstimateTransferFunction(averagingType, k, n, A.data(), B.data(), s.View());
    }
    run.h = s.h;
    run.coh = s.coh;
    return run;
}

std::complex<double> Bin(const std::vector<float>& packed, int j) { return {packed[2 * j], packed[2 * j + 1]}; }

}  // namespace

TEST(TfEstimate, TransferFunctionMatchesTheReference) {
    // Noise-free cases, bin by bin away from the FIR's low-gain region: dB and degrees.
    struct Case { const char* name; double db; double degrees; };
    for (Case c : {Case{"identical", 1e-4, 1e-3}, Case{"fir_periodic", 0.01, 0.05}}) {
        const EstimateRun run = RunFixture(c.name, kTfAvgLinear);
        for (int j = 1; j < run.n / 2; ++j) {
            const std::complex<double> got = Bin(run.h, j), want = Bin(run.refH, j);
            if (std::abs(want) < 0.1)
                continue;
            EXPECT_NEAR(20 * std::log10(std::abs(got) / std::abs(want)), 0, c.db) << c.name << " bin " << j;
            EXPECT_NEAR(std::arg(got / want) * 180 / M_PI, 0, c.degrees) << c.name << " bin " << j;
        }
    }
    // Noise on the measured channel only scatters G_AB/G_AA around the true response
    // without biasing it: every bin within a few noise deviations, their mean at zero.
    const EstimateRun run = RunFixture("fir_noisy_output", kTfAvgLinear);
    std::complex<double> meanError = 0;
    for (int j = 1; j < run.n / 2; ++j) {
        const std::complex<double> error = Bin(run.h, j) - Bin(run.refH, j);
        EXPECT_LT(std::abs(error), 0.08) << "bin " << j;
        meanError += error / double(run.n / 2 - 1);
    }
    EXPECT_LT(std::abs(meanError), 0.005);
}

TEST(TfEstimate, CoherenceMatchesScipyAndItsKnownBias) {
    for (const char* name : {"identical", "fir_periodic", "fir_noisy_output", "independent"}) {
        const EstimateRun run = RunFixture(name, kTfAvgLinear);
        for (int j = 1; j < run.n / 2; ++j)
            EXPECT_NEAR(run.coh[j], run.refCoh[j], 2e-4) << name << " bin " << j;
        EXPECT_EQ(run.coh[0], 0) << name;
    }
    // Two independent noises after 8 averages: the estimate's expected value is 1/8.
    const EstimateRun run = RunFixture("independent", kTfAvgLinear);
    double mean = 0;
    for (int j = 1; j < run.n / 2; ++j)
        mean += run.coh[j] / (run.n / 2 - 1);
    EXPECT_NEAR(mean, 1.0 / 8, 0.02);
    // And the transfer function of the script's own averaging.
    for (int j = 1; j < run.n / 2; ++j)
        EXPECT_NEAR(std::abs(Bin(run.h, j) - Bin(run.refH, j)), 0, 1e-4) << j;
}

TEST(TfEstimate, WithoutAveragingCoherenceIsOneAndTheLastBlockCounts) {
    const EstimateRun run = RunFixture("independent", kTfAvgNone);
    for (int j = 1; j < run.n / 2; ++j)
        ASSERT_EQ(run.coh[j], 1.0f) << j;
    // Exponential averaging keeps a memory: its coherence stays below 1 for independent noise.
    const EstimateRun exp = RunFixture("independent", kTfAvgExp);
    double mean = 0;
    for (int j = 1; j < exp.n / 2; ++j)
        mean += exp.coh[j] / (exp.n / 2 - 1);
    EXPECT_LT(mean, 0.5);
}

// Where a channel is silent its auto spectrum sits at the floor, and the floored cross
// spectrum over the floored product would read far above 1; identical channels sit at 1
// up to rounding. A coherence is at most 1 in every case.
TEST(TfEstimate, CoherenceStaysWithinZeroAndOne) {
    const int n = 32;
    std::vector<float> silent(n, 0.0f), quiet(n, 0.0f), loud(n, 0.0f);
    for (int j = 1; j < n / 2; ++j) {
        quiet[2 * j] = 0.01f * float(j);
        quiet[2 * j + 1] = -0.003f * float(j);
        loud[2 * j] = 3.0f + 0.7f * float(j);
        loud[2 * j + 1] = 1.3f * float(j % 5);
    }
    struct Case { const char* name; const std::vector<float>& a; const std::vector<float>& b; };
    const Case cases[] = {{"both silent", silent, silent},
                          {"silent reference", silent, quiet},
                          {"silent measured channel", quiet, silent},
                          {"identical quiet channels", quiet, quiet},
                          {"identical loud channels", loud, loud}};
    for (int averaging : {kTfAvgLinear, kTfAvgExp})
        for (const Case& c : cases) {
            Spectra s(n);
            int k = 1;
            for (int block = 0; block < 3; ++block) {
                std::vector<float> A = c.a, B = c.b;
                k = EstimateTransferFunction(averaging, k, n, A.data(), B.data(), s.View());
            }
            for (int j = 1; j < n / 2; ++j) {
                EXPECT_LE(s.coh[j], 1.0f) << c.name << ", averaging " << averaging << ", bin " << j;
                EXPECT_GE(s.coh[j], 0.0f) << c.name << ", averaging " << averaging << ", bin " << j;
            }
        }
}

// A channel that carries nothing has no coherence with the other: 0 in every bin, whether it
// was silent from the first block or fell silent after noise long enough for the exponential
// mean to forget. Floored or decayed auto spectra must not read as a perfect 1.
TEST(TfEstimate, SilenceHasNoCoherence) {
    const int n = 32;
    const std::vector<float> silent(n, 0.0f);
    auto noise = [&](int block, double scale) {
        std::vector<float> x(n, 0.0f);
        for (int j = 1; j < n / 2; ++j) {
            x[2 * j] = float(scale * std::sin(1.7 * j + 0.9 * block));
            x[2 * j + 1] = float(scale * std::cos(2.3 * j - 1.1 * block));
        }
        return x;
    };
    struct Case { const char* name; int averaging; int noiseBlocks, silentBlocks; bool referenceSounds, measuredSounds; };
    for (Case c : {Case{"both silent from the start", kTfAvgLinear, 0, 3, false, false},
                   Case{"both silent from the start", kTfAvgExp, 0, 3, false, false},
                   Case{"silent measured channel", kTfAvgLinear, 0, 3, true, false},
                   Case{"silent measured channel", kTfAvgExp, 0, 3, true, false},
                   Case{"silent reference", kTfAvgLinear, 0, 3, false, true},
                   Case{"silent reference", kTfAvgExp, 0, 3, false, true},
                   Case{"both silent after noise", kTfAvgExp, 20, 1000, false, false}}) {
        Spectra s(n);
        int k = 1;
        for (int block = 0; block < c.noiseBlocks; ++block) {
            std::vector<float> A = noise(block, 100), B = noise(block + 7, 30);
            k = EstimateTransferFunction(c.averaging, k, n, A.data(), B.data(), s.View());
        }
        for (int block = 0; block < c.silentBlocks; ++block) {
            std::vector<float> A = c.referenceSounds ? noise(block, 0.01) : silent;
            std::vector<float> B = c.measuredSounds ? noise(block, 0.01) : silent;
            k = EstimateTransferFunction(c.averaging, k, n, A.data(), B.data(), s.View());
        }
        for (int j = 1; j < n / 2; ++j)
            ASSERT_EQ(s.coh[j], 0.0f) << c.name << ", averaging " << c.averaging << ", bin " << j;
    }
}

// Channels at any finite level, the measured one the reference itself or the reference turned
// a quarter turn: a coherence of 1 and the transfer function of that relation, up to the top of
// the float range, where the squares of a bin pass it, down to where they leave the normal
// floats. Under that floor a channel counts as silent: no coherence, never more than 1.
TEST(TfEstimate, AnyFiniteLevelKeepsCoherenceAndTransfer) {
    const int n = 32;
    const float top = std::numeric_limits<float>::max();
    struct Level { float amplitude; float coherence; };
    struct Relation { const char* name; bool quarterTurn; std::complex<double> h; };
    for (Level level : {Level{top, 1}, Level{3e38f, 1}, Level{1e20f, 1}, Level{1, 1}, Level{1e-12f, 1},
                        Level{1e-15f, 1}, Level{1e-18f, 1}, Level{1e-20f, 0}, Level{1e-40f, 0}})
        for (Relation relation : {Relation{"identical", false, {1, 0}}, Relation{"quarter turn", true, {0, 1}}})
            for (int averaging : {kTfAvgLinear, kTfAvgExp}) {
                SCOPED_TRACE(testing::Message() << level.amplitude << ", " << relation.name << ", averaging "
                                                << averaging);
                Spectra s(n);
                int k = 1;
                for (int block = 0; block < 3; ++block) {
                    std::vector<float> A(n, 0.0f), B(n, 0.0f);
                    for (int j = 1; j < n / 2; ++j) {
                        A[2 * j] = float(level.amplitude * std::cos(0.9 * j + block));
                        A[2 * j + 1] = float(level.amplitude * std::sin(0.9 * j + block));
                        B[2 * j] = relation.quarterTurn ? -A[2 * j + 1] : A[2 * j];
                        B[2 * j + 1] = relation.quarterTurn ? A[2 * j] : A[2 * j + 1];
                    }
                    k = EstimateTransferFunction(averaging, k, n, A.data(), B.data(), s.View());
                }
                for (int j = 1; j < n / 2; ++j) {
                    ASSERT_NEAR(s.coh[j], level.coherence, 1e-6) << "bin " << j;
                    if (level.coherence == 1) {
                        ASSERT_NEAR(std::abs(Bin(s.h, j) - relation.h), 0, 1e-6) << "bin " << j;
                    }
                    ASSERT_TRUE(std::isfinite(s.h[2 * j]) && std::isfinite(s.h[2 * j + 1])) << "bin " << j;
                }
            }
}

// Identical channels whose bin lies below the smallest normal float in one block (silent, or a
// subnormal power) and near it in the others: the cross and the auto spectra take that block
// alike, so the transfer and the coherence read 1 under either averaging, also where the means
// climb from silence in steps that are themselves subnormal.
TEST(TfEstimate, IdenticalChannelsNearTheFloorReadOne) {
    const int n = 16;
    // Bin powers block by block; the smallest normal float is 1.18e-38.
    struct Case { const char* name; std::vector<float> powers; };
    const Case cases[] = {
        {"a silent first block, then just above the floor", {0, 2e-38f, 2e-38f, 2e-38f, 2e-38f, 2e-38f}},
        {"a subnormal first block, then near the floor", {1e-39f, 1e-37f, 1e-37f, 3e-38f}},
        {"a subnormal block between blocks near the floor", {5e-38f, 1e-40f, 2e-38f, 5e-38f}},
        {"a silent block between ordinary ones", {1, 0, 1e-30f, 1}},
    };
    for (int averaging : {kTfAvgLinear, kTfAvgExp})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", averaging " << averaging);
            Spectra s(n);
            int k = 1;
            for (size_t block = 0; block < c.powers.size(); ++block) {
                std::vector<float> A(n, 0.0f);
                const double amplitude = std::sqrt(double(c.powers[block]));
                for (int j = 1; j < n / 2; ++j) {
                    A[2 * j] = float(amplitude * std::cos(0.9 * j + block));
                    A[2 * j + 1] = float(amplitude * std::sin(0.9 * j + block));
                }
                std::vector<float> B = A;
                k = EstimateTransferFunction(averaging, k, n, A.data(), B.data(), s.View());
            }
            for (int j = 1; j < n / 2; ++j) {
                EXPECT_NEAR(s.h[2 * j], 1.0f, 1e-6) << "bin " << j;
                EXPECT_EQ(s.h[2 * j + 1], 0.0f) << "bin " << j;
                EXPECT_NEAR(s.coh[j], 1.0f, 1e-6) << "bin " << j;
                EXPECT_EQ(s.gab[2 * j], s.gaa[j]) << "bin " << j;
                EXPECT_EQ(s.gaa[j], s.gbb[j]) << "bin " << j;
            }
        }
}

// A reference bin far below the measured one (1e-15 against 1e24, one block or averaged) gives a
// transfer past the float range: held at the largest float, never infinite.
TEST(TfEstimate, ATransferPastTheFloatRangeIsHeldAtItsBound) {
    const int n = 16;
    const float top = std::numeric_limits<float>::max();
    for (int averaging : {0, kTfAvgLinear, kTfAvgExp}) {
        SCOPED_TRACE(averaging);
        Spectra s(n);
        int k = 1;
        for (int block = 0; block < 2; ++block) {
            std::vector<float> A(n, 0.0f), B(n, 0.0f);
            for (int j = 1; j < n / 2; ++j) {
                A[2 * j] = 1e-15f;
                B[2 * j] = 1e24f;
            }
            k = EstimateTransferFunction(averaging, k, n, A.data(), B.data(), s.View());
        }
        for (int j = 1; j < n / 2; ++j) {
            ASSERT_EQ(s.h[2 * j], top) << "bin " << j;
            ASSERT_EQ(s.h[2 * j + 1], 0.0f) << "bin " << j;
        }
    }
}

TEST(TfEstimate, PackingAndSilence) {
    const int n = 16;
    Spectra s(n);
    std::vector<float> A(n, 0.0f), B(n, 0.0f);
    for (int j = 1; j < n / 2; ++j) {
        B[2 * j] = 0.5f;
        B[2 * j + 1] = -0.25f;
    }
    // A silent reference: its auto spectrum is zero, as the cross spectrum is; H 0, no
    // coherence, nothing infinite.
    EstimateTransferFunction(kTfAvgLinear, 1, n, A.data(), B.data(), s.View());
    for (int j = 1; j < n / 2; ++j) {
        EXPECT_EQ(s.gaa[j], 0.0f);
        EXPECT_EQ(s.h[2 * j], 0.0f);
        EXPECT_EQ(s.coh[j], 0.0f);
    }
    // The DC slot is 0 and the half-rate slot carries the real part of bin n/2-1.
    for (int j = 1; j < n / 2; ++j)
        A[2 * j] = 2;
    EstimateTransferFunction(kTfAvgNone, 1, n, A.data(), B.data(), s.View());
    EXPECT_EQ(s.h[0], 0);
    EXPECT_FLOAT_EQ(s.h[1], s.h[n - 2]);
    EXPECT_FLOAT_EQ(s.h[2 * 3], 0.25f);
    EXPECT_FLOAT_EQ(s.h[2 * 3 + 1], -0.125f);
}

// Exponential weighting over a long silence after a measured block ends where a run from
// silence ends: every auto and cross spectrum exactly zero, none left among the subnormal
// numbers, and a transfer function and coherence of 0.
TEST(TfEstimate, ExponentialWeightingOfALongSilenceIsZero) {
    const int n = 32;
    auto runEndingInSilence = [&](bool signalFirst) {
        auto s = std::make_unique<Spectra>(n);
        std::vector<float> A(n, 0.0f), B(n, 0.0f);
        int k = 1;
        for (int i = 0; signalFirst && i < 20; ++i) {
            for (int j = 0; j < n; ++j) {
                A[j] = float(100 * std::sin(0.7 * j + i));
                B[j] = float(-30 * std::cos(1.3 * j - i));
            }
            k = EstimateTransferFunction(kTfAvgExp, k, n, A.data(), B.data(), s->View());
        }
        std::fill(A.begin(), A.end(), 0.0f);
        std::fill(B.begin(), B.end(), 0.0f);
        for (int i = 0; i < 1000; ++i)
            k = EstimateTransferFunction(kTfAvgExp, k, n, A.data(), B.data(), s->View());
        return s;
    };
    const auto afterSignal = runEndingInSilence(true);
    const auto fromSilence = runEndingInSilence(false);
    struct Array { const char* name; const std::vector<float>& after; const std::vector<float>& silent; };
    for (const Array& a : {Array{"Gab", afterSignal->gab, fromSilence->gab},
                           Array{"Gaa", afterSignal->gaa, fromSilence->gaa},
                           Array{"Gbb", afterSignal->gbb, fromSilence->gbb},
                           Array{"H", afterSignal->h, fromSilence->h},
                           Array{"coherence", afterSignal->coh, fromSilence->coh}}) {
        for (size_t i = 0; i < a.after.size(); ++i) {
            EXPECT_NE(std::fpclassify(a.after[i]), FP_SUBNORMAL) << a.name << "[" << i << "] = " << a.after[i];
            EXPECT_TRUE(std::isfinite(a.after[i])) << a.name << "[" << i << "]";
            EXPECT_EQ(a.after[i], 0.0f) << a.name << "[" << i << "]";
            EXPECT_EQ(a.after[i], a.silent[i]) << a.name << "[" << i << "]";
        }
    }
}

TEST(TfEstimate, CalibrationRatioAndUnitOffsets) {
    AnalyzerParams p;
    p.InFullScaleL = 2;
    p.InFullScaleR = 1;
    p.ExtGainL = 10;
    p.ExtGainR = 1;
    // Left measured: (ExtR/ExtL)(FSL/FSR) = 0.1 * 2; right measured: its inverse.
    EXPECT_FLOAT_EQ(TfCalibrationRatio(p, false), 0.2f);
    EXPECT_FLOAT_EQ(TfCalibrationRatio(p, true), 5.0f);

    // Against the references: 20 uPa, 20 uPa at 2.83 V, 1 Pa; sensitivity 10 mV/Pa.
    struct Case { bool mic; int units; double db; };
    for (Case c : {Case{false, 0, 0}, Case{false, 2, 0}, Case{true, 0, 133.9794}, Case{true, 1, 143.0151},
                   Case{true, 2, 40.0}})
        EXPECT_NEAR(TfLevelOffset(1, c.mic, 0.01f, c.units), c.db, 1e-3) << c.mic << " " << c.units;
    EXPECT_NEAR(TfLevelOffset(0.5f, false, 1, 0), -6.0206, 1e-4);
}
