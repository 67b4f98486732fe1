// Tests of the speech transmission index: Schroeder's modulation transfer against the closed
// form of an exponential decay, the corrections, the weights of IEC 60268-16:2011, the
// rating texts, the rate and length limits, and every calculator against the SciPy
// reference of fixtures/make_sti_reference.py.
#include "room/RastiCalc.h"
#include "room/StiCalc.h"
#include "room/StiIndex.h"
#include "room/StiLevels.h"
#include "dsp/MathConstants.h"

#include "StiResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {


// x[i]^2 = r^i + nu over L samples that hold k whole periods of F (so the floor adds nothing
// to the numerator): the geometric sums give m exactly.
double ClosedFormDecayMtf(double r, double nu, int length, double omega) {
    // The decay turned by one sample of modulation, so the transform of r^i is the plain geometric
    // sum of z^i. omega is in radians per sample, and r must be below 1, or 1 - r in the
    // denominator becomes zero.
    const std::complex<double> z = r * std::exp(std::complex<double>(0, -omega));
    const std::complex<double> numerator = (1.0 - std::pow(z, length)) / (1.0 - z);
    // The total power: the geometric sum of the decay plus the floor, which adds nu for each of
    // the samples. The floor lowers m here while the numerator stays the same.
    const double denominator = (1 - std::pow(r, length)) / (1 - r) + nu * length;
    return std::abs(numerator) / denominator;
}

// The SNR, speech and noise levels are shared by the calculators through global arrays. Resetting
// them before and after each test keeps a changed level from reaching another test in either
// direction.
class StiLevelsReset : public ::testing::Test {
protected:
    void SetUp() override { ResetStiLevels(); }
    void TearDown() override { ResetStiLevels(); }
};

}  // namespace

TEST(ModulationTransferAt, ExponentialDecayWithAndWithoutNoiseFloorIsTheClosedForm) {
    const float fs = 48000;
    struct Case {
        double t60;
        double floor;  // intensity of the stationary floor, relative to the decay's start
        float fm;
        int periods;
    };
    const Case cases[] = {{0.5, 0, 0.63f, 1}, {0.5, 0, 4, 6}, {0.5, 0, 12.5f, 20}, {2.0, 0, 1, 2},
                          {1.2, 1e-4, 2, 3},  {1.2, 1e-3, 8, 10}, {0.3, 1e-2, 0.8f, 1}};
    for (const Case& c : cases) {
        // A whole number of periods rarely makes a whole number of samples, so the length is
        // rounded: one period of 0.63 Hz at 48 kHz is 76190.48 samples and becomes 76190.
        const int length = int(std::lround(c.periods * fs / c.fm));
        // The natural logarithm of 10^6 is 13.8155, so r^(t60 * fs) is 10^-6: the intensity has
        // fallen by 60 dB after t60 seconds.
        const double r = std::exp(-13.8155 / (c.t60 * fs));  // of the squared samples
        std::vector<float> x(static_cast<std::size_t>(length));
        // The closed form describes intensities, so each sample is the root of decay plus floor.
        for (int i = 0; i < length; ++i) x[std::size_t(i)] = float(std::sqrt(std::pow(r, i) + c.floor));
        // The modulation frequency is adjusted to the rounded length, 48000 / 76190 = 0.630004 Hz
        // in the first case. With the nominal value a fraction of a period would remain, and the
        // floor would no longer cancel in the numerator.
        const float fitted = float(c.periods * double(fs) / length);
        const double expected = ClosedFormDecayMtf(r, c.floor, length, 2 * kPi * fitted / fs);
        EXPECT_NEAR(ModulationTransferAt(length, x.data(), fitted, fs), expected, 2e-6)
            << "T " << c.t60 << " floor " << c.floor << " F " << c.fm;
    }
}

TEST(ModulationTransferAt, ImpulseSilenceAndSteadyPower) {
    std::vector<float> x(96000, 0.0f);
    // A band without energy transfers nothing, and says so with a number, not 0/0.
    EXPECT_EQ(ModulationTransferAt(96000, x.data(), 1, 48000), 0.0f);
    x[0] = 0.3f;  // an impulse keeps every modulation
    // 96000 samples hold 6.3 periods of 3.15 Hz, but with a single non-zero sample the transform
    // has one term, so the magnitude equals the total power whatever the length.
    EXPECT_FLOAT_EQ(ModulationTransferAt(96000, x.data(), 3.15f, 48000), 1.0f);
    std::fill(x.begin(), x.end(), 0.5f);  // steady power over whole periods keeps none
    // At 2 Hz a period is 24000 samples, so four whole periods fit and the steady power cancels,
    // apart from rounding.
    EXPECT_NEAR(ModulationTransferAt(96000, x.data(), 2, 48000), 0.0f, 1e-6f);
}

TEST(WholePeriodModulation, FitsTheLongestWholeNumberOfPeriods) {
    // Random samples give a different result for nearly any other length or frequency, so exact
    // equality shows which pair was chosen. For 0.63 Hz 1.26 periods fit, and the count is rounded
    // down to one.
    const std::vector<double> u = stiref::Uniform(5, 96000);
    std::vector<float> x(u.begin(), u.end());
    // 0.63 Hz at 48 kHz in 96000 samples: one period of 76190 samples at 0.630004 Hz.
    EXPECT_EQ(WholePeriodModulation(96000, x.data(), 0.63f, 48000),
              ModulationTransferAt(76190, x.data(), 48000.0f / 76190, 48000));
    // 12.5 Hz: floor(25) periods in all 96000 samples.
    EXPECT_EQ(WholePeriodModulation(96000, x.data(), 12.5f, 48000), ModulationTransferAt(96000, x.data(), 12.5f, 48000));
}

TEST(MaskingSlopeFactor, BreakpointsOfTheMaskingSlope) {
    struct Case {
        float level;
        double amfDb;
    };
    // The expected slopes are 0.5 L - 65 below 63 dB, 1.8 L - 146.9 up to 67 dB, 0.5 L - 59.8 up
    // to 100 dB, and -10 from there on. At 63 and 67 dB the neighbouring lines meet, so either one
    // gives the same value. At 100 dB they differ, -9.8 against -10, and the case shows that the
    // limit belongs to the constant part.
    const Case cases[] = {{40, -45},         {62.9f, 0.5 * 62.9f - 65}, {63, -33.5}, {65, 1.8 * 65 - 146.9},
                          {67, -26.3},       {80, -19.8},               {99.9f, 0.5 * 99.9f - 59.8},
                          {100, -10},        {130, -10}};
    for (const Case& c : cases)
        EXPECT_NEAR(10 * std::log10(MaskingSlopeFactor(c.level)), c.amfDb, 1e-4) << c.level;
}

TEST(TransmissionIndexOf, ClipsAtTheEndsOfTheApparentSnr) {
    struct Case {
        float m;
        double ti;
    };
    // The apparent SNR is 10 lg(m / (1 - m)), limited to +-15 dB, and the index is (SNR + 15) /
    // 30. For m = 0.5 that is 0 dB and 0.5; the last case is 5 dB, so 20 / 30. 0.0306 and 0.97 lie
    // just outside the limits, and m = 0 and m = 1, where the logarithm has no finite value, must
    // still give 0 and 1.
    const Case cases[] = {{0, 0}, {1, 1}, {0.5f, 0.5}, {0.0306f, 0}, {0.97f, 1}, {1e-9f, 0},
                          {float(1 / (1 + std::pow(10, -0.5))), 2.0 / 3}};
    for (const Case& c : cases) EXPECT_NEAR(TransmissionIndexOf(c.m), c.ti, 1e-6) << c.m;
    // NaN compares false with everything and can slip through a clamp, so its result of 0 is
    // pinned down separately.
    EXPECT_EQ(TransmissionIndexOf(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(WeightedStiIndex, IdealChannelIsOneForBothSpeakersAndSixBandsAreNotRenormalised) {
    const float ideal[7] = {1, 1, 1, 1, 1, 1, 1};
    // The index is the sum of alpha times the band's value less beta times the root of the product
    // of neighbouring bands. With ones everywhere this is the sum of alpha minus the sum of beta,
    // which is 1 for both sets of weights.
    EXPECT_NEAR(WeightedStiIndex(ideal, 7, kMaleAlpha, kMaleBeta), 1.0, 1e-6);
    EXPECT_NEAR(WeightedStiIndex(ideal, 7, kFemaleAlpha, kFemaleBeta), 1.0, 1e-6);
    // The sums stop at 4 kHz: alpha of 125 .. 4000 Hz less beta of the five pairs.
    EXPECT_NEAR(WeightedStiIndex(ideal, 6, kMaleAlpha, kMaleBeta), 1.208 - 0.286, 1e-6);
    // The female weights ignore 125 Hz altogether.
    const float lowBandOnly[7] = {1, 0, 0, 0, 0, 0, 0};
    EXPECT_NEAR(WeightedStiIndex(lowBandOnly, 7, kFemaleAlpha, kFemaleBeta), 0.0, 1e-9);
    // The neighbour of the one active band is zero, so the beta term vanishes and the first male
    // alpha, 0.085, is left.
    EXPECT_NEAR(WeightedStiIndex(lowBandOnly, 7, kMaleAlpha, kMaleBeta), 0.085, 1e-7);
}

TEST(StiRating, WordsBandsAndAlconsAtTheirLimits) {
    struct Case {
        float value;
        const char* word;
        const char* band;
    };
    // The values sit on or right beside the limits, where float rounding decides. 0.75 is exact in
    // binary and already counts as EXCELLENT, so a limit belongs to the word above it. 0.52f is
    // stored slightly below 0.52 and therefore still gets the G band.
    const Case cases[] = {
        {0.0f, "BAD", "U band"},       {0.2999f, "BAD", "U band"},     {0.30f, "POOR", "U band"},
        {0.36f, "POOR", "J band"},     {0.449f, "POOR", "H band"},     {0.45f, "POOR", "H band"},
        {0.4500001f, "FAIR", "H band"}, {0.52f, "FAIR", "G band"},     {0.60f, "GOOD", "D band"},
        {0.5999999f, "FAIR", "E band"}, {0.74f, "GOOD", "A band"},     {0.75f, "EXCELLENT", "A band"},
        {0.77f, "EXCELLENT", "A+ band"}, {1.0f, "EXCELLENT", "A+ band"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(StiRatingWord(c.value), c.word) << c.value;
        EXPECT_STREQ(StiQualificationBand(c.value), c.band) << c.value;
    }
    // The float nearest 0.45 lies below the decimal limit, the float nearest 0.60 above it.
    EXPECT_LT(double(0.45f), 0.45);
    // This is why 0.45f is rated POOR and 0.60f GOOD in the table. With limits held as float,
    // 0.45f would equal its limit and become FAIR.
    EXPECT_GT(double(0.60f), 0.60);
    // The articulation loss falls exponentially with the index, from 170.54 at 0 to 11.35 at 0.5.
    EXPECT_NEAR(StiAlcons(0.5f), 11.35, 0.005);
    EXPECT_NEAR(StiAlcons(0.0f), 170.5405, 1e-4);
}

TEST(StiCalcSetup, RateAndLengthLimitsAtTheirBoundaries) {
    struct Case {
        int fs;
        int n;
        int bands;
        bool rateOk;
        bool longEnough;
    };
    // A response is long enough when fs / N is below 0.63 Hz: 44100 / 70000 is exactly 0.63 and
    // fails, and one more sample passes. From 22560 Hz on there are seven bands, and half the rate
    // must then exceed 11280 Hz, so 22560 itself is refused while 22559 passes with six bands.
    // With six bands half the rate must exceed 5640 Hz, which separates 11281 from 11280.
    const Case cases[] = {
        {48000, 96000, 7, true, true},   {44100, 70000, 7, true, false},  {44100, 70001, 7, true, true},
        {22560, 40000, 7, false, true},  {22559, 40000, 6, true, true},   {22050, 44100, 6, true, true},
        {16000, 32000, 6, true, true},   {11281, 20000, 6, true, true},   {11280, 20000, 6, false, true},
        {11025, 22050, 6, false, true},  {8000, 16000, 6, false, true},
    };
    // As long as the largest N in either list, so each header describes samples that exist.
    std::vector<float> x(96000, 0.0f);
    for (const Case& c : cases) {
        // The calculators are allocated in the list, and each is deleted at the end of its pass.
        // The checks in between are EXPECTs, which don't return, so a failure still reaches the
        // delete.
        for (CStiCalcBase* calc : std::initializer_list<CStiCalcBase*>{new CStiCalc, new CStipaCalc, new CStitelCalc}) {
            calc->Setup(stiref::ResponseHeader(c.fs, c.n), x.data());
            EXPECT_EQ(calc->bandCount, c.bands) << c.fs;
            EXPECT_EQ(calc->IsSamplingRateOk(), c.rateOk) << c.fs;
            EXPECT_EQ(calc->longEnough, c.longEnough) << c.fs << " " << c.n;
            delete calc;
        }
    }
    // RASTI: fs / N below 0.71 Hz and half the rate above 2820 Hz.
    struct RastiCase {
        int fs;
        int n;
        bool rateOk;
        bool longEnough;
    };
    // 35500 / 50000 is exactly 0.71 and is refused; one more sample passes. Half of 5640 is
    // exactly 2820 and is refused, half of 5642 passes.
    for (const RastiCase& c : {RastiCase{35500, 50000, true, false}, RastiCase{35500, 50001, true, true},
                               RastiCase{8000, 16000, true, true}, RastiCase{5640, 16000, false, true},
                               RastiCase{5642, 16000, true, true}}) {
        CRastiCalc rasti;
        rasti.Setup(stiref::ResponseHeader(c.fs, c.n), x.data());
        EXPECT_EQ(rasti.IsSamplingRateOk(), c.rateOk) << c.fs;
        EXPECT_EQ(rasti.longEnough, c.longEnough) << c.fs << " " << c.n;
    }
}

TEST(StiCalcSetup, SpeechSpectrumAndNoiseFreeFlagFromTheHeader) {
    struct Case {
        int excitation;
        int averages;
        int variant;
        int speechType;
        bool noiseFree;
    };
    // In these cases the variant sets the speech type with excitation 5 only, and only for the
    // values 1 and 2; variant 3 falls back to 0. The noise-free flag is set when more than one
    // average was taken, and for excitation 14 with a single one too.
    const Case cases[] = {{5, 1, 1, 1, false},  {5, 1, 2, 2, false}, {5, 1, 3, 0, false}, {5, 4, 0, 0, true},
                          {14, 1, 1, 0, true},  {12, 1, 2, 0, false}, {12, 8, 0, 0, true}, {3, 2, 0, 0, true}};
    std::vector<float> x(96000, 0.0f);
    for (const Case& c : cases) {
        CStiCalc calc;
        calc.Setup(stiref::ResponseHeader(48000, 96000, c.excitation, c.averages, c.variant), x.data());
        EXPECT_EQ(calc.speechType, c.speechType) << c.excitation << " " << c.variant;
        EXPECT_EQ(calc.noiseFree, c.noiseFree) << c.excitation << " " << c.averages;
        // RASTI must derive the same flag from the same header.
        CRastiCalc rasti;
        rasti.Setup(stiref::ResponseHeader(48000, 96000, c.excitation, c.averages, c.variant), x.data());
        EXPECT_EQ(rasti.noiseFree, c.noiseFree);
    }
}

TEST_F(StiLevelsReset, CalculatorsMatchTheScipyReferenceAndTheClosedForm) {
    std::vector<stiref::Reference> references;
    for (const stiref::Reference& r : stiref::ReadReferences(KELVO_FIXTURE_DIR "/sti_reference.txt"))
        if (!r.fir) references.push_back(r);
    // Without the exact count, an empty or shortened reference file would let the loop below pass
    // with nothing compared.
    ASSERT_EQ(references.size(), 5u);
    // The corrected rows of the script: SNR per band, speech and noise levels.
    const float snr[7] = {15, 12, 9, 6, 3, 0, -3};
    const float ls[7] = {57.6f, 60.6f, 60.1f, 54.1f, 48.1f, 42.1f, 36.1f};
    const float ln[7] = {45, 50, 52, 48, 40, 42, 36.1f};
    for (const stiref::Reference& r : references) {
        SCOPED_TRACE(r.name);
        const std::vector<float> h = stiref::DecayResponse(r.fs, r.n, r.t60, r.floor, r.seed);
        const PirHeader header = stiref::ResponseHeader(r.fs, r.n);
        CStiCalc sti;
        CStipaCalc stipa;
        CStitelCalc stitel;
        CRastiCalc rasti;
        sti.Setup(header, h.data());
        stipa.Setup(header, h.data());
        stitel.Setup(header, h.data());
        rasti.Setup(header, h.data());
        // ASSERT, because r.bands is the limit of the loop that indexes the bands further down.
        ASSERT_EQ(sti.bandCount, r.bands);
        // The same calculators run plain first and corrected second, so the second Compute must
        // start from the measured values and not from earlier results.
        for (bool corrected : {false, true}) {
            // The plain pass runs with the reset levels, and nothing set for one reference carries
            // over to the next.
            ResetStiLevels();
            if (corrected) {
                std::copy(snr, snr + 7, GetStiSnr());
                std::copy(ls, ls + 7, GetStiSpeechLevel());
                std::copy(ln, ln + 7, GetStiNoiseLevel());
                // RASTI takes its two ratios from its own members instead of the shared array. In
                // the order 125, 250, 500, 1000, 2000 Hz, index 2 is the 500 Hz band and index 4
                // the 2 kHz band.
                rasti.snr500 = snr[2];
                rasti.snr2k = snr[4];
            }
            sti.Compute(corrected, corrected);
            stipa.Compute(corrected, corrected);
            stitel.Compute(corrected, corrected);
            rasti.Compute(corrected);
            // The script filters at the nominal octave edges, the program at edges widened
            // for its filter order: their indices agree within 0.01.
            const std::string source = corrected ? "scipy-corrected " : "scipy ";
            const auto& s = r.values.at(source + "STI");
            EXPECT_NEAR(sti.stiMale, s[0], 0.01) << source;
            EXPECT_NEAR(sti.stiFemale, s[1], 0.01) << source;
            EXPECT_NEAR(stipa.stipa, r.values.at(source + "STIPA")[0], 0.01) << source;
            EXPECT_NEAR(stitel.stitelMale, r.values.at(source + "STITEL")[0], 0.01) << source;
            EXPECT_NEAR(stitel.stitelFemale, r.values.at(source + "STITEL")[1], 0.01) << source;
            EXPECT_NEAR(rasti.rasti, r.values.at(source + "RASTI")[0], 0.01) << source;
            if (corrected) continue;
            // The noise carrier's fluctuation keeps the measured indices within 0.025 of
            // those of the closed-form decay.
            EXPECT_NEAR(sti.stiMale, r.values.at("closed STI")[0], 0.025);
            EXPECT_NEAR(stipa.stipa, r.values.at("closed STIPA")[0], 0.025);
            EXPECT_NEAR(stitel.stitelMale, r.values.at("closed STITEL")[0], 0.025);
            EXPECT_NEAR(rasti.rasti, r.values.at("closed RASTI")[0], 0.025);
            // Single modulation values scatter more than an index averaged over them, hence the
            // wider tolerance of 0.03.
            for (int band = 0; band < r.bands; ++band)
                for (int j = 0; j < kStiModulationCount; ++j)
                    EXPECT_NEAR(sti.mtf[band][j], r.mtf[std::size_t(band)][std::size_t(j)], 0.03)
                        << kStiBandCentres[band] << " Hz, " << kStiModulationFrequencies[j] << " Hz";
        }
    }
}

TEST_F(StiLevelsReset, NoiseCorrectionOfZeroDbHalvesEveryModulation) {
    const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.7, 0, 3);
    const PirHeader header = stiref::ResponseHeader(48000, 96000);
    // Two calculators with the same response, so the plain values remain available for the
    // comparison.
    CStiCalc plain, halved;
    plain.Setup(header, h.data());
    halved.Setup(header, h.data());
    plain.Compute(false, false);
    // The correction multiplies m by 1 / (1 + 10^(-SNR / 10)); at 0 dB that is exactly one half.
    // The first argument of Compute turns it on, and masking stays off, since it would lower the
    // values further.
    std::fill(GetStiSnr(), GetStiSnr() + 7, 0.0f);
    halved.Compute(true, false);
    for (int band = 0; band < 7; ++band)
        for (int j = 0; j < kStiModulationCount; ++j) EXPECT_FLOAT_EQ(halved.mtf[band][j], plain.mtf[band][j] / 2);

    CRastiCalc rastiPlain, rastiHalved;
    rastiPlain.Setup(header, h.data());
    rastiHalved.Setup(header, h.data());
    rastiPlain.Compute(false);
    rastiHalved.snr500 = rastiHalved.snr2k = 0;
    rastiHalved.Compute(true);
    for (int j = 0; j < kRasti500Count; ++j) EXPECT_FLOAT_EQ(rastiHalved.mtf500[j], rastiPlain.mtf500[j] / 2);
    for (int j = 0; j < kRasti2kCount; ++j) EXPECT_FLOAT_EQ(rastiHalved.mtf2k[j], rastiPlain.mtf2k[j] / 2);
}

TEST_F(StiLevelsReset, MaskingOfTheFirstBandUsesOnlyTheReceptionThreshold) {
    const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.7, 0, 3);
    const PirHeader header = stiref::ResponseHeader(48000, 96000);
    CStitelCalc plain, masked;
    plain.Setup(header, h.data());
    masked.Setup(header, h.data());
    plain.Compute(false, false);
    // A loud band below would mask the second band; the first has none below it.
    const float ls[7] = {90, 40, 40, 40, 40, 40, 40};
    const float ln[7] = {90, 30, 30, 30, 30, 30, 30};
    std::copy(ls, ls + 7, GetStiSpeechLevel());
    std::copy(ln, ln + 7, GetStiNoiseLevel());
    masked.Compute(false, true);
    // The factor is the band's intensity over itself plus the threshold: 2 * 10^9 against 10^4.6,
    // about 0.99998. A masking term in the first band would push it visibly lower.
    const double i0 = 2 * std::pow(10.0, 9.0), irt0 = std::pow(10.0, 4.6);
    EXPECT_NEAR(masked.mtf[0] / plain.mtf[0], i0 / (i0 + irt0), 1e-6);
    const double i1 = std::pow(10.0, 4.0) + std::pow(10.0, 3.0), irt1 = std::pow(10.0, 2.7);
    // The slope is taken at the summed level of the band below: 0.5 * 93.01 - 59.8 = -13.3 dB, a
    // factor of 0.0468. That leaves about 9.4 * 10^7 of masking against 11000 in the band itself,
    // so the modulation falls to roughly 1.2 * 10^-4 of its plain value.
    const double below = 2 * std::pow(10.0, 9.0), amf = std::pow(10.0, (0.5 * (90 + 10 * std::log10(2.0)) - 59.8) / 10);
    EXPECT_NEAR(masked.mtf[1] / plain.mtf[1], i1 / (i1 + amf * below + irt1), 1e-6);
}

TEST_F(StiLevelsReset, SilentResponseRatesBadInEveryCalculator) {
    std::vector<float> silent(96000, 0.0f);
    const PirHeader header = stiref::ResponseHeader(48000, 96000);
    CStiCalc sti;
    CStipaCalc stipa;
    CStitelCalc stitel;
    CRastiCalc rasti;
    sti.Setup(header, silent.data());
    stipa.Setup(header, silent.data());
    stitel.Setup(header, silent.data());
    rasti.Setup(header, silent.data());
    sti.Compute(false, false);
    // STIPA runs with both corrections on, so the case of zero energy is also taken through that
    // path; a NaN would fail the comparison below.
    stipa.Compute(true, true);
    stitel.Compute(false, false);
    rasti.Compute(false);
    for (float value : {sti.stiMale, sti.stiFemale, stipa.stipa, stitel.stitelMale, rasti.rasti}) {
        EXPECT_EQ(value, 0.0f);
        EXPECT_STREQ(StiRatingWord(value), "BAD");
    }
}

TEST_F(StiLevelsReset, ComputeLeavesTheResultsWhenTheResponseCannotBeRated) {
    const std::vector<float> h = stiref::DecayResponse(8000, 16000, 0.5, 0, 9);
    CStiCalc lowRate;
    lowRate.Setup(stiref::ResponseHeader(8000, 16000), h.data());
    // A planted value that a computation would replace, so finding it again shows that Compute
    // returned before writing results. At 8 kHz half the rate is 4000 Hz, too low for six bands.
    lowRate.stiMale = 0.42f;
    lowRate.Compute(true, true);
    EXPECT_EQ(lowRate.stiMale, 0.42f);
    EXPECT_EQ(lowRate.mtf[0][0], 0.0f);

    CRastiCalc shortResponse;
    // 35500 / 50000 is exactly 0.71 Hz, so this response is refused for its length, while its rate
    // would do.
    shortResponse.Setup(stiref::ResponseHeader(35500, 50000), h.data());
    shortResponse.rasti = 0.42f;
    shortResponse.Compute(false);
    EXPECT_EQ(shortResponse.rasti, 0.42f);
    // RASTI still rates a response at 8 kHz, which the STI calculators refuse.
    CRastiCalc rasti;
    rasti.Setup(stiref::ResponseHeader(8000, 16000), h.data());
    rasti.Compute(false);
    // Half of 8 kHz is above the 2820 Hz that RASTI needs, and 8000 / 16000 = 0.5 Hz meets its
    // length limit.
    EXPECT_GT(rasti.rasti, 0.5f);
}

// The response the whole-program test gives the loopback simulator, as a measurement would
// hold it (zero-padded to the sweep's length): the script's STI of it.
TEST_F(StiLevelsReset, SimulatorResponseMatchesTheScipyReference) {
    // Counts the references that were really compared; otherwise the loop could skip them all and
    // the test would still pass.
    int found = 0;
    for (const stiref::Reference& r : stiref::ReadReferences(KELVO_FIXTURE_DIR "/sti_reference.txt")) {
        if (!r.fir) continue;
        ++found;
        // The zeros behind the impulse response are the padding to the full length. The response
        // must not be longer than r.n, because the copy below has no bound of its own.
        std::vector<float> h(static_cast<std::size_t>(r.n), 0.0f);
        const std::vector<float> fir = stiref::SparseFir(r.fs, r.taps, r.t60, r.step, r.seed);
        std::copy(fir.begin(), fir.end(), h.begin());
        CStiCalc sti;
        sti.Setup(stiref::ResponseHeader(r.fs, r.n), h.data());
        sti.Compute(false, false);
        EXPECT_NEAR(sti.stiMale, r.values.at("scipy STI")[0], 0.01) << r.name;
        EXPECT_NEAR(sti.stiFemale, r.values.at("scipy STI")[1], 0.01) << r.name;
    }
    EXPECT_EQ(found, 1);
}
