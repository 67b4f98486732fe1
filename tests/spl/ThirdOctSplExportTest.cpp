// tests/spl/ThirdOctSplExportTest.cpp — the third-octave SPL exports: columns for the shown
// overlays only, and summary values under the same columns (a hidden overlay between two shown
// ones must not shift the values), in both modes and both forms.
#include "spl/ThirdOctSplExport.h"

#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

CThirdOctSplData Levelled(double level, double wideband, double loudness) {
    CThirdOctSplData r;
    for (double& l : r.bandLevel) l = level;
    for (double& n : r.specificLoudness) n = level / 100;
    r.widebandLevel = wideband;
    r.loudness = loudness;
    return r;
}

}  // namespace

TEST(ThirdOctSplExport, ShownOverlaysOnlyInColumnsAndSummaries) {
    COverlaySet<CThirdOctSplData>& set = GetThirdOctSplOverlays();
    set.DeleteAll();
    set.AddCopy(Levelled(40, 41, 4));
    set.AddCopy(Levelled(50, 51, 5));  // hidden below
    set.AddCopy(Levelled(60, 61, 6));
    set.At(1).shown = 0;
    const CThirdOctSplData live = Levelled(30, 31.5, 3.25);

    const auto text = ThirdOctSplExportLines(live, set.Shown(), false, false);
    ASSERT_EQ(text.size(), 1u + 30 + 2);
    EXPECT_EQ(text[0], "F(Hz)   SPL(dB)");
    EXPECT_EQ(text[3], "   31.5  30.00  40.00  60.00");
    EXPECT_EQ(text[31], "SPL      31.50  41.00  61.00");
    EXPECT_EQ(text[32], "N(Sone)   3.25   4.00   6.00");

    const auto csv = ThirdOctSplExportLines(live, set.Shown(), true, true);
    ASSERT_EQ(csv.size(), 1u + 240 + 2);
    EXPECT_EQ(csv[0], "Bark,   Ns");
    EXPECT_EQ(csv[11], "    1.0,    0.30,    0.40,    0.60");
    EXPECT_EQ(csv[241], "SPL,   31.50,   41.00,   61.00");
    EXPECT_EQ(csv[242], "N,    3.25,    4.00,    6.00");

    TempFolder folder;
    RecordingMessages messages;
    const int separator = GetDecimalSeparatorChar();
    SetDecimalSeparatorChar(',');
    ASSERT_TRUE(ExportThirdOctSpl((folder / "a.csv").string(), live, false, true));
    EXPECT_EQ(ReadWholeFile(folder / "a.csv").substr(0, 14), "F(Hz);   SPL\r\n");
    SetDecimalSeparatorChar(separator);
    EXPECT_FALSE(ExportThirdOctSpl((folder / "no/a.txt").string(), live, false, false));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
    set.DeleteAll();
}

// The file-information report: its lines in order, the integration time in words for the
// three standard times and in seconds for a user's, and the loudness level of N.
TEST(ThirdOctSplInfoReport, LinesInOrderWithTheIntegrationTimeInWords) {
    CThirdOctSplData r = Levelled(40, 65.234, 4);
    r.bandLevel[17] = 72.5;
    struct Case {
        double time;
        const char* line;
    } cases[] = {{1.0, "Integration time: Slow\r\n"},
                 {0.125, "Integration time: Fast\r\n"},
                 {0.035, "Integration time: Impulse\r\n"},
                 {2.5, "Integration time: 2.50 s\r\n"}};
    for (const Case& c : cases) {
        r.timeConstant = c.time;
        const std::string report = ThirdOctSplInfoReport(r);
        const std::string head = std::string("SPL =   65.23 (dB)\r\n") + c.line +
                                 "Loudness N =    4.00 (Sone)\r\nLoudness level LN =   60.00 (Phon)\r\n"
                                 "Band(Hz) L(dB)\r\n    20.0  40.00\r\n";
        EXPECT_EQ(report.substr(0, head.size()), head) << c.time;
        EXPECT_NE(report.find("\r\n  1000.0  72.50\r\n"), std::string::npos);
        const std::string tail = "\n 16000.0  40.00\r\n";
        EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    }
}
