// tests/spl/ThirdOctSplDataTest.cpp — the third-octave SPL record: its `.oc3` file against
// fixtures laid out by a committed script, every refusal leaving the record as it was, the
// loudness over the 28 bands it takes, and the record in its overlay set.
#include "spl/ThirdOctSplData.h"

#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Checks the third-octave record through its file, its loudness and its overlay set. Fixtures go
// through Load and Save and are compared both field by field and as bytes; damaged copies of the
// valid fixture must then be refused with one message and no change to the record.
// RecordingMessages collects what would be shown, so a test can demand silence as well as a given
// text. The overlay set is shared by the process, so its test empties it at the start and at the
// end.
const std::string kFixtures = KELVO_FIXTURE_DIR;

// Sets a few fields spread over the record to values that differ from the defaults and from the
// fixture, so that a refused load which had already written something would show.
CThirdOctSplData Marked() {
    CThirdOctSplData r;
    r.path = "kept.oc3";
    r.note = "kept note";
    r.bandLevel[5] = 12.25;
    r.specificLoudness[100] = 0.5;
    return r;
}

// Besides the marked values it checks fields that Marked leaves at their defaults. A load that
// failed late could have set these already: the valid fixture brings a time constant of 0.125 and
// shown 1.
bool SameAsMarked(const CThirdOctSplData& r) {
    return r.path == "kept.oc3" && r.note == "kept note" && r.bandLevel[5] == 12.25 && r.bandLevel[6] == 0 &&
           r.specificLoudness[100] == 0.5 && r.loudness == 0 && r.timeConstant == 1.0 && r.shown == 0;
}

// Overwrites 8 bytes in place in the machine's own byte order; the caller must keep at + 8 within
// the string. memcpy is used because the offset need not be aligned for a double.
void PutDouble(std::string& bytes, std::size_t at, double value) { std::memcpy(&bytes[at], &value, 8); }

}  // namespace

TEST(ThirdOctSplFile, LoadsTheFixtureAndSavesItByteForByte) {
    TempFolder folder;
    RecordingMessages messages;
    CThirdOctSplData r;
    ASSERT_TRUE(r.Load(kFixtures + "/valid.oc3"));
    EXPECT_EQ(r.path, kFixtures + "/valid.oc3");
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.bandFreq[17], 1000);
    EXPECT_EQ(r.bandLevel[0], -200);
    EXPECT_DOUBLE_EQ(r.bandLevel[4], 35.0 + 0.75 * 4);
    EXPECT_EQ(r.timeConstant, 0.125);  // stored before the wideband level
    EXPECT_EQ(r.widebandLevel, 71.25);
    EXPECT_EQ(r.weightLetter, 'A');
    EXPECT_EQ(r.loudness, 18.5);
    EXPECT_EQ(r.diffuseField, 1);
    EXPECT_DOUBLE_EQ(r.specificLoudness[239], 0.01 * 239);
    EXPECT_EQ(r.note, "Plant room, door open");
    const std::string copy = (folder / "copy.oc3").string();
    ASSERT_TRUE(r.Save(copy));
    // Saving moves the record to the new path, as loading does.
    EXPECT_EQ(r.path, copy);
    EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(kFixtures + "/valid.oc3"));

    // The same record is loaded again on purpose: the note from the first file must be cleared,
    // not kept.
    ASSERT_TRUE(r.Load(kFixtures + "/nonote.oc3"));
    EXPECT_EQ(r.note, "");
    // 16 bytes of header, 480 for the frequencies and levels of 30 bands, 32 for the single values
    // and 1920 for 240 specific loudness values make 2448, with no note.
    EXPECT_EQ(ThirdOctSplFileBytes(r).size(), 2448u);
    ASSERT_TRUE(r.Load(kFixtures + "/version255.oc3"));
    EXPECT_EQ(r.weightLetter, 'C');
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ThirdOctSplFile, RefusalsLeaveTheRecordAlone) {
    const std::string valid = ReadWholeFile(kFixtures + "/valid.oc3");
    // Each case starts from a fresh copy of the valid file, so it carries just the one defect it
    // names.
    auto with = [&](auto change) {
        std::string b = valid;
        change(b);
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The header takes 16 bytes, then come 30 frequencies and 30 levels of 8 bytes each, so the
    // single values start at 496. The levels alone start at 256, which puts band 7 at 312.
    const std::size_t afterLevels = 16 + 16 * 30;
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The message depends on the kind of defect: a note length of -1 is bad data, while 400 is a
    // possible length that the file is too short to fill.
    const Case cases[] = {
        {"fourth signature byte", with([](std::string& b) { b[3] = '3'; }), "Bad .oc3 file signature"},
        {"other meter's file", with([](std::string& b) { b[2] = '1'; }), "Bad .oc3 file signature"},
        {"version 257", with([](std::string& b) { PutLe32(b, 4, 257); }), "Wrong .oc3 file version"},
        {"0 bands", with([](std::string& b) { PutLe32(b, 8, 0); }), "Bad .oc3 file data"},
        {"31 bands", with([](std::string& b) { PutLe32(b, 8, 31); }), "Bad .oc3 file data"},
        {"negative note", with([](std::string& b) { PutLe32(b, 12, 0xffffffffu); }), "Bad .oc3 file data"},
        {"note longer than file", with([](std::string& b) { PutLe32(b, 12, 400); }), "Unexpected end of .oc3 file"},
        {"cut in header", valid.substr(0, 12), "Unexpected end of .oc3 file"},
        {"cut in specific loudness", valid.substr(0, 2000), "Unexpected end of .oc3 file"},
        {"cut in note", valid.substr(0, valid.size() - 3), "Unexpected end of .oc3 file"},
        {"NaN band level", with([&](std::string& b) { PutDouble(b, 16 + 8 * 30 + 8 * 7, nan); }), "Bad .oc3 file data"},
        {"negative time constant", with([&](std::string& b) { PutDouble(b, afterLevels, -1); }), "Bad .oc3 file data"},
        {"weighting letter", with([&](std::string& b) { PutLe32(b, afterLevels + 16, 'B'); }), "Bad .oc3 file data"},
        {"band level beyond the meters' bound",
         with([&](std::string& b) { PutDouble(b, 16 + 8 * 30 + 8 * 7, -1001); }), "Bad .oc3 file data"},
        {"negative loudness", with([&](std::string& b) { PutDouble(b, afterLevels + 20, -2); }), "Bad .oc3 file data"},
        {"loudness beyond what bands at the meters' bound give",
         with([&](std::string& b) { PutDouble(b, afterLevels + 20, 1e27); }), "Bad .oc3 file data"},
        {"infinite specific loudness",
         with([&](std::string& b) { PutDouble(b, afterLevels + 32 + 8 * 12, HUGE_VAL); }), "Bad .oc3 file data"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = (folder / "bad.oc3").string();
        WriteWholeFile(path, c.bytes);
        // Made anew for each case, so the count of one below belongs to this load alone.
        RecordingMessages messages;
        CThirdOctSplData r = Marked();
        EXPECT_FALSE(r.Load(path)) << c.what;
        EXPECT_TRUE(SameAsMarked(r)) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0], c.message) << c.what;
    }
}

// The loudness takes the bands 25 Hz .. 12.5 kHz: the 20 Hz and 16 kHz bands change nothing.
TEST(ThirdOctSplRecord, LoudnessOverItsMiddle28Bands) {
    CThirdOctSplData r;
    for (double& l : r.bandLevel) l = 60;
    r.UpdateLoudness(0);
    const double free = r.loudness;
    EXPECT_NEAR(free, 31.9, 0.15);  // all 28 bands at 60 dB
    r.bandLevel[0] = r.bandLevel[29] = 120;
    r.UpdateLoudness(0);
    // Exact equality is right here: the 28 bands that count are unchanged, so the same sum is done
    // again.
    EXPECT_EQ(r.loudness, free);
    r.UpdateLoudness(1);
    EXPECT_EQ(r.diffuseField, 1);
    EXPECT_GT(r.loudness, free);
    // GetSpecificLoudness takes no record and gives the values of the latest calculation, so this
    // has to follow the diffuse-field update with no other loudness computed in between.
    for (int k = 0; k < kSpecificLoudnessValues; ++k) ASSERT_EQ(r.specificLoudness[k], GetSpecificLoudness()[k]) << k;
}

TEST(ThirdOctSplOverlays, FailedLoadAddsNothingAndAveragingNeedsAShownOverlay) {
    COverlaySet<CThirdOctSplData>& set = GetThirdOctSplOverlays();
    set.DeleteAll();
    RecordingMessages messages;
    CThirdOctSplData live;
    for (double& l : live.bandLevel) l = 50;
    live.widebandLevel = 60;
    EXPECT_FALSE(set.LoadAppend(kFixtures + "/missing.oc3"));
    EXPECT_EQ(set.Count(), 0);
    CThirdOctSplData averaged = live;
    // With no overlay there is nothing to average with, and the call reports that by returning
    // false.
    EXPECT_FALSE(set.AverageInto(&averaged));
    set.AddCopy(live);
    // The live record was never given a path, so the overlay gets the untitled name.
    EXPECT_EQ(set.At(0).name, "Untitled.oc3");
    ASSERT_TRUE(set.AverageInto(&averaged));
    // The live record and its copy are equal, so their average must give back 50 and 60.
    EXPECT_NEAR(averaged.bandLevel[3], 50, 1e-9);
    EXPECT_NEAR(averaged.widebandLevel, 60, 1e-9);
    ASSERT_TRUE(set.LoadAppend(kFixtures + "/valid.oc3"));
    EXPECT_EQ(set.At(1).name, "valid.oc3");
    EXPECT_EQ(set.At(1).colorIndex, 1);
    set.DeleteAll();
}
