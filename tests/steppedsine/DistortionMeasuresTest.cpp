// The distortion measures on the program's own bursts through a known polynomial
// y = x + a·x² + b·x³, against the values fixtures/make_distortion_fixtures.py works out from
// the standard definitions (within 1 %): THD of the whole and of the fundamental, 4:1
// modulation distortion (DIN, SMPTE) and its orders, CCIF, and the displacement step's
// harmonics and MD2/MD3 — the half-rate cases included.
#include "FixtureFiles.h"

#include "steppedsine/DistortionMeasures.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/TarviSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Row {
    std::string kind, name;
    int fs = 0;
    float f1 = 0, f2 = 0, level = 0, a = 0, b = 0;
    std::vector<double> expected;
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const auto& words : FixtureRows("distortion.txt")) {
        Row r;
        r.kind = words[0];
        r.name = words[1];
        r.fs = std::stoi(words[2]);
        r.f1 = std::stof(words[3]);
        r.f2 = std::stof(words[4]);
        r.level = std::stof(words[5]);
        r.a = std::stof(words[6]);
        r.b = std::stof(words[7]);
        r.expected = Numbers(words, 8);
        rows.push_back(r);
    }
    return rows;
}

// One analysed block of a step: the burst looped through the capture, bent by the
// polynomial, the transient skipped, windowed.
struct Step {
    std::vector<float> block;
    int n = 0;
    float f1 = 0, f2 = 0;
};

Step Capture(const Row& r, bool twoTone, float ratio) {
    std::vector<float> burst(kSweepBufferSamples);
    int loop = kSweepBufferSamples;
    Step s;
    s.f1 = r.f1;
    s.f2 = r.kind == "disp" ? 8.5f * r.f1 : r.f2;
    if (twoTone)
        tarvi::GenerateTwoTone(&s.f1, &s.f2, r.level, ratio, &loop, burst.data(), r.fs, kSweepBufferSamples);
    else
        s.f1 = tarvi::GenerateBinSine(r.f1, r.level, burst.data(), r.fs, kSweepBufferSamples);
    const SweepStepTiming timing = ComputeSweepStepTiming(s.f1, r.fs, 0.3, 0.05, 0);
    std::vector<float> capture(static_cast<std::size_t>(timing.captured));
    for (std::size_t i = 0; i < capture.size(); ++i) {
        const double x = burst[i % static_cast<std::size_t>(loop)];
        capture[i] = static_cast<float>(x + r.a * x * x + r.b * x * x * x);
    }
    s.n = timing.analysed;
    s.block.resize(static_cast<std::size_t>(s.n));
    PrepareSweepStepChannel(capture.data(), timing, 1.0f, s.block.data());
    return s;
}

// Within 1 % of the value; values the polynomial does not make are noise-level.
void ExpectNear(double measured, double expected, const std::string& what) {
    EXPECT_NEAR(measured, expected, 0.01 * std::fabs(expected) + 2e-4) << what;
}

}  // namespace

TEST(DistortionMeasures, HarmonicDistortionOfASineAgainstTheReference) {
    int rows = 0;
    for (const Row& r : Rows()) {
        if (r.kind != "thd")
            continue;
        ++rows;
        const Step s = Capture(r, false, 1);
        const DistortionStep step = AnalyseDistortionStep(0, s.block.data(), s.n, r.fs, DistortionModeTones(0, s.f1));
        ExpectNear(step.distortion, r.expected[0], r.name + " THD of the whole");
        ExpectNear(step.level, r.expected[4], r.name + " fundamental");
        float fundamental = 0, thd = 0;
        MeasureFundamentalAndThd(s.block.data(), s.f1, r.fs, s.n, 1.0f, &fundamental, &thd);
        ExpectNear(100 * thd, r.expected[1], r.name + " THD of the fundamental");
        // A compensation factor scales the level only.
        float corrected = 0, thdCorrected = 0;
        MeasureFundamentalAndThd(s.block.data(), s.f1, r.fs, s.n, 2.0f, &corrected, &thdCorrected);
        EXPECT_FLOAT_EQ(corrected, 2 * fundamental) << r.name;
        EXPECT_NEAR(thdCorrected, thd, 1e-6 * thd) << r.name;
        const DisplacementStep d =
            AnalyseDisplacementStep(s.block.data(), nullptr, s.n, r.fs, s.f1, 8.5f * s.f1, false, 1);
        ASSERT_TRUE(d.d2 && d.d3) << r.name;
        ExpectNear(*d.d2, r.expected[2], r.name + " D2");
        ExpectNear(*d.d3, r.expected[3], r.name + " D3");
    }
    EXPECT_EQ(rows, 6);
}

TEST(DistortionMeasures, FourToOneModulationDistortionAgainstTheReference) {
    int rows = 0;
    for (const Row& r : Rows()) {
        if (r.kind != "mod")
            continue;
        ++rows;
        const int mode = r.f1 == 250 ? 1 : 2;
        const Step s = Capture(r, true, 4);
        ASSERT_EQ(s.f1, r.f1);  // whole-hertz tones are played exactly
        const DistortionStep step =
            AnalyseDistortionStep(mode, s.block.data(), s.n, r.fs, DistortionModeTones(mode, 0));
        ExpectNear(step.distortion, r.expected[0], r.name + " MD");
        ExpectNear(step.level, r.expected[1], r.name + " level");
        const MagnitudeAt m = GoertzelMagnitudes(s.block.data(), s.n, r.fs);
        ExpectNear(100 * ModulationDistortionOrder(m, s.f1, s.f2, 2, r.fs), r.expected[2], r.name + " MD2");
        ExpectNear(100 * ModulationDistortionOrder(m, s.f1, s.f2, 3, r.fs), r.expected[3], r.name + " MD3");
    }
    EXPECT_EQ(rows, 4);
}

// CCIF here is the difference product (with the sum product where it lies below half the
// rate) over one tone. IEC 60268-3's second-order difference-frequency distortion refers the
// difference product to the two tones together, so with the sum product out of reach CCIF is
// twice it, and for a purely quadratic device whose sum product is measured, four times.
TEST(DistortionMeasures, CcifAgainstTheReferenceAndTheDifferenceFrequencyDistortion) {
    int rows = 0;
    for (const Row& r : Rows()) {
        if (r.kind != "ccif")
            continue;
        ++rows;
        const int mode = r.f1 == 13000 ? 3 : 4;
        const Step s = Capture(r, true, 1);
        const DistortionStep step = AnalyseDistortionStep(mode, s.block.data(), s.n, r.fs, DistortionModeTones(mode, 0));
        ExpectNear(step.distortion, r.expected[0], r.name + " CCIF");
        ExpectNear(step.level, r.expected[1], r.name + " level");
        const bool sumMeasured = BelowHalfRate(s.f1 + s.f2, r.fs);
        ExpectNear(step.distortion, (sumMeasured ? 4 : 2) * r.expected[2], r.name + " against IEC d2");
    }
    EXPECT_EQ(rows, 3);
}

TEST(DistortionMeasures, DisplacementStepHarmonicsAndModulationAgainstTheReference) {
    int rows = 0;
    for (const Row& r : Rows()) {
        if (r.kind != "disp")
            continue;
        ++rows;
        const Step s = Capture(r, true, 4);
        // The sensor sees the lower tone at 3 mV per unit: 30 mV/mm gives 0.1 mm per unit rms.
        std::vector<float> sensor(s.block.size());
        for (std::size_t i = 0; i < sensor.size(); ++i)
            sensor[i] = 3.0f * static_cast<float>(std::sin(6.283185307179586 * s.f1 * i / r.fs));
        tarvi::ApplyAnalysisWindow(2, sensor.data(), s.n);
        const DisplacementStep d = AnalyseDisplacementStep(s.block.data(), sensor.data(), s.n, r.fs, s.f1, s.f2, true, 30);
        ExpectNear(d.thd, r.expected[0], r.name + " THD");
        ASSERT_TRUE(d.d2 && d.d3);
        ExpectNear(*d.d2, r.expected[1], r.name + " D2");
        ExpectNear(*d.d3, r.expected[2], r.name + " D3");
        ExpectNear(d.md2, r.expected[3], r.name + " MD2");
        ExpectNear(d.md3, r.expected[4], r.name + " MD3");
        EXPECT_NEAR(d.displacement, 3.0 / std::sqrt(2.0) * 1.412 / 30, 1e-3) << r.name;
        // f2 + 2 f1 = 26250 Hz lies beyond 24 kHz at 2.5 kHz: reported, and counted as 0.
        EXPECT_EQ(d.imdBeyondHalfRate, s.f1 == 2500) << r.name;
    }
    EXPECT_EQ(rows, 2);
}

TEST(DistortionMeasures, HalfRateRulesAndZeroReferences) {
    struct Case {
        int k;
        float f;
        int fs;
        bool analysed;
    } harmonics[] = {
        {4, 5000, 48000, true},  {5, 5000, 48000, false},  // THD at 5 kHz: harmonics 2..4
        {3, 6000, 48000, true},  {4, 6000, 48000, false},  // fs/8 = 6000 is not above 6000
        {2, 9000, 48000, true},  {3, 9000, 48000, false},  // only the 2nd at 9 kHz
        {2, 5512, 22050, false}, {2, 5512, 22051, false},  // whole hertz: 22051 / 4 = 5512
    };
    for (const Case& c : harmonics)
        EXPECT_EQ(HarmonicAnalysed(c.k, c.f, c.fs), c.analysed) << c.k << " x " << c.f << " at " << c.fs;
    EXPECT_TRUE(BelowHalfRate(23750, 48000));
    EXPECT_FALSE(BelowHalfRate(24000, 48000));
    EXPECT_FALSE(BelowHalfRate(39000, 48000));

    // A silent reference gives 0, never a division by zero.
    const MagnitudeAt silence = [](float) { return 0.0f; };
    EXPECT_EQ(ModulationDistortion(silence, 250, 8000, 48000), 0.0f);
    EXPECT_EQ(CcifDistortion(silence, 19000, 20000, 48000), 0.0f);
    const MagnitudeAt onlyProducts = [](float f) { return f == 8000 || f == 20000 || f == 1000 ? 0.0f : 1.0f; };
    EXPECT_EQ(ModulationDistortionOrder(onlyProducts, 250, 8000, 2, 48000), 0.0f);
    EXPECT_EQ(CcifDistortion(onlyProducts, 19000, 20000, 48000), 0.0f);
    const HarmonicContent none = MeasureHarmonics(silence, 1000, 48000, 6);
    EXPECT_EQ(ThdOfTotal(none), 0.0f);
    EXPECT_EQ(ThdOfFundamental(none), 0.0f);
    EXPECT_EQ(DistortionRatio(1, 0), 0.0f);

    // The sum products that count: SMPTE at 48 kHz all of them, CCIF 19+20 kHz none.
    std::vector<float> asked;
    const MagnitudeAt spy = [&asked](float f) {
        asked.push_back(f);
        return 1.0f;
    };
    ModulationDistortion(spy, 60, 7000, 48000);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 7240.0f), 1);
    asked.clear();
    EXPECT_FLOAT_EQ(CcifDistortion(spy, 19000, 20000, 48000), 1.0f);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 39000.0f), 0);
}
