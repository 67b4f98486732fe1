// Tests of the room-parameter table: its shape for every band plan with and without the wide
// band, its cells and headers, the padding that keeps cells apart, and the text and CSV files
// read back at both decimal separators.
#include "room/GridReportTable.h"

#include "room/RevEstData.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A record of the plan with every band valid and recognisable values: T30 = 1 + band/100.
CRevEstData Filled(int perOctave, int extended, int wide) {
    // Builds the record the table tests read. SetBandMode comes before the loop because nBands is
    // read after it. Fields not assigned here, such as userRange and c50, keep the defaults of
    // CRevEstData.
    CRevEstData r;
    r.SetBandMode(perOctave, extended);
    r.showWideband = wide;
    for (int b = 0; b < r.nBands; ++b) {
        r.valid[b] = 1;
        // Index 0 is the wide band whether or not it is shown. So 125 Hz is index 1 in the plan
        // {1, 0} and reads 1.010, but index 2 in the plan {3, 0}, after 100 Hz, and reads 1.020.
        r.t30[b] = 1 + b / 100.0;
        r.rT30[b] = -0.999;
        r.t20[b] = 0.9;
        r.c80[b] = -1.25;
        r.d50[b] = 45.5;
    }
    r.bassRatio = 1.125;
    return r;
}

// Opens in binary mode so that CR LF arrives unchanged on Windows too; text mode would hide the
// line ends the tests check. A file that can't be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts the text at each CR LF and drops the pair: "a\r\n\r\n" gives "a" and "". Text after the
// last CR LF is not returned but fails the check below.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // When no further CR LF is found, from stays at the start of the rest, so it equals the text's
    // size just when nothing is left over.
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
    return lines;
}

// A field is stored when its separator is met, so "a;b;" gives two fields and not three. An
// unterminated last field is reported as a failure and left out of the result.
std::vector<std::string> SplitFields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == separator) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.empty()) << "the line ends with a separator: " << line;
    return fields;
}

}  // namespace

TEST(GridReportTable, ShapeOfEachPlanWithAndWithoutTheWideBand) {
    struct Case { int perOctave, extended, wide, rows, columns; const char* firstBand; const char* last; };
    // Columns are one for the row headers, one per band and one more for the wide band: 125 to
    // 4000 Hz in octaves is 6 bands, so 7 or 8 columns.
    const Case cases[] = {
        {1, 0, 0, 13, 7, "125", "4000"},  {1, 0, 1, 13, 8, "Wide", "4000"},
        {1, 1, 0, 13, 9, "63", "8000"},   {1, 1, 1, 13, 10, "Wide", "8000"},
        {3, 0, 0, 12, 19, "100", "5000"}, {3, 0, 1, 12, 20, "Wide", "5000"},
        {3, 1, 0, 12, 23, "63", "8000"},  {3, 1, 1, 12, 24, "Wide", "8000"},
    };
    for (const Case& c : cases) {
        const GridReportTable t = MakeGridReportTable(Filled(c.perOctave, c.extended, c.wide));
        SCOPED_TRACE(testing::Message() << c.perOctave << "/" << c.extended << "/" << c.wide);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.Cell(0, 0), "F (Hz)");
        EXPECT_EQ(t.Cell(0, 1), c.firstBand);
        EXPECT_EQ(t.Cell(0, t.columns - 1), c.last);
        // The text form is the table turned on its side: one line per table column, so a band
        // reads across a line.
        EXPECT_EQ(GridReportTextLines(t).size(), std::size_t(c.columns));
    }
    EXPECT_EQ(GridReportResolutionCaption(Filled(3, 1, 0)), "Acoustical parameters (1/3-octave resolution)");
    EXPECT_EQ(GridReportResolutionCaption(Filled(1, 1, 0)), "Acoustical parameters (1/1-octave resolution)");
}

TEST(GridReportTable, CellsHeadersAndInvalidBands) {
    CRevEstData r = Filled(1, 0, 1);
    r.valid[2] = 0;  // 250 Hz not computed: its data cells read " - ", its frequency stays
    // With the wide band shown, a band's column is its index plus one, so the invalid band 2 is
    // checked in column 3.
    const GridReportTable t = MakeGridReportTable(r);
    const std::vector<std::string> headers = {"F (Hz)",  "T30 (s)",  "rT30",     "T20 (s)", "rT20",
                                              "T10 (s)", "rT10 ",    "EDT (s)",  "C80 (dB)", "C50 (dB)",
                                              "D50 (%)", "Ts (ms)",  "BR"};
    for (int row = 0; row < t.rows; ++row)
        EXPECT_EQ(t.Cell(row, 0), headers[std::size_t(row)]);
    EXPECT_EQ(t.Cell(1, 1), "1.000");   // wide band in column 1
    EXPECT_EQ(t.Cell(1, 2), "1.010");   // 125 Hz
    EXPECT_EQ(t.Cell(2, 2), "-0.999");
    EXPECT_EQ(t.Cell(8, 2), "-1.25");
    EXPECT_EQ(t.Cell(10, 2), "45.50");
    EXPECT_EQ(t.Cell(0, 3), "250");
    EXPECT_EQ(t.Cell(1, 3), " - ");
    // The bass ratio is one value for the whole record. It stands in column 1, and the 125 Hz cell
    // of that row is empty.
    EXPECT_EQ(t.Cell(12, 1), "1.125");
    EXPECT_EQ(t.Cell(12, 2), "");

    struct Range { double dB; const char* time; const char* r; };
    // The header takes the range as a rounded whole number: 9.6 dB gives T10, where cutting the
    // decimals would give T9. A range of 0 selects the "user" names.
    for (const Range& c : {Range{15, "T15 (s)", "rT15 "}, Range{0, "T60user(s)", "rT60user"}, Range{9.6, "T10 (s)", "rT10 "}}) {
        r.userRange = c.dB;
        const GridReportTable u = MakeGridReportTable(r);
        EXPECT_EQ(u.Cell(5, 0), c.time) << c.dB;
        EXPECT_EQ(u.Cell(6, 0), c.r) << c.dB;
    }
}

TEST(GridReportTable, TextCellsKeepAtLeastOneBlankBetweenThem) {
    CRevEstData r = Filled(1, 1, 1);
    r.userRange = 0;  // "T60user(s)" is 10 characters long
    const std::vector<std::string> lines = GridReportTextLines(MakeGridReportTable(r));
    // Cells are padded to ten characters. A header of ten fills its cell, so one extra blank must
    // follow it, or it would run into "rT60user".
    EXPECT_NE(lines[0].find("T60user(s) rT60user  EDT (s)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(0, 20), "F (Hz)    T30 (s)   ");
    // The BR row's empty cell of a band is ten blanks.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 10), std::string(10, ' '));
    // The clipboard text has the title directly above the table lines, hence one line more; the
    // text file also has an empty line after its title.
    const std::string clip = GridReportClipboardText(MakeGridReportTable(r));
    EXPECT_EQ(clip.substr(0, 28), "ROOM ACOUSTICAL PARAMETERS\r\n");
    EXPECT_EQ(SplitLines(clip).size(), lines.size() + 1);
}

TEST(GridReportTable, FilesReadBackAtBothSeparators) {
    TempFolder folder;
    const GridReportTable t = MakeGridReportTable(Filled(3, 0, 0));  // 19 columns, 12 rows

    const std::string txt = (folder.Path() / "roomparm.txt").string();
    ASSERT_TRUE(WriteGridReportText(txt, t));
    const std::vector<std::string> text = SplitLines(ReadFile(txt));
    ASSERT_EQ(text.size(), 2u + 19u);
    EXPECT_EQ(text[0], "ROOM ACOUSTICAL PARAMETERS");
    EXPECT_EQ(text[1], "");
    std::istringstream band125(text[4]);  // after the title, the empty line, the headers and 100 Hz
    double f = 0, t30 = 0, r30 = 0;
    band125 >> f >> t30 >> r30;
    EXPECT_EQ(f, 125);
    EXPECT_DOUBLE_EQ(t30, 1.02);
    EXPECT_DOUBLE_EQ(r30, -0.999);

    struct Case { int decimal; char separator; const char* t30; };
    // With a decimal comma the fields are separated by semicolons, as "1,020" would otherwise be
    // split into two fields.
    for (const Case& c : {Case{'.', ',', "1.020"}, Case{',', ';', "1,020"}}) {
        // Both passes write the same path, so the second also shows that the file is replaced and
        // not appended to: it must again have 19 lines.
        const std::string csv = (folder.Path() / "roomparm.csv").string();
        ASSERT_TRUE(WriteGridReportCsv(csv, t, c.decimal));
        const std::vector<std::string> lines = SplitLines(ReadFile(csv));
        ASSERT_EQ(lines.size(), 19u) << "no title line";
        const std::vector<std::string> header = SplitFields(lines[0], c.separator);
        ASSERT_EQ(header.size(), 12u);
        EXPECT_EQ(header[1], "T30 (s)");
        const std::vector<std::string> fields = SplitFields(lines[2], c.separator);
        ASSERT_EQ(fields.size(), 12u);
        EXPECT_EQ(fields[0], "125");
        EXPECT_EQ(fields[1], c.t30);
        EXPECT_EQ(fields[8], c.decimal == ',' ? "-1,25" : "-1.25");
    }
    // The folder "missing" is never created, so neither file can be opened and both writers must
    // report it by returning false.
    EXPECT_FALSE(WriteGridReportText((folder.Path() / "missing" / "x.txt").string(), t));
    EXPECT_FALSE(WriteGridReportCsv((folder.Path() / "missing" / "x.csv").string(), t, '.'));
}
