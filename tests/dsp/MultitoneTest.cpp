// Tests of the multitone and DIM builders and of the multitone's output filter curve.
#include "dsp/Multitone.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "dsp/GeneratorSettings.h"
#include "dsp/Fft.h"
#include "dsp/Random.h"

namespace {


// Fixture for tests that use the process-wide filter curve and generator amplitude. Both are reset
// before and after each test, so a loaded curve or changed level cannot leak into the next one.
// The builders write into output through the pointer in the settings and use work as scratch
// space.
class Multitone : public ::testing::Test {
protected:
    void SetUp() override {
        GetMultitoneFilter()->Clear();
        SetGenAmplitude(0.25f, 0);
    }
    void TearDown() override {
        GetMultitoneFilter()->Clear();
        SetGenAmplitude(0.25f, 0);
    }

    // The spectrum scratch of the builders (the program passes its generator work buffer).
    std::vector<float> work = std::vector<float>(1 << 19);

    // Points the settings at output and sizes it for n samples. A further call may reallocate
    // output, which leaves the pointer in earlier settings stale, so the tests take the new
    // settings each time.
    GeneratorSettings Settings(int type, int fs, int n) {
        GeneratorSettings s;
        // Zeroing the buffer also lets a test see that a refused build wrote nothing.
        output.assign(n, 0.0f);
        s.OutputBuffer = output.data();
        s.MultitoneType = type;
        s.SampleRate = fs;
        s.SequenceLength = n;
        return s;
    }

    // Packed spectrum of the output (forward transform, scaled by 1/n).
    std::vector<float> Spectrum() {
        // The transform works in place, so it gets a copy and output stays available for level
        // checks. Bin m is then found at elements 2m and 2m + 1.
        std::vector<float> x = output;
        RealFft(x.data(), int(x.size()));
        return x;
    }

    std::vector<float> output;
};

// Sums in double, so that tens of thousands of small squares do not lose precision in float.
double Rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += double(v) * v;
    return std::sqrt(s / x.size());
}

double Peak(const std::vector<float>& x) {
    double p = 0;
    for (float v : x) p = std::max(p, double(std::fabs(v)));
    return p;
}

TEST_F(Multitone, TonesSitExactlyOnBins) {
    for (int type : {0, 1, 2, 3}) {
        GeneratorSettings s = Settings(type, 48000, 16384);
        s.MultitoneRes = 3;
        ASSERT_EQ(GenerateMultitone(&s, work.data()), 1);
        ASSERT_GT(s.NumTones, 10) << type;
        const double df = 48000.0 / 16384;
        std::vector<float> spectrum = Spectrum();
        std::vector<bool> isTone(8192, false);
        double tonePower = 0;
        for (int k = 0; k < s.NumTones; ++k) {
            const double bin = s.Tones[k] / df;
            // The bins are 48000 / 16384 = 2.93 Hz apart, so a nominal 1000 Hz would fall at bin
            // 341.33 and has to be moved to a whole bin. The tolerance covers the rounding of the
            // stored frequency.
            ASSERT_NEAR(bin, std::round(bin), 1e-3) << type << " tone " << k;
            const int m = int(std::round(bin));
            isTone[m] = true;
            tonePower += std::norm(std::complex<double>(spectrum[2 * m], spectrum[2 * m + 1]));
        }
        double other = 0;
        // Sums everything that is not a tone, from bin 1 up. A tone between bins would leak into
        // its neighbours and fail the limit of 1e-9 of the tone power, which is -90 dB.
        for (int m = 1; m < 8192; ++m)
            if (!isTone[m]) other += std::norm(std::complex<double>(spectrum[2 * m], spectrum[2 * m + 1]));
        EXPECT_LT(other, 1e-9 * tonePower) << type;
    }
}

TEST_F(Multitone, LevelIsTheGeneratorAmplitudeAndThePeakStaysBelow0999) {
    // share is the expected RMS as a fraction of the generator amplitude: at 0.1, type 0 gives
    // 0.08 and the other types 0.1.
    struct Case { int type; double share; };
    for (Case c : {Case{0, 0.8}, Case{1, 1.0}, Case{2, 1.0}, Case{3, 1.0}}) {
        SetGenAmplitude(0.1f, 0);
        GeneratorSettings s = Settings(c.type, 48000, 32768);
        ASSERT_EQ(GenerateMultitone(&s, work.data()), 1);
        EXPECT_NEAR(Rms(output), 0.1 * c.share, 1e-4) << c.type;

        SetGenAmplitude(1.0f, 6); // far too loud: the peak is held
        ASSERT_EQ(GenerateMultitone(&s, work.data()), 1);
        EXPECT_LE(Peak(output), 0.999 + 1e-6) << c.type;
        // The lower bound checks that the signal is brought down just to the ceiling and not
        // further.
        EXPECT_GT(Peak(output), 0.998) << c.type;
    }
}

TEST_F(Multitone, ToneSetsByType) {
    // Type 2 at 8 kHz: 13 tones, the last at 3150 Hz (on its bin).
    GeneratorSettings s = Settings(2, 8000, 8192);
    GenerateMultitone(&s, work.data());
    ASSERT_EQ(s.NumTones, 13);
    // Half a bin is the most that rounding to a bin can move a tone, here 0.49 Hz. 3150 Hz lies at
    // bin 3225.6 and so moves to bin 3226, which is 3150.39 Hz.
    EXPECT_NEAR(s.Tones[12], 3150, 8000.0 / 8192 / 2);
    struct Rate { int fs, tones; };
    for (Rate r : {Rate{11025, 14}, Rate{16000, 16}, Rate{44100, 17}}) {
        s = Settings(2, r.fs, 8192);
        GenerateMultitone(&s, work.data());
        EXPECT_EQ(s.NumTones, r.tones) << r.fs;
    }

    // Type 3: 38 tones at 100 .. 3800 Hz with phases -2 pi / 7 * p (sine phase convention of
    // the packed spectrum: bin value cos + i sin).
    s = Settings(3, 44100, 16384);
    GenerateMultitone(&s, work.data());
    ASSERT_EQ(s.NumTones, 38);
    const double df = 44100.0 / 16384;
    std::vector<float> spectrum = Spectrum();
    // Multiples of -2 pi / 7 expected for the tones listed in the next array, in the same order.
    const int steps[3] = {4, 0, 6}; // tones 0, 1 and 6
    const int tones[3] = {0, 1, 6};
    for (int i = 0; i < 3; ++i) {
        const int m = int(std::round(s.Tones[tones[i]] / df));
        EXPECT_NEAR(s.Tones[tones[i]], 100.0 * (tones[i] + 1), df / 2);
        const double phase = std::atan2(spectrum[2 * m + 1], spectrum[2 * m]);
        const double want = -(2 * kPi / 7) * steps[i];
        // The remainder folds the difference into -pi to pi, so angles a full turn apart count as
        // equal. For tone 6 the wanted phase is -5.386, while atan2 would return 0.898 for the
        // same direction.
        EXPECT_NEAR(std::remainder(phase - want, 2 * kPi), 0.0, 1e-4) << tones[i];
    }

    // Type 0 between the user's limits: the 1/b-octave exact centres within them.
    s = Settings(0, 48000, 65536);
    s.MultitoneRes = 1;
    // With one tone per octave, these limits shut out the neighbours at 62.5 and 16000 Hz and
    // leave seven tones.
    s.MultitoneFlow = 100;
    s.MultitoneFhigh = 10000;
    GenerateMultitone(&s, work.data());
    ASSERT_EQ(s.NumTones, 7); // 125 .. 8000 Hz
    EXPECT_NEAR(s.Tones[0], 125, 48000.0 / 65536);
    EXPECT_NEAR(s.Tones[6], 8000, 48000.0 / 65536);
}

TEST_F(Multitone, DimSignalBinsAndPeak) {
    GeneratorSettings s = Settings(4, 44100, 65536);
    s.Level = -6;
    ASSERT_EQ(GenerateMultitone(&s, work.data()), 1);
    const double df = 44100.0 / 65536;
    // With bins of 0.673 Hz, 22291 is about 15 kHz and 4726 about 3180 Hz.
    EXPECT_NEAR(s.Tones[0] / df, 22291, 1e-3);
    EXPECT_NEAR(s.Tones[1] / df, 4726, 1e-3);
    EXPECT_NEAR(s.Tones[2] / df, 3 * 4726, 1e-3);
    // The fifth harmonic, bin 23630, is below half the rate at bin 32768, but the seventh would be
    // bin 33082. That leaves the sine and three harmonics.
    EXPECT_EQ(s.NumTones, 4); // the sine and the harmonics 1, 3, 5 below half the rate
    // Looks for the largest positive sample, not the largest magnitude. It must follow the Level
    // field, 10^(-6/20) = 0.501, and not the generator amplitude of 0.25 set by the fixture.
    double largest = -1;
    for (float v : output) largest = std::max(largest, double(v));
    EXPECT_NEAR(largest, std::pow(10.0, -6 / 20.0), 1e-6);
}

TEST_F(Multitone, DimBelow32kHzIsRefusedWithAMessage) {
    // Has to exist before the builders run, since it collects the messages they show.
    RecordingMessages messages;
    GeneratorSettings s = Settings(4, 22050, 16384);
    EXPECT_EQ(GenerateDimSignal(&s, work.data()), 0);
    // The general builder must refuse type 4 in the same way as the direct call, hence two
    // messages in all.
    EXPECT_EQ(GenerateMultitone(&s, work.data()), 0);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0], "Generator setup error: DIM test signal needs samplerate >= 32000");
    for (float v : output) ASSERT_EQ(v, 0.0f);
}

TEST_F(Multitone, OutputFilterShapesTheToneLevels) {
    // Levels fall 0.01 dB per hertz; the spline of a straight line is that line.
    ASSERT_EQ(GetMultitoneFilter()->LoadFromFile(KELVO_FIXTURE_DIR "/multitone_curve_linear.txt", 1), 1);
    GeneratorSettings s = Settings(0, 48000, 65536);
    s.MultitoneRes = 3;
    s.MultitoneFlow = 200;
    s.MultitoneFhigh = 2000;
    s.MultitoneUseFilter = 1;
    ASSERT_EQ(GenerateMultitone(&s, work.data()), 1);
    std::vector<float> spectrum = Spectrum();
    const double df = 48000.0 / 65536;
    // Captures spectrum by reference, so after the spectrum is recomputed below the same lambda
    // reads the new values.
    auto amplitude = [&](float f) {
        const int m = int(std::round(f / df));
        return std::hypot(spectrum[2 * m], spectrum[2 * m + 1]);
    };
    // Levels are compared with the first tone because the whole signal is scaled afterwards; only
    // the differences between tones show the curve. A tone 1000 Hz above the first must be 10 dB
    // lower.
    const float first = s.Tones[0];
    for (int k = 1; k < s.NumTones; ++k) {
        const double want = -0.01 * (s.Tones[k] - first);
        EXPECT_NEAR(20 * std::log10(amplitude(s.Tones[k]) / amplitude(first)), want, 1e-3) << s.Tones[k];
    }
    EXPECT_LE(Peak(output), 0.999 + 1e-6);

    // Switched off, or for another type, the curve does nothing.
    s.MultitoneUseFilter = 0;
    GenerateMultitone(&s, work.data());
    spectrum = Spectrum();
    // Without the curve the last tone is as strong as the first. The tone set is unchanged, so
    // first still names a valid tone.
    EXPECT_NEAR(amplitude(s.Tones[s.NumTones - 1]) / amplitude(first), 1.0, 1e-4);
}

TEST(MultitoneFilterFile, ReadsPointsAndRefusesBadFiles) {
    // message is null for files that must load; points is the count expected afterwards, which is
    // 0 after a refusal.
    struct Case { const char* file; int result; const char* message; int points; };
    const Case cases[] = {
        {"multitone_curve_ok.txt", 1, nullptr, 5},
        {"multitone_curve_drops.txt", 1, nullptr, 5}, // the third line, below the second, is dropped
        {"multitone_curve_four.txt", 0, "At least 5 frequencies must be defined!", 0},
        {"multitone_curve_descending.txt", 0, "Frequencies must be entered in ascending order!", 0},
        {"multitone_curve_equal.txt", 0, "Frequencies must be entered in ascending order!", 0},
        {"multitone_curve_zero.txt", 0, "Frequencies must be entered in ascending order!", 0},
        {"multitone_curve_lexical.txt", 0, "Lexical error in line 3!", 0},
        {"multitone_curve_nan.txt", 0, "Lexical error in line 4!", 0},
        {"no_such_file.txt", 0, "Can't open file: " KELVO_FIXTURE_DIR "/no_such_file.txt", 0},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        CMultitoneFilter filter;
        const std::string path = std::string(KELVO_FIXTURE_DIR "/") + c.file;
        EXPECT_EQ(filter.LoadFromFile(path, 1), c.result) << c.file;
        EXPECT_EQ(filter.PointCount(), c.points) << c.file;
        if (c.message) {
            ASSERT_EQ(messages.shown.size(), 1u) << c.file;
            EXPECT_EQ(messages.shown[0], c.message);
            // A refused file must leave the filter empty: no points, no name and a gain of 0 dB.
            EXPECT_TRUE(filter.Name().empty());
            EXPECT_EQ(filter.GetGainAt(1000), 0.0f) << c.file; // no filter applied
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.file;
            EXPECT_EQ(filter.Name(), path);
        }
        // Quietly: the same result without a message.
        RecordingMessages quiet;
        // Loads the same path again into the same object. A new recorder is used because messages
        // may still hold the text from the first load.
        EXPECT_EQ(filter.LoadFromFile(path, 0), c.result);
        EXPECT_TRUE(quiet.shown.empty());
    }
    CMultitoneFilter filter;
    EXPECT_EQ(filter.LoadFromFile("", 1), 0);

    filter.LoadFromFile(KELVO_FIXTURE_DIR "/multitone_curve_ok.txt", 0);
    // Must match the points in the fixture file. The stored values are compared exactly; only the
    // spline's result gets a tolerance.
    const float f[5] = {20, 50, 100, 1000, 10000}, level[5] = {-3, -1, 0, 0.5f, -6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(filter.Frequency(i), f[i]);
        EXPECT_EQ(filter.Level(i), level[i]);
        EXPECT_NEAR(filter.GetGainAt(f[i]), level[i], 1e-5); // the spline passes through the points
    }
    EXPECT_EQ(filter.GetGainAt(5), -3.0f);     // below the first point: its level, unchanged
    EXPECT_EQ(filter.GetGainAt(20000), -6.0f); // above the last: the last level
    for (float x = 20; x < 10000; x *= 1.1f) EXPECT_TRUE(std::isfinite(filter.GetGainAt(x))) << x;
}

// Levels a curve cannot give a tone, and numbers float cannot hold: each once made every
// sample of the filtered multitone NaN or infinite. They are refused as lexical errors of
// their line; the bound itself and a number that narrows to zero are handled as the
// neighbouring cases show.
TEST(MultitoneFilterFile, RefusesLevelsAndNumbersTheCurveCannotHold) {
    // Two good lines before and two after the tested one: the tested line is number 3, and an
    // accepted file has exactly five points, the minimum. A line added after the tail is number 6.
    const std::string head = "20 -3\n50 -1\n";
    const std::string tail = "1000 0.5\n10000 -6\n";
    struct Case { const char* name; std::string text; const char* message; };
    // 1e39 is above the largest float, about 3.4e38, and is refused as unreadable. 1e-50 is below
    // the smallest float and becomes 0, so it fails the ordering rule instead. Levels of exactly
    // 200 and -200 dB are still accepted, but 201 is not.
    const Case cases[] = {
        {"700 dB", head + "100 700\n" + tail, "Lexical error in line 3!"},
        {"-700 dB", head + "100 -700\n" + tail, "Lexical error in line 3!"},
        {"201 dB", head + "100 201\n" + tail, "Lexical error in line 3!"},
        {"level beyond float", head + "100 1e39\n" + tail, "Lexical error in line 3!"},
        {"frequency beyond float", head + "100 0\n" + tail + "1e39 0\n", "Lexical error in line 6!"},
        {"frequency that narrows to 0", "1e-50 0\n" + head + "100 0\n" + tail,
         "Frequencies must be entered in ascending order!"},
        {"200 dB", head + "100 200\n" + tail, nullptr},
        {"-200 dB", head + "100 -200\n" + tail, nullptr},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const auto path = folder / "curve.txt";
        // Each case overwrites the same file, so it must be written before the load.
        WriteWholeFile(path, c.text);
        RecordingMessages messages;
        CMultitoneFilter filter;
        EXPECT_EQ(filter.LoadFromFile(path.string(), 1), c.message ? 0 : 1) << c.name;
        if (c.message) {
            ASSERT_EQ(messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(messages.shown[0], c.message) << c.name;
            EXPECT_EQ(filter.PointCount(), 0) << c.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
            EXPECT_EQ(filter.PointCount(), 5) << c.name;
        }
    }
}

// Between a short and a long interval the spline swings far beyond its points; the gain a
// tone gets is held to the bound, and the filtered multitone stays finite below 0.999.
TEST_F(Multitone, FilterAtItsBoundsKeepsTheOutputFinite) {
    TempFolder folder;
    const auto path = folder / "steep.txt";
    // The points must stay distinct as floats. Near 20000 floats are 0.00195 apart, so 20000.001
    // rounds up to the next one and the frequencies still ascend.
    WriteWholeFile(path, "100 200\n100.001 -200\n100.002 200\n20000 -200\n20000.001 200\n");
    ASSERT_EQ(GetMultitoneFilter()->LoadFromFile(path.string(), 0), 1);
    for (float f = 100; f < 20000; f *= 1.01f) {
        const float db = GetMultitoneFilter()->GetGainAt(f);
        // Written as two comparisons joined by "and", so a NaN gain fails too: every ordered
        // comparison with NaN is false.
        ASSERT_TRUE(db >= -kMaxFilterLevelDb && db <= kMaxFilterLevelDb) << f << " Hz: " << db;
    }
    GeneratorSettings s = Settings(0, 48000, 65536);
    s.MultitoneRes = 12;
    s.MultitoneFlow = 20;
    s.MultitoneFhigh = 20000;
    s.MultitoneUseFilter = 1;
    ASSERT_EQ(GenerateMultitone(&s, work.data()), 1);
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_TRUE(std::isfinite(output[i])) << i;
    EXPECT_LE(Peak(output), 0.999 + 1e-6);
    // Guards against a result that is finite only because the signal has all but vanished.
    EXPECT_GT(Peak(output), 0.5);
}

TEST(MultitoneFilterFile, PresetsCursorAndLogCurve) {
    CMultitoneFilter filter;
    EXPECT_EQ(filter.SetCta2034a(), 1);
    EXPECT_EQ(filter.Name(), "Filter_CTA2034A");
    ASSERT_EQ(filter.PointCount(), 37);
    EXPECT_EQ(filter.Frequency(0), 5.0f);
    EXPECT_EQ(filter.Level(0), -24.1f);
    EXPECT_NEAR(filter.GetGainAt(20000), -21.8f, 1e-5);
    // Loading a second preset replaces the first: 31 points remain, not 37 + 31.
    EXPECT_EQ(filter.SetIec60268_21(), 1);
    EXPECT_EQ(filter.Name(), "Filter_IEC60268_21");
    ASSERT_EQ(filter.PointCount(), 31);
    EXPECT_NEAR(filter.GetGainAt(1000), -0.1f, 1e-5);
    EXPECT_NEAR(filter.GetGainAt(20), -13.5f, 1e-5);

    EXPECT_EQ(filter.FindPoint(1), 0);
    // Finds the first point at or above the given frequency: 1000 Hz is point 17 itself, while
    // 1001 Hz gives the next one, 18.
    EXPECT_EQ(filter.FindPoint(1000), 17);
    EXPECT_EQ(filter.FindPoint(1001), 18);
    // Above the last point the search returns -1 and leaves the cursor where the previous search
    // put it, at 18.
    EXPECT_EQ(filter.FindPoint(30000), -1);
    EXPECT_EQ(filter.Cursor(), 18);
    // Cursor moves stop at the ends: forward from 18 by 100 gives 30, the last of 31 points, and
    // back by 100 gives 0.
    filter.CursorForward(100);
    EXPECT_EQ(filter.Cursor(), 30);
    filter.CursorBack(5);
    EXPECT_EQ(filter.Cursor(), 25);
    filter.CursorBack(100);
    EXPECT_EQ(filter.Cursor(), 0);

    filter.MakeLogCurve(200);
    ASSERT_EQ(filter.LogCurveFrequencies().size(), 200u);
    EXPECT_NEAR(filter.LogCurveFrequencies().front(), 20, 1e-4);
    EXPECT_NEAR(filter.LogCurveFrequencies().back(), 20000, 0.1);
    // 200 points have 199 equal ratios between 20 and 20000 Hz, so each frequency is 1000^(1/199)
    // = 1.0353 times the one before.
    EXPECT_NEAR(filter.LogCurveFrequencies()[100] / filter.LogCurveFrequencies()[99], std::pow(1000.0, 1 / 199.0), 1e-5);
    EXPECT_NEAR(filter.LogCurveValues().front(), -13.5f, 1e-4);
}

TEST(Spline, ReproducesLinesAndClampedCubics) {
    // The spacing is uneven on purpose, so that an error in the interval widths cannot cancel out.
    const float x[6] = {0, 1, 2.5f, 3, 5, 6};
    float y[6], y2[6];
    for (int i = 0; i < 6; ++i) y[i] = 2 * x[i] - 1;
    SplineSetup(x, y, 6, 1e31f, 1e31f, y2);
    for (float at : {0.3f, 2.7f, 5.9f}) EXPECT_NEAR(SplineEval(x, y, y2, 6, at), 2 * at - 1, 1e-5);

    // With both end slopes clamped to the true ones, a cubic is reproduced exactly.
    auto cubic = [](double t) { return t * t * t - 4 * t * t + t + 2; };
    auto slope = [](double t) { return 3 * t * t - 8 * t + 1; };
    for (int i = 0; i < 6; ++i) y[i] = float(cubic(x[i]));
    // The second derivatives in y2 belong to one set of y values, so the setup must run again
    // after y changes. The end slopes passed are 1 at x = 0 and 108 - 48 + 1 = 61 at x = 6.
    SplineSetup(x, y, 6, float(slope(0)), float(slope(6)), y2);
    for (float at : {0.5f, 1.7f, 2.75f, 4.2f, 5.5f}) EXPECT_NEAR(SplineEval(x, y, y2, 6, at), cubic(at), 1e-4) << at;
}

} // namespace
