// tests/directivity/GroupExportTest.cpp — the group export: a unit impulse gives the flat
// level its scaling predicts and the phase of its delay, a first-order low-pass its analytic
// magnitude; the files a series gives, with their names, forms and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

#include "core/PirFile.h"
#include "core/SettingsRecords.h"
#include "directivity/GroupExport.h"
#include "directivity/SeriesPirFile.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// Shared by the file headers and by the analytic angular frequency of the low-pass test, so the
// expected curve stays tied to the files' own rate. At this rate 48 samples last one millisecond.
constexpr int kRate = 48000;

// Takes the sensitivity in V/Pa and hands the header maker a thousand times that, so 0.0125 goes
// in as 12.5. NumSamples has to be set before the write, since the samples pass as a bare pointer
// without a length. A failed ASSERT leaves only this helper: the calling test goes on with the
// failure recorded.
void WriteResponse(const std::filesystem::path& path, const std::vector<float>& x, bool microphone = false,
                   float sensitivity = 1) {
    PirHeader header = NewDocumentHeader(kRate, microphone, sensitivity * 1000);
    header.NumSamples = static_cast<int>(x.size());
    std::ofstream out(path, std::ios::binary);
    ASSERT_TRUE(WritePirFile(out, header, x.data(), ""));
}

// The position must lie within 0 to n - 1, as the index is not checked. An impulse has the same
// magnitude at every frequency, 20 log10 of its height: 0 dB for height 1, about 6.02 dB for
// height 2.
std::vector<float> Impulse(int n, int at, float height = 1) {
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    x[static_cast<std::size_t>(at)] = height;
    return x;
}

// Binary mode keeps the line ends as they were written, so the comparisons below are byte for
// byte. A file that cannot be opened reads as an empty string and shows up as a failed comparison.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary folder differs from run to run, so only the last path component can be compared.
// The order of the export is kept.
std::vector<std::string> FileNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths)
        names.push_back(std::filesystem::path(p).filename().string());
    return names;
}

} // namespace

TEST(GroupExport, UnitImpulseIsFlatAtTheScaledLevelWithTheDelaysPhaseRemoved) {
    TempFolder folder;
    // 48 samples late: 1 ms, which the phase delay takes out again.
    WriteResponse(folder / "volts.pir", Impulse(8192, 48));
    WriteResponse(folder / "mic.pir", Impulse(8192, 48), true, 0.0125f);
    // A microphone level divides by the sensitivity and by the 20 micropascal reference: 0.0125 *
    // 0.00002 = 2.5e-7, which gives about 132.04 dB. Units 1 add 20 log10(2.83), about 9.04 dB,
    // for the higher drive voltage. Units 2 refer to one pascal and give about 38.06 dB. A file
    // that is not a microphone record reads in dBV/V under the same units value 0.
    struct Case {
        const char* file;
        int units;
        double level;
        const char* unitsText;
    } cases[] = {
        {"volts.pir", 0, 0.0, "dBV/V"},
        {"mic.pir", 0, -20 * std::log10(0.0125 * 0.00002), "dBSPL/V"},
        {"mic.pir", 1, 20 * std::log10(2.83) - 20 * std::log10(0.0125 * 0.00002), "dBSPL/2.83V"},
        {"mic.pir", 2, -20 * std::log10(0.0125), "dBrePa/V"},
    };
    for (const Case& c : cases) {
        GroupExportOptions options;
        options.FftLength = 8192;
        // Must match the 48 samples of the impulse position. Left in, that delay would already
        // turn the phase by 180 degrees at 500 Hz, far outside the half degree allowed below.
        options.PhaseDelayMs = 1;
        options.LevelUnits = c.units;
        options.Low = 50;
        options.High = 20000;
        FrCurve curve;
        ASSERT_TRUE(ComputeGroupResponse((folder / c.file).string(), options, &curve));
        EXPECT_EQ(curve.Units, c.unitsText);
        ASSERT_GT(curve.Frequency.size(), 400u); // 48 points per octave over about 8.6 octaves
        EXPECT_NEAR(curve.Frequency.front(), 50, 0.01);
        EXPECT_LE(curve.Frequency.back(), 20000.01f);
        for (std::size_t i = 0; i < curve.Frequency.size(); ++i) {
            // ASSERT rather than EXPECT, so a wrong scale stops at its first frequency instead of
            // reporting several hundred points.
            ASSERT_NEAR(curve.Magnitude[i], c.level, 0.01) << curve.Frequency[i] << " Hz";
            ASSERT_NEAR(curve.Phase[i], 0, 0.5) << curve.Frequency[i] << " Hz";
        }
    }
}

// y[n] = (1 - a) x[n] + a y[n-1]: |H|^2 = (1 - a)^2 / (1 - 2 a cos w + a^2). At 1/24-octave
// bands the smoothing moves the curve by far less than the tolerance.
TEST(GroupExport, FirstOrderLowPassMatchesItsAnalyticMagnitude) {
    TempFolder folder;
    const double a = 0.9;
    std::vector<float> x(16384, 0.0f);
    double y = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        // The input is 1 at n = 0 and 0 afterwards, so the samples run 0.1, 0.09, 0.081 and so on,
        // each 0.9 of the one before. The tail falls below what a float can hold long before
        // sample 16384, so cutting the response there does not alter its spectrum.
        y = (n == 0 ? 1 - a : 0) + a * y;
        x[n] = static_cast<float>(y);
    }
    WriteResponse(folder / "lowpass.pir", x);
    GroupExportOptions options;
    options.FftLength = 16384;
    options.Bands = 24;
    options.BandsOnly = true;
    options.Low = 100;
    options.High = 15000;
    FrCurve curve;
    ASSERT_TRUE(ComputeGroupResponse((folder / "lowpass.pir").string(), options, &curve));
    // From 100 to 15000 Hz is about 7.2 octaves, or some 173 points at 24 per octave. The lower
    // bound also keeps the loop from passing on an empty curve.
    ASSERT_GT(curve.Frequency.size(), 160u);
    for (std::size_t i = 0; i < curve.Frequency.size(); ++i) {
        const double w = 2 * std::numbers::pi * curve.Frequency[i] / kRate;
        // The formula gives squared magnitude, hence 10 log10 and not 20. At w near 0 numerator
        // and denominator are both (1 - a)^2, so the curve starts at 0 dB and falls from there.
        const double analytic = 10 * std::log10((1 - a) * (1 - a) / (1 - 2 * a * std::cos(w) + a * a));
        EXPECT_NEAR(curve.Magnitude[i], analytic, 0.05) << curve.Frequency[i] << " Hz";
    }
}

TEST(GroupExport, SeriesFilesWithMirrorsAndForms) {
    TempFolder folder;
    for (int angle = 0; angle <= 90; angle += 15)
        WriteResponse(folder / ("spk_hor_deg" + std::to_string(angle) + ".pir"), Impulse(4096, 10));
    WriteResponse(folder / "spk_ver_deg0.pir", Impulse(4096, 10));
    bool group = false;
    // The series is found from one of its middle members, not from its first file. The vertical
    // file has another base name and must stay out, which leaves the seven angles 0 to 90.
    const auto rows = GroupExportRows((folder / "spk_hor_deg30.pir").string(), &group);
    ASSERT_TRUE(group);
    ASSERT_EQ(rows.size(), 7u);

    GroupExportOptions options;
    options.Frd = true;
    options.Mirror = true;
    // Seven measured angles and six mirrored ones make 13 names. Both lists are sorted as text, so
    // the test does not depend on the order in which the files are written.
    std::vector<std::string> names = FileNames(RunGroupExport(rows, group, options));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int angle = -90; angle <= 90; angle += 15)
        expected.push_back("spk_hor_deg" + std::to_string(angle) + ".frd");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected); // one file for 0, no mirror of it

    options.Mirror = false;
    options.Csv = true;
    // Both forms are on now, so each of the seven rows gives an .frd and a .csv file, 14 in all.
    names = FileNames(RunGroupExport(rows, group, options));
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".csv"); }), 7);

    // Neither FRD nor CSV: text with the units header, one line per point.
    options.Frd = options.Csv = false;
    names = FileNames(RunGroupExport(rows, group, options));
    ASSERT_EQ(names.size(), 7u);
    const std::string text = ReadText(folder / "spk_hor_deg45.txt");
    // The + 1 takes the newline into the comparison. Were there no newline at all, npos + 1 would
    // wrap to 0 and the empty text would fail the comparison.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Freq (Hz) Magn(dBV/V)  Ph(deg)\n");
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 400);
}

TEST(GroupExport, NamesWithTenthsAndWithoutAnAngle) {
    TempFolder folder;
    // The four digits 0455 are read as 45.5 degrees, while the exported name carries whole
    // degrees, here 46.
    WriteResponse(folder / "spk_deg0455.pir", Impulse(4096, 10));
    bool group = false;
    GroupExportOptions options;
    options.Frd = true;
    auto rows = GroupExportRows((folder / "spk_deg0455.pir").string(), &group);
    EXPECT_EQ(FileNames(RunGroupExport(rows, group, options)), std::vector<std::string>{"spk_deg46.frd"});

    WriteResponse(folder / "test.pir", Impulse(4096, 10));
    // Without an angle in its name the file is no series, yet it is still exported, under its own
    // stem and with no angle added.
    rows = GroupExportRows((folder / "test.pir").string(), &group);
    EXPECT_FALSE(group);
    EXPECT_EQ(FileNames(RunGroupExport(rows, group, options)), std::vector<std::string>{"test.frd"});
}

// The angle rule ignores the case of "_deg", the file names only know three spellings.
TEST(GroupExport, UnknownSuffixSpellingStopsTheRest) {
    TempFolder folder;
    for (const char* name : {"spk_hor_dEg30.pir", "spk_hor_deg0.pir", "spk_hor_deg15.pir"})
        WriteResponse(folder / name, Impulse(4096, 10));
    bool group = false;
    const auto rows = GroupExportRows((folder / "spk_hor_deg0.pir").string(), &group);
    ASSERT_EQ(rows.size(), 3u);
    // The capital E sorts ahead of the small e when case counts, which puts the odd spelling in
    // front of deg0 and deg15. The check below relies on this place: only a bad first row shows
    // that the good rows after it are not written.
    ASSERT_EQ(rows.front().Name, "spk_hor_dEg30.pir"); // listed first, by name
    RecordingMessages messages;
    GroupExportOptions options;
    options.Frd = true;
    EXPECT_TRUE(RunGroupExport(rows, group, options).empty());
    // One message for the whole run, not one for each row, because the export ends at the first
    // name it cannot build.
    EXPECT_EQ(messages.shown, std::vector<std::string>{kNoDegSuffixMessage});
}

TEST(GroupExport, GatesThatLeaveTooLittleAndUnreadableFilesWriteNothing) {
    TempFolder folder;
    WriteResponse(folder / "short_deg0.pir", Impulse(600, 10));
    WriteResponse(folder / "long_deg0.pir", Impulse(4096, 10));
    {
        // The inner block closes the stream, so the three bytes are on disk before the reader
        // opens the file.
        std::ofstream out(folder / "bad_deg0.pir", std::ios::binary);
        out << "PIR";
    }
    // The three base names differ, so each file is a series of its own and no case sees another's
    // file. The second needs 100 + 512 = 612 samples and has 600. Gates that do not fit are passed
    // over silently; only the unreadable file brings a message.
    struct Case {
        const char* file;
        int start, length;
        std::size_t messages;
    } cases[] = {
        {"long_deg0.pir", 0, 100, 0},  // a gate under 128 samples
        {"short_deg0.pir", 100, 400, 0}, // fewer than start + 512 samples
        {"bad_deg0.pir", 0, 4096, 1},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        GroupExportOptions options;
        options.Gated = true;
        options.GateStart = c.start;
        options.GateLength = c.length;
        bool group = false;
        const auto rows = GroupExportRows((folder / c.file).string(), &group);
        EXPECT_TRUE(RunGroupExport(rows, group, options).empty()) << c.file;
        EXPECT_EQ(messages.shown.size(), c.messages) << c.file;
    }
    GroupExportOptions gated;
    gated.Gated = true;
    // The edge of the first case: a gate of exactly 128 samples is accepted where 100 was not.
    gated.GateLength = 128;
    FrCurve curve;
    EXPECT_TRUE(ComputeGroupResponse((folder / "long_deg0.pir").string(), gated, &curve));
}

// A damaged microphone header or damaged samples would make every magnitude of the export
// infinite or NaN, and the .frd files would be written with them: the series reader refuses
// them as the document reader does, and nothing is written.
TEST(GroupExport, DamagedSensitivityOrSamplesAreRefusedAndWriteNothing) {
    // The sample bound lies between 1e9, which is accepted, and 2e12 in magnitude, which is
    // refused. 1e38 is still finite and 1e-40 still greater than zero, so a test for finite values
    // or for a positive sensitivity alone would let them through.
    struct Case {
        const char* name;
        float sensitivity; // V/Pa of a microphone record
        int sampleAt;      // -1: the unit impulse alone
        float sample;
        bool read;
    } cases[] = {
        {"sound record", 0.0125f, -1, 0, true},
        {"large but usable samples", 0.0125f, 20, 1e9f, true},
        {"sensitivity 0", 0.0f, -1, 0, false},
        {"negative sensitivity", -0.0125f, -1, 0, false},
        {"sensitivity NaN", std::numeric_limits<float>::quiet_NaN(), -1, 0, false},
        {"denormal sensitivity", 1e-40f, -1, 0, false},
        {"sample near the float limit", 0.0125f, 20, 1e38f, false},
        {"negative sample beyond the bound", 0.0125f, 20, -2e12f, false},
        {"NaN sample", 0.0125f, 20, std::numeric_limits<float>::quiet_NaN(), false},
        {"infinite sample", 0.0125f, 20, std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        PirHeader header = NewDocumentHeader(kRate, true, 12.5f);
        // Set straight in the header, in V/Pa, so that the damaged value reaches the file exactly
        // as the table gives it.
        header.Sensitivity = c.sensitivity;
        std::vector<float> x = Impulse(4096, 10);
        if (c.sampleAt >= 0)
            x[static_cast<std::size_t>(c.sampleAt)] = c.sample;
        header.NumSamples = static_cast<int>(x.size());
        {
            std::ofstream out(folder / "spk_deg0.pir", std::ios::binary);
            ASSERT_TRUE(WritePirFile(out, header, x.data(), "")) << c.name;
        }
        const std::string path = (folder / "spk_deg0.pir").string();

        RecordingMessages messages;
        PirHeader read{};
        // 77 and the single sample 5.0 are markers: a reader that touched its targets before
        // refusing the file would overwrite them.
        read.SampleRate = 77;
        std::vector<float> samples{5.0f};
        EXPECT_EQ(ReadSeriesPirFile(path, &read, &samples), c.read) << c.name;
        if (!c.read) {
            // Compared before the export runs, since the export reads the same file again and may
            // add messages of its own.
            EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: This is not valid .pir file"}) << c.name;
            EXPECT_EQ(read.SampleRate, 77) << c.name; // a refusal leaves both targets as they were
            EXPECT_EQ(samples, std::vector<float>{5.0f}) << c.name;
        }

        GroupExportOptions options;
        options.Frd = true;
        // These units divide by the sensitivity, so a zero or NaN value that slipped through would
        // show in the magnitudes.
        options.LevelUnits = 1;
        bool group = false;
        const auto rows = GroupExportRows(path, &group);
        const std::vector<std::string> written = RunGroupExport(rows, group, options);
        EXPECT_EQ(written.size(), c.read ? 1u : 0u) << c.name;
        if (c.read) {
            FrCurve curve;
            // The export returns only file names, so the curve is computed again with the same
            // options to look at its numbers.
            ASSERT_TRUE(ComputeGroupResponse(path, options, &curve)) << c.name;
            for (float m : curve.Magnitude)
                ASSERT_TRUE(std::isfinite(m)) << c.name;
        }
    }
}

TEST(GroupExport, CsvFollowsTheDecimalSeparator) {
    TempFolder folder;
    WriteResponse(folder / "one.pir", Impulse(4096, 0, 2));
    GroupExportOptions options;
    options.BandsOnly = true;
    options.Bands = 1;
    // The narrow range leaves a single octave band, the one at 1000 Hz, so the whole output file
    // can be written out in the table below.
    options.Low = 900;
    options.High = 1100;
    FrCurve curve;
    ASSERT_TRUE(ComputeGroupResponse((folder / "one.pir").string(), options, &curve));
    ASSERT_EQ(curve.Frequency.size(), 1u);
    // The separator is state shared by the whole program. It is kept here and put back after the
    // loop so that later tests do not inherit a comma.
    const int saved = GetDecimalSeparatorChar();
    // With a decimal comma the fields are split by semicolons, as 6,0206 would otherwise read as
    // two values. The level is 20 log10(2) for the impulse of height 2.
    struct Case {
        char separator;
        const char* text;
    } cases[] = {
        {'.', "Freq (Hz),Magn(dBV/V), Ph (deg)\n 1000.000,6.0206,0.0000\n"},
        {',', "Freq (Hz);Magn(dBV/V); Ph (deg)\n 1000,000;6,0206;0,0000\n"},
    };
    for (const Case& c : cases) {
        SetDecimalSeparatorChar(c.separator);
        ASSERT_TRUE(WriteFrCsvFile((folder / "one.csv").string(), curve));
        EXPECT_EQ(ReadText(folder / "one.csv"), c.text);
    }
    SetDecimalSeparatorChar(saved);
    ASSERT_TRUE(WriteFrdFile((folder / "one.frd").string(), curve));
    EXPECT_EQ(ReadText(folder / "one.frd"), " 1000.000\t 6.0206\t 0.0000\n");
}

TEST(GroupExport, Refusals) {
    GroupExportOptions options;
    EXPECT_EQ(GroupExportRefusal(options, 1), "");
    EXPECT_EQ(GroupExportRefusal(options, 0), "You must first choose a IR files to complete operation!");
    EXPECT_EQ(GroupExportRefusal(options, 361), "Number of measured angles must be less than 360!");
    // An empty range is refused as well as a reversed one would be expected to be: equal limits
    // are enough for the message.
    options.High = options.Low;
    EXPECT_EQ(GroupExportRefusal(options, 1), "Bad frequency range setup!");
}
