// Tests of the spatial-parameter table: its shape and rows, the refusals of a stored pair,
// what a refused estimate and a later mode change leave in the table and its exports, and
// the text, clipboard and CSV exports read back at both decimal separators.
#include "room/SpatialResults.h"

#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The header is value-initialised, so fields not set here are zero. The rate in kHz is derived
// from the rate in Hz, which keeps the two in step: 44100 gives 44.1.
PirHeader Header(int rate, int count) {
    PirHeader h{};
    h.SampleRate = rate;
    h.SampleRateKHz = static_cast<float>(rate) / 1000.0f;
    h.NumSamples = count;
    return h;
}

// A direct sound with two reflections, long enough for both calculators.
std::vector<float> Response(int count, float reflection) {
    // The three indices below are unchecked, so count must be above 9000; the tests pass 20000 and
    // 48000. At 48 kHz the reflections follow the direct sound by 1200 samples (25 ms) and 8700
    // samples (181.25 ms).
    std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
    x[300] = 1.0f;
    x[1500] = reflection;
    x[9000] = reflection / 2;
    return x;
}

// The decimal separator is a setting shared by the whole process. Holding it in an object restores
// the former value on scope exit too when a failed ASSERT returns from the test early. The former
// value is read in the initialiser, before the body overwrites it.
class DecimalSeparator {
public:
    explicit DecimalSeparator(int separator) : previous_(GetDecimalSeparatorChar()) {
        SetDecimalSeparatorChar(separator);
    }
    ~DecimalSeparator() { SetDecimalSeparatorChar(previous_); }

private:
    int previous_;
};

// Empty pieces are kept, so n separators give n + 1 parts: "a,b," split at "," gives "a", "b" and
// "". The tests use that last empty part to prove that a line or field was terminated. The
// separator must not be empty, or the search would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    // The rest after the last separator is added even when it is empty; a text without any
    // separator comes back as one part.
    parts.push_back(text.substr(from));
    return parts;
}

}  // namespace

TEST(SpatialTable, StartsWithTheBandsAndDashes) {
    const SpatialTable table = NewSpatialTable();
    // Column 0 carries the row labels; the values start at column 1 with the wide band, followed
    // by the seven octaves.
    const std::vector<std::string> frequencies{"F (Hz)", "Wide",   "125.0",  "250.0", "500.0",
                                               "1000.0", "2000.0", "4000.0", "8000.0"};
    for (int c = 0; c < kSpatialTableColumns; ++c) {
        EXPECT_EQ(table.cells[0][c], frequencies[static_cast<std::size_t>(c)]);
        for (int row = 1; row < kSpatialTableRows; ++row)
            EXPECT_EQ(table.cells[row][c], "-") << row << "," << c;
    }
    EXPECT_EQ(table.kind, SpatialKind::None);
}

// The first case breaks two rules at once, unequal rates and unequal lengths, and must name the
// rates, which fixes the order of those checks. The second has equal rates that are too low, the
// third differs by a single sample, and the last shows that exactly 32000 Hz is accepted, with an
// empty string for no refusal.
TEST(SpatialTable, StoredPairRefusalsInTheirOrder) {
    struct Case { PirHeader current, overlay; const char* message; };
    const Case cases[] = {
        {Header(44100, 65536), Header(48000, 32768), "Sample rate of current OIR and overlay different!"},
        {Header(22050, 65536), Header(22050, 65536), "Sample rate smaller than 32000Hz!"},
        {Header(48000, 65536), Header(48000, 65535), "Sample length of current PIR and overlay different!"},
        {Header(32000, 65536), Header(32000, 65536), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredPairRefusal(c.current, c.overlay), c.message) << c.message;
}

// One results object goes through three estimates in a row: an accepted IACC, a refused IACC and
// an accepted LF. Each step checks what the one before it left behind, so their order matters.
TEST(SpatialTable, EstimatesFillTheirRowsAndRefusalsLeaveTheTableAsItWas) {
    const int n = 48000;
    const std::vector<float> left = Response(n, 0.5f), right = Response(n, 0.25f);
    SpatialResults results;
    ASSERT_TRUE(results.Estimate(left.data(), Header(48000, n), right.data(), Header(48000, n)));
    EXPECT_EQ(results.Table.cells[1][0], "IACC_A");
    EXPECT_EQ(results.Table.cells[3][0], "IACC_L");
    // The expected text is made from the stored figure with three decimals. Index 0 of the figures
    // belongs to column 1, because column 0 is the label.
    EXPECT_EQ(results.Table.cells[1][1], [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", results.Iacc.IaccA[0]);
        return std::string(text);
    }());

    // A response too short for IACC after the onset: the message, and the IACC rows stay.
    const SpatialTable before = results.Table;
    RecordingMessages messages;
    // With the onset at sample 300, 19700 samples remain, about 410 ms at 48 kHz. Both channels
    // share the same rate and length, so the refusal can't come from a mismatch of the pair.
    const std::vector<float> shortPair = Response(20000, 0.5f);
    EXPECT_FALSE(results.Estimate(shortPair.data(), Header(48000, 20000), shortPair.data(), Header(48000, 20000)));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Effective IR length short!"});
    for (int row = 0; row < kSpatialTableRows; ++row)
        for (int c = 0; c < kSpatialTableColumns; ++c)
            EXPECT_EQ(results.Table.cells[row][c], before.cells[row][c]);

    // LF of the same short pair is computed: LF and LFC, and row 3 all "-".
    results.Mode = 0;
    // The same 20000 samples that IACC refused are enough for LF, so the length limit belongs to
    // the calculator and not to the pair.
    ASSERT_TRUE(results.Estimate(shortPair.data(), Header(48000, 20000), shortPair.data(), Header(48000, 20000)));
    EXPECT_EQ(results.Table.cells[1][0], "LF");
    EXPECT_EQ(results.Table.cells[2][0], "LFC");
    // Each of the nine cells is a dash padded to ten characters. Row 3 held the IACC_L figures
    // until now, so the dashes prove that an LF estimate clears the row it doesn't use.
    std::string dashes;
    for (int c = 0; c < kSpatialTableColumns; ++c)
        dashes += "-         ";
    EXPECT_EQ(SpatialTextLine(results.Table, 3), dashes);
    EXPECT_EQ(results.ExportKind(), SpatialKind::Lf);
}

// The kind of an export has two sources: the chosen option while the table is still empty, and the
// table's own kind once an estimate has filled it.
TEST(SpatialTable, ExportsDescribeWhatTheTableHoldsNotTheOptionChosenSince) {
    const int n = 48000;
    const std::vector<float> x = Response(n, 0.5f);
    SpatialResults results;
    EXPECT_EQ(results.ExportKind(), SpatialKind::Iacc);
    results.Mode = 0;
    EXPECT_EQ(results.ExportKind(), SpatialKind::Lf) << "nothing estimated yet: the option";
    // The option goes back to IACC for the estimate, so that the change after it makes option and
    // table disagree.
    results.Mode = 1;
    ASSERT_TRUE(results.Estimate(x.data(), Header(48000, n), x.data(), Header(48000, n)));
    results.Mode = 0;
    EXPECT_EQ(results.ExportKind(), SpatialKind::Iacc);
    EXPECT_EQ(SpatialFileName(results.ExportKind(), "txt"), "IACC.txt");
    EXPECT_EQ(SpatialFileName(SpatialKind::Lf, "csv"), "LF.csv");
    const std::string text = SpatialClipboardText(results.Table, results.ExportKind());
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Inter-aural crosscorrelation parameters:");
    EXPECT_STREQ(SpatialHeading(SpatialKind::Lf), "Lateral energy fraction parameters:");
}

TEST(SpatialTable, TextCellsArePaddedToTenAndNeverRunTogether) {
    SpatialTable table = NewSpatialTable();
    table.cells[1][0] = "T60user(s)";  // ten characters
    table.cells[1][1] = "0.123";
    const std::string line = SpatialTextLine(table, 1);
    // A cell of ten characters fills its column and would touch the next one, so it gets one space
    // more: 11 characters, then "0.123" padded to 10, make 21.
    EXPECT_EQ(line.substr(0, 21), "T60user(s) 0.123     ");
    EXPECT_EQ(SpatialTextLine(table, 0).substr(0, 20), "F (Hz)    Wide      ");
    // Nine cells of ten characters, with the last one padded too.
    EXPECT_EQ(SpatialTextLine(table, 0).size(), 90u);
}

TEST(SpatialTable, FilesAndClipboardReadBackAtBothSeparators) {
    const int n = 48000;
    const std::vector<float> left = Response(n, 0.5f), right = Response(n, 0.25f);
    SpatialResults results;
    ASSERT_TRUE(results.Estimate(left.data(), Header(48000, n), right.data(), Header(48000, n)));
    // Indexed by table row. Row 0 holds band names and has no figures, so its entry is null and
    // the loop below must skip that row before it reads through the pointer.
    const double* rows[] = {nullptr, results.Iacc.IaccA, results.Iacc.IaccE, results.Iacc.IaccL};

    for (int separator : {'.', ','}) {
        DecimalSeparator setting(separator);
        TempFolder folder;
        const std::string csvPath = (folder / "IACC.csv").string();
        const std::string textPath = (folder / "IACC.txt").string();
        ASSERT_TRUE(WriteSpatialCsvFile(csvPath, results.Table));
        ASSERT_TRUE(WriteSpatialTextFile(textPath, results.Table, results.ExportKind()));

        // A decimal comma can't share a line with comma-separated fields: "0,123,0,456" could not
        // be split again. The field separator therefore changes to a semicolon along with the
        // setting.
        const std::string field = separator == ',' ? ";" : ",";
        const std::vector<std::string> csvLines = Split(ReadWholeFile(folder / "IACC.csv"), "\r\n");
        // ASSERT, because the loop indexes the lines; four terminated lines split into five parts.
        ASSERT_EQ(csvLines.size(), 5u) << "four lines, each ending CR LF";
        EXPECT_EQ(csvLines[4], "");
        for (int row = 0; row < kSpatialTableRows; ++row) {
            const std::vector<std::string> cells = Split(csvLines[static_cast<std::size_t>(row)], field);
            ASSERT_EQ(cells.size(), 10u) << "every field followed by the separator";
            EXPECT_EQ(cells[9], "");
            EXPECT_EQ(cells[0], results.Table.cells[row][0]);
            for (int c = 1; c < kSpatialTableColumns; ++c) {
                // In the C locale strtod stops at a comma and would read "0,500" as 0, so the
                // comma is turned back into a point first.
                std::string number = cells[static_cast<std::size_t>(c)];
                if (separator == ',')
                    for (char& ch : number)
                        ch = ch == ',' ? '.' : ch;
                if (row == 0)
                    continue;
                // Three decimals round by at most 0.0005, which is the tolerance.
                EXPECT_NEAR(std::strtod(number.c_str(), nullptr), rows[row][c - 1], 5e-4) << row << "," << c;
            }
        }
        EXPECT_EQ(csvLines[1].substr(0, 7), "IACC_A" + field);

        // The text file keeps its decimal points whatever the setting.
        const std::string text = ReadWholeFile(folder / "IACC.txt");
        std::string expected = "Inter-aural crosscorrelation parameters:\r\n\r\n";
        for (int row = 0; row < kSpatialTableRows; ++row)
            expected += SpatialTextLine(results.Table, row) + "\r\n";
        EXPECT_EQ(text, expected);
        // The clipboard text has the same rows but no blank line after the heading. Skipping 4
        // characters passes the two CR LF pairs that separate heading and rows in the file.
        EXPECT_EQ(SpatialClipboardText(results.Table, SpatialKind::Iacc),
                  "Inter-aural crosscorrelation parameters:\r\n" + expected.substr(expected.find("\r\n\r\n") + 4));
        // Reading the line as a stream works because the label has no space in it; the value must
        // parse at both settings.
        std::istringstream line(SpatialTextLine(results.Table, 2));
        std::string header;
        double wide = 0;
        line >> header >> wide;
        EXPECT_EQ(header, "IACC_E");
        EXPECT_NEAR(wide, results.Iacc.IaccE[0], 5e-4);
    }
}

TEST(SpatialTable, AFileThatCannotBeCreatedIsReported) {
    RecordingMessages messages;
    EXPECT_FALSE(WriteSpatialCsvFile("/nonexistent-folder/IACC.csv", NewSpatialTable()));
    EXPECT_FALSE(WriteSpatialTextFile("/nonexistent-folder/IACC.txt", NewSpatialTable(), SpatialKind::Iacc));
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator of macro arguments. Each writer reports its failure once.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Can't create the file", "Can't create the file"}));
}
