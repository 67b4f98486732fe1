// tests/spl/SplFileTest.cpp — the `.spl` file: fixtures written by the committed script, round
// trips byte for byte, and every refusal leaving the record as it was.
#include "spl/SplHistory.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string Fixture(const char* name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// A small recorded history with every curve, a text and a marker.
CSplHistory Recorded() {
    // Four seconds give 41 Fast values, because the first is stored twice. The trim cuts them to
    // 31, ten for each second but the last and one more, and the size test below counts on that
    // number.
    CSplHistory h;
    h.Init('C', 'A', 60, 1.0, 0.1);
    h.Restart(1710407107);
    for (int s = 0; s < 4; ++s) {
        for (int b = 0; b < 10; ++b) h.AddFastLevel(60.0f + float(s) + 0.1f * float(b));
        // Only the third second carries an overload, so a flag that moves to another index on the
        // way through the file is noticed.
        h.AddSecondRecord(70.0f + float(s), 61.0f, 62.0f, 95.5f, s == 2 ? 1 : 0);
    }
    h.TrimFastRecord();
    h.SetExtremes(66, 55, 77, 50, 69, 58, 101);
    h.impulseLeq = 64.5f;
    h.userInfo = "Hall B";
    return h;
}

}  // namespace

TEST(SplFile, ReadsTheScriptsFixtureFieldByField) {
    RecordingMessages messages;
    CSplHistory h;
    // Set before the load, so that the value found afterwards can only have survived it; a new
    // history would have -1.
    h.markerIndex = 7;
    h.active = 0;
    ASSERT_TRUE(h.Load(Fixture("valid.spl")));
    EXPECT_TRUE(messages.shown.empty());
    // The counts follow the trim rule: 12 seconds keep 11 * 10 + 1 = 111 Fast values, and 111
    // steps of 0.1 s give the 11.1 s below. The cursor sits on the last of them, index 110.
    EXPECT_EQ(h.fastCount, 111u);
    EXPECT_EQ(h.secondCount, 12u);
    EXPECT_EQ(h.splLetter, 'A');
    EXPECT_EQ(h.leqLetter, 'C');
    EXPECT_DOUBLE_EQ(h.recordedTime, 11.1);
    EXPECT_DOUBLE_EQ(h.loggingTime, 11.1);
    EXPECT_EQ(h.startTime, 1710407107);
    EXPECT_EQ(h.cursorIndex, 110);
    EXPECT_EQ(h.markerIndex, 7);  // a load keeps the marker
    EXPECT_FLOAT_EQ(h.slowMax, 66.0f);
    EXPECT_FLOAT_EQ(h.impulseLeq, 64.25f);  // LIeq comes before LCpk,max in the file
    EXPECT_FLOAT_EQ(h.peakMax, 102.0f);
    // The last Fast value, 77.5 dB, and the last Leq are read, so an array that starts at a wrong
    // offset or ends early fails here.
    EXPECT_FLOAT_EQ(h.Fast()[110], 50.0f + 0.25f * 110);
    EXPECT_FLOAT_EQ(h.Leq()[11], 65.5f);
    EXPECT_FLOAT_EQ(h.Peak()[3], 86.0f);
    EXPECT_EQ(h.Overload()[10], 1);
    EXPECT_EQ(h.userInfo, "Room 12, north wall");
    EXPECT_EQ(h.fileName, Fixture("valid.spl"));
    EXPECT_FALSE(h.IsEmpty());
}

TEST(SplFile, OlderVersionsFlaglessRecordsAndFarCursors) {
    RecordingMessages messages;
    CSplHistory h;
    // One history takes all three files in turn, so each load also has to replace what the
    // previous one left.
    ASSERT_TRUE(h.Load(Fixture("version255.spl")));
    EXPECT_EQ(h.secondCount, 12u);
    EXPECT_TRUE(h.userInfo.empty());

    // Counts without curves: no arrays, and still not empty.
    ASSERT_TRUE(h.Load(Fixture("noflags.spl")));
    EXPECT_EQ(h.secondCount, 3u);
    EXPECT_EQ(h.fastCount, 25u);
    // The file before this one had curves, so their arrays must be gone now and not merely unused.
    for (int c = 0; c < kSplCurveCount; ++c) EXPECT_FALSE(h.Has(SplCurve(c)));
    EXPECT_FALSE(h.IsEmpty());

    ASSERT_TRUE(h.Load(Fixture("farcursor.spl")));
    EXPECT_EQ(h.cursorIndex, 110);  // brought back inside the 100 ms record
}

TEST(SplFile, SaveThenLoadGivesTheSameBytes) {
    TempFolder folder;
    CSplHistory h = Recorded();
    const std::string first = (folder / "a.spl").string();
    ASSERT_TRUE(h.Save(first));
    EXPECT_EQ(h.fileName, first);
    const std::string bytes = ReadWholeFile(first);
    // The 120-byte header, 31 Fast levels of 4 bytes, four one-second curves of 4 levels, one
    // overload byte per second and the 6 letters of "Hall B" without a terminator: 318 bytes.
    ASSERT_EQ(bytes.size(), 120 + 4 * 31 + 4 * 4 * 4 + 4 + 6);
    // The length is given because the signature includes the zero byte, at which a plain literal
    // would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("SPL\0", 4));

    CSplHistory back;
    ASSERT_TRUE(back.Load(first));
    // A different name gives the same bytes, so the file name is not part of the file.
    const std::string second = (folder / "b.spl").string();
    ASSERT_TRUE(back.Save(second));
    EXPECT_EQ(ReadWholeFile(second), bytes);
    EXPECT_EQ(back.userInfo, "Hall B");
    EXPECT_EQ(back.Overload()[2], 1);

    // The fixture too comes back byte for byte.
    CSplHistory fixture;
    ASSERT_TRUE(fixture.Load(Fixture("valid.spl")));
    ASSERT_TRUE(fixture.Save((folder / "c.spl").string()));
    EXPECT_EQ(ReadWholeFile(folder / "c.spl"), ReadWholeFile(Fixture("valid.spl")));
}

TEST(SplFile, EveryRefusalLeavesRecordAndNameUntouched) {
    TempFolder folder;
    const std::string good = ReadWholeFile(Fixture("valid.spl"));
    // Returns a copy of the good file with four bytes replaced, little-endian, so each case
    // differs from a loadable file in one field.
    auto with = [&](std::size_t at, std::uint32_t value) {
        std::string b = good;
        PutLe32(b, at, value);
        return b;
    };
    // The patched header fields are the version at 4, the Fast count at 8, the second count at 12
    // and the text length at 16. A count of 112 asks for one level more than was written, so the
    // file ends too soon, while 0xFFFFFFF0 reads as -16 and is refused as bad data. In the level
    // cases 0x7F800000 is +inf, 0x449C4000 is 1250.0 and 0x7FC00000 is NaN.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"signature", "SPX" + good.substr(3), "Bad .spl file signature"},
        {"version 257", with(4, 257), "Wrong .spl file version"},
        {"cut inside the header", good.substr(0, 90), "Unexpected end of .spl file"},
        {"cut inside the arrays", good.substr(0, 500), "Unexpected end of .spl file"},
        {"text longer than the file", with(16, 4000), "Unexpected end of .spl file"},
        {"negative text length", with(16, 0xFFFFFFF0u), "Bad .spl file data"},
        {"Fast count beyond the file", with(8, 112), "Unexpected end of .spl file"},
        {"second count beyond any run", with(12, 0x7FFFFFFF), "Bad .spl file data"},
        {"zero one-second step", [&] {
             std::string b = good;
             const double zero = 0;
             // The step is an 8-byte double, which the four-byte helper can't replace in one go.
             // memcpy also works at an offset that isn't a multiple of eight.
             std::memcpy(&b[52], &zero, 8);
             return b;
         }(), "Bad .spl file data"},
        // Levels the statistics and logs would print as "inf" or "nan".
        {"second 100 ms level +inf", with(120 + 4, 0x7F800000u), "Bad .spl file data"},
        {"one-second Leq of 1250 dB", with(120 + 4 * 111, 0x449C4000u), "Bad .spl file data"},
        {"C-peak maximum not a number", with(116, 0x7FC00000u), "Bad .spl file data"},
        {"seconds recorded in no time", [&] {
             std::string b = good;
             const double zero = 0;
             // The recorded time becomes zero while the file still counts 12 seconds; the two
             // contradict each other although each is a valid number.
             std::memcpy(&b[68], &zero, 8);
             return b;
         }(), "Bad .spl file data"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / "bad.spl").string();
        WriteWholeFile(path, c.bytes);
        CSplHistory h = Recorded();
        h.fileName = "kept.spl";
        h.markerIndex = 5;
        // The record is compared through its saved bytes. Save() takes over the path as the
        // record's name, so a copy is saved and h keeps "kept.spl".
        const std::string before = ReadWholeFile([&] {
            CSplHistory copy = h;
            copy.Save((folder / "before.spl").string());
            return folder / "before.spl";
        }());
        // Opened after the save above, so it counts the messages of the load alone.
        RecordingMessages messages;
        EXPECT_FALSE(h.Load(path)) << c.what;
        // ASSERT rather than EXPECT, because the next line reads the first message.
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0], c.message) << c.what;
        EXPECT_EQ(h.fileName, "kept.spl") << c.what;
        // The marker isn't restored by a load and the name isn't stored, so the byte comparison
        // below can't see them; they are checked on their own.
        EXPECT_EQ(h.markerIndex, 5) << c.what;
        CSplHistory after = h;
        after.Save((folder / "after.spl").string());
        EXPECT_EQ(ReadWholeFile(folder / "after.spl"), before) << c.what;
    }
    RecordingMessages messages;
    CSplHistory h = Recorded();
    EXPECT_FALSE(h.Load((folder / "missing.spl").string()));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});
    // Save() doesn't create missing folders. Its failure, like that of the load before it, leaves
    // the default name in place.
    EXPECT_FALSE(h.Save((folder / "no" / "such" / "x.spl").string()));
    EXPECT_EQ(messages.shown.back(), "Can't create the file");
    EXPECT_EQ(h.fileName, "noname.spl");
}
