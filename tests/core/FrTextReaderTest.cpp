// Tests of the frequency-response text grammar: one line at a time, and line numbers and
// long lines through a file.
#include "core/FrTextReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
    const char* line;
    FrTextLine kind;
    double frequency; // for Data
    double magnitude;
};

const char* KindName(FrTextLine kind) {
    switch (kind) {
    case FrTextLine::Data: return "data";
    case FrTextLine::Ignored: return "ignored";
    case FrTextLine::LexicalError: return "lexical error";
    }
    return "?";
}

}  // namespace

TEST(FrTextGrammar, LinesAsTheFilesWriteThem) {
    const LineCase cases[] = {
        {"100 0.5", FrTextLine::Data, 100, 0.5},
        {"  \t 100\t-0.5", FrTextLine::Data, 100, -0.5},
        {"1000,0.5", FrTextLine::Data, 1000, 0.5},          // comma between the numbers
        {",, 1000 , , 0.5", FrTextLine::Data, 1000, 0.5},   // commas skipped like blanks
        {"\r1000\r0.5\r", FrTextLine::Data, 1000, 0.5},     // stray CRs too
        {"100 0.5 -12.3", FrTextLine::Data, 100, 0.5},      // FRD: the phase is not read
        {"100 0.5 whatever follows", FrTextLine::Data, 100, 0.5},
        {".5 1e-1", FrTextLine::Data, 0.5, 0.1},
        {"1e3 +2.5E0", FrTextLine::Data, 1000, 2.5},
        {"20000.0\t-1.25", FrTextLine::Data, 20000, -1.25},
        {"1000 ; 0.5", FrTextLine::LexicalError, 0, 0},     // a semicolon is no separator
        {"100Hz 0.5", FrTextLine::LexicalError, 0, 0},      // a unit glued to the frequency
        {"100 dB", FrTextLine::LexicalError, 0, 0},
        {"100", FrTextLine::LexicalError, 0, 0},            // one number only
        {"100-5 1", FrTextLine::Data, 100, 1},              // "-5" is passed over with the number
        {". 5", FrTextLine::LexicalError, 0, 0},
        {"1e999 0", FrTextLine::LexicalError, 0, 0},        // no float holds it
        {"100 nan", FrTextLine::LexicalError, 0, 0},
        {"100 -inf", FrTextLine::LexicalError, 0, 0},
        {"100 1e39", FrTextLine::LexicalError, 0, 0},
        {"-5 1.0", FrTextLine::Ignored, 0, 0},              // a leading sign: not data, no error
        {"+5 1.0", FrTextLine::Ignored, 0, 0},
        {"Freq(Hz) dB", FrTextLine::Ignored, 0, 0},
        {"* comment 100 0.5", FrTextLine::Ignored, 0, 0},
        {"", FrTextLine::Ignored, 0, 0},
        {" \t,\r", FrTextLine::Ignored, 0, 0},
        {"\"100\" 0.5", FrTextLine::Ignored, 0, 0},
        {"Freq(Hz) Magn(dB)", FrTextLine::Ignored, 0, 0},
        {"* measured 2024", FrTextLine::Ignored, 0, 0},
        {"-100 3.5", FrTextLine::Ignored, 0, 0},
        {"+100 3.5", FrTextLine::Ignored, 0, 0},
        {"100 3.5", FrTextLine::Data, 100, 3.5},
        {"100,3.5", FrTextLine::Data, 100, 3.5},
        {"  ,\t100 , -3.5\r\n", FrTextLine::Data, 100, -3.5},   // a line end left on the line
        {".5 3", FrTextLine::Data, 0.5, 3},
        {"1e3 -2.5E-1", FrTextLine::Data, 1000, -0.25},
        {"1000\t-3.01\t-90", FrTextLine::Data, 1000, -3.01},    // FRD with tabs: phase not read
        {"100;3.5", FrTextLine::LexicalError, 0, 0},          // a semicolon glued to both numbers
        {"100Hz 3.5", FrTextLine::LexicalError, 0, 0},
        {"100 abc", FrTextLine::LexicalError, 0, 0},
        {"100 inf", FrTextLine::LexicalError, 0, 0},
    };
    for (const LineCase& c : cases) {
        double f = -1, m = -1;
        const FrTextLine kind = ParseFrTextLine(c.line, &f, &m);
        EXPECT_EQ(KindName(kind), std::string(KindName(c.kind))) << '"' << c.line << '"';
        if (c.kind == FrTextLine::Data && kind == FrTextLine::Data) {
            EXPECT_DOUBLE_EQ(f, c.frequency) << c.line;
            EXPECT_DOUBLE_EQ(m, c.magnitude) << c.line;
        }
    }
}

// What the reader returns for a whole file: the line numbers of data and errors count every
// line read, ignored ones too; a long line is one line.
TEST(FrTextGrammar, FileLinesAreNumberedAsRead) {
    struct Expect {
        int line;
        FrTextLine kind;
        double frequency;
    };
    const std::string longComment = "#" + std::string(299, 'x');  // 300 characters: one line
    // 255 characters of comment, then numbers on the same line: still the comment.
    const std::string splitData = "#" + std::string(254, 'y') + "440 -1.5";
    const std::string exactly255 = "#" + std::string(254, 'z');    // one line, its end with it
    const struct {
        const char* name;
        std::string content;
        std::vector<Expect> expected;
    } files[] = {
        {"header, blank and comment lines before the data",
         "Calibration\r\nHz dB\r\n\r\n* c\r\n20 1\r\n30 2\r\n",
         {{5, FrTextLine::Data, 20}, {6, FrTextLine::Data, 30}}},
        {"an error after a header names its own line",
         "header\nsecond header\n100 1\n100Hz 2\n", {{3, FrTextLine::Data, 100}, {4, FrTextLine::LexicalError, 0}}},
        {"a line of 300 characters counts once", longComment + "\n50 1\n", {{2, FrTextLine::Data, 50}}},
        {"numbers past 255 characters of comment are comment", splitData + "\n60 1\n",
         {{2, FrTextLine::Data, 60}}},
        {"a line of exactly 255 characters is one line", exactly255 + "\r\n70 1\n", {{2, FrTextLine::Data, 70}}},
        {"no line end after the last line", "1 2\n3 4", {{1, FrTextLine::Data, 1}, {2, FrTextLine::Data, 3}}},
        {"empty file", "", {}},
        {"lone CRs end lines too", "Hz dB\r10 1\r\r20 2\r30 3",
         {{2, FrTextLine::Data, 10}, {4, FrTextLine::Data, 20}, {5, FrTextLine::Data, 30}}},
        {"CR, LF and CR LF mixed; LF CR is two line ends", "10 1\r20 2\n30 3\r\n40 4\n\r50 5\r",
         {{1, FrTextLine::Data, 10}, {2, FrTextLine::Data, 20}, {3, FrTextLine::Data, 30},
          {4, FrTextLine::Data, 40}, {6, FrTextLine::Data, 50}}},
        {"a lone CR after exactly 255 characters goes with its line", exactly255 + "\r70 1\r80 2\r",
         {{2, FrTextLine::Data, 70}, {3, FrTextLine::Data, 80}}},
        {"data, then blanks, at the head of a long line; an empty line; no last line end",
         "100 1\r\n200 2" + std::string(295, ' ') + "\n300 3\n\n400 4",
         {{1, FrTextLine::Data, 100}, {2, FrTextLine::Data, 200}, {3, FrTextLine::Data, 300},
          {5, FrTextLine::Data, 400}}},
    };
    TempFolder folder;
    for (const auto& file : files) {
        WriteWholeFile(folder / "curve.txt", file.content);
        FrTextReader reader;
        ASSERT_TRUE(reader.Open((folder / "curve.txt").string())) << file.name;
        std::vector<Expect> got;
        FrTextLine kind;
        double f = 0, m = 0;
        while (reader.Next(&kind, &f, &m))
            got.push_back({reader.LineNumber(), kind, kind == FrTextLine::Data ? f : 0});
        ASSERT_EQ(got.size(), file.expected.size()) << file.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, file.expected[i].line) << file.name << " #" << i;
            EXPECT_EQ(got[i].kind, file.expected[i].kind) << file.name << " #" << i;
            EXPECT_DOUBLE_EQ(got[i].frequency, file.expected[i].frequency) << file.name << " #" << i;
        }
    }
}

TEST(FrTextGrammar, MissingFileDoesNotOpen) {
    TempFolder folder;
    FrTextReader reader;
    EXPECT_FALSE(reader.Open((folder / "absent.mic").string()));
    EXPECT_FALSE(reader.Open(""));
    FrTextLine kind;
    double f, m;
    EXPECT_FALSE(reader.Next(&kind, &f, &m));
}
