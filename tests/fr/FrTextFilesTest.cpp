// Frequency-response text files: the line grammar as a table of lines, the impedance
// readers (.zcv refusals, .zma), and target text files.
#include "fr/FrCurveTextLines.h"
#include "fr/ImpedanceFiles.h"
#include "fr/TargetCurveData.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

TEST(FrTextGrammar, LinesAsTheReadersSeeThem) {
    struct Case { const char* name; std::string line; int fields; double f, m, third; };
    const Case cases[] = {
        {"header", "Freq(Hz) Magn(dB)", -1, 0, 0, 0},
        {"empty", "", -1, 0, 0, 0},
        {"comment", "* measured 2024", -1, 0, 0, 0},
        {"blank separated", "100 3.5", 2, 100, 3.5, 0},
        {"comma", "100,3.5", 2, 100, 3.5, 0},
        {"comma and blanks", "  ,\t100 , -3.5\r\n", 2, 100, -3.5, 0},
        {"semicolon", "100;3.5", 1, 100, 0, 0},
        {"glued unit", "100Hz 3.5", 1, 100, 0, 0},
        {"leading minus", "-100 3.5", -1, 0, 0, 0},
        {"leading plus", "+100 3.5", -1, 0, 0, 0},
        {"leading point", ".5 3", 2, 0.5, 3, 0},
        {"exponents", "1e3 -2.5E-1", 2, 1000, -0.25, 0},
        {"FRD third column", "1000\t-3.01\t-90", 3, 1000, -3.01, -90},
        {"one number", "100", 1, 100, 0, 0},
        {"not a number behind", "100 abc", 1, 100, 0, 0},
        {"not finite", "100 nan", 1, 100, 0, 0},
        {"infinite", "100 inf", 1, 100, 0, 0},
    };
    for (const Case& c : cases) {
        double values[3] = {0, 0, 0};
        EXPECT_EQ(ParseFrTextFields(c.line, values, 3), c.fields) << c.name;
        if (c.fields >= 1) {
            EXPECT_DOUBLE_EQ(values[0], c.f) << c.name;
        }
        if (c.fields >= 2) {
            EXPECT_DOUBLE_EQ(values[1], c.m) << c.name;
        }
        if (c.fields >= 3) {
            EXPECT_DOUBLE_EQ(values[2], c.third) << c.name;
        }
    }
}

// 255 characters make a line: the rest of a longer line is the next one, and every line
// read counts.
TEST(FrTextGrammar, LongLinesAreCutAndCounted) {
    std::istringstream in("100 1\r\n" + std::string("200 2") + std::string(295, ' ') + "\n300 3\n\n400 4");
    FrTextLineReader reader(in);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(&line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "100 1\r\n");
    EXPECT_EQ(lines[1].size(), 255u);
    EXPECT_EQ(lines[2], std::string(45, ' ') + "\n");
    EXPECT_EQ(lines[3], "300 3\n");
    EXPECT_EQ(lines[4], "\n");
    EXPECT_EQ(lines[5], "400 4");
    EXPECT_EQ(reader.LineNumber(), 6);
}

namespace {

std::string ZcvBytes(const char* signature, std::int32_t count, int pointsWritten) {
    std::string bytes(signature, 4);
    auto put = [&bytes](const void* p) { bytes.append(static_cast<const char*>(p), 4); };
    const std::int32_t version = 2, zero = 0;
    const float rate = 48000;
    put(&version);
    put(&zero);
    put(&count);
    put(&zero);
    put(&zero);
    put(&rate);
    for (int i = 0; i < pointsWritten; ++i) {
        const float f = 10.0f * (i + 1), z = 6.0f + i, extra = -1;
        put(&f);
        put(&z);
        put(&extra);
    }
    return bytes;
}

}  // namespace

TEST(ImpedanceFiles, ZcvPointsAndRefusals) {
    TempFolder folder;
    const std::string path = (folder / "driver.zcv").string();
    struct Case { const char* name; std::string bytes; bool ok; };
    const Case cases[] = {
        {"three points", ZcvBytes("ZCV\0", 3, 3), true},
        {"more points than counted", ZcvBytes("ZCV\0", 3, 5), true},
        {"wrong signature", ZcvBytes("ZMA\0", 3, 3), false},
        {"no points", ZcvBytes("ZCV\0", 0, 3), false},
        {"negative count", ZcvBytes("ZCV\0", -1, 3), false},
        {"count beyond the file", ZcvBytes("ZCV\0", 4, 3), false},
        {"huge count", ZcvBytes("ZCV\0", 0x7fffffff, 3), false},
        {"header cut short", ZcvBytes("ZCV\0", 3, 3).substr(0, 20), false},
    };
    for (const Case& c : cases) {
        WriteWholeFile(path, c.bytes);
        RecordingMessages messages;
        std::vector<float> f{1}, z{1};
        EXPECT_EQ(ReadZcvImpedance(path, &f, &z), c.ok) << c.name;
        if (c.ok) {
            ASSERT_EQ(f.size(), 3u) << c.name;
            EXPECT_EQ(f[2], 30.0f);
            EXPECT_EQ(z[2], 8.0f);
            EXPECT_TRUE(messages.shown.empty()) << c.name;
        } else {
            EXPECT_TRUE(f.empty() && z.empty()) << c.name;
            EXPECT_EQ(messages.shown, std::vector<std::string>{"This is not proper ZCV file"}) << c.name;
        }
    }
    RecordingMessages messages;
    std::vector<float> f, z;
    const std::string missing = (folder / "missing.zcv").string();
    EXPECT_FALSE(ReadZcvImpedance(missing, &f, &z));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open file: " + missing});
}

TEST(ImpedanceFiles, ZmaTextAndTypeByEnding) {
    TempFolder folder;
    const std::string path = (folder / "driver.zma").string();
    struct Case { const char* name; std::string text; std::size_t points; const char* message; };
    const Case cases[] = {
        {"three points and a header", "Freq Z Phase\r\n10 8 0\r\n100 30 45\r\n1000 6 -10\r\n", 3, ""},
        {"equal neighbours pass", "10 8\n10 9\n20 7\n", 3, ""},
        {"two points", "10 8\n20 9\n", 0, "At least 3 frequencies must be defined!"},
        {"descending", "10 8\n30 9\n20 7\n", 0, "Frequencies must be entered in ascending order!"},
        {"lexical error", "Z file\n10 8\n20ohm\n30 7\n", 0, "Lexical error in line 3!"},
    };
    for (const Case& c : cases) {
        WriteWholeFile(path, c.text);
        RecordingMessages messages;
        std::vector<float> f, z;
        EXPECT_EQ(ReadZmaImpedance(path, &f, &z), c.points > 0) << c.name;
        EXPECT_EQ(f.size(), c.points) << c.name;
        if (c.message[0]) {
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
        }
    }
    RecordingMessages messages;
    std::vector<float> f, z;
    EXPECT_FALSE(ReadZmaImpedance((folder / "none.zma").string(), &f, &z));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open: " + (folder / "none.zma").string() + "!"});

    EXPECT_EQ(ImpedanceFileTypeOf("a/b/DRIVER.ZMA"), ImpedanceFileType::Zma);
    EXPECT_EQ(ImpedanceFileTypeOf("x.Zcv"), ImpedanceFileType::Zcv);
    EXPECT_EQ(ImpedanceFileTypeOf("x.txt"), ImpedanceFileType::Other);
    EXPECT_EQ(ImpedanceFileTypeOf("cv"), ImpedanceFileType::Other);
}

TEST(TargetText, LoadsAndRefuses) {
    TempFolder folder;
    const std::string path = (folder / "target.txt").string();
    std::string many;
    for (int i = 1; i <= 800; ++i)
        many += std::to_string(10 * i) + " 1\n";
    struct Case { const char* name; std::string text; std::size_t points; const char* message; };
    const Case cases[] = {
        {"three columns", "F M P\n100 -3 -45\n200 0 0\n400 1 10\n", 3, ""},
        {"no third field gives phase 0", "100, -3\n200 0\n300 0\n", 3, ""},
        {"800 lines keep 721", many, 721, ""},
        {"equal neighbours pass", "100 1\n100 2\n200 3\n", 3, ""},
        {"magnitude 250 dB", "100 10\n200 250\n300 1\n", 0, "Magnitudes out of range(-200dB..200dB)!"},
        {"descending", "200 1\n100 2\n300 3\n", 0, "Frequencies must be entered in ascending order!"},
        {"two points", "100 1\n200 2\n", 0, "At least 3 frequencies must be defined!"},
        {"lexical error", "100 1\n\n200x 2\n", 0, "Lexical error in line 3!"},
    };
    for (const Case& c : cases) {
        WriteWholeFile(path, c.text);
        for (bool report : {true, false}) {
            RecordingMessages messages;
            CTargetCurveData target;
            EXPECT_EQ(target.LoadText(path, report), c.points > 0) << c.name;
            EXPECT_EQ(target.Freq.size(), c.points) << c.name;
            EXPECT_EQ(target.Phase.size(), c.points) << c.name;
            if (c.message[0] && report) {
                EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
            } else {
                EXPECT_TRUE(messages.shown.empty()) << c.name;
            }
        }
    }
    WriteWholeFile(path, "100, -3\n200 0 12\n300 0\n");
    CTargetCurveData target;
    ASSERT_TRUE(target.LoadText(path, true));
    EXPECT_EQ(target.Phase[0], 0.0f);
    EXPECT_EQ(target.Phase[1], 12.0f);
    RecordingMessages messages;
    EXPECT_FALSE(target.LoadText("", true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(target.LoadText((folder / "none.txt").string(), true));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open: " + (folder / "none.txt").string() + "!"});
}
