// Impedance text files: the three exports byte for byte, the reader's grammar and each of
// its refusals, and the import's cut at 1000 points, repeated frequencies and names.
#include "impedance/ImpedanceText.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The values are exact in binary and have at most three decimals, so the expected export bytes
// involve no rounding.
CImpCurve ThreePoints() {
    CImpCurve curve;
    curve.count = 3;
    const float f[] = {12.5f, 100.0f, 1000.0f}, m[] = {3.25f, 6.0f, 12.125f}, p[] = {-4.5f, 0.0f, 45.25f};
    for (int i = 0; i < 3; ++i) {
        curve.frequency[i] = f[i];
        curve.magnitude[i] = m[i];
        curve.phase[i] = p[i];
    }
    return curve;
}

// What one read leaves behind: the return value, the three parallel arrays and the messages shown,
// in order.
struct ReadResult {
    bool ok = false;
    std::vector<float> f, m, p;
    std::vector<std::string> shown;
};

// The reader takes a path, so the content goes through a real file. The recorder has to exist
// before the read, or the reader's messages would not land in shown.
ReadResult ReadText(const std::string& content) {
    TempFolder folder;
    const auto path = folder / "curve.zma";
    WriteWholeFile(path, content);
    ReadResult result;
    RecordingMessages messages;
    result.ok = ReadImpedanceText(path.string(), result.f, result.m, result.p);
    result.shown = messages.shown;
    return result;
}

}  // namespace

TEST(ImpedanceText, ExportsByteForByte) {
    struct Case { ImpedanceTextKind kind; char separator; const char* bytes; };
    // The .zma case passes ',' and still expects decimal points. For Csv the separator also
    // decides the delimiter: with ',' as decimal mark the fields are parted by ';', as in "12,500;
    // 3,250".
    const Case cases[] = {
        {ImpedanceTextKind::CommentedTxt, '.',
         "Impedance values for 3 frequencies\r\nFrequency(Hz)   Magnitude(ohm)    Phase(deg)  \r\n"
         "12.500  3.250  -4.500\r\n100.000  6.000  0.000\r\n1000.000  12.125  45.250\r\n"},
        {ImpedanceTextKind::PlainZma, ',', "12.500  3.250  -4.500\r\n100.000  6.000  0.000\r\n1000.000  12.125  45.250\r\n"},
        {ImpedanceTextKind::Csv, '.',
         "Frequency(Hz), Magnitude(ohm), Phase(deg)\r\n12.500, 3.250, -4.500\r\n100.000, 6.000, 0.000\r\n"
         "1000.000, 12.125, 45.250\r\n"},
        {ImpedanceTextKind::Csv, ',',
         "Frequency(Hz); Magnitude(ohm); Phase(deg)\r\n12,500; 3,250; -4,500\r\n100,000; 6,000; 0,000\r\n"
         "1000,000; 12,125; 45,250\r\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // Each case writes over the same file, so an export must replace the old content: the .zma
        // text is shorter than the commented one before it, and leftover bytes would fail the
        // comparison.
        const auto path = folder / "out.txt";
        ASSERT_TRUE(WriteImpedanceText(path.string(), ThreePoints(), c.kind, c.separator));
        EXPECT_EQ(ReadWholeFile(path), c.bytes) << int(c.kind) << c.separator;
    }
    // The parent folder is never created, so the file can't be opened for writing and the export
    // must return false.
    EXPECT_FALSE(WriteImpedanceText((folder / "missing" / "x.txt").string(), ThreePoints(), ImpedanceTextKind::PlainZma, '.'));
}

TEST(ImpedanceText, TxtAndZmaExportsReadBackToThreeDecimals) {
    CImpCurve curve;
    curve.count = 50;
    for (int i = 0; i < curve.count; ++i) {
        // Fifty points from 10 Hz to about 2.6 kHz, with a magnitude peak of 26 ohm at index 12
        // and a phase that swings both ways, so signs and varied digits get printed.
        curve.frequency[i] = float(10 * std::pow(1.12, i));
        curve.magnitude[i] = float(6 + 20 * std::exp(-std::pow(i - 12.0, 2) / 20));
        curve.phase[i] = float(40 * std::sin(i * 0.3));
    }
    TempFolder folder;
    for (ImpedanceTextKind kind : {ImpedanceTextKind::CommentedTxt, ImpedanceTextKind::PlainZma}) {
        const auto path = folder / "round.zma";
        ASSERT_TRUE(WriteImpedanceText(path.string(), curve, kind, '.'));
        std::vector<float> f, m, p;
        RecordingMessages messages;
        ASSERT_TRUE(ReadImpedanceText(path.string(), f, m, p));
        ASSERT_EQ(f.size(), 50u);
        for (int i = 0; i < curve.count; ++i) {
            // 0.0005 is half of the last printed decimal; the small extra term allows for float
            // rounding, which grows with the frequency.
            EXPECT_NEAR(f[i], curve.frequency[i], 0.0005 + 1e-6 * curve.frequency[i]) << i;
            EXPECT_NEAR(m[i], curve.magnitude[i], 0.0005 + 1e-6) << i;
            EXPECT_NEAR(p[i], curve.phase[i], 0.0005 + 1e-6) << i;
        }
    }
}

// What the program exports at the extremes of its curves, its own import reads back whole:
// every point, in order, each frequency to three significant digits or better.
TEST(ImpedanceText, ExportsAtTheExtremesReadBackWhole) {
    struct Case { const char* what; std::vector<float> f, m, p; };
    std::vector<float> grid(40);  // 48 points per octave from two bins of 131072 at 1 kHz
    // The grid starts at about 0.01526 Hz and its first step is only about 0.0002 Hz. With three
    // fixed decimals neighbours would print alike, and the import would then drop them as repeats.
    for (int i = 0; i < 40; ++i)
        grid[i] = float(2 * 1000.0 / 131072 * std::pow(2.0, i / 48.0));
    const std::vector<float> ones(40, 1.0f), zeros(40, 0.0f);
    const Case cases[] = {
        {"a hundred-thousandth of a hertz", {1e-5f, 1.5e-5f, 3e-4f, 20000}, {6.5f, 7, 8, 9}, {0, 0, 0, 0}},
        {"48 points per octave below 0.1 Hz", grid, ones, zeros},
        {"open terminals, a short and the phase's extremes", {20, 200, 2000, 1e7f},
         {1e30f, 9.99e10f, 0, 2.5e11f}, {89.99f, -180, 180, -90}},
    };
    TempFolder folder;
    const auto path = folder / "extreme.zma";
    for (const Case& c : cases)
        for (ImpedanceTextKind kind : {ImpedanceTextKind::CommentedTxt, ImpedanceTextKind::PlainZma}) {
            CImpCurve curve;
            curve.count = int(c.f.size());
            std::copy(c.f.begin(), c.f.end(), curve.frequency);
            std::copy(c.m.begin(), c.m.end(), curve.magnitude);
            std::copy(c.p.begin(), c.p.end(), curve.phase);
            ASSERT_TRUE(WriteImpedanceText(path.string(), curve, kind, '.'));
            std::vector<float> f, m, p;
            RecordingMessages messages;
            ASSERT_TRUE(ReadImpedanceText(path.string(), f, m, p)) << c.what << ": " << (messages.shown.empty() ? "" : messages.shown.front());
            CImpCurve imported;
            // The import belongs to the check: it keeps only the first of equal frequencies, so
            // two points that printed the same show up as a lower count.
            ImportImpedancePoints(f, m, p, imported);
            ASSERT_EQ(imported.count, curve.count) << c.what << " (kind " << int(kind) << ")";
            for (int i = 0; i < curve.count; ++i) {
                // The tolerance is relative, since an absolute 0.0005 would let 1e-5 Hz read back
                // as 0.
                EXPECT_NEAR(imported.frequency[i], curve.frequency[i], 5e-3 * curve.frequency[i]) << c.what << " " << i;
                // At 1e30 ohm the relative term allows 1e23, little more than one float step
                // there, so huge magnitudes must keep nearly all their digits. For the short at 0
                // ohm only the 0.0005 counts.
                EXPECT_NEAR(imported.magnitude[i], curve.magnitude[i], 0.0005 + 1e-7 * curve.magnitude[i]) << c.what << " " << i;
                EXPECT_NEAR(imported.phase[i], curve.phase[i], 0.0005) << c.what << " " << i;
            }
        }
}

TEST(ImpedanceText, ReaderGrammar) {
    const ReadResult r = ReadText(
        "* a comment\n"
        "-5 1 1\n"                     // a leading sign: skipped, not a negative frequency
        "  ,10,\t2.5 , -3e1\r\n"       // commas, tabs, blanks and CR separate
        ".5e2 4\n"                     // no phase: 0
        "100 8 12.5 trailing words\n");
    // Three of the five lines give points, exactly the minimum the reader accepts, so losing any
    // one of them would turn the read into a refusal.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.f, (std::vector<float>{10.0f, 50.0f, 100.0f}));
    EXPECT_EQ(r.m, (std::vector<float>{2.5f, 4.0f, 8.0f}));
    EXPECT_EQ(r.p, (std::vector<float>{-30.0f, 0.0f, 12.5f}));
}

TEST(ImpedanceText, ReaderRefusals) {
    struct Case { const char* what; std::string content; std::string message; };
    const Case cases[] = {
        {"empty file", "", "At least 3 frequencies must be defined!"},
        {"two points", "10 1 0\n20 2 0\n", "At least 3 frequencies must be defined!"},
        {"frequency alone on line 3", "* heading\n10 1 0\n20\n30 1 0\n", "Lexical error in line: 3!"},
        {"falling frequency", "10 1 0\n30 1 0\n20 1 0\n", "Frequencies must be entered in ascending order!"},
        {"frequency beyond float", "10 1 0\n20 1 0\n1e60 1 0\n", "Lexical error in line: 3!"},
        // The bounds a .zcv file's points are held to, so that a curve refused there is
        // refused here too.
        {"magnitude beyond 1e30 ohm", "10 1 0\n20 1 0\n1000 1e31\n", "Lexical error in line: 3!"},
        {"0 Hz after the first point", "10 1 0\n0 1 0\n20 1 0\n30 1 0\n", "Lexical error in line: 2!"},
        {"a denormal frequency", "1e-40 1 0\n20 1 0\n30 1 0\n40 1 0\n", "Lexical error in line: 1!"},
        {"beyond 10 MHz", "10 1 0\n20 1 0\n2e7 1 0\n", "Lexical error in line: 3!"},
        {"a 0 Hz point and two more", "0 5 0\n10 1 0\n20 1 0\n", "At least 3 frequencies must be defined!"},
    };
    for (const Case& c : cases) {
        const ReadResult r = ReadText(c.content);
        EXPECT_FALSE(r.ok) << c.what;
        // Comparing the whole vector also demands that a refusal shows exactly one message.
        EXPECT_EQ(r.shown, std::vector<std::string>{c.message}) << c.what;
    }
    // The reader wants frequencies that don't fall, not ones that rise; thinning out repeats is
    // left to the import. The repeated 10 Hz counts towards the three points here.
    EXPECT_TRUE(ReadText("10 1 0\n10 2 0\n20 3 0\n").ok) << "equal neighbours pass";
    // Other programs' exports begin at their DC bin: 0 Hz points at the head are left out
    // (1e-320 is 0 as a float), and a byte-order mark does not hide the first line.
    for (const char* head : {"0 5 0\n", "1e-320 0\n0 7\n", "\xEF\xBB\xBF"}) {
        // Each head precedes the same three points, so f must still start at 10. The second head
        // holds two zero points, which shows that more than one is left out.
        const ReadResult r = ReadText(std::string(head) + "10 6.5\n20 7 1\n30 8 2\n");
        ASSERT_TRUE(r.ok) << head;
        EXPECT_EQ(r.f, (std::vector<float>{10.0f, 20.0f, 30.0f})) << head;
        EXPECT_EQ(r.m, (std::vector<float>{6.5f, 7.0f, 8.0f})) << head;
    }
    std::vector<float> f, m, p;
    RecordingMessages messages;
    EXPECT_FALSE(ReadImpedanceText("/nonexistent/drv.zma", f, m, p));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open: /nonexistent/drv.zma!"});
}

TEST(ImpedanceText, ImportKeepsRisingPointsUpToAThousand) {
    struct Case { const char* what; int points; bool repeats; int kept; int pointsPerOctave; };
    const Case cases[] = {
        {"1200 rising points", 1200, false, 1000, 24},
        {"every frequency twice", 40, true, 20, 24},
        {"six points", 6, false, 6, 1},
    };
    for (const Case& c : cases) {
        std::vector<float> f, m, p;
        for (int i = 0; i < c.points; ++i) {
            // With repeats, points 2k and 2k+1 share a step, so 40 points make 20 distinct
            // frequencies.
            const int step = c.repeats ? i / 2 : i;
            // These arrays bypass the reader and its 10 MHz bound: point 999 lies near 7e13 Hz,
            // and the import is still expected to keep it.
            f.push_back(float(20 * std::pow(2.0, step / 24.0)));
            m.push_back(float(i));  // tells which of a repeated pair was kept
            p.push_back(1.0f);
        }
        CImpCurve curve;
        // A cursor other than 0 beforehand makes the import's reset visible.
        curve.cursor = 5;
        ImportImpedancePoints(f, m, p, curve);
        EXPECT_EQ(curve.count, c.kept) << c.what;
        EXPECT_EQ(curve.cursor, 0) << c.what;
        // Six points span only 5/24 of an octave, and there the expected density is 1, not the 24
        // of the grid.
        EXPECT_EQ(curve.pointsPerOctave, c.pointsPerOctave) << c.what;
        if (c.repeats) {
            for (int i = 0; i < curve.count; ++i) EXPECT_EQ(curve.magnitude[i], float(2 * i)) << "first of each run";
        }
        // Strictly greater: a repeat that survived the import would fail here.
        for (int i = 1; i < curve.count; ++i) EXPECT_GT(curve.frequency[i], curve.frequency[i - 1]) << c.what;
    }
}

// Extensions match in either case, and a name shorter than an extension is simply no match. An
// imported title loses its folder and gets .zcv, while an export swaps an existing extension but
// adds none to a bare name.
TEST(ImpedanceText, FileNames) {
    EXPECT_TRUE(IsImpedanceTextPath("/a/drv.ZMA"));
    EXPECT_TRUE(IsImpedanceTextPath("/a/drv.txt"));
    EXPECT_FALSE(IsImpedanceTextPath("/a/drv.zcv"));
    EXPECT_FALSE(IsImpedanceTextPath("ma"));
    EXPECT_EQ(ImportedTitle("/data/drv.ZMA"), "drv.zcv");
    EXPECT_EQ(ImportedTitle("drv.txt"), "drv.zcv");
    EXPECT_EQ(ExportFileName("woofer.zcv", ".ZMA"), "woofer.ZMA");
    EXPECT_EQ(ExportFileName("woofer", ".csv"), "woofer");
}
