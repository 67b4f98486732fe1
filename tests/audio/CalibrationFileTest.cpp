// ".cal" calibration files: the record against files written by the reference script
// fixtures/make_cal_fixtures.py, and every refusal with its message.
#include "audio/CalibrationFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string Fixture(const std::string& name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// Every float here is exact in binary, so a write and a read can be compared without tolerance.
// The two gains differ, so exchanging them would show. The values must match cal_v256.cal:
// changing one here means generating that fixture again.
CalibrationRecord ScriptRecord() {
    CalibrationRecord r;
    r.LineInFSmV = 775.5f;
    r.LineOutFSmV = 1234.25f;
    r.LRdiffdB = -0.5f;
    r.ExtLeftGain = 10;
    r.ExtRightGain = 20;
    r.PowerAmpGain = 3.5f;
    r.MicSens = 12.5f;
    r.UseMic = 1;
    r.MicChannel = 1;
    return r;
}

// Equality is exact on purpose, since a stored float must come back with the same bits. The checks
// don't stop at the first difference, and the label tells which case of a calling loop failed.
void ExpectSameRecord(const CalibrationRecord& a, const CalibrationRecord& b, const std::string& label) {
    EXPECT_EQ(a.LineInFSmV, b.LineInFSmV) << label;
    EXPECT_EQ(a.LineOutFSmV, b.LineOutFSmV) << label;
    EXPECT_EQ(a.LRdiffdB, b.LRdiffdB) << label;
    EXPECT_EQ(a.ExtLeftGain, b.ExtLeftGain) << label;
    EXPECT_EQ(a.ExtRightGain, b.ExtRightGain) << label;
    EXPECT_EQ(a.PowerAmpGain, b.PowerAmpGain) << label;
    EXPECT_EQ(a.MicSens, b.MicSens) << label;
    EXPECT_EQ(a.UseMic, b.UseMic) << label;
    EXPECT_EQ(a.MicChannel, b.MicChannel) << label;
}

}  // namespace

TEST(CalibrationFile, WrittenRecordIsByteForByteTheReferenceFile) {
    TempFolder folder;
    const std::string path = (folder / "setup.cal").string();
    ASSERT_EQ(WriteCalibrationFile(path, ScriptRecord()), CalibrationFileResult::Ok);
    // The length is checked apart from the contents, so a missing or extra field shows as a plain
    // number beside the byte comparison.
    const std::string written = ReadWholeFile(path);
    EXPECT_EQ(written.size(), 44u);
    EXPECT_EQ(written, ReadWholeFile(Fixture("cal_v256.cal")));

    // Reading back alone would also pass if writer and reader shared a mistake; the comparison
    // with the fixture above rules that out. The record starts from its defaults, not from the
    // values expected.
    CalibrationRecord back;
    ASSERT_EQ(ReadCalibrationFile(path, &back), CalibrationFileResult::Ok);
    ExpectSameRecord(back, ScriptRecord(), "round trip");
}

TEST(CalibrationFile, OlderVersionsAreReadWithTheSameLayout) {
    CalibrationRecord expected;
    expected.LineInFSmV = 500;
    expected.LineOutFSmV = 250;
    expected.LRdiffdB = 6;
    expected.ExtLeftGain = 1;
    expected.ExtRightGain = 2;
    expected.PowerAmpGain = 0.5f;
    expected.MicSens = 50;
    expected.UseMic = 0;
    expected.MicChannel = 0;
    // Starts from values that differ from the expected ones in all nine fields, so a field the
    // reader left untouched would be noticed.
    CalibrationRecord read = ScriptRecord();
    ASSERT_EQ(ReadCalibrationFile(Fixture("cal_v255.cal"), &read), CalibrationFileResult::Ok);
    ExpectSameRecord(read, expected, "version 255");
}

TEST(CalibrationFile, RefusedFilesLeaveTheRecordAsItWas) {
    struct Case { const char* file; CalibrationFileResult result; const char* message; };
    // A negative version has to be refused as newer, not taken for an old one. The two short files
    // share one result, whether the data breaks off later or right after the signature.
    const Case cases[] = {
        {"cal_v257.cal", CalibrationFileResult::NewerVersion, "Can't read newer version of .cal file!"},
        {"cal_negative_version.cal", CalibrationFileResult::NewerVersion, "Can't read newer version of .cal file!"},
        {"cal_bad_signature.cal", CalibrationFileResult::NotCalibrationFile, "This is not a calibration file!"},
        {"cal_short.cal", CalibrationFileResult::TooShort, "Unexpected file format."},
        {"cal_signature_only.cal", CalibrationFileResult::TooShort, "Unexpected file format."},
        {"no_such_file.cal", CalibrationFileResult::CannotOpen, "Can't open the file"},
    };
    for (const Case& c : cases) {
        CalibrationRecord record = ScriptRecord();
        // 99 differs from the 12.5 of the script's record, so the comparison below also notices a
        // reader that fills the record before it refuses the file.
        record.MicSens = 99;
        const CalibrationFileResult result = ReadCalibrationFile(Fixture(c.file), &record);
        EXPECT_EQ(result, c.result) << c.file;
        EXPECT_EQ(CalibrationFileMessage(result), c.message) << c.file;
        CalibrationRecord unchanged = ScriptRecord();
        unchanged.MicSens = 99;
        ExpectSameRecord(record, unchanged, c.file);
    }
}

TEST(CalibrationFile, UnwritablePlaceCannotBeOpened) {
    TempFolder folder;
    // The parent folder is never created, so the writer must report the failure instead of making
    // the folder.
    EXPECT_EQ(WriteCalibrationFile((folder / "missing folder" / "x.cal").string(), ScriptRecord()),
              CalibrationFileResult::CannotOpen);
    // Here the path is an existing directory, which can't be opened as a file for writing.
    EXPECT_EQ(WriteCalibrationFile(folder.Path().string(), ScriptRecord()), CalibrationFileResult::CannotOpen);
}

// A value the audio devices dialog would refuse on OK is refused by the reader, so the
// dialog never shows a loaded value it cannot confirm; the bounds themselves are kept.
TEST(CalibrationFile, ValuesOutsideTheDialogsRangesAreRefused) {
    // The pointer to member lets one loop put each value into each float field in turn.
    struct Field { const char* name; float CalibrationRecord::*value; float min, max; };
    const Field fields[] = {
        {"input full scale", &CalibrationRecord::LineInFSmV, 1, 100000},
        {"output full scale", &CalibrationRecord::LineOutFSmV, 0.1f, 100000},
        {"L/R difference", &CalibrationRecord::LRdiffdB, -50, 50},
        {"left gain", &CalibrationRecord::ExtLeftGain, 1e-7f, 1e7f},
        {"right gain", &CalibrationRecord::ExtRightGain, 1e-7f, 1e7f},
        {"power amplifier gain", &CalibrationRecord::PowerAmpGain, 0.0001f, 10000},
        {"microphone sensitivity", &CalibrationRecord::MicSens, 0.0001f, 10000},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Field& f : fields) {
        struct Value { float v; bool accepted; };
        // Zero, 1e-40 and -1 lie inside only the L/R difference's range, whose minimum is -50; the
        // other minimums are positive. 2e9 exceeds even the gains' 1e7. The nextafter values are
        // the closest floats on either side of a bound: for 100000 they are 99999.9921875, kept,
        // and 100000.0078125, refused, so a check with any tolerance would fail.
        const Value values[] = {
            {std::numeric_limits<float>::quiet_NaN(), false},
            {inf, false},
            {-inf, false},
            {0, f.min <= 0},
            {1e-40f, f.min <= 0},
            {-1, f.min <= -1},
            {2e9f, false},
            {f.min, true},
            {f.max, true},
            {std::nextafter(f.min, inf), true},
            {std::nextafter(f.max, -inf), true},
            {std::nextafter(f.min, -inf), false},
            {std::nextafter(f.max, inf), false},
        };
        for (const Value& c : values) {
            // The other fields keep valid values, so a refusal can only come from the field under
            // test.
            CalibrationRecord file = ScriptRecord();
            file.*f.value = c.v;
            std::stringstream bytes;
            // The writer is expected to accept even NaN or an out-of-range value; the ranges are
            // enforced on reading.
            ASSERT_TRUE(WriteCalibrationRecord(bytes, file));
            CalibrationRecord record;
            record.MicSens = 99;
            const CalibrationFileResult result = ReadCalibrationRecord(bytes, &record);
            std::ostringstream label;
            // Nine digits tell neighbouring floats apart: the one above 100000 prints as
            // 100000.008, where the default six digits would print both alike.
            label << f.name << " = " << std::setprecision(9) << c.v;
            if (c.accepted) {
                EXPECT_EQ(result, CalibrationFileResult::Ok) << label.str();
                ExpectSameRecord(record, file, label.str());
            } else {
                EXPECT_EQ(CalibrationFileMessage(result), "Unexpected file format.") << label.str();
                // 99 is neither the script's sensitivity nor one of the tested values, so finding
                // it again shows that the refused file didn't overwrite it.
                EXPECT_EQ(record.MicSens, 99.0f) << label.str();
            }
        }
    }
}

// The microphone flag is a check box and the channel a choice of left or right: a file with
// any other value is refused as the out-of-range floats are, and the record stays as it was.
TEST(CalibrationFile, MicrophoneFlagAndChannelOtherThanZeroOrOneAreRefused) {
    // The two fields are judged independently: a channel of 2 is refused even with the microphone
    // flag at 0, and a flag of 2 even with a valid channel.
    struct Case { int useMic, micChannel; bool accepted; };
    const Case cases[] = {
        {0, 0, true}, {1, 0, true}, {0, 1, true}, {1, 1, true},
        {9, 0, false}, {2, 1, false}, {-1, 0, false},
        {1, 7, false}, {0, 2, false}, {1, -1, false},  // -1 is 0xFFFFFFFF in the file
    };
    for (const Case& c : cases) {
        CalibrationRecord file = ScriptRecord();
        file.UseMic = c.useMic;
        file.MicChannel = c.micChannel;
        std::stringstream bytes;
        ASSERT_TRUE(WriteCalibrationRecord(bytes, file));
        CalibrationRecord record;
        record.MicSens = 99;
        const CalibrationFileResult result = ReadCalibrationRecord(bytes, &record);
        const std::string label = "UseMic " + std::to_string(c.useMic) + ", MicChannel " + std::to_string(c.micChannel);
        if (c.accepted) {
            EXPECT_EQ(result, CalibrationFileResult::Ok) << label;
            ExpectSameRecord(record, file, label);
        } else {
            EXPECT_EQ(CalibrationFileMessage(result), "Unexpected file format.") << label;
            EXPECT_EQ(record.MicSens, 99.0f) << label;
            // Zero is what the fresh record held; in the cases with a nonzero flag, a reader that
            // stored the flag before refusing would fail here.
            EXPECT_EQ(record.UseMic, 0) << label;
        }
    }
}
