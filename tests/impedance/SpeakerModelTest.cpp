// The loudspeaker model's impedance against the textbook forms of each part: the motional
// impedance as Re (1 + (Qms/Qes) / (1 + j Qms (x - 1/x))), the inductance branches as complex
// parallel connections, the semi-inductance as K sqrt(j omega).
#include "impedance/SpeakerModel.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using Z = std::complex<double>;

// Neither kWithL3R3 nor kWithSemiInductance is set, so a test adds the bits it needs; L3, R3 and K
// are filled in regardless, so each inductance form can be evaluated on the same driver.
SpeakerModel Driver() {
    SpeakerModel m;
    m.flags = SpeakerModel::kResonanceComputed | SpeakerModel::kInductanceFitted;
    m.Re = 6.2f;
    m.Fs = 42.0f;
    m.Qms = 3.1f;
    m.Qes = 0.45f;
    m.Qts = m.Qms * m.Qes / (m.Qms + m.Qes);
    m.Le = 0.35e-3f;
    m.R2 = 9.0f;
    m.L2 = 0.6e-3f;
    m.R3 = 20.0f;
    m.L3 = 0.2e-3f;
    m.K = 0.04f;
    return m;
}

Z Parallel(Z a, Z b) { return a * b / (a + b); }

// The tolerance is relative above 1 ohm and absolute below it. The last argument only labels a
// failure; the flags test passes the kind there.
void ExpectNear(Z actual, Z expected, const char* what, double f) {
    EXPECT_NEAR(actual.real(), expected.real(), 1e-9 * std::max(1.0, std::abs(expected))) << what << " at " << f << " Hz";
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-9 * std::max(1.0, std::abs(expected))) << what << " at " << f << " Hz";
}

}  // namespace

TEST(SpeakerModelZ, PartsMatchTheirCircuits) {
    const SpeakerModel m = Driver();
    for (double f : {5.0, 30.0, 42.0, 55.0, 400.0, 3000.0, 20000.0}) {
        const double x = f / m.Fs, w = 2 * kPi * f;
        // Qes is worked back from Qts, 1 / (2.5448 - 0.3226) = 0.45, because Qts was rounded to
        // float and the stored Qes could differ by more than 1e-9.
        const double qes = 1.0 / (1.0 / double(m.Qts) - 1.0 / double(m.Qms));
        ExpectNear(MotionalZ(m, f), double(m.Re) * (1.0 + (m.Qms / qes) / (1.0 + Z(0, m.Qms * (x - 1 / x)))), "motional", f);
        const Z le(0, w * m.Le), branch2 = Parallel(Z(0, w * m.L2), Z(m.R2)), branch3 = Parallel(Z(0, w * m.L3), Z(m.R3));
        ExpectNear(LeL2R2Z(m, f), le + branch2, "Le + L2||R2", f);
        ExpectNear(LeL2R2L3R3Z(m, f), le + branch2 + branch3, "Le + L2||R2 + L3||R3", f);
        ExpectNear(LeL2R2KZ(m, f), le + Parallel(branch2, double(m.K) * std::sqrt(Z(0, w))), "Le + L2||R2||K", f);
    }
}

TEST(SpeakerModelZ, FlagsChooseTheInductanceModel) {
    struct Case { int extraFlags; int kind; };
    // With both bits set the L3/R3 branch wins over the semi-inductance.
    for (Case c : {Case{0, 0}, Case{SpeakerModel::kWithL3R3, 1}, Case{SpeakerModel::kWithSemiInductance, 2},
                   Case{SpeakerModel::kWithL3R3 | SpeakerModel::kWithSemiInductance, 1}}) {
        SpeakerModel m = Driver();
        m.flags |= c.extraFlags;
        EXPECT_EQ(m.InductanceKind(), c.kind) << c.extraFlags;
        const double f = 2500;
        const Z expected = c.kind == 1 ? LeL2R2L3R3Z(m, f) : c.kind == 2 ? LeL2R2KZ(m, f) : LeL2R2Z(m, f);
        ExpectNear(InductanceZ(m, f), expected, "kind", c.kind);
        ExpectNear(SpeakerModelComplexZ(m, f), MotionalZ(m, f) + expected, "whole", c.kind);
    }
}

TEST(SpeakerModelZ, AtResonanceWithoutInductanceIsRealAndPeaks) {
    SpeakerModel m = Driver();
    // L2||R2 with both parts zero is 0/0 in the plain formula, so a NaN from the model would fail
    // here.
    m.Le = m.R2 = m.L2 = 0;
    // The phase starts at 1 so that an output left unwritten fails the check for zero.
    float magnitude = 0, phase = 1;
    SpeakerModelZ(m, m.Fs, magnitude, phase);
    const double qes = 1.0 / (1.0 / double(m.Qts) - 1.0 / double(m.Qms));
    // At x = 1 the reactive term vanishes: 6.2 (1 + 3.1/0.45) is about 48.9 ohms.
    EXPECT_NEAR(magnitude, m.Re * (1 + m.Qms / qes), 1e-4);
    EXPECT_NEAR(phase, 0.0f, 1e-4);
    // Below the resonance the driver is inductive, above it capacitive.
    SpeakerModelZ(m, m.Fs * 0.8, magnitude, phase);
    // At x = 0.8, x - 1/x = -0.45, so the denominator is 1 - j1.395 and its reciprocal has a
    // positive angle; 1.25 mirrors it.
    EXPECT_GT(phase, 0.0f);
    SpeakerModelZ(m, m.Fs * 1.25, magnitude, phase);
    EXPECT_LT(phase, 0.0f);
}

TEST(SpeakerModelZ, ClearedModelHasNoFlagsAndNoValues) {
    SpeakerModel m = Driver();
    m.Clear();
    EXPECT_EQ(m.flags, 0);
    const auto* words = reinterpret_cast<const std::uint32_t*>(&m);
    // Raw words are compared, so even a negative zero fails; the bound must stay within the
    // struct's size.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(words[i], 0u) << i;
}
