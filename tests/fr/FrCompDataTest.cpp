// Tests of the compensation curve: what a file load keeps or refuses, the spline against
// SciPy's natural cubic spline, and the per-bin tables, spectrum and curve corrections.
#include "fr/FrCompData.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// The data lines of a file from frequency/magnitude pairs.
std::string Pairs(const std::vector<std::pair<double, double>>& pairs) {
    // The stream writes six significant digits, so 1000.004 would come out as 1000. Tests with
    // points that close together must write their text themselves.
    std::ostringstream text;
    for (const auto& [f, m] : pairs)
        text << f << ' ' << m << '\n';
    return text.str();
}

// The file names the curve fixture to load; the two lists hold the frequencies to ask for and the
// values expected there.
struct SplineBlock {
    std::string file;
    std::vector<double> frequency;
    std::vector<double> value;
};

std::vector<SplineBlock> ReadSplineReference() {
    std::ifstream in(Fixture("spline_reference.txt"));
    std::vector<SplineBlock> blocks;
    std::string word;
    while (in >> word) {
        // A comment is recognised only by a # standing alone as a word. The rest of its line is
        // read into word and thrown away.
        if (word == "#") {
            std::getline(in, word);
            continue;
        }
        SplineBlock block;
        int count = 0;
        in >> block.file >> count;
        for (int i = 0; i < count; ++i) {
            double f = 0, v = 0;
            in >> f >> v;
            block.frequency.push_back(f);
            block.value.push_back(v);
        }
        blocks.push_back(block);
    }
    return blocks;
}

// A curve of five points at 100 .. 500 Hz loaded from a file, as the program loads them.
CFrCompData LoadedCurve(TempFolder& folder, const std::vector<std::pair<double, double>>& pairs) {
    // Every call overwrites the same file. That does no harm to curves loaded earlier, as their
    // points are in memory, but they all carry the same file name.
    WriteWholeFile(folder / "curve.txt", Pairs(pairs));
    CFrCompData curve;
    // ASSERT_TRUE can't be used here: it returns without a value, and this function has to return
    // a curve.
    EXPECT_TRUE(curve.LoadText((folder / "curve.txt").string(), false));
    return curve;
}

// The first and last levels are 1 and -1, not 0, so that a test can tell an end point from the 0
// dB that applies outside the table.
const std::vector<std::pair<double, double>> kFivePoints = {{100, 1}, {200, -2}, {300, 0.5}, {400, 3}, {500, -1}};

}  // namespace

TEST(FrCompLoad, WhatAFileLoadKeepsOrRefuses) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;            // nullptr: loads
        std::vector<float> frequencies; // of a load
    };
    const Case cases[] = {
        {"headers, blank and comment lines before the data",
         "Mic 0471\r\nHz dB\r\n\r\n* free field\r\n" + Pairs({{20, 1}, {40, 2}, {80, 3}, {160, 4}, {320, 5}}), nullptr,
         {20, 40, 80, 160, 320}},
        {"pairs whose frequency does not rise are dropped after the first two",
         Pairs({{10, 0}, {20, 0}, {20, 1}, {15, 2}, {30, 0}, {40, 0}, {50, 0}}), nullptr, {10, 20, 30, 40, 50}},
        {"lines with a leading sign are ignored", "-5 1.0\n" + Pairs({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}), nullptr,
         {1, 2, 3, 4, 5}},
        {"a fall between the first two points", Pairs({{20, 0}, {10, 0}, {30, 0}, {40, 0}, {50, 0}}),
         "Frequencies must be entered in ascending order!", {}},
        {"two equal frequencies at the head", Pairs({{20, 0}, {20, 1}, {30, 0}, {40, 0}, {50, 0}}),
         "Frequencies must be entered in ascending order!", {}},
        {"four points", Pairs({{20, 0}, {30, 0}, {40, 0}, {50, 0}}), "At least 5 frequencies must be defined!", {}},
        {"five lines but four rising points", Pairs({{20, 0}, {30, 0}, {40, 0}, {50, 0}, {50, 1}}),
         "At least 5 frequencies must be defined!", {}},
        {"a semicolon after a header", "Hz;dB\n" + Pairs({{20, 0}, {30, 0}}) + "40 ; 1\n" + Pairs({{50, 0}, {60, 0}}),
         "Lexical error in line 4!", {}},
        {"a unit glued to the frequency", "100Hz 0.5\n", "Lexical error in line 1!", {}},
        {"an empty file", "", "At least 5 frequencies must be defined!", {}},
        {"a level of -500 dB", "Hz dB\n" + Pairs({{20, 0}, {100, 0}, {1000, -500}, {5000, 0}, {20000, 0}}),
         "Lexical error in line 4!", {}},
        {"a level just above 200 dB", Pairs({{20, 0}, {100, 200.5}, {1000, 0}, {5000, 0}, {20000, 0}}),
         "Lexical error in line 2!", {}},
        {"levels of +-200 dB load", Pairs({{20, 200}, {100, -200}, {1000, 0}, {5000, 0}, {20000, 0}}), nullptr,
         {20, 100, 1000, 5000, 20000}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // The extension differs from the curve.txt that LoadedCurve writes to the same folder, so
        // loading the earlier curve doesn't overwrite this case.
        WriteWholeFile(folder / "curve.mic", c.content);
        const std::string path = (folder / "curve.mic").string();
        // A curve in use before: a load passes through empty, the flags stay.
        CFrCompData curve = LoadedCurve(folder, kFivePoints);
        // Both flags are set to 1 so that a load which resets them can be told from one that
        // leaves them alone.
        curve.UseForResponses = 1;
        curve.UseForSpectra = 1;
        RecordingMessages messages;
        const bool loaded = curve.LoadText(path, true);
        EXPECT_EQ(loaded, c.message == nullptr) << c.name;
        if (c.message) {
            // A refused file shows exactly one message and leaves the curve without points and
            // without a name. The earlier points don't come back, so a caller that wants to keep
            // them must load into another object.
            ASSERT_EQ(messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(messages.shown[0], c.message) << c.name;
            EXPECT_TRUE(curve.Freq.empty() && curve.Mag.empty()) << c.name;
            EXPECT_EQ(curve.FileName, "") << c.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
            EXPECT_EQ(curve.Freq, c.frequencies) << c.name;
            EXPECT_EQ(curve.Mag.size(), curve.Freq.size()) << c.name;
            EXPECT_EQ(curve.FileName, path) << c.name;
        }
        EXPECT_EQ(curve.UseForResponses, 1) << c.name;
        EXPECT_EQ(curve.UseForSpectra, 1) << c.name;

        // Without messages the same outcome, silently.
        RecordingMessages quiet;
        // A fresh curve, so that the second outcome owes nothing to the first load.
        CFrCompData silent;
        EXPECT_EQ(silent.LoadText(path, false), c.message == nullptr) << c.name;
        EXPECT_TRUE(quiet.shown.empty()) << c.name;
    }
}

TEST(FrCompLoad, MissingFileOrEmptyName) {
    TempFolder folder;
    const std::string missing = (folder / "absent.mic").string();
    RecordingMessages messages;
    // Starts from a filled curve; on an empty one the check for no points would pass whatever the
    // load did.
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    EXPECT_FALSE(curve.LoadText(missing, true));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open file: " + missing});
    EXPECT_FALSE(curve.HasPoints());

    messages.shown.clear();
    // The failed load has emptied the curve, so it is filled again for the next check.
    curve = LoadedCurve(folder, kFivePoints);
    // An empty name also fails and empties the curve, but shows nothing even though messages are
    // on.
    EXPECT_FALSE(curve.LoadText("", true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(curve.HasPoints());
    EXPECT_EQ(curve.FileName, "");
}

TEST(FrCompSpline, MatchesScipysNaturalCubicSpline) {
    const std::vector<SplineBlock> blocks = ReadSplineReference();
    // Makes sure that an unreadable or shortened reference fails the test instead of leaving it
    // with nothing to compare.
    ASSERT_EQ(blocks.size(), 3u);
    for (const SplineBlock& block : blocks) {
        CFrCompData curve;
        ASSERT_TRUE(curve.LoadText(Fixture(block.file.c_str()), false)) << block.file;
        for (std::size_t i = 0; i < block.frequency.size(); ++i) {
            const float f = static_cast<float>(block.frequency[i]);
            // The value is kept as a float: a few units in its last place. Where the spline
            // swings beyond +-200 dB (the irregular curve does) it is held there.
            const double want = std::clamp(block.value[i], -200.0, 200.0);
            // The fixed part of the tolerance covers values near 0 and the relative part the
            // rounding of large ones: at 200 dB they add up to 0.00022 dB.
            EXPECT_NEAR(curve.GetValueAt(f), want, 2e-5 + 1e-6 * std::fabs(want)) << block.file << " at " << f << " Hz";
        }
    }
}

TEST(FrCompSpline, EndsAreInsideAndJustOutsideIsZero) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    EXPECT_FLOAT_EQ(curve.GetValueAt(100.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.GetValueAt(500.0f), -1.0f);
    // nextafter gives the neighbouring float, so the range includes its end points and stops right
    // there: 100 Hz reads 1 dB, and the next float below it reads 0.
    EXPECT_EQ(curve.GetValueAt(std::nextafter(100.0f, 0.0f)), 0.0f);
    EXPECT_EQ(curve.GetValueAt(std::nextafter(500.0f, 1e9f)), 0.0f);
    CFrCompData empty;
    EXPECT_EQ(empty.GetValueAt(300.0f), 0.0f);
}

TEST(FrCompSpline, ANewLoadRecomputesTheSpline) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    const float before = curve.GetValueAt(250.0f);
    // The spline isn't computed by the load but at the first value asked for, and the flag records
    // that it has been done.
    EXPECT_TRUE(curve.SplineReady);
    // The frequencies stay the same and only the levels change, so a spline kept from the earlier
    // curve could only be noticed by its values. Five equal levels give a constant 10 dB.
    WriteWholeFile(folder / "other.txt", Pairs({{100, 10}, {200, 10}, {300, 10}, {400, 10}, {500, 10}}));
    ASSERT_TRUE(curve.LoadText((folder / "other.txt").string(), false));
    // The load has to drop the flag, or the next value would come from the coefficients of the old
    // points.
    EXPECT_FALSE(curve.SplineReady);
    EXPECT_NE(curve.GetValueAt(250.0f), before);
    EXPECT_NEAR(curve.GetValueAt(250.0f), 10.0f, 1e-5);
}

TEST(FrCompTables, BinTablesForAnFftLengthAndRate) {
    CFrCompData curve;
    ASSERT_TRUE(curve.LoadText(Fixture("mic_curve.mic"), false));
    const int n = 8192;
    const float fs = 48000;
    // Bins are about 5.86 Hz apart: bin 3 lies at 17.6 Hz, below the table, and bin 4 at 23.4 Hz.
    const float df = fs / n;
    // Curve values are held within +-200 dB and powers are positive, so this value can't be
    // mistaken for a result.
    const float sentinel = -777.0f;
    std::vector<float> db(n, sentinel), power(n, sentinel);
    curve.MakeBinTables(db.data(), power.data(), n, fs);
    EXPECT_EQ(db[0], 0.0f);
    EXPECT_EQ(power[0], 1.0f);
    for (int i = 1; i < n / 2; ++i) {
        const float f = i * df;
        // Outside the table there is no correction, which is 0 dB or a factor of 1; nothing is
        // carried on from the end points.
        const float want = f < curve.Freq.front() || f > curve.Freq.back() ? 0.0f : curve.GetValueAt(f);
        ASSERT_FLOAT_EQ(db[i], want) << "bin " << i;
        // The second table is a power factor, hence the division by 10 and not by 20. The
        // tolerance scales with the power, because the factors can differ by many powers of ten.
        ASSERT_NEAR(power[i], std::pow(10.0, want / 10.0), 1e-6 * power[i]) << "bin " << i;
    }
    // Bins below the first table frequency (20 Hz: bins 1..3) hold 0 dB and factor 1.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(db[i], 0.0f);
        EXPECT_EQ(power[i], 1.0f);
    }
    EXPECT_NE(db[4], 0.0f); // 23.4 Hz is inside
    // Only the lower half is filled. The upper n / 2 entries of both buffers are not part of the
    // result.
    for (int i = n / 2; i < n; ++i)
        ASSERT_EQ(db[i], sentinel) << "bin " << i << " written";

    // A curve without points writes nothing at all, not even 0 dB and factor 1, so a caller that
    // reads the tables anyway finds whatever they held before.
    CFrCompData empty;
    std::vector<float> untouched(16, sentinel), untouchedPower(16, sentinel);
    empty.MakeBinTables(untouched.data(), untouchedPower.data(), 16, fs);
    EXPECT_EQ(untouched, std::vector<float>(16, sentinel));
    EXPECT_EQ(untouchedPower, std::vector<float>(16, sentinel));
}

// Two points 4 mHz apart with 2 dB between them make the natural spline swing by hundreds
// of thousands of dB around them; spectra are divided by the power table, so no bin may
// hold an infinite or zero power, however the points lie.
TEST(FrCompTables, CloselySpacedPointsGiveFiniteNonZeroPowers) {
    TempFolder folder;
    // Written as text because Pairs would round 1000.004 to 1000 and the close pair would be lost.
    WriteWholeFile(folder / "close.mic", "20 0\n100 0\n1000 0\n1000.004 2\n5000 0\n20000 0\n");
    CFrCompData curve;
    ASSERT_TRUE(curve.LoadText((folder / "close.mic").string(), false));
    const int n = 4096;
    std::vector<float> db(n), power(n);
    curve.MakeBinTables(db.data(), power.data(), n, 48000);
    int atTheBound = 0;
    for (int i = 0; i < n / 2; ++i) {
        ASSERT_TRUE(db[i] >= -200 && db[i] <= 200) << "bin " << i << ": " << db[i] << " dB";
        // At the bound of +-200 dB the factor is 1e20 or 1e-20, both well within the range of a
        // float. A swing of thousands of dB would overflow to infinity or fall to zero.
        ASSERT_TRUE(std::isfinite(power[i]) && power[i] > 0) << "bin " << i << ": " << power[i];
        // The comparison counts as 0 or 1. Values held at the bound are exactly 200, so testing
        // for equality works.
        atTheBound += std::fabs(db[i]) == 200;
    }
    EXPECT_GT(atTheBound, 0); // the swing is there, held at the bound
    // The limit applies to single values as well as to the tables; 1000.002 Hz lies between the
    // two close points.
    for (float f : {500.0f, 1000.002f, 3000.0f})
        EXPECT_LE(std::fabs(curve.GetValueAt(f)), 200) << f;
}

TEST(FrCompTables, SpectrumInDbLosesTheCurveInsideTheTable) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    const int n = 64;
    const float fs = 3200; // bins of 50 Hz: bins 2 .. 10 lie inside 100 .. 500 Hz
    std::vector<float> spectrum(n, 7.0f);
    curve.ApplyToSpectrumDb(spectrum.data(), n, fs);
    // Bin 0 is set to 0, not corrected or left alone like the other bins outside the table.
    EXPECT_EQ(spectrum[0], 0.0f);
    EXPECT_EQ(spectrum[1], 7.0f);
    for (int i = 2; i <= 10; ++i)
        EXPECT_FLOAT_EQ(spectrum[i], 7.0f - curve.GetValueAt(i * 50.0f)) << "bin " << i;
    // The curve is subtracted: 7 - 1 = 6 at the first point, and 7 - (-1) = 8 at the last one.
    EXPECT_FLOAT_EQ(spectrum[2], 6.0f);  // 100 Hz: the first point
    EXPECT_FLOAT_EQ(spectrum[10], 8.0f); // 500 Hz: the last point
    for (int i = 11; i < n; ++i)
        EXPECT_EQ(spectrum[i], 7.0f) << "bin " << i;

    CFrCompData empty;
    std::vector<float> untouched(n, 7.0f);
    empty.ApplyToSpectrumDb(untouched.data(), n, fs);
    EXPECT_EQ(untouched, std::vector<float>(n, 7.0f)); // bin 0 too
}

TEST(FrCompTables, CurveLosesTheCompensationOnlyInsideTheTable) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    const std::vector<float> freq = {50, 99.99f, 100, 250, 500, 500.01f, 1000};
    // Starting from zeros, the result is the negated curve itself inside the table and 0 outside
    // it.
    std::vector<float> mag(freq.size(), 0.0f);
    curve.ApplyToCurve(freq.data(), mag.data(), static_cast<int>(freq.size()));
    EXPECT_EQ(mag[0], 0.0f);
    EXPECT_EQ(mag[1], 0.0f);
    EXPECT_FLOAT_EQ(mag[2], -1.0f);
    EXPECT_FLOAT_EQ(mag[3], -curve.GetValueAt(250));
    EXPECT_FLOAT_EQ(mag[4], 1.0f);
    EXPECT_EQ(mag[5], 0.0f);
    EXPECT_EQ(mag[6], 0.0f);

    CFrCompData empty;
    std::vector<float> untouched(freq.size(), 3.0f);
    empty.ApplyToCurve(freq.data(), untouched.data(), static_cast<int>(freq.size()));
    EXPECT_EQ(untouched, std::vector<float>(freq.size(), 3.0f));
}

TEST(FrCompDisplay, LogSpacedFromFirstToLastPoint) {
    CFrCompData curve;
    ASSERT_TRUE(curve.LoadText(Fixture("mic_curve.mic"), false));
    curve.PrepareDisplayCurve(200);
    ASSERT_EQ(curve.DisplayFreq.size(), 200u);
    ASSERT_EQ(curve.DisplayMag.size(), 200u);
    EXPECT_EQ(curve.DisplayFreq.front(), curve.Freq.front());
    // The first point is met exactly, while the last is reached by computation and may be off by
    // rounding.
    EXPECT_NEAR(curve.DisplayFreq.back(), curve.Freq.back(), 0.01);
    // 200 points make 199 steps, each a factor of about 1.0353.
    const double ratio = std::pow(1000.0, 1.0 / 199); // 20 Hz .. 20 kHz
    for (int i = 1; i < 200; ++i) {
        EXPECT_NEAR(curve.DisplayFreq[i] / curve.DisplayFreq[i - 1], ratio, 1e-5) << i;
        EXPECT_FLOAT_EQ(curve.DisplayMag[i], curve.GetValueAt(curve.DisplayFreq[i])) << i;
    }

    // Without a file name there is nothing to show.
    CFrCompData unnamed = curve;
    unnamed.FileName.clear();
    // The copy brought the 200 display points with it; unless they are removed, the check below
    // can't tell whether anything was prepared.
    unnamed.DisplayFreq.clear();
    unnamed.PrepareDisplayCurve(200);
    EXPECT_TRUE(unnamed.DisplayFreq.empty());
}

// Logarithmic spacing can't start at 0 Hz, where the logarithm is minus infinity, so the display
// begins at the next point, here 100 Hz.
TEST(FrCompDisplay, ATableFromZeroHertzIsShownFromItsFirstPositiveFrequency) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, {{0, 1}, {100, 2}, {200, 3}, {300, 4}, {400, 5}});
    curve.PrepareDisplayCurve(200);
    ASSERT_EQ(curve.DisplayFreq.size(), 200u);
    EXPECT_EQ(curve.DisplayFreq.front(), 100.0f);
    for (float f : curve.DisplayFreq)
        ASSERT_TRUE(std::isfinite(f) && f > 0);
    EXPECT_EQ(curve.GetValueAt(0.0f), 1.0f); // the table itself keeps the point
}

TEST(FrCompCursor, StepsAndClicksOverThePoints) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    // The search gives the first point at or above the frequency: 101 Hz finds 200 Hz, index 1.
    // Above the last point there is none, so it returns -1 and leaves the cursor on 2.
    struct Find { float f; int returned; int cursor; };
    // The cursor starts each case on point 2.
    for (Find c : {Find{50, 0, 0}, Find{100, 0, 0}, Find{101, 1, 1}, Find{300, 2, 2}, Find{499, 4, 4},
                   Find{500, 4, 4}, Find{501, -1, 2}}) {
        curve.CursorIndex = 2;
        EXPECT_EQ(curve.FindPoint(c.f), c.returned) << c.f;
        EXPECT_EQ(curve.CursorIndex, c.cursor) << c.f;
    }
    curve.CursorIndex = 1;
    // Steps stop at the ends of the table: 1 - 3 is held at 0, and 2 + 10 further down at 4, the
    // last index.
    curve.StepCursorDown(3);
    EXPECT_EQ(curve.CursorIndex, 0);
    curve.StepCursorUp(2);
    EXPECT_EQ(curve.CursorIndex, 2);
    curve.StepCursorUp(10);
    EXPECT_EQ(curve.CursorIndex, 4);

    CFrCompData empty;
    // Without points neither the steps nor the search touch the cursor, so even an index that fits
    // no point stays as it is.
    empty.CursorIndex = 3;
    empty.StepCursorDown(1);
    empty.StepCursorUp(1);
    EXPECT_EQ(empty.FindPoint(100), -1);
    EXPECT_EQ(empty.CursorIndex, 3);
}

TEST(FrCompCurve, ClearAndTakeCurveKeepTheFlags) {
    TempFolder folder;
    CFrCompData curve = LoadedCurve(folder, kFivePoints);
    curve.UseForResponses = 1;
    curve.UseForSpectra = 1;
    curve.CursorIndex = 3;
    curve.Clear();
    EXPECT_FALSE(curve.HasPoints());
    EXPECT_EQ(curve.FileName, "");
    EXPECT_EQ(curve.CursorIndex, 0);
    EXPECT_FALSE(curve.SplineReady);
    EXPECT_EQ(curve.UseForResponses, 1);
    EXPECT_EQ(curve.UseForSpectra, 1);

    CFrCompData loaded = LoadedCurve(folder, {{10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 1}});
    // Source and target get different cursors, neither of them 0, so the 0 expected after
    // TakeCurve shows that neither is kept.
    loaded.CursorIndex = 4;
    curve.CursorIndex = 2;
    curve.TakeCurve(loaded);
    EXPECT_EQ(curve.Freq, loaded.Freq);
    EXPECT_EQ(curve.FileName, loaded.FileName);
    EXPECT_EQ(curve.CursorIndex, 0);
    EXPECT_EQ(curve.UseForResponses, 1);
    EXPECT_EQ(curve.UseForSpectra, 1);
    // 25 Hz lies below the old table and inside the new one, so this value can only come from the
    // points taken over.
    EXPECT_FLOAT_EQ(curve.GetValueAt(25), 1.0f);
}
