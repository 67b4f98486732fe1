// The spectrum of a signal record in numbers: the record's power spectrum against numpy and
// scipy references (fixtures/make_record_spectrum_reference.py), the levels of a sine in
// every unit and window, the RMS read-out with its A and C weighting against IEC 61672-1,
// the record's own microphone and the microphone compensation.
#include "TranSpectrumTestSignals.h"

#include "dsp/WindowFunctions.h"
#include "fr/FrCompData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUniform = 0;
constexpr int kHanning = 1;

// Zero power gives minus infinity, so the comparisons in this file start at bin 1; bin 0 is set to
// zero.
double Db(double power) { return 10.0 * std::log10(power); }

// Segments are n / 2 apart. For 5000 samples the one at 3584 ends at 4608 and the next would end
// at 5120, so a last one is placed at 5000 - 1024 = 3976, overlapping more than half.
TEST(RecordSpectrumSegments, OffsetsCoverTheStretchWithHalfOverlapAndEndAtItsEnd) {
    struct Case {
        int length;
        int n;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {5000, 1024, {0, 512, 1024, 1536, 2048, 2560, 3072, 3584, 3976}},
        {3584, 1024, {0, 512, 1024, 1536, 2048, 2560}},  // the last whole segment ends at the end
        {2048, 1024, {0, 512, 1024}},                    // ... and is not taken twice
        {1025, 1024, {0, 1}},
        {1024, 1024, {}},                                // one transform, no segments
    };
    for (const Case& c : cases) {
        std::vector<int> offsets(64);
        // The call returns how many offsets it wrote, at most the 64 it is told of, and the vector
        // is cut to that number before comparing.
        offsets.resize(std::size_t(RecordSegmentOffsets(c.length, c.n, offsets.data(), 64)));
        EXPECT_EQ(offsets, c.offsets) << c.length << " of " << c.n;
    }
}

TEST(RecordSpectrumSegments, PowerMatchesTheNumpyReference) {
    // The generator is seeded, so the signal is the same on each run and can be held against
    // stored references. 6000 samples cover the longest stretch of 5000.
    const std::vector<float> signal = LcgNoise(6000, 777);
    struct Case {
        int length;
        int n;
        int segments;
    };
    for (Case c : {Case{5000, 1024, 9}, Case{3584, 1024, 6}, Case{700, 1024, 1}, Case{1024, 1024, 1}}) {
        std::vector<double> reference;
        ASSERT_TRUE(ReadReferenceSection("segments", {c.length, c.n}, &reference)) << c.length;
        std::vector<float> scratch(std::size_t(c.n)), power(std::size_t(c.n / 2));
        // The result is the number of transforms averaged. It is 1 for a stretch no longer than
        // the FFT, although RecordSegmentOffsets lists no offsets for 1024 of 1024.
        EXPECT_EQ(ComputeRecordPowerSpectrum(signal.data(), c.length, c.n, kHanning, scratch.data(), power.data()),
                  c.segments);
        EXPECT_EQ(power[0], 0.0f);
        double worst = 0;
        for (int k = 1; k < c.n / 2; ++k)
            worst = std::max(worst, std::fabs(Db(power[std::size_t(k)]) - Db(reference[std::size_t(k - 1)])));
        EXPECT_LT(worst, 0.01) << c.length << " samples of an FFT of " << c.n;
    }
}

// The floor keeps the logarithm finite for silence. Bin 0 is exempt and stays exactly zero.
TEST(RecordSpectrumSegments, EveryBinIsFloored) {
    const std::vector<float> silence(4096, 0.0f);
    const std::vector<float> power = RecordPower(silence, 4096, kHanning);
    EXPECT_EQ(power[0], 0.0f);
    for (std::size_t k = 1; k < power.size(); ++k)
        ASSERT_EQ(power[k], kRecordSpectrumFloor) << k;
}

// The smoothed command opens on axis 2 unless 3 is stored. The plain command keeps a stored 0 and
// turns the rest into 1.
TEST(RecordSpectrumCommand, AxisTypeFollowsTheCommand) {
    struct Case {
        int stored;
        bool smoothed;
        int opened;
    };
    for (Case c : {Case{0, true, 2}, Case{1, true, 2}, Case{2, true, 2}, Case{3, true, 3}, Case{0, false, 0},
                   Case{1, false, 1}, Case{2, false, 1}, Case{3, false, 1}})
        EXPECT_EQ(RecordSpectrumAxisType(c.stored, c.smoothed), c.opened) << c.stored << " " << c.smoothed;
}

// ---- levels of a sine ----

class SineLevels : public ::testing::Test {
protected:
    static constexpr int kN = 8192;
    static constexpr int kBin = 100;
    // A sine of peak amplitude 1.0 at a bin centre, N samples.
    TranSpectrumModel Model(int window, int mode, int mic = 0, float sensitivity = 1, int units = 0) {
        settings = TranViewSettings{};
        settings.SpectrumMode = mode;
        settings.SplUnits = units;
        TranSpectrumModel m(&settings);
        const std::vector<float> record = Sine(kN, kBin * 48000.0 / kN, 48000);
        const std::vector<float> power = RecordPower(record, kN, window);
        m.SetData(Source(kN, window, 48000, mic, sensitivity), power.data());
        return m;
    }
    TranViewSettings settings;
};

TEST_F(SineLevels, UniformWindowReadsTheSineInDbfsAndDbv) {
    TranSpectrumModel dbfs = Model(kUniform, 0);
    // A sine of amplitude 1 has a bin power of 0.25, or -6.0206 dB. dBFS adds 6 and dBV adds 3,
    // both as round numbers, which leaves -0.0206 and -3.0206.
    EXPECT_NEAR(dbfs.Levels()[kBin], -0.0206, 0.001);
    EXPECT_EQ(dbfs.FormatRmsText(), "RMS =   -0.0 dBFS");
    TranSpectrumModel dbv = Model(kUniform, 1);
    EXPECT_NEAR(dbv.Levels()[kBin], -3.0206, 0.001);
    EXPECT_EQ(dbv.FormatRmsText(), "RMS =   -3.0 dBV");
    EXPECT_EQ(dbv.YCaption(), "Spectrum magnitude (dBV)");
}

// Hanning spreads the sine over the neighbouring bins as well. The bin level and the RMS sum
// therefore need different corrections, and both must come out as with the uniform window.
TEST_F(SineLevels, HanningKeepsTheBinLevelAndTheRmsText) {
    for (int mode : {0, 1}) {
        TranSpectrumModel uniform = Model(kUniform, mode);
        TranSpectrumModel hanning = Model(kHanning, mode);
        EXPECT_NEAR(hanning.Levels()[kBin], uniform.Levels()[kBin], 0.01) << mode;
        EXPECT_EQ(hanning.FormatRmsText(), uniform.FormatRmsText()) << mode;
        EXPECT_EQ(hanning.WindowLabel(), "W:Hanning");
    }
}

TEST_F(SineLevels, DensityDropsByTheBinWidthWithTheRmsCorrection) {
    const double df = 48000.0 / kN;
    for (int window : {kUniform, kHanning}) {
        TranSpectrumModel level = Model(window, 1);
        TranSpectrumModel density = Model(window, 2);
        // Density uses correction 2 where the level uses correction 1, so their ratio enters in
        // dB. The bin width takes off another 10 log10(5.859) = 7.68 dB.
        const double correction = 20 * std::log10(GetWindowCorrection(window, 1) / GetWindowCorrection(window, 2));
        for (int k : {kBin - 1, kBin, kBin + 1, 3000})
            EXPECT_NEAR(density.Levels()[k], level.Levels()[k] - 10 * std::log10(df) + correction, 1e-3) << k;
        EXPECT_EQ(density.FormatRmsText(), level.FormatRmsText());
        EXPECT_EQ(density.YCaption(), "Spectral density (dBV/sqrt(Hz))");
    }
}

TEST_F(SineLevels, TheRecordsOwnMicrophoneGivesSoundPressure) {
    const TranSpectrumModel volts = Model(kHanning, 1);
    const TranSpectrumModel spl = Model(kHanning, 1, 1, 0.05f, 0);
    const TranSpectrumModel pascal = Model(kHanning, 1, 1, 0.05f, 1);
    for (int k : {1, kBin, 2000}) {
        // A sensitivity of 0.05 gives 20 log10(1 / 0.05) = 26.02 dB, and the reference of 20 uPa
        // another 93.98 dB, together 120. In pascal the 26.02 dB stand alone.
        EXPECT_NEAR(spl.Levels()[k] - volts.Levels()[k], 120.0, 1e-3) << k;
        EXPECT_NEAR(pascal.Levels()[k] - volts.Levels()[k], -20 * std::log10(0.05), 1e-3) << k;
    }
    EXPECT_EQ(spl.FormatRmsText(), "RMS = +117.0 dB re 20uPa");
    EXPECT_EQ(pascal.FormatRmsText(), "RMS =  +23.0 dB re 1Pa");
    EXPECT_EQ(spl.YCaption(), "Spectrum magnitude (dB re 20 uPa)");
    // The settings still hold mode 1 from the last Model call. This record is given no microphone,
    // so the unit is dBu: 0.775 V as reference adds 2.21 dB, and -3.02 becomes -0.8.
    settings.LevelUnits = 1;
    TranSpectrumModel dbu(&settings);
    const std::vector<float> power = RecordPower(Sine(kN, kBin * 48000.0 / kN, 48000), kN, kHanning);
    dbu.SetData(Source(kN, kHanning), power.data());
    EXPECT_NEAR(dbu.Levels()[kBin] - volts.Levels()[kBin], -20 * std::log10(0.775), 1e-3);
    EXPECT_EQ(dbu.FormatRmsText(), "RMS =   -0.8 dBu");
}

TEST_F(SineLevels, WeightingChangesOnlyTheRms) {
    TranSpectrumModel plain = Model(kHanning, 1);
    settings.Weighting = 1;
    TranSpectrumModel weighted(&settings);
    const std::vector<float> power = RecordPower(Sine(kN, kBin * 48000.0 / kN, 48000), kN, kHanning);
    weighted.SetData(Source(kN, kHanning), power.data());
    for (int k = 1; k < kN / 2; ++k)
        ASSERT_EQ(weighted.Levels()[k], plain.Levels()[k]) << k;
    EXPECT_NE(weighted.RmsLevel(), plain.RmsLevel());
    EXPECT_EQ(weighted.FormatRmsText().substr(weighted.FormatRmsText().size() - 3), "(A)");
}

// IEC 61672-1 Table 3: the A and C weightings at the exact base-10 frequencies, 0.1 dB.
TEST(RecordSpectrumRms, WeightedTonesFollowTheIecTable) {
    struct Case {
        double frequency;
        double a;
        double c;
    };
    const Case table[] = {{31.623, -39.4, -3.0}, {63.096, -26.2, -0.8}, {125.89, -16.1, -0.2},
                          {251.19, -8.6, 0.0},   {501.19, -3.2, 0.0},   {1000.0, 0.0, 0.0},
                          {1995.3, 1.2, -0.2},   {3981.1, 1.0, -0.8},   {7943.3, -1.1, -3.0},
                          {15849.0, -6.6, -8.5}};
    // The long FFT gives bins of 0.73 Hz, narrow enough for the 31.6 Hz tone, where the weighting
    // curves are steep.
    constexpr int kN = 65536;
    for (const Case& c : table) {
        const std::vector<float> power = RecordPower(Sine(kN, c.frequency, 48000), kN, kHanning);
        double rms[4] = {};
        // The weighting is also the index into rms: 0 is none, 1 is A and 3 is C; entry 2 stays
        // unused. Subtracting the unweighted RMS removes the level of the tone itself.
        for (int weighting : {0, 1, 3}) {
            TranViewSettings settings;
            settings.Weighting = weighting;
            TranSpectrumModel m(&settings);
            m.SetData(Source(kN, kHanning), power.data());
            rms[weighting] = m.RmsLevel();
        }
        EXPECT_NEAR(rms[1] - rms[0], c.a, 0.1) << "A at " << c.frequency;
        EXPECT_NEAR(rms[3] - rms[0], c.c, 0.1) << "C at " << c.frequency;
    }
}

// ---- white noise against scipy ----

TEST(RecordSpectrumDensity, WhiteNoiseMatchesWelch) {
    std::vector<double> welch;
    ASSERT_TRUE(ReadReferenceSection("welch", {2048, 48000, 43008}, &welch));
    // With steps of 1024 the last of 41 segments ends exactly at sample 43008. No extra segment is
    // added at the end, so the average covers the same segments as scipy's, which drops an
    // incomplete tail.
    const std::vector<float> noise = LcgNoise(43008, 12345);
    const std::vector<float> power = RecordPower(noise, 2048, kHanning);
    TranViewSettings settings;
    settings.SpectrumMode = 2;
    TranSpectrumModel m(&settings);
    m.SetData(Source(2048, kHanning), power.data());
    // Per bin: the same segments and window, so only the rounding of 3 dB for 2 differs.
    for (int k = 1; k < 1024; ++k)
        ASSERT_NEAR(m.Levels()[k], Db(welch[std::size_t(k - 1)]), 0.02) << k;

    // Third-octave bands hold the mean density of their bins.
    m.SetAxisType(3);
    const CLogFreqAxis& bands = m.Axis();
    const double df = 48000.0 / 2048;
    int compared = 0;
    for (int i = 0; i < bands.Count(); ++i) {
        const double fc = bands.Frequency(i);
        // At 1000 Hz a band is about 231 Hz wide and holds some ten bins of 23.4 Hz. Lower bands
        // hold too few for a fair comparison, and the band at 16000 Hz still ends below half the
        // rate.
        if (fc < 1000 || fc > 16000)
            continue;
        double sum = 0;
        int count = 0;
        for (int k = 1; k < 1024; ++k)
            if (k * df >= fc * std::pow(2.0, -1.0 / 6) && k * df < fc * std::pow(2.0, 1.0 / 6)) {
                sum += welch[std::size_t(k - 1)];
                ++count;
            }
        EXPECT_NEAR(bands.Value(i), Db(sum / count), 0.2) << fc;
        ++compared;
    }
    // Guards against a loop that compared nothing; from 1 to 16 kHz there are 13 nominal
    // third-octave bands.
    EXPECT_GE(compared, 12);
}

// ---- microphone compensation ----

TEST(RecordSpectrumCompensation, CurveAndRmsAreCompensatedAndTheOverlayOnce) {
    CFrCompData mic;
    // A flat response of +3 dB over a range that holds all the bins, so the curve and the RMS must
    // both drop by exactly 3 dB.
    mic.Freq = {1, 30000};
    mic.Mag = {3, 3};
    constexpr int kN = 8192;
    const std::vector<float> power = RecordPower(LcgNoise(kN, 5), kN, kHanning);
    TranViewSettings settings;
    settings.SpectrumMode = 1;
    TranSpectrumModel plain(&settings);
    plain.SetData(Source(kN, kHanning), power.data());
    TranSpectrumModel compensated(&settings);
    CSpectrumOverlay overlay;
    compensated.SetOverlay(&overlay);
    compensated.SetCompensation(&mic);
    compensated.SetData(Source(kN, kHanning), power.data());
    for (int k : {1, 50, 1000, 4000})
        EXPECT_NEAR(compensated.Levels()[k], plain.Levels()[k] - 3.0, 1e-3) << k;
    EXPECT_NEAR(compensated.RmsLevel(), plain.RmsLevel() - 3.0, 1e-3);

    ASSERT_TRUE(compensated.SetAsOverlay());
    // If the overlay took levels already compensated and compensated them again, it would lie 3 dB
    // below the curve.
    for (int k : {1, 50, 1000, 4000})
        EXPECT_NEAR(overlay.Levels()[k], compensated.Levels()[k], 1e-3) << k;
    // Changing the axis works out the curve and the overlay anew, a second place where the
    // compensation could be applied twice.
    compensated.SetAxisType(2);
    const CLogFreqAxis& shown = compensated.Axis();
    const CLogFreqAxis& over = compensated.OverlayAxis();
    ASSERT_EQ(over.Count(), shown.Count());
    for (int i = 0; i < shown.Count(); i += 37)
        EXPECT_NEAR(over.Value(i), shown.Value(i), 1e-3) << i;
}

}  // namespace
