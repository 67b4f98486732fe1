// Frequency-response files read as overlays and targets: the impedance readers (.zcv
// refusals, .zma) and target text files. Their lines follow the grammar tested with the
// text reader.
#include "fr/ImpedanceFiles.h"
#include "fr/TargetCurveData.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A .zcv file as the impedance program writes it, with the notes length after the points
// unless `withNotes` is false; `firstMagnitude` replaces the first point's magnitude.
std::string ZcvBytes(const char* signature, std::int32_t count, int pointsWritten, bool withNotes = true,
                     float firstMagnitude = 6.0f) {
    // The length is passed because the fourth signature byte is NUL and a plain C string would
    // stop after three. With the six 4-byte fields put below, the header comes to 28 bytes.
    std::string bytes(signature, 4);
    auto put = [&bytes](const void* p) { bytes.append(static_cast<const char*>(p), 4); };
    const std::int32_t version = 2, zero = 0, fftSize = 65536;
    const float rate = 48000;
    put(&version);
    put(&zero);
    // The count is written as given and is independent of `pointsWritten`, so a case can make the
    // header disagree with the points that follow.
    put(&count);
    put(&zero);
    put(&fftSize);
    put(&rate);
    for (int i = 0; i < pointsWritten; ++i) {
        // Points run 10, 20, 30 with magnitudes 6, 7, 8, so the third point of a good file is 30
        // and 8; `firstMagnitude` touches point 0 alone. Each point takes 12 bytes.
        const float f = 10.0f * (i + 1), z = i == 0 ? firstMagnitude : 6.0f + i, extra = -1;
        put(&f);
        put(&z);
        put(&extra);
    }
    // A notes length of zero closes the file: a complete three-point file is 28 + 36 + 4 = 68
    // bytes.
    if (withNotes)
        put(&zero);
    return bytes;
}

}  // namespace

TEST(ImpedanceFiles, ZcvPointsAndRefusals) {
    TempFolder folder;
    const std::string path = (folder / "driver.zcv").string();
    struct Case { const char* name; std::string bytes; bool ok; };
    // The old layout row drops the first 12 bytes (signature, version, one zero) and puts another
    // 4-byte signature before the count. With count 3 and five points, the four bytes after the
    // third point are the float 40 and not a notes length of zero. A count of 0x7fffffff times 12
    // bytes per point no longer fits 32 bits, and the cut at 20 bytes ends before the FFT size and
    // the rate.
    const Case cases[] = {
        {"three points", ZcvBytes("ZCV\0", 3, 3), true},
        {"points beyond the count where the notes belong", ZcvBytes("ZCV\0", 3, 5), false},
        {"no notes length after the points", ZcvBytes("ZCV\0", 3, 3, false), false},
        {"old layout", "DUNX" + ZcvBytes("ZCV\0", 3, 3, false).substr(12), false},
        {"more points than the impedance program keeps", ZcvBytes("ZCV\0", 1001, 1001), false},
        {"an impedance beyond the files' bound", ZcvBytes("ZCV\0", 3, 3, true, 1e31f), false},
        {"a magnitude that is not a number", ZcvBytes("ZCV\0", 3, 3, true, std::nanf("")), false},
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
        // Both vectors start with one stale element: a successful read must replace it, giving 3
        // points and not 4, and a refusal must clear it.
        std::vector<float> f{1}, z{1};
        EXPECT_EQ(ReadZcvImpedance(path, &f, &z), c.ok) << c.name;
        if (c.ok) {
            // Fatal, since `f[2]` and `z[2]` would index past the end of a shorter result.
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
    // A file that can't be opened gets a message of its own with the path in it, distinct from the
    // one for malformed content.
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
        {"lexical error after a header of exactly 255 characters",
         std::string(255, 'Z') + "\n10 8\n20ohm\n", 0, "Lexical error in line 3!"},
        {"lexical error after a header of 300 characters",
         std::string(300, 'Z') + "\n10 8\n20ohm\n", 0, "Lexical error in line 3!"},
        {"an impedance no float holds", "10 8\n20 1e39\n30 7\n", 0, "Lexical error in line 2!"},
        {"CR line ends", "Freq Z Phase\r10 8 0\r100 30 45\r1000 6 -10\r", 3, ""},
        {"CR line ends, lexical error named by its line", "Z\r10 8\r20 9\r30ohm\r", 0, "Lexical error in line 4!"},
    };
    for (const Case& c : cases) {
        WriteWholeFile(path, c.text);
        RecordingMessages messages;
        std::vector<float> f, z;
        EXPECT_EQ(ReadZmaImpedance(path, &f, &z), c.points > 0) << c.name;
        // A refusal leaves no points behind, not even those that stood before the faulty line.
        EXPECT_EQ(f.size(), c.points) << c.name;
        if (c.message[0]) {
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
        }
    }
    {
        // Longer than one 255-character piece with only CRs between its lines: every line is
        // a point of its own, none is cut.
        std::string text = "Freq(Hz) Z(ohm) Phase(deg)\r";
        // The text comes to 1057 characters and every multiple of 255 falls inside a line: the
        // tenth point, for one, covers offsets 251 to 276.
        for (int i = 1; i <= 40; ++i)
            text += std::to_string(100 * i) + ".000  " + std::to_string(8 + i) + ".500  -12.250\r";
        WriteWholeFile(path, text);
        RecordingMessages messages;
        std::vector<float> f, z;
        ASSERT_TRUE(ReadZmaImpedance(path, &f, &z));
        ASSERT_EQ(f.size(), 40u);
        for (int i = 1; i <= 40; ++i) {
            EXPECT_EQ(f[i - 1], 100.0f * i) << i;
            // Point 1 is written as 9.500, which is 8.5 + 1; halves are exact in a float, so plain
            // equality holds.
            EXPECT_EQ(z[i - 1], 8.5f + i) << i;
        }
        EXPECT_TRUE(messages.shown.empty());
    }
    RecordingMessages messages;
    std::vector<float> f, z;
    EXPECT_FALSE(ReadZmaImpedance((folder / "none.zma").string(), &f, &z));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open: " + (folder / "none.zma").string() + "!"});

    // The type comes from the ending of the name, with upper and lower case treated alike.
    EXPECT_EQ(ImpedanceFileTypeOf("a/b/DRIVER.ZMA"), ImpedanceFileType::Zma);
    EXPECT_EQ(ImpedanceFileTypeOf("x.Zcv"), ImpedanceFileType::Zcv);
    EXPECT_EQ(ImpedanceFileTypeOf("x.txt"), ImpedanceFileType::Other);
    // A name shorter than a four-character ending must still give an answer, not be compared from
    // before its start.
    EXPECT_EQ(ImpedanceFileTypeOf("cv"), ImpedanceFileType::Other);
}

TEST(TargetText, LoadsAndRefuses) {
    TempFolder folder;
    const std::string path = (folder / "target.txt").string();
    std::string many;
    // Frequencies climb from 10 to 8000, so the number of lines is the one unusual thing about
    // this text.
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
        // Turning reporting off may change the message alone; the result and the sizes must be the
        // same in both passes.
        for (bool report : {true, false}) {
            RecordingMessages messages;
            CTargetCurveData target;
            EXPECT_EQ(target.LoadText(path, report), c.points > 0) << c.name;
            EXPECT_EQ(target.Freq.size(), c.points) << c.name;
            // Phase grows together with Freq even where lines have no third field, so one index
            // serves both.
            EXPECT_EQ(target.Phase.size(), c.points) << c.name;
            if (c.message[0] && report) {
                EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
            } else {
                EXPECT_TRUE(messages.shown.empty()) << c.name;
            }
        }
    }
    // Four lines with different third fields: none, a number, an unreadable word, and a number
    // after commas without blanks.
    WriteWholeFile(path, "100, -3\n200 0 12\n300 0 x\n400,1,-45.5\n");
    CTargetCurveData target;
    ASSERT_TRUE(target.LoadText(path, true));
    EXPECT_EQ(target.Phase[0], 0.0f);   // no third column
    EXPECT_EQ(target.Phase[1], 12.0f);  // a target's third column is its phase
    EXPECT_EQ(target.Phase[2], 0.0f);   // unreadable: 0, not an error
    EXPECT_EQ(target.Phase[3], -45.5f);
    RecordingMessages messages;
    EXPECT_FALSE(target.LoadText("", true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(target.LoadText((folder / "none.txt").string(), true));
    // The recorder lives through both refusals, so its single entry belongs to the file that can't
    // be opened.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open: " + (folder / "none.txt").string() + "!"});
}
