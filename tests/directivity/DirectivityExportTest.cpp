// tests/directivity/DirectivityExportTest.cpp — the six exports of a small set against the
// files fixtures/make_directivity_exports.py wrote, at both decimal separators.
#include <gtest/gtest.h>

#include "core/SettingsRecords.h"
#include "directivity/DirectivityData.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// Builds the set whose exports are compared with the fixture files, so a change to any value here
// calls for new fixtures. Bands come first because they fix the length of each curve, and the band
// polars last because they are computed from the curves.
CDirectivityData SmallSet() {
    CDirectivityData set;
    set.SelectBands(900, 1300);
    // The two sides differ by 0.5 dB, so an export that swaps -30 and 30 degrees can be told from
    // a correct one.
    for (auto [angle, base] : {std::pair{-30.0f, -3.25f}, std::pair{0.0f, 0.5f}, std::pair{30.0f, -2.75f}}) {
        std::vector<float> curve;
        // Levels rise 0.125 dB per frequency index: at index 2 the 0-degree curve holds 0.5 + 0.25
        // = 0.75. These steps are exact in binary, so the input carries no rounding error.
        for (int k = 0; k < set.FrequencyCount(); ++k)
            curve.push_back(base + 0.125f * static_cast<float>(k));
        set.AddCurve(angle, curve);
    }
    set.ComputeBandPolars(true, kDirectivitySpherical);
    return set;
}

} // namespace

TEST(DirectivityExport, FilesMatchTheReferenceAtBothSeparators) {
    using Export = bool (CDirectivityData::*)(const std::string&) const;
    // The text exports name one file twice because their output must not change with the
    // separator; the CSV exports have a file for each.
    struct Case {
        Export write;
        const char* pointFile;
        const char* commaFile;
    } cases[] = {
        {&CDirectivityData::ExportPolar3Text, "polar3.txt", "polar3.txt"},
        {&CDirectivityData::ExportPolar1Text, "polar1.txt", "polar1.txt"},
        {&CDirectivityData::ExportDiText, "di.txt", "di.txt"},
        {&CDirectivityData::ExportPolar3Csv, "polar3_point.csv", "polar3_comma.csv"},
        {&CDirectivityData::ExportPolar1Csv, "polar1_point.csv", "polar1_comma.csv"},
        {&CDirectivityData::ExportDiCsv, "di_point.csv", "di_comma.csv"},
    };
    const CDirectivityData set = SmallSet();
    ASSERT_EQ(set.ThirdOctaveCount, 2);
    ASSERT_EQ(set.OctaveCount, 1);
    TempFolder folder;
    const int savedSeparator = GetDecimalSeparatorChar();
    for (const char separator : {'.', ','}) {
        SetDecimalSeparatorChar(separator);
        for (const Case& c : cases) {
            const char* expected = separator == '.' ? c.pointFile : c.commaFile;
            // Every export writes to this same path, so each must replace what the one before it
            // left.
            const auto path = folder / "export";
            ASSERT_TRUE((set.*c.write)(path.string())) << expected;
            EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(std::string(KELVO_FIXTURE_DIR) + "/" + expected))
                << expected << " with '" << separator << "'";
        }
    }
    SetDecimalSeparatorChar(savedSeparator);
}

TEST(DirectivityExport, UnwritableFileIsReported) {
    RecordingMessages messages;
    TempFolder folder;
    // The folder "missing" is never created, so the file cannot be opened.
    EXPECT_FALSE(SmallSet().ExportDiCsv((folder / "missing" / "di.csv").string()));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Can't create the file"}));
}

// A loaded set may lack the 0-degree reference: its bands then carry no band data (Q of 0),
// and the index prints as the floor of a silent band, never as minus infinity.
TEST(DirectivityExport, BandsWithoutReferenceExportTheFloorIndex) {
    CDirectivityData set;
    set.SelectBands(900, 1300);
    for (float angle : {-30.0f, 30.0f})
        set.AddCurve(angle, std::vector<float>(set.FrequencyCount(), -3));
    RecordingMessages messages;
    set.ComputeBandPolars(true, kDirectivitySpherical);
    // A band with Q above 0 would not reach the floor that is checked below.
    ASSERT_EQ(set.Q[0], 0);
    TempFolder folder;
    const auto path = folder / "di.txt";
    ASSERT_TRUE(set.ExportDiText(path.string()));
    // The whole file is compared, including column widths and the closing blank line.
    EXPECT_EQ(ReadWholeFile(path), "   F(Hz)       Q      DI   Angle(-6dB)\n"
                                   "    0.00    0.00  -200.00     0.00\n"
                                   "    0.00    0.00  -200.00     0.00\n\n");
}
