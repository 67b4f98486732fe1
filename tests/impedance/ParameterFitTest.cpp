// The loudspeaker model's fits: on curves made from known parameters each fit, given the rest
// of the model exact, gives its parameters back; the preconditions leave the model alone;
// the linear inductance start is exact for the Le + L2||R2 circuit; the restart generator.
#include "impedance/ParameterFit.h"

#include "dsp/Rand15.h"
#include "support/RecordingMessages.h"
#include "SyntheticCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace {

void ExpectRelative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

bool SameModel(const SpeakerModel& a, const SpeakerModel& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Rand15, FirstValuesFromSeedOne) {
    Rand15 generator(1);
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
        EXPECT_EQ(generator.Next(), expected);
}

TEST(FitMotionalModel, RecoversResonanceQualityFactorsAndRe) {
    for (bool estimateRe : {false, true}) {
        const SpeakerModel truth = synth::Driver();
        const CImpCurve curve = synth::CurveOf(truth);
        SpeakerModel model = truth;  // the inductance exact, the motional part off
        model.Fs *= 1.1f;
        model.Qms *= 0.8f;
        model.Qts *= 1.2f;
        if (estimateRe) model.Re *= 0.9f;
        RecordingMessages messages;
        const int status = FitMotionalModel(model, curve, estimateRe);
        EXPECT_GE(status, 1) << estimateRe;
        EXPECT_LE(status, 4) << estimateRe;
        EXPECT_TRUE(messages.shown.empty()) << estimateRe;
        ExpectRelative(model.Fs, truth.Fs, 1e-6, "Fs");
        ExpectRelative(model.Qts, truth.Qts, 1e-5, "Qts");
        ExpectRelative(model.Qms, truth.Qms, 1e-5, "Qms");
        ExpectRelative(model.Qes, truth.Qes, 1e-5, "Qes");
        ExpectRelative(model.Re, truth.Re, 1e-6, "Re");
    }
}

TEST(FitInductanceModel, EachKindRecoversItsParameters) {
    for (int kind : {0, 1, 2}) {
        const SpeakerModel truth = synth::Driver(kind);
        const CImpCurve curve = synth::CurveOf(truth);
        SpeakerModel model = truth;
        model.flags = SpeakerModel::kResonanceComputed;
        model.Le *= 1.3f;
        model.R2 *= 0.7f;
        model.L2 *= 1.4f;
        model.R3 = model.L3 = model.K = 0;
        ResetFitRestartSequence();
        RecordingMessages messages;
        const int status = FitInductanceModel(model, curve, kind);
        EXPECT_GE(status, 1) << kind;
        EXPECT_LE(status, kind == 2 ? 5 : 4) << kind;
        EXPECT_EQ(model.InductanceKind(), kind);
        ExpectRelative(model.Le, truth.Le, 1e-4, "Le");
        if (kind == 1) {
            // The two branches are interchangeable: compare them as a pair.
            const bool swapped = std::fabs(model.R2 - truth.R3) < std::fabs(model.R2 - truth.R2);
            ExpectRelative(swapped ? model.R3 : model.R2, truth.R2, 1e-4, "R2");
            ExpectRelative(swapped ? model.L3 : model.L2, truth.L2, 1e-4, "L2");
            ExpectRelative(swapped ? model.R2 : model.R3, truth.R3, 1e-4, "R3");
            ExpectRelative(swapped ? model.L2 : model.L3, truth.L3, 1e-4, "L3");
        } else {
            ExpectRelative(model.R2, truth.R2, 1e-4, "R2");
            ExpectRelative(model.L2, truth.L2, 1e-4, "L2");
        }
        if (kind == 2) ExpectRelative(model.K, truth.K, 1e-4, "K");
        EXPECT_TRUE((model.flags & SpeakerModel::kResonanceComputed) != 0) << "flags are combined";
    }
}

TEST(FitInductanceModel, KindOneStartsWithBothBranchesAtHalfOfR2AndL2) {
    // Two branches of R2/2 and L2/2 in series are exactly one branch of R2 and L2, so on a
    // curve of the one-branch circuit the start is already (up to the curve's float
    // rounding) the answer: the fit stays next to it and keeps the circuit's impedance.
    const SpeakerModel truth = synth::Driver(0);
    const CImpCurve curve = synth::CurveOf(truth);
    SpeakerModel model = truth;
    RecordingMessages messages;
    const int status = FitInductanceModel(model, curve, 1);
    EXPECT_GE(status, 1);
    EXPECT_LE(status, 4);
    EXPECT_NEAR(model.R2, truth.R2 / 2, 0.01 * truth.R2);
    EXPECT_NEAR(model.R3, truth.R2 / 2, 0.01 * truth.R2);
    EXPECT_NEAR(model.L2, truth.L2 / 2, 0.01 * truth.L2);
    EXPECT_NEAR(model.L3, truth.L2 / 2, 0.01 * truth.L2);
    for (double f : {1000.0, 5000.0, 20000.0})
        EXPECT_NEAR(std::abs(InductanceZ(model, f)), std::abs(InductanceZ(truth, f)), 1e-5 * std::abs(InductanceZ(truth, f))) << f;
}

TEST(ParameterFits, CurvesThatCannotCarryAFitLeaveTheModelAlone) {
    const SpeakerModel truth = synth::Driver();
    struct Case {
        const char* what;
        CImpCurve curve;
    };
    std::vector<Case> cases;
    {
        // The curve ends 20 points above its impedance minimum (the fits need 21).
        CImpCurve curve = synth::CurveOf(truth);
        int resonance, minimum;
        float zmax, zmin;
        curve.FindResonanceAndMinimum(resonance, zmax, minimum, zmin);
        curve.count = minimum + 20;
        cases.push_back({"ends 20 points above the minimum", curve});
    }
    {
        CImpCurve curve = synth::CurveOf(truth);
        curve.phase[curve.count - 2] = 0.0f;
        cases.push_back({"next-to-last phase 0", curve});
    }
    {
        CImpCurve curve = synth::CurveOf(truth);
        curve.phase[curve.count - 2] = -3.0f;
        cases.push_back({"next-to-last phase negative", curve});
    }
    for (const Case& c : cases) {
        SpeakerModel model = truth;
        model.Fs = 55;
        const SpeakerModel before = model;
        RecordingMessages messages;
        EXPECT_EQ(FitMotionalModel(model, c.curve, true), 0) << c.what;
        EXPECT_EQ(FitInductanceModel(model, c.curve, 0), 0) << c.what;
        EXPECT_FALSE(EstimateInductanceStart(model, c.curve)) << c.what;
        EXPECT_TRUE(SameModel(model, before)) << c.what;
        EXPECT_TRUE(messages.shown.empty()) << c.what;
    }
}

TEST(EstimateInductanceStart, IsExactForTheLeL2R2CircuitAndNeedsThirtyOnePoints) {
    const SpeakerModel truth = synth::Driver(0);
    CImpCurve curve = synth::CurveOf(truth);
    SpeakerModel model = truth;
    model.Le = model.R2 = model.L2 = 0;
    ASSERT_TRUE(EstimateInductanceStart(model, curve));
    ExpectRelative(model.Le, truth.Le, 1e-4, "Le");
    ExpectRelative(model.R2, truth.R2, 1e-4, "R2");
    ExpectRelative(model.L2, truth.L2, 1e-4, "L2");
    EXPECT_EQ(model.flags, truth.flags);

    int resonance, minimum;
    float zmax, zmin;
    curve.FindResonanceAndMinimum(resonance, zmax, minimum, zmin);
    curve.count = minimum + 30;
    SpeakerModel untouched = truth;
    EXPECT_FALSE(EstimateInductanceStart(untouched, curve));
    EXPECT_TRUE(SameModel(untouched, truth));
}

TEST(EstimateInductanceStart, ASingularSystemLeavesTheModelUnchanged) {
    // A dead top (magnitude 0 above the minimum, as from a channel that dropped out) with a
    // model whose motional part is 0 leaves R = X = 0 at every point: det = 0 and k = 0,
    // which would write NaN into Le, R2 and L2.
    CImpCurve curve = synth::CurveOf(synth::Driver(0));
    for (int i = 200; i < curve.count; ++i) curve.magnitude[i] = 0;
    SpeakerModel model;
    model.Le = 1e-3f;
    model.R2 = 5;
    model.L2 = 1e-3f;
    const SpeakerModel before = model;
    EXPECT_FALSE(EstimateInductanceStart(model, curve));
    EXPECT_TRUE(SameModel(model, before));
}

TEST(FitStatusMessage, TextsOfTheEndsAndFailures) {
    struct Case { int status; const char* text; };
    const Case cases[] = {
        {1, nullptr}, {4, nullptr},
        {5, "maximum number of iterations reached"},
        {6, "ftol is too small; no further improvement"},
        {7, "xtol is too small; no further improvement"},
        {8, "gtol is too small; no further improvement"},
        {0, "LSE minimization failed"}, {-16, "LSE minimization failed"},
    };
    for (const Case& c : cases) {
        const char* text = FitStatusMessage(c.status);
        if (!c.text) {
            EXPECT_EQ(text, nullptr) << c.status;
        } else {
            ASSERT_NE(text, nullptr) << c.status;
            EXPECT_STREQ(text, c.text) << c.status;
        }
    }
}

TEST(FitMotionalModel, NoisyCurveAgreesWithScipysBoundedFit) {
    // The curve and scipy's least_squares on the same points come from
    // fixtures/make_noisy_motional_fit.py.
    std::ifstream in(KELVO_FIXTURE_DIR "/noisy_motional_fit.txt");
    ASSERT_TRUE(in);
    std::string line, tag;
    std::getline(in, line);
    double fs = 0, qts = 0, qms = 0;
    in >> tag >> fs >> qts >> qms;
    ASSERT_EQ(tag, "fit");
    CImpCurve curve;
    curve.count = 0;
    for (float f, m, p; curve.count < kImpCurveMaxPoints && in >> f >> m >> p; ++curve.count) {
        curve.frequency[curve.count] = f;
        curve.magnitude[curve.count] = m;
        curve.phase[curve.count] = p;
    }
    ASSERT_EQ(curve.count, 400);
    SpeakerModel model = synth::Driver(0);
    model.Fs *= 1.1f;
    model.Qts *= 1.2f;
    model.Qms *= 0.8f;
    RecordingMessages messages;
    const int status = FitMotionalModel(model, curve, false);
    EXPECT_GE(status, 1);
    EXPECT_LE(status, 4);
    ExpectRelative(model.Fs, fs, 1e-6, "Fs");
    ExpectRelative(model.Qts, qts, 1e-6, "Qts");
    ExpectRelative(model.Qms, qms, 1e-6, "Qms");
    EXPECT_EQ(model.Re, 6.0f);
}
