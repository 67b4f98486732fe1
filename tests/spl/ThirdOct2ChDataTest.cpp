// tests/spl/ThirdOct2ChDataTest.cpp — the two-channel level record: its `.VL3` file against
// fixtures laid out by a committed script, every refusal leaving the record as it was, the
// overlay set's colours and failed loads, and the exports against golden files at both
// decimal separators.
#include "spl/ThirdOct2ChData.h"

#include "core/SettingsRecords.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The build supplies this folder without a trailing slash, so each use adds its own "/name".
const std::string kFixtures = KELVO_FIXTURE_DIR;

// A record with recognisable values for the refusal cases. 0.125 s differs from the default time
// weighting, which the summary test shows to read as Slow, so a reset to defaults would show as
// well as a partial load.
CThirdOct2ChData Marked() {
    CThirdOct2ChData r;
    r.fileName = "kept.VL3";
    r.userInfo = "kept note";
    r.leftLevel[5] = 12.25;
    r.intgTime = 0.125;
    return r;
}

// Besides the marked values this looks at fields Marked() leaves at their defaults: the
// neighbouring level, the weighting letter and the shown flag. A load that fills the record before
// it has checked the whole file would disturb one of them.
bool SameAsMarked(const CThirdOct2ChData& r) {
    return r.fileName == "kept.VL3" && r.userInfo == "kept note" && r.leftLevel[5] == 12.25 &&
           r.leftLevel[6] == 0 && r.intgTime == 0.125 && r.weightChar == 'A' && r.shown == 0;
}

// Overwrites the eight bytes at the offset in the host's byte order; they must already lie inside
// the string, which does not grow. memcpy is used because the offset need not be aligned for a
// double.
void PutDouble(std::string& bytes, std::size_t at, double value) { std::memcpy(&bytes[at], &value, 8); }

}  // namespace

TEST(ThirdOct2ChFile, LoadsTheFixtureAndSavesItByteForByte) {
    TempFolder folder;
    RecordingMessages messages;
    CThirdOct2ChData r;
    ASSERT_TRUE(r.Load(kFixtures + "/valid.vl3"));
    EXPECT_EQ(r.fileName, kFixtures + "/valid.vl3");
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.bandFreq[2], 31.5);
    EXPECT_EQ(r.bandFreq[29], 16000);
    EXPECT_DOUBLE_EQ(r.leftLevel[10], -12.5 + 0.37 * 10);
    EXPECT_EQ(r.rightLevel[0], -200);
    EXPECT_EQ(r.leftLevelW, -3.25);
    EXPECT_EQ(r.rightLevelW, -9.5);
    EXPECT_EQ(r.intgTime, 0.035);
    EXPECT_EQ(r.weightChar, 'C');
    EXPECT_EQ(r.userInfo, "Hall B, stage left\r\nmics 1 m apart");

    const std::string copy = (folder / "copy.VL3").string();
    // Saving also moves the record to the new path, as the next check shows, so a later use of
    // fileName refers to the copy.
    ASSERT_TRUE(r.Save(copy));
    EXPECT_EQ(r.fileName, copy);
    EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(kFixtures + "/valid.vl3"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ThirdOct2ChFile, EmptyNoteAndOlderVersion) {
    RecordingMessages messages;
    CThirdOct2ChData r;
    // A leftover note shows whether loading a file with a note of length zero really clears the
    // old text.
    r.userInfo = "stale";
    ASSERT_TRUE(r.Load(kFixtures + "/nonote.vl3"));
    EXPECT_EQ(r.userInfo, "");
    EXPECT_EQ(r.intgTime, 2.5);
    const std::string bytes = ThirdOct2ChFileBytes(r);
    // With no note the file is all fixed part: 16 header bytes, three runs of 30 doubles (720) up
    // to offset 736, three more doubles up to 760, and four bytes for the weighting letter, 764 in
    // total. The note length sits at offset 12 of the header.
    EXPECT_EQ(bytes.size(), 764u);
    EXPECT_EQ(bytes.substr(12, 4), std::string(4, '\0'));
    ASSERT_TRUE(r.Load(kFixtures + "/version255.vl3"));
    EXPECT_EQ(r.userInfo, "old");
}

TEST(ThirdOct2ChFile, RefusalsLeaveTheRecordAlone) {
    // The damaged files are made from this one, so a patched case has one thing wrong and its
    // message can be traced to that one check.
    const std::string valid = ReadWholeFile(kFixtures + "/valid.vl3");
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Works on a copy, so one case's change never reaches the next.
    auto with = [&](auto change) {
        std::string b = valid;
        change(b);
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offsets follow the layout: version at 4, band count at 8, note length at 12, doubles from
    // 16. The bad level is at 16 + 240 + 32 = 288, the fifth value of the second run of 30; the
    // time weighting is at 752 and the letter at 760. NaN needs its own case because it compares
    // false with both ends of a range. A huge note length is refused as bad data, whereas 40
    // passes that check and fails only when the file runs out.
    const Case cases[] = {
        {"fourth signature byte", with([](std::string& b) { b[3] = 'X'; }), "Bad .VL3 file signature"},
        {"other signature", with([](std::string& b) { b[0] = 'O'; }), "Bad .VL3 file signature"},
        {"version 257", with([](std::string& b) { PutLe32(b, 4, 257); }), "Wrong .VL3 file version"},
        {"version read unsigned", with([](std::string& b) { PutLe32(b, 4, 0xffffffffu); }), "Wrong .VL3 file version"},
        {"29 bands", with([](std::string& b) { PutLe32(b, 8, 29); }), "Bad .VL3 file data"},
        {"31 bands", with([](std::string& b) { PutLe32(b, 8, 31); }), "Bad .VL3 file data"},
        {"negative note", with([](std::string& b) { PutLe32(b, 12, 0xfffffff0u); }), "Bad .VL3 file data"},
        {"huge note", with([](std::string& b) { PutLe32(b, 12, 0x7fffffffu); }), "Bad .VL3 file data"},
        {"note longer than file", with([](std::string& b) { PutLe32(b, 12, 40); }), "Unexpected end of .VL3 file"},
        {"cut in header", valid.substr(0, 10), "Unexpected end of .VL3 file"},
        {"cut in levels", valid.substr(0, 400), "Unexpected end of .VL3 file"},
        {"cut before weighting", valid.substr(0, 760), "Unexpected end of .VL3 file"},
        {"cut in note", valid.substr(0, valid.size() - 1), "Unexpected end of .VL3 file"},
        {"empty file", "", "Bad .VL3 file signature"},
        {"NaN level", with([&](std::string& b) { PutDouble(b, 16 + 8 * 30 + 8 * 4, nan); }), "Bad .VL3 file data"},
        {"level beyond the meters' bound", with([&](std::string& b) { PutDouble(b, 16 + 8 * 30 + 8 * 4, 1001); }),
         "Bad .VL3 file data"},
        {"zero time weighting", with([&](std::string& b) { PutDouble(b, 32 + 24 * 30, 0); }), "Bad .VL3 file data"},
        {"weighting letter", with([](std::string& b) { PutLe32(b, 40 + 24 * 30, 'X'); }), "Bad .VL3 file data"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = (folder / "bad.VL3").string();
        WriteWholeFile(path, c.bytes);
        // A fresh recorder for each case, so the count of one below belongs to this load alone.
        RecordingMessages messages;
        CThirdOct2ChData r = Marked();
        EXPECT_FALSE(r.Load(path)) << c.what;
        EXPECT_TRUE(SameAsMarked(r)) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0], c.message) << c.what;
    }
    RecordingMessages messages;
    CThirdOct2ChData r = Marked();
    EXPECT_FALSE(r.Load((folder / "missing.VL3").string()));
    EXPECT_TRUE(SameAsMarked(r));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});
}

TEST(ThirdOct2ChOverlays, ColoursNamesAndFailedLoads) {
    // The overlay set is shared by the whole program, so the test empties it first to count from
    // zero, and again near the end.
    DeleteAllThirdOct2ChOverlays();
    RecordingMessages messages;
    CThirdOct2ChData live;
    live.fileName = "/data/run 3/hall.VL3";
    live.leftLevel[0] = 7;
    for (int i = 0; i < 16; ++i) AddThirdOct2ChOverlayFromCurrent(live);
    // A reference to the live set, not a copy: the size checks below follow each add and delete
    // without fetching it again.
    const auto& overlays = ThirdOct2ChOverlays();
    ASSERT_EQ(overlays.size(), 16u);
    // Fifteen colours are used in turn: overlays 0 to 14 get their own index and the sixteenth
    // starts again at 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(overlays[std::size_t(i)]->overlayColor, i % 15) << i;
    EXPECT_EQ(overlays[3]->overlayName, "hall.VL3");
    EXPECT_EQ(overlays[3]->shown, 1);
    EXPECT_EQ(overlays[3]->leftLevel[0], 7);
    live.leftLevel[0] = 8;  // each overlay is its own copy
    EXPECT_EQ(overlays[3]->leftLevel[0], 7);

    DeleteLastThirdOct2ChOverlay();
    EXPECT_EQ(overlays.size(), 15u);
    EXPECT_FALSE(LoadThirdOct2ChOverlay(kFixtures + "/missing.vl3"));
    EXPECT_EQ(overlays.size(), 15u) << "a failed load appended an overlay";
    EXPECT_EQ(messages.shown.size(), 1u);
    ASSERT_TRUE(LoadThirdOct2ChOverlay(kFixtures + "/valid.vl3"));
    EXPECT_EQ(overlays.back()->overlayName, "valid.vl3");
    EXPECT_EQ(overlays.back()->overlayColor, 0);  // after colour 14
    DeleteAllThirdOct2ChOverlays();
    EXPECT_TRUE(overlays.empty());
    DeleteLastThirdOct2ChOverlay();  // on an empty set: nothing happens
}

TEST(ThirdOct2ChExport, MatchesGoldenFilesAtBothSeparators) {
    TempFolder folder;
    RecordingMessages messages;
    CThirdOct2ChData r;
    ASSERT_TRUE(r.Load(kFixtures + "/valid.vl3"));
    // The separator is a global setting that other tests in the process would also see, so the old
    // one is kept here and put back after the loop.
    const int separator = GetDecimalSeparatorChar();
    struct Case { bool csv; int separator; const char* golden; };
    // The text export has the same golden file for both separators, so it must ignore the setting;
    // only the CSV changes with it.
    for (Case c : {Case{false, '.', "vl3-export.txt"}, Case{false, ',', "vl3-export.txt"}, Case{true, '.', "vl3-export.csv"},
                   Case{true, ',', "vl3-export-comma.csv"}}) {
        SetDecimalSeparatorChar(c.separator);
        const std::string path = (folder / "out").string();
        ASSERT_TRUE(ExportThirdOct2Ch(path, r, c.csv)) << c.golden;
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(kFixtures + "/" + c.golden)) << c.golden << " " << char(c.separator);
    }
    SetDecimalSeparatorChar(separator);
    // Nothing may have been reported so far, so the single message expected below can only come
    // from the export into a folder that does not exist.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(ExportThirdOct2Ch((folder / "no/such/folder/out.txt").string(), r, false));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
}

TEST(ThirdOct2ChInfo, SummaryText) {
    // The three standard times are given by name and others in seconds with two decimals; the
    // leading space belongs to the text.
    struct Case { double time; const char* text; };
    for (Case c : {Case{1.0, " Slow"}, Case{0.125, " Fast"}, Case{0.035, " Impulse"}, Case{2.5, " 2.50 s"}, Case{10, " 10.00 s"}})
        EXPECT_EQ(IntegrationTimeText(c.time), c.text) << c.time;
    CThirdOct2ChData r;
    r.leftLevelW = -3.254;
    r.rightLevelW = -120;
    r.weightChar = 'Z';
    // Band 17 is 1000 Hz: band 2 is 31.5 Hz and 15 third-octave steps are five octaves higher. The
    // frequencies are there without a load, since this record is only default-constructed.
    r.leftLevel[17] = -10;
    r.rightLevel[17] = -12.5;
    const std::string info = ThirdOct2ChInfoText(r);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. Levels are rounded to two decimals and padded to seven characters, which lines up
    // -3.25 with -120.00.
    EXPECT_EQ(info.rfind("Left input =   -3.25 dBV(Z)\r\nRight input = -120.00 dBV(Z)\r\nIntegration time: Slow\r\n", 0), 0u);
    // The last column is left minus right: -10 - (-12.5) = 2.5 dB. The line breaks at both ends
    // make the whole row match, not just a part of it.
    EXPECT_NE(info.find("\r\n  1000.0    -10.000     -12.500        2.500\r\n"), std::string::npos) << info;
}
