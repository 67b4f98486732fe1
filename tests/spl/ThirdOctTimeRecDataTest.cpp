// tests/spl/ThirdOctTimeRecDataTest.cpp — the time record ring: its order while filling and
// after wrapping, the `.otr` file against fixtures laid out by a committed script (a full set
// byte-identical after a round trip), every refusal leaving the set as it was, and the exports
// against golden files.
#include "spl/ThirdOctTimeRecData.h"

#include "core/SettingsRecords.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The files under this folder are inputs and expected results that the tests only read. Whatever a
// test writes goes to its own TempFolder.
const std::string kFixtures = KELVO_FIXTURE_DIR;

// Only the wideband level is set, so it serves as the record's number when order is checked. The
// band levels keep the -200 of a fresh record.
CThirdOctTimeRecord Numbered(int n) {
    CThirdOctTimeRecord r;
    r.widebandLevel = n;
    return r;
}

}  // namespace

TEST(ThirdOctTimeRing, OrderWhileFillingAndAfterWrapping) {
    CThirdOctTimeRecData set;
    EXPECT_EQ(set.RecordsToKeep(), 50);
    // Twenty records in fifty places do not wrap, so count and ring position are both 20 and the
    // oldest record is still number 1.
    for (int n = 1; n <= 20; ++n) set.AddRecord(Numbered(n));
    EXPECT_EQ(set.RecordCount(), 20);
    EXPECT_EQ(set.RingPosition(), 20);
    EXPECT_EQ(set.GetOrderedRecord(0).widebandLevel, 1);
    EXPECT_EQ(set.GetOrderedRecord(25).bandLevel[3], -200) << "a position not yet recorded is a fresh record";
    // Sixty records have now gone into fifty places. The next place to write is 60 - 50 = 10,
    // records 1 to 10 are overwritten, and ordered index i reads record 11 + i, up to 60 at index
    // 49.
    for (int n = 21; n <= 60; ++n) set.AddRecord(Numbered(n));
    EXPECT_EQ(set.RecordCount(), 50);
    EXPECT_EQ(set.RingPosition(), 10);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(set.GetOrderedRecord(i).widebandLevel, 11 + i) << i;

    set.SetRecordsToKeep(1);
    EXPECT_EQ(set.RecordCount(), 50) << "fewer than two is ignored";
    // A number above the limit is cut to 100 rather than ignored. An accepted change also empties
    // the ring and returns its position to 0, so it loses what was recorded.
    set.SetRecordsToKeep(150);
    EXPECT_EQ(set.RecordsToKeep(), 100);
    EXPECT_EQ(set.RecordCount(), 0);
    EXPECT_EQ(set.RingPosition(), 0);
}

TEST(ThirdOctTimeFile, NewSetIsTheHeaderAlone) {
    const std::string bytes = CThirdOctTimeRecData().FileBytes();
    // The 168 bytes are twelve 4-byte words, 48 in all, followed by 30 band centres of 4 bytes
    // each, which take 120.
    ASSERT_EQ(bytes.size(), 168u);
    std::int32_t words[12];
    std::memcpy(words, bytes.data(), sizeof words);
    // The explicit length 4 keeps the closing zero byte in the expected text. Without it the
    // string would end after "OTR" and the comparison would fail.
    EXPECT_EQ(bytes.substr(0, 4), std::string("OTR\0", 4));
    EXPECT_EQ(words[1], 256);
    EXPECT_EQ(words[2], 0);   // info length
    EXPECT_EQ(words[3], 0);   // count
    EXPECT_EQ(words[4], 50);  // keep
    EXPECT_EQ(words[5], 30);
    float interval = 0, centre = 0;
    std::memcpy(&interval, bytes.data() + 36, 4);
    // The centres start at byte 48, so the one at index 2 lies at byte 56: 20, 25, then 31.5 Hz.
    std::memcpy(&centre, bytes.data() + 48 + 4 * 2, 4);
    EXPECT_EQ(interval, 0.1f);
    EXPECT_EQ(words[7], 65);
    EXPECT_EQ(words[8], 1);
    EXPECT_EQ(centre, 31.5f);
}

TEST(ThirdOctTimeFile, FullAndPartialSetsRoundTripByteForByte) {
    TempFolder folder;
    RecordingMessages messages;
    for (const char* name : {"full25.otr", "partial.otr", "version1.otr"}) {
        CThirdOctTimeRecData set;
        ASSERT_TRUE(set.Load(kFixtures + "/" + name)) << name;
        const std::string out = (folder / name).string();
        ASSERT_TRUE(set.Save(out));
        std::string expected = ReadWholeFile(kFixtures + "/" + name);
        // Bytes 4 and 5 are the low bytes of the little-endian version word, so 0 and 1 read as 0
        // + 1 * 256. The rest of the file must come back unchanged.
        if (std::string(name) == "version1.otr") expected[4] = 0, expected[5] = 1;  // written as 256
        EXPECT_EQ(ReadWholeFile(out), expected) << name;
    }
    CThirdOctTimeRecData set;
    ASSERT_TRUE(set.Load(kFixtures + "/full25.otr"));
    EXPECT_EQ(set.RecordCount(), 25);
    // A full ring of 25 has its next place at 0, which is also where its oldest record lies.
    EXPECT_EQ(set.RingPosition(), 0);
    EXPECT_EQ(set.infoText, "Road, 7.5 m from the kerb");
    EXPECT_EQ(set.reservedPair[1], -4);
    EXPECT_EQ(set.timeConstant, 0.125f);
    EXPECT_EQ(set.GetOrderedRecord(24).loudness, 16);
    // The loaded ring goes on from where the file left it: the next record replaces the oldest.
    set.AddRecord(Numbered(99));
    // The former second record, 60.5, is now the oldest, because the new one took the first one's
    // place.
    EXPECT_EQ(set.GetOrderedRecord(0).widebandLevel, 60.5);
    EXPECT_EQ(set.GetOrderedRecord(24).widebandLevel, 99);
    // Loading into a set already in use replaces its count, capacity and position. Nothing of the
    // earlier 25-record ring may remain.
    ASSERT_TRUE(set.Load(kFixtures + "/partial.otr"));
    EXPECT_EQ(set.RingPosition(), 7);
    EXPECT_EQ(set.RecordsToKeep(), 50);
    EXPECT_EQ(set.weightLetter, 'Z');
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ThirdOctTimeFile, RefusalsLeaveTheSetAlone) {
    const std::string valid = ReadWholeFile(kFixtures + "/partial.otr");
    // Each call changes a fresh copy of the valid file, so a case has a single defect and its
    // message can be traced to it.
    auto with = [&](auto change) {
        std::string b = valid;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Limits are tested just outside: a capacity of 1 or 101 against the range 2 to 100, a count
    // of 51 against this file's capacity of 50. A count of 8 passes that limit but runs past the
    // data, hence the other message. Eight bytes of 0xff make a NaN, which compares false with
    // every bound, so a test for "too low or too high" alone would not catch it.
    const Case cases[] = {
        {"signature", with([](std::string& b) { b[3] = 'R'; }), "Bad .otr file signature"},
        {"version 257", with([](std::string& b) { PutLe32(b, 4, 257); }), "Wrong .otr file version"},
        {"negative info length", with([](std::string& b) { PutLe32(b, 8, 0xfffffffeu); }), "Bad .otr file data"},
        {"count above keep", with([](std::string& b) { PutLe32(b, 12, 51); }), "Bad .otr file data"},
        {"negative count", with([](std::string& b) { PutLe32(b, 12, 0xffffffffu); }), "Bad .otr file data"},
        {"keep 1", with([](std::string& b) { PutLe32(b, 16, 1); }), "Bad .otr file data"},
        {"keep 101", with([](std::string& b) { PutLe32(b, 16, 101); }), "Bad .otr file data"},
        {"31 bands", with([](std::string& b) { PutLe32(b, 20, 31); }), "Bad .otr file data"},
        {"more records than the file holds", with([](std::string& b) { PutLe32(b, 12, 8); }), "Unexpected end of .otr file"},
        {"cut in a record", valid.substr(0, valid.size() - 100), "Unexpected end of .otr file"},
        {"cut in header", valid.substr(0, 30), "Unexpected end of .otr file"},
        {"zero interval", with([](std::string& b) { PutLe32(b, 36, 0); }), "Bad .otr file data"},
        {"NaN level", with([](std::string& b) { std::memset(&b[168 + 16], 0xff, 8); }), "Bad .otr file data"},
        {"level beyond the meters' bound", with([](std::string& b) {
             const double level = 1001;
             // The bytes are copied because a position inside a string need not be aligned for a
             // double.
             std::memcpy(&b[168 + 16], &level, 8);
         }), "Bad .otr file data"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = (folder / "bad.otr").string();
        WriteWholeFile(path, c.bytes);
        RecordingMessages messages;
        CThirdOctTimeRecData set;
        set.infoText = "kept";
        // Three numbered records and a text of its own make the set differ from both a new set and
        // the file, so a partly applied load would show.
        for (int n = 1; n <= 3; ++n) set.AddRecord(Numbered(n));
        EXPECT_FALSE(set.Load(path)) << c.what;
        EXPECT_EQ(set.RecordCount(), 3) << c.what;
        EXPECT_EQ(set.GetOrderedRecord(2).widebandLevel, 3) << c.what;
        EXPECT_EQ(set.infoText, "kept") << c.what;
        EXPECT_EQ(set.filePath, "Untitled.otr") << c.what;
        // This must stop the test on failure, since the next line indexes the first message.
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0], c.message) << c.what;
    }
}

TEST(ThirdOctTimeExport, MatchesGoldenFiles) {
    TempFolder folder;
    RecordingMessages messages;
    CThirdOctTimeRecData set;
    ASSERT_TRUE(set.Load(kFixtures + "/full25.otr"));
    // The separator is shared by the whole process, so the old one is kept for restoring and a
    // point is set to match the golden files.
    const int separator = GetDecimalSeparatorChar();
    SetDecimalSeparatorChar('.');
    struct Case { bool csv, loudness; const char* golden; };
    for (Case c : {Case{false, false, "otr-levels.txt"}, Case{false, true, "otr-loudness.txt"},
                   Case{true, false, "otr-levels.csv"}, Case{true, true, "otr-loudness.csv"}}) {
        const std::string path = (folder / "out").string();
        // The method called decides the format. The path has no extension and is written anew for
        // each case.
        ASSERT_TRUE(c.csv ? set.ExportCsv(path, c.loudness) : set.ExportText(path, c.loudness));
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(kFixtures + "/" + c.golden)) << c.golden;
    }
    // Record 3 at an interval of 0.5 s begins its line with 1.500.
    EXPECT_EQ(set.ExportLines(false, false)[4].substr(0, 8), "   1.500");
    SetDecimalSeparatorChar(',');
    ASSERT_TRUE(set.ExportCsv((folder / "comma.csv").string(), false));
    // With a decimal comma the fields are parted by semicolons, as a comma could no longer tell a
    // fraction from the next field.
    EXPECT_EQ(ReadWholeFile(folder / "comma.csv").substr(0, 26), "s / Hz  ;     20,0;     25");
    SetDecimalSeparatorChar(separator);
    EXPECT_FALSE(set.ExportText((folder / "none/out.txt").string(), false));
    // This being the only message also shows that the load and the exports before it reported
    // nothing.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
}

TEST(ThirdOctTimeRecord, LoudnessOfItsMiddleBands) {
    CThirdOctTimeRecord r;
    for (double& l : r.bandLevel) l = 60;
    // The lowest and highest bands stand 70 dB above the rest. If they counted, the loudness would
    // be far above the value expected for 60 dB.
    r.bandLevel[0] = r.bandLevel[29] = 130;
    r.ComputeLoudness(0);
    EXPECT_NEAR(r.loudness, 31.9, 0.15);
    // The comparison is exact because the record must hold the same values as the shared table,
    // not a recalculation of them.
    EXPECT_EQ(r.specificLoudness[90], GetSpecificLoudness()[90]);
}
