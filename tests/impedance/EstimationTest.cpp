// Loudspeaker parameter estimation on curves made from a known driver by the standard
// relations: the box raises resonance and Q by sqrt(1 + Vas/Vb), an added mass lowers Fs by
// sqrt(Mms/(Mms + Madd)). Also the data checks, the questions and messages, the report and
// the CSV lines.
#include "core/LevelLimits.h"
#include "impedance/Estimation.h"
#include "dsp/MathConstants.h"

#include "support/RecordingMessages.h"
#include "SyntheticCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Air density times the square of the speed of sound, the factor that ties Vas to compliance: Vas
// = kRhoC2 * Sd^2 * Cms. The tolerances of about 1 % hold only while the estimator works with
// nearly the same air constants.
constexpr double kRhoC2 = 140449.48;  // 1.18 * 345^2

// The driver of synth::Driver with a 15 cm membrane and 30 litres Vas.
struct Truth {
    // SI units throughout except the diameter, which is in cm as the inputs take it; vas is in
    // cubic metres. The mechanical values build on each other: sd gives cms, cms with Fs gives
    // mms, and mms with Re and Qes gives bl.
    double diameterCm = 15, vas = 0.030;
    SpeakerModel electrical = synth::Driver(0);
    // Dividing by 200 turns a diameter in cm into a radius in m: 15 cm gives 0.075 m and 0.01767
    // m^2.
    double sd() const { return kPi * std::pow(diameterCm / 200, 2); }
    // With the defaults this is 0.030 / (140449.48 * 0.01767^2), about 6.84e-4 m/N.
    double cms() const { return vas / (kRhoC2 * sd() * sd()); }
    double mms() const { return 1 / (cms() * std::pow(2 * kPi * electrical.Fs, 2)); }
    // Solves Qes = 2 pi Fs Mms Re / Bl^2 for Bl.
    double bl() const { return std::sqrt(2 * kPi * electrical.Fs * mms() * electrical.Re / electrical.Qes); }
};

// The same driver with its resonance and both Q factors scaled by `factor`.
SpeakerModel Scaled(SpeakerModel m, double factor) {
    m.Fs = float(m.Fs * factor);
    m.Qms = float(m.Qms * factor);
    m.Qes = float(m.Qes * factor);
    // Computed from the Q values already scaled above, so Qts grows by the same factor: Qms 4 and
    // Qes 0.5 give 0.444, and doubled to 8 and 1 they give 0.889.
    m.Qts = m.Qms * m.Qes / (m.Qms + m.Qes);
    return m;
}

// Sets what the methods share, with the true Re as the DC resistance. The caller adds the box
// volume or the mass its own method needs; fields not set here keep the defaults of
// EstimationInputs.
EstimationInputs LseInputs(const Truth& truth) {
    EstimationInputs in;
    in.dcResistance = truth.electrical.Re;
    in.diameterCm = float(truth.diameterCm);
    in.useLse = true;
    in.estimateInductance = true;
    return in;
}

// The tolerance is a share of the expected value: 0.01 on a Vas of 0.030 allows 0.0003. An
// expected value of zero would therefore demand exact equality.
void ExpectWithin(double actual, double expected, double relative, const std::string& what) {
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test has to come first: with a tail longer than the text the unsigned difference
    // wraps to a huge position, and compare throws std::out_of_range. An empty tail matches any
    // text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Builds the free-air curve and the box curve from one known driver, runs the estimation with the
// two in both roles, and compares the result with the values derived in Truth. Swapping must
// change nothing, so the estimator has to find out for itself which curve is the free-air one.
TEST(TspEstimation, ClosedBoxGivesTheDriverBackInEitherCurveOrder) {
    const Truth truth;
    const double vb = 0.020;
    const CImpCurve freeAir = synth::CurveOf(truth.electrical);
    // 30 litres of Vas in a 20 litre box give sqrt(1 + 1.5) = 1.58, so resonance and both Q
    // factors rise by 58 %.
    const CImpCurve boxed = synth::CurveOf(Scaled(truth.electrical, std::sqrt(1 + truth.vas / vb)));
    for (bool swapped : {false, true}) {
        TspEstimation estimation(EstimationMethod::ClosedBox, swapped ? &boxed : &freeAir, swapped ? &freeAir : &boxed);
        EXPECT_FALSE(estimation.BadData());
        EstimationInputs in = LseInputs(truth);
        // Cubic metres to litres: 0.020 becomes 20.
        in.boxVolumeLitres = float(vb * 1000);
        RecordingMessages messages;
        ASSERT_TRUE(estimation.Calculate(in)) << swapped;
        const SpeakerModel& m = estimation.Model();
        const std::string label = swapped ? "swapped " : "";
        // Both low flag bits must be set once a second curve is used; a lone curve leaves just
        // kResonanceComputed, as the short-curve test expects.
        EXPECT_EQ(m.flags & 3, 3);
        ExpectWithin(m.Vas, truth.vas, 0.01, label + "Vas");
        ExpectWithin(m.Mms, truth.mms(), 0.01, label + "Mms");
        ExpectWithin(m.Cms, truth.cms(), 0.01, label + "Cms");
        ExpectWithin(m.Bl, truth.bl(), 0.01, label + "Bl");
        ExpectWithin(m.Fs, truth.electrical.Fs, 0.001, label + "Fs");
        ExpectWithin(m.Qes, truth.electrical.Qes, 0.01, label + "Qes");
        // The reference efficiency from Fs, Vas and Qes: 4 pi^2 Fs^3 Vas / (c^3 Qes).
        const double eta0 = 4 * kPi * kPi * std::pow(truth.electrical.Fs, 3) * truth.vas /
                            (std::pow(345.0, 3) * truth.electrical.Qes);
        ExpectWithin(m.ETA, eta0, 0.02, label + "ETA");
        // Level at 1 m for 2.83 V: 112.1 dB is the level of 1 W at full efficiency, and the first
        // term corrects for the power 2.83 V delivers into Re, which is 0 dB at 8 ohm and +3 dB at
        // 4 ohm. Re comes from the model here, the efficiency from the known driver. The tolerance
        // is relative, so at 90 dB it allows 0.09 dB.
        ExpectWithin(m.Lp, 20 * std::log10(2.83 / std::sqrt(m.Re)) + 10 * std::log10(eta0) + 112.1, 0.001, label + "Lp");
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST(TspEstimation, AddedMassGivesTheDriverBackWithEitherAssumptionAndOrder) {
    const Truth truth;
    // Chosen relative to the driver's own mass, so the frequency factor is fixed: sqrt(1 / 1.6) =
    // 0.79, a resonance about 21 % lower.
    const double madd = 0.6 * truth.mms();
    const CImpCurve bare = synth::CurveOf(truth.electrical);
    const CImpCurve loaded = synth::CurveOf(Scaled(truth.electrical, std::sqrt(truth.mms() / (truth.mms() + madd))));
    for (bool constantCms : {false, true}) {
        for (bool swapped : {false, true}) {
            TspEstimation estimation(EstimationMethod::AddedMass, swapped ? &loaded : &bare, swapped ? &bare : &loaded);
            EstimationInputs in = LseInputs(truth);
            in.massGrams = float(madd * 1000);
            in.constantCompliance = constantCms;
            RecordingMessages messages;
            ASSERT_TRUE(estimation.Calculate(in));
            const SpeakerModel& m = estimation.Model();
            const std::string label = std::string(constantCms ? "Cms " : "Bl ") + (swapped ? "swapped " : "");
            ExpectWithin(m.Mms, truth.mms(), 0.01, label + "Mms");
            ExpectWithin(m.Cms, truth.cms(), 0.01, label + "Cms");
            ExpectWithin(m.Vas, truth.vas, 0.01, label + "Vas");
            ExpectWithin(m.Bl, truth.bl(), 0.01, label + "Bl");
        }
    }
}

// Enters the true moving mass less the air load, so the estimator must add the same air load back
// to reach the true Mms. The second half keeps the entered mass fixed and changes just the baffle
// choice.
TEST(TspEstimation, FixedMassAddsTheAirLoadOfTheBaffleChoice) {
    const Truth truth;
    const CImpCurve curve = synth::CurveOf(truth.electrical);
    const double sd = truth.sd();
    double mmsFree = 0, mmsBaffle = 0;
    for (bool baffle : {false, true}) {
        // The baffle factor is twice the free-air one. For 15 cm, Sd^1.5 is 0.00235, which makes
        // 2.66 g in a baffle and 1.33 g without.
        const double airLoad = (baffle ? 1.1316 : 0.5658) * std::pow(sd, 1.5);
        TspEstimation estimation(EstimationMethod::FixedMass, &curve, nullptr);
        EstimationInputs in = LseInputs(truth);
        in.massGrams = float((truth.mms() - airLoad) * 1000);
        in.infiniteBaffle = baffle;
        RecordingMessages messages;
        ASSERT_TRUE(estimation.Calculate(in));
        const SpeakerModel& m = estimation.Model();
        (baffle ? mmsBaffle : mmsFree) = m.Mms;
        // Tighter than the other limits because Mms here is the entered mass plus the air load and
        // needs nothing from the curve, while Cms, Vas and Bl also rest on the resonance data read
        // from it.
        ExpectWithin(m.Mms, truth.mms(), 1e-4, "Mms");
        ExpectWithin(m.Cms, truth.cms(), 0.01, "Cms");
        ExpectWithin(m.Vas, truth.vas, 0.01, "Vas");
        ExpectWithin(m.Bl, truth.bl(), 0.01, "Bl");
        char tail[160];
        // The diameter is written out as 15.00 to match the default in Truth; another default
        // needs this text changed too. The mass is printed from the same float that was entered,
        // so both sides round alike.
        std::snprintf(tail, sizeof tail, "\r\nFixed Mass Method:\r\n%s\r\nMembrane mass = %.2f g\r\nMembrane diameter= 15.00 cm\r\n",
                      baffle ? "Driver mounted in baffle" : "Driver unbaffled in free air", in.massGrams);
        EXPECT_TRUE(EndsWith(estimation.Report(in), tail)) << estimation.Report(in);
    }
    // The same entered mass with the other choice: Mms moves by 0.5658 Sd^1.5 exactly.
    TspEstimation a(EstimationMethod::FixedMass, &curve, nullptr), b(EstimationMethod::FixedMass, &curve, nullptr);
    EstimationInputs in = LseInputs(truth);
    in.massGrams = 20;
    RecordingMessages messages;
    ASSERT_TRUE(a.Calculate(in));
    in.infiniteBaffle = true;
    ASSERT_TRUE(b.Calculate(in));
    // About 1.33 g, or 0.00133 kg, for this membrane, held to 0.1 mg. Sd is taken from the model
    // so that rounding of the area does not enter.
    EXPECT_NEAR(b.Model().Mms - a.Model().Mms, 0.5658 * std::pow(a.Model().Sd, 1.5), 1e-7);
    // Exact equality is intended: the baffle choice may alter the mechanical values, never what is
    // read from the curve.
    EXPECT_EQ(a.Model().Fs, b.Model().Fs);
    EXPECT_EQ(a.Model().Qes, b.Model().Qes);
}

TEST(TspEstimation, DataChecksOfTheTwoCurves) {
    const Truth truth;
    const CImpCurve freeAir = synth::CurveOf(truth.electrical);
    // A factor of 1 / 0.96 puts the second resonance 4.17 % above the first, far below the 20 %
    // where the optimal range starts.
    const CImpCurve shifted4 = synth::CurveOf(Scaled(truth.electrical, 1.0 / 0.96));
    RecordingMessages messages;
    {
        // The same curve in both roles has no frequency shift at all. The fault is known from
        // construction on: the report already says so, and Calculate then refuses.
        TspEstimation same(EstimationMethod::ClosedBox, &freeAir, &freeAir);
        EXPECT_TRUE(same.BadData());
        EXPECT_TRUE(EndsWith(same.InitialReport(), "\r\nBad measurement data!\r\n"));
        EstimationInputs in = LseInputs(truth);
        EXPECT_FALSE(same.Calculate(in));
        // The whole list is compared, so this also shows that construction itself put up no
        // message and that Calculate put up just one.
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Bad Measurement Data!"});
        EXPECT_EQ(same.Model().flags, 0);
    }
    {
        TspEstimation small(EstimationMethod::ClosedBox, &freeAir, &shifted4);
        EXPECT_TRUE(small.BadData());
        const std::string& text = small.InitialReport();
        // Only the leading digit is fixed, since the resonance is read from a sampled curve and
        // the decimals depend on where its points lie.
        EXPECT_NE(text.find("\r\nFrequency shift = 4."), std::string::npos) << text;
        EXPECT_TRUE(EndsWith(text, "( optimal shift is 20% to 40%)\r\n\r\nCan't reliable estimate parameters!\r\n"
                                   "Please, repeat measurements!")) << text;
    }
}

// The limit itself is allowed: a resistance equal to the curve's minimum passes and 1 % above it
// is refused. The wording of the refusal depends on the method, so each one is compared in full.
TEST(TspEstimation, DcResistanceAgainstTheImpedanceMinimum) {
    const Truth truth;
    const CImpCurve curve = synth::CurveOf(truth.electrical);
    // Kept as the float that ResonanceOf returns, so that the case at equality compares the
    // identical value without rounding.
    const float zmin = ResonanceOf(curve).zmin;
    struct Case { EstimationMethod method; float re; bool passes; const char* message; };
    const Case cases[] = {
        {EstimationMethod::ClosedBox, zmin * 1.01f, false, "Enter DC resistance lower than minimum impedance!"},
        {EstimationMethod::FixedMass, zmin * 1.01f, false, "Enter DC resistance that is smaller than minimum impedance!"},
        {EstimationMethod::ClosedBox, zmin, true, nullptr},
    };
    for (const Case& c : cases) {
        TspEstimation estimation(c.method, &curve, nullptr);
        EstimationInputs in;
        in.dcResistance = c.re;
        RecordingMessages messages;
        EXPECT_EQ(estimation.Calculate(in), c.passes) << c.re;
        if (c.message) {
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
            EXPECT_EQ(estimation.Model().flags, 0);
        }
    }
}

// The question is answered both ways. OK lets the calculation finish without the optimisation,
// Cancel ends it with no result in the model.
TEST(TspEstimation, ShortCurveAsksBeforeGivingUpTheOptimisation) {
    SpeakerModel driver = synth::Driver(0);
    driver.Fs = 50;
    const CImpCurve curve = synth::CurveOf(driver, 300, 5.0f, 2000.0f);
    for (bool answer : {false, true}) {
        TspEstimation estimation(EstimationMethod::ClosedBox, &curve, nullptr);
        EstimationInputs in;
        in.dcResistance = driver.Re;
        in.useLse = true;
        RecordingMessages messages;
        messages.answer = answer;
        EXPECT_EQ(estimation.Calculate(in), answer);
        EXPECT_TRUE(messages.asked.empty()) << "asked with OK and Cancel, not Yes and No";
        // Must stop the test when it fails, because the next check reads element 0.
        ASSERT_EQ(messages.askedOkCancel.size(), 1u);
        EXPECT_EQ(messages.askedOkCancel[0], "Can't optimize or estimate inductance or DC resistance from reduced number of "
                                     "frequencies!\nDo you want to continue without optimization?");
        // Calculate writes to the caller's inputs: after OK useLse is false, so the caller's
        // choice follows what was really done.
        EXPECT_EQ(in.useLse, !answer) << "OK gives the choice up, Cancel keeps it";
        EXPECT_EQ(estimation.Model().flags, answer ? SpeakerModel::kResonanceComputed : 0);
    }
}

TEST(TspEstimation, ImpossibleResultsAreBadDataAndNoEstimate) {
    const Truth truth;
    const CImpCurve freeAir = synth::CurveOf(truth.electrical);
    // A "box" curve whose Fs·Qes lies below the free-air one would give a negative Vas.
    SpeakerModel odd = Scaled(truth.electrical, 1.3);
    // Together with the 1.3 above, FsB QesB is 0.65 of Fs Qes, and a 20 litre box would give Vas =
    // 20 * (0.65 - 1) = -7 litres.
    odd.Qes = truth.electrical.Qes / 2;
    // Scaled computed Qts for the Qes just replaced, so it has to be worked out again to keep the
    // three Q values consistent.
    odd.Qts = odd.Qms * odd.Qes / (odd.Qms + odd.Qes);
    const CImpCurve boxLowQ = synth::CurveOf(odd);
    // A resonance on the first point: the flank level is first passed at Fs itself.
    CImpCurve peakFirst = freeAir;
    {
        const int resonance = ResonanceOf(freeAir).index;
        for (int i = 0; i < resonance; ++i) {
            // Reads the peak from the untouched freeAir, not from the copy being changed.
            peakFirst.magnitude[i] = freeAir.magnitude[resonance] * 0.999f;
            peakFirst.phase[i] = 25.0f;  // never counted as the resonance
        }
        // Has to follow the loop, which also writes index 0 and would overwrite this higher point.
        peakFirst.magnitude[0] = freeAir.magnitude[resonance] * 1.5f;
        peakFirst.phase[0] = 25.0f;
    }
    struct Case { const char* what; const CImpCurve* measured; const CImpCurve* overlay; };
    const Case cases[] = {
        {"box curve with FsB QesB below Fs Qes", &freeAir, &boxLowQ},
        {"point above Zmax before the resonance", &peakFirst, nullptr},
    };
    for (const Case& c : cases) {
        TspEstimation estimation(EstimationMethod::ClosedBox, c.measured, c.overlay);
        // A curve pair refused at construction yields the same message from Calculate, so without
        // this check the test could pass without reaching the formulas it is about.
        ASSERT_FALSE(estimation.BadData()) << c.what;
        EstimationInputs in;
        in.dcResistance = truth.electrical.Re;
        in.boxVolumeLitres = 20;
        RecordingMessages messages;
        EXPECT_FALSE(estimation.Calculate(in)) << c.what;
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Bad Measurement Data!"}) << c.what;
        EXPECT_EQ(estimation.Model().flags, 0) << c.what;
    }
}

TEST(TspEstimation, ReportAndCsvWithoutAnOverlayHaveNoMechanicalPart) {
    const Truth truth;
    const CImpCurve curve = synth::CurveOf(truth.electrical);
    for (EstimationMethod method : {EstimationMethod::ClosedBox, EstimationMethod::AddedMass}) {
        TspEstimation estimation(method, &curve, nullptr);
        EstimationInputs in;
        in.dcResistance = truth.electrical.Re;
        RecordingMessages messages;
        ASSERT_TRUE(estimation.Calculate(in));
        // The expected tail starts at the Qms line, formatted from the model after Calculate, so
        // nothing mechanical can stand between it and the request for an overlay.
        EXPECT_TRUE(EndsWith(estimation.Report(in), "Qms = " + [&] {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.2f", estimation.Model().Qms);
            return std::string(buffer);
        }() + "\r\n\r\nLoad overlay data,\r\nto calculate all parameters!\r\n"));
        for (const std::string& line : estimation.CsvLines('.')) {
            // rfind with position 0 looks only at the start of the line and returns 0 just when
            // the line begins with that name.
            EXPECT_NE(line.rfind("Mms", 0), 0u) << line;
            EXPECT_NE(line.rfind("Vas", 0), 0u) << line;
        }
    }
}

TEST(TspEstimation, CsvLinesAtBothSeparators) {
    const Truth truth;
    const double vb = 0.020;
    const CImpCurve freeAir = synth::CurveOf(truth.electrical);
    const CImpCurve boxed = synth::CurveOf(Scaled(truth.electrical, std::sqrt(1 + truth.vas / vb)));
    TspEstimation estimation(EstimationMethod::ClosedBox, &freeAir, &boxed);
    EstimationInputs in;
    in.dcResistance = truth.electrical.Re;
    in.diameterCm = 15;
    in.boxVolumeLitres = 20;
    RecordingMessages messages;
    ASSERT_TRUE(estimation.Calculate(in));
    const std::vector<std::string> dot = estimation.CsvLines('.');
    const std::vector<std::string> comma = estimation.CsvLines(',');
    // Asserted before the fixed indices below are used.
    ASSERT_EQ(dot.size(), 20u);
    EXPECT_EQ(dot[0], "Parameter, Value, Dim");
    EXPECT_EQ(comma[0], "Parameter; Value; Dim");
    EXPECT_EQ(dot[5].substr(0, 5), "Qms, ");
    EXPECT_TRUE(EndsWith(dot[5], ", - "));
    EXPECT_EQ(dot[14], " , , ");
    EXPECT_EQ(comma[14], " ; ; ");
    EXPECT_EQ(dot[18], "L3, 0, uH");
    EXPECT_EQ(dot[19], "R3, 0, ohm");
    // The comma form is derived from the point form. Field separators are replaced first: "Sd,
    // 176.71, cm^2" becomes "Sd; 176.71; cm^2" and then "Sd; 176,71; cm^2". In the other order the
    // new decimal comma would turn into a semicolon as well.
    for (size_t i = 0; i < dot.size(); ++i) {
        std::string expected = dot[i];
        std::replace(expected.begin(), expected.end(), ',', ';');
        std::replace(expected.begin(), expected.end(), '.', ',');
        EXPECT_EQ(comma[i], expected);
    }
    char sd[32];
    // Radius 0.075 m, with 10000 converting square metres to cm^2: 176.71.
    std::snprintf(sd, sizeof sd, "Sd, %.2f, cm^2", kPi * 0.075 * 0.075 * 10000);
    EXPECT_EQ(dot[10], sd);

    const std::string path = ::testing::TempDir() + "/tsp.csv";
    ASSERT_TRUE(estimation.WriteCsv(path, ','));
    // Binary mode keeps the CR LF pairs as they are in the file on every platform; each line, the
    // last included, must end with one.
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string joined;
    for (const std::string& line : comma) joined += line + "\r\n";
    EXPECT_EQ(bytes.str(), joined);
    EXPECT_FALSE(estimation.WriteCsv("/nonexistent-folder/tsp.csv", '.'));
}

// A curve that passes the data checks can still drive a fit or a formula past anything
// physical: one wild point pulls the fitted Re above the resonance peak (no real Bl, Rms
// below zero), or a frequency far out of order leaves no finite Q. Such an estimate is
// refused with the estimator's own message, and nothing is reported.
TEST(TspEstimation, AFitWithoutFinitePhysicalValuesIsRefused) {
    SpeakerModel driver = synth::Driver(0);
    driver.Re = 6.2f;
    driver.Fs = 48.0f;
    const CImpCurve clean = synth::CurveOf(driver, 576);
    // Linear scan for the closest point; on a tie the strict comparison keeps the lower index. It
    // searches the clean curve, so neither change below affects the other.
    auto nearest = [&](double f) {
        int best = 0;
        for (int i = 1; i < clean.count; ++i)
            if (std::fabs(clean.frequency[i] - f) < std::fabs(clean.frequency[best] - f)) best = i;
        return best;
    };
    CImpCurve wildPoint = clean;
    wildPoint.magnitude[nearest(323)] = 100.0f;
    CImpCurve farFrequency = clean;
    farFrequency.frequency[nearest(75)] = 4.9e6f;

    struct Case { const char* what; const CImpCurve* curve; bool estimateRe, estimateInductance; };
    const Case cases[] = {
        {"100 ohm at 323 Hz, Re and inductance estimated", &wildPoint, true, true},
        {"4.9 MHz between 74 and 76 Hz", &farFrequency, false, false},
        {"4.9 MHz between 74 and 76 Hz, Re and inductance estimated", &farFrequency, true, true},
    };
    for (const Case& c : cases) {
        TspEstimation estimation(EstimationMethod::FixedMass, c.curve, nullptr);
        EstimationInputs in;
        in.dcResistance = driver.Re;
        in.estimateRe = c.estimateRe;
        in.estimateInductance = c.estimateInductance;
        RecordingMessages messages;
        // Either outcome is accepted. What is tested is that a completed estimate is physical
        // throughout and that a refused one leaves the model without flags. Report is called in
        // both cases.
        const bool completed = estimation.Calculate(in);
        const std::string report = estimation.Report(in);
        if (completed) {
            // An estimate that is given stands for a driver: every number finite, none "nan".
            EXPECT_EQ(report.find("nan"), std::string::npos) << c.what << "\n" << report;
            EXPECT_EQ(report.find("inf"), std::string::npos) << c.what << "\n" << report;
            const SpeakerModel& m = estimation.Model();
            // Both conditions are needed: NaN already fails v > 0, but infinity passes it.
            for (float v : {m.Fs, m.Re, m.Qts, m.Qes, m.Qms, m.Mms, m.Cms, m.Vas, m.Bl, m.Rms, m.ETA})
                EXPECT_TRUE(std::isfinite(v) && v > 0) << c.what << "\n" << report;
        } else {
            // The fit may have said first how it ended; the refusal comes last.
            ASSERT_FALSE(messages.shown.empty()) << c.what;
            EXPECT_EQ(messages.shown.back(), "Bad Measurement Data!") << c.what;
            EXPECT_EQ(estimation.Model().flags, 0) << c.what;
        }
    }
    // The clean curve with the same choices still gives the driver back.
    TspEstimation estimation(EstimationMethod::FixedMass, &clean, nullptr);
    EstimationInputs in;
    in.dcResistance = driver.Re;
    // Guards against an estimator that meets the cases above by refusing everything. The limits
    // are absolute: 0.05 ohm is about 0.8 % of Re, 0.5 Hz about 1 % of Fs.
    in.estimateRe = in.estimateInductance = true;
    RecordingMessages messages;
    ASSERT_TRUE(estimation.Calculate(in));
    EXPECT_NEAR(estimation.Model().Re, driver.Re, 0.05);
    EXPECT_NEAR(estimation.Model().Fs, driver.Fs, 0.5);
}

// Open terminals measure up to the files' bound: the report's impedance lines print such a
// magnitude in a few digits, and ordinary ones with two decimals as before.
TEST(TspEstimation, ReportPrintsLargeImpedancesShort) {
    struct Case { float peak; const char* printed; };
    // The two middle cases lie on either side of the change of format: 999999.5 still prints with
    // two decimals, 1.6e9 already in short form. Both are exact as floats, so the printed digits
    // are certain.
    for (Case c : {Case{kImpedanceLimitOhm, "1e+30 ohm"}, Case{1.6e9f, "1.6e+09 ohm"}, Case{999999.5f, "999999.50 ohm"},
                   Case{123.25f, "123.25 ohm"}}) {
        CImpCurve curve = synth::CurveOf(synth::Driver(0));
        curve.magnitude[ResonanceOf(curve).index] = c.peak;
        // Confirms that the changed point is still the one taken as the resonance; otherwise the
        // report would print another magnitude.
        ASSERT_EQ(ResonanceOf(curve).zmax, c.peak);
        // One curve in both roles makes Z1max and Z2max print the same value. The pair has no
        // frequency shift, yet the initial report must still carry both impedance lines.
        TspEstimation estimation(EstimationMethod::ClosedBox, &curve, &curve);
        const std::string& text = estimation.InitialReport();
        for (const char* line : {"\r\nZ1max =  ", "\r\nZ2max =  "})
            EXPECT_NE(text.find(line + std::string(c.printed) + "\r\n"), std::string::npos) << line << "\n" << text;
    }
}
