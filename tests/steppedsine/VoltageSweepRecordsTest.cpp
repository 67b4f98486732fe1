// The four sweep records: appends and their refusals, the cursor rules, the binary files
// against the reference script's bytes and every refusal of a reader (which must leave the
// record exactly as it was), and the exports byte for byte at both decimal separators.
#include "FixtureFiles.h"
#include "VoltageSweepFixtures.h"

#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepExports.h"
#include "steppedsine/VoltageSweepFiles.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

// Gives a float's bit pattern as a word that PutLe32 can write into a file image. The copy through
// memcpy avoids reading a float through an integer pointer, which the language leaves undefined.
std::uint32_t AsBits(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

}  // namespace

TEST(VoltageSweepRecords, AppendsStopAtCapacityAndNewestPointSettersNeedAPoint) {
    DisplacementData d;
    // These setters write to the newest point, so on an empty record there is nothing to write to
    // and they answer false.
    EXPECT_FALSE(d.SetThd(1));
    EXPECT_FALSE(d.SetDisplacement(1));
    EXPECT_FALSE(d.SetMd2(1));
    EXPECT_FALSE(d.SetMd3(1));
    // Each pass adds the voltage before its harmonics, so d3Count <= d2Count <= count holds
    // throughout, the order the .vdx reader insists on.
    for (int i = 0; i < kSweepMaxPoints; ++i) {
        ASSERT_TRUE(d.AddVoltage(0.01f * (i + 1)));
        ASSERT_TRUE(d.AddD2(i));
        ASSERT_TRUE(d.AddD3(i));
    }
    // With kSweepMaxPoints values stored, each of the three arrays refuses one more by its own
    // count, and the count stays at 201 instead of running past the array.
    EXPECT_FALSE(d.AddVoltage(9));
    EXPECT_FALSE(d.AddD2(9));
    EXPECT_FALSE(d.AddD3(9));
    EXPECT_EQ(d.count, 201);
    // A full record still lets its newest point be changed: count is 201, so the value lands at
    // index 200.
    EXPECT_TRUE(d.SetThd(7));
    EXPECT_EQ(d.thd[200], 7);

    DistortionTarviData v;
    LinearityTarviData l;
    for (int i = 0; i < kSweepMaxPoints; ++i) {
        ASSERT_TRUE(v.AddPoint(i, i, i));
        ASSERT_TRUE(l.AddPoint(i, i));
    }
    EXPECT_FALSE(v.AddPoint(1, 1, 1));
    EXPECT_FALSE(l.AddPoint(1, 1));
    EXPECT_EQ(v.count, 201);
    EXPECT_EQ(l.count, 201);
}

TEST(VoltageSweepRecords, StorePointRaisesCountWithinThePlannedFrequencies) {
    SplDistLimitData s;
    s.plannedCount = 8;
    s.level[3] = 42;  // a gap keeps what the arrays held
    ASSERT_TRUE(s.StorePoint(0, 100, 90, 1, -10));
    ASSERT_TRUE(s.StorePoint(1, 125, 91, 1, -10));
    // Storing at index 5 raises the count to 5 + 1 = 6 although indices 2 to 4 were not stored.
    // They now count as points and show whatever their arrays held.
    ASSERT_TRUE(s.StorePoint(5, 315, 95, 2, -5));
    EXPECT_EQ(s.count, 6);
    EXPECT_EQ(s.level[3], 42);
    ASSERT_TRUE(s.StorePoint(2, 160, 92, 1, -9));  // an earlier index does not lower the count
    EXPECT_EQ(s.count, 6);
    // Index 8 is the first one outside a plan of 8 frequencies. It is refused because of
    // plannedCount, long before the arrays' own capacity of 201 matters.
    EXPECT_FALSE(s.StorePoint(8, 1000, 1, 1, 1));
    EXPECT_FALSE(s.StorePoint(-1, 1000, 1, 1, 1));
    EXPECT_EQ(s.count, 6);
}

// Anything below the first voltage takes index 0 and anything above the last gives -1. Between 1
// and 2 V the middle decides: 1.4 stays at 0, 1.5 goes to 1. In the later gaps 3.0 goes up to 4 V
// at index 2, and 7.9 up to 8 V at index 3.
TEST(VoltageSweepRecords, CursorAtVoltageRule) {
    const float volts[] = {1.0f, 2.0f, 4.0f, 8.0f};
    struct Case {
        float v;
        int expected;
    } cases[] = {
        {0.5f, 0},  {1.0f, 0}, {1.4f, 0}, {1.5f, 1},  // halfway between the first two: the second
        {1.9f, 1},  {2.0f, 1}, {3.0f, 2}, {4.0f, 2}, {7.9f, 3}, {8.0f, 3}, {8.1f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SweepCursorAtVoltage(volts, 4, c.v), c.expected) << c.v;
    // Without points even a plausible voltage is a miss, so the array is not consulted.
    EXPECT_EQ(SweepCursorAtVoltage(volts, 0, 1.0f), -1);

    // The three records put it on their own axis; a miss leaves the cursor where it was.
    DistortionTarviData v = FixtureDistortion();
    // Set to 2 first so that a miss that reset the cursor to 0, or stored the -1, would show.
    v.cursor = 2;
    EXPECT_EQ(v.SetCursorAtVoltage(5.0f), -1);
    EXPECT_EQ(v.cursor, 2);
    // The middle between 0.1 and 0.316 is about 0.208, so 0.3 belongs to index 1.
    EXPECT_EQ(v.SetCursorAtVoltage(0.3f), 1);  // on the set voltages 0.1, 0.316, 1
    EXPECT_EQ(v.cursor, 1);
    LinearityTarviData l = FixtureLinearity();
    EXPECT_EQ(l.SetCursorAtVoltage(0.31f), 1);  // nearer to 0.5 than to 0.1
    EXPECT_EQ(l.cursor, 1);
    DisplacementData d = FixtureDisplacement();
    // 0.15 lies halfway between 0.1 and 0.2, and the middle goes to the upper point.
    EXPECT_EQ(d.SetCursorAtVoltage(0.15f), 1);
    EXPECT_EQ(d.cursor, 1);
}

// The frequency rule differs from the voltage rule in two ways: it takes the first point at or
// above the frequency, with no middle, and a miss returns the present cursor instead of -1. A
// caller therefore can't recognise a miss by a negative result.
TEST(VoltageSweepRecords, CursorAtFrequencyKeepsTheCursorBeyondTheLastPoint) {
    SplDistLimitData s = FixtureSplDistLimit();
    s.cursor = 1;
    EXPECT_EQ(s.SetCursorAtFrequency(10.0f), 0);
    // 126.0 is only just above the 125.99 of index 1, yet it moves on to 158.74 at index 2.
    EXPECT_EQ(s.SetCursorAtFrequency(126.0f), 2);
    // The answer is 2, not the 1 set at the start, because the call before has already moved the
    // cursor.
    EXPECT_EQ(s.SetCursorAtFrequency(500.0f), 2);  // none: the old cursor, unchanged
    EXPECT_EQ(s.cursor, 2);
}

TEST(VoltageSweepFiles, WrittenFilesMatchTheReferenceBytesAndReadBack) {
    TempFolder folder;
    RecordingMessages messages;
    const std::string vdx = (folder / "a.vdx").string(), vsd = (folder / "a.vsd").string();
    const std::string vsl = (folder / "a.vsl").string(), spm = (folder / "a.spm").string();

    DisplacementData d = FixtureDisplacement();
    ASSERT_TRUE(d.WriteVdx(vdx));
    // A successful write makes the file the record's path. The failed write in a later test shows
    // the path staying as it was.
    EXPECT_EQ(d.path, vdx);
    EXPECT_EQ(ReadWholeFile(vdx), ReadFixtureBytes("sweep.vdx"));
    DistortionTarviData v = FixtureDistortion();
    ASSERT_TRUE(v.WriteVsd(vsd));
    EXPECT_EQ(ReadWholeFile(vsd), ReadFixtureBytes("sweep.vsd"));
    LinearityTarviData l = FixtureLinearity();
    ASSERT_TRUE(l.WriteVsl(vsl));
    EXPECT_EQ(ReadWholeFile(vsl), ReadFixtureBytes("sweep.vsl"));
    SplDistLimitData s = FixtureSplDistLimit();
    ASSERT_TRUE(s.WriteSpm(spm));
    EXPECT_EQ(ReadWholeFile(spm), ReadFixtureBytes("sweep.spm"));
    // The length 4 is given because the signature ends in a zero byte, at which a string built
    // from the bare literal would stop.
    EXPECT_EQ(ReadFixtureBytes("sweep.spm").substr(0, 4), std::string("\x4D\x53\x50\x00", 4));

    // Read into records that hold something else: every stored field comes back, the fields
    // a file does not hold stay.
    DisplacementData d2;
    d2.name = "kept";
    ASSERT_TRUE(d2.ReadVdx(FixturePath("sweep.vdx")));
    // Serialising the record again compares the stored fields all at once, so a new field in the
    // format is covered here without another check.
    EXPECT_EQ(VdxBytes(d2), ReadFixtureBytes("sweep.vdx"));
    EXPECT_EQ(d2.name, "kept");
    EXPECT_EQ(d2.path, FixturePath("sweep.vdx"));
    DistortionTarviData v2;
    // Visibility and colour are not in the .vsd file, so values set beforehand must survive the
    // read.
    v2.visible = 0;
    v2.colorIndex = 7;
    ASSERT_TRUE(v2.ReadVsd(FixturePath("sweep.vsd")));
    EXPECT_EQ(VsdBytes(v2), ReadFixtureBytes("sweep.vsd"));
    EXPECT_EQ(v2.visible, 0);
    EXPECT_EQ(v2.colorIndex, 7);
    LinearityTarviData l2;
    ASSERT_TRUE(l2.ReadVsl(FixturePath("sweep.vsl")));
    EXPECT_EQ(VslBytes(l2), ReadFixtureBytes("sweep.vsl"));
    SplDistLimitData s2;
    // The plan is not stored either: it stays 17 although the file brings only three points.
    s2.plannedCount = 17;
    ASSERT_TRUE(s2.ReadSpm(FixturePath("sweep.spm")));
    EXPECT_EQ(SpmBytes(s2), ReadFixtureBytes("sweep.spm"));
    EXPECT_EQ(s2.plannedCount, 17);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(VoltageSweepFiles, VdxWithoutImdAndDisplacementKeepsThoseArrays) {
    DisplacementData d = FixtureDisplacement();
    d.imdMeasured = 0;
    d.displacementMeasured = 0;
    const std::string bytes = VdxBytes(d);
    // A header of 48 bytes, then floats of 4 bytes: four voltages, four THD values, three D2 and
    // two D3, 13 in all. That makes 48 + 52 = 100 bytes; the arrays flagged as not measured take
    // no room.
    EXPECT_EQ(bytes.size(), 48u + 4u * (2 * 4 + 3 + 2));

    DisplacementData target;
    // The marks 9, 8 and 7 occur nowhere in the file image, so finding them afterwards proves that
    // the reader skipped these arrays instead of clearing them.
    FillArray(target.md2, {9, 9, 9, 9});
    FillArray(target.md3, {8, 8, 8, 8});
    FillArray(target.displacement, {7, 7, 7, 7});
    // Reads the bytes straight into the record, without a file or a message; the result code alone
    // tells success.
    ASSERT_EQ(ReadVdxBytes(bytes, target), SweepReadResult::Ok);
    EXPECT_EQ(target.count, 4);
    EXPECT_EQ(target.d2Count, 3);
    EXPECT_EQ(target.d3Count, 2);
    EXPECT_EQ(target.thd[3], 10.0f);
    EXPECT_EQ(target.d3[1], 0.75f);
    EXPECT_EQ(target.md2[0], 9);
    EXPECT_EQ(target.md3[3], 8);
    EXPECT_EQ(target.displacement[2], 7);
}

// Each damaged or foreign file is refused with its message and leaves the record as it was.
TEST(VoltageSweepFiles, RefusalsLeaveTheRecordUntouched) {
    using Patch = std::function<void(std::string&)>;
    // The version is the word at offset 4 in all four formats, so one helper serves every file
    // type.
    auto version = [](std::uint32_t v) { return Patch([v](std::string& b) { PutLe32(b, 4, v); }); };
    // Overwrites one little-endian word without changing the length. The offsets depend on the
    // format: the point count stands at 8 in .vdx, .vsl and .spm, but at 12 in .vsd.
    auto word = [](std::size_t at, std::uint32_t v) { return Patch([at, v](std::string& b) { PutLe32(b, at, v); }); };
    // Applies two patches in turn. The harmonic counts need this: 5 and 0 add up to the same five
    // floats as the stored 3 and 2, so the length still fits and only the check of their order can
    // refuse the file.
    auto both = [](Patch a, Patch b) { return Patch([a, b](std::string& bytes) { a(bytes); b(bytes); }); };
    // Shortens the file to its first bytes. For .vdx, 100 bytes would be a complete file without
    // IMD and displacement, but this header announces both, so it is refused. Three bytes can't
    // hold the four-byte signature, which is why that .spm case reports a bad signature rather
    // than damage.
    auto cut = [](std::size_t keep) { return Patch([keep](std::string& b) { b.resize(keep); }); };
    // Written over f1, this leaves counts and length correct, so the refusal can only come from
    // checking the value itself.
    const std::uint32_t nan = AsBits(std::numeric_limits<float>::quiet_NaN());
    // The table keeps pointers into this string, so it has to stay alive and unchanged until the
    // loop has ended.
    const std::string damaged = "The file is damaged or incomplete and cannot be read";

    // The formats treat versions differently: .vdx accepts the older 0 and 255 and refuses 257
    // with a message of its own, while .vsd refuses 255 and 257 alike. The word is compared
    // unsigned, so 0xFFFFFFFF counts as a newer version, not as -1.
    struct Case {
        const char* what;
        const char* file;  // the fixture the case damages
        Patch patch;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"vdx version 255", "sweep.vdx", version(255), nullptr},
        {"vdx version 0", "sweep.vdx", version(0), nullptr},
        {"vdx version 257", "sweep.vdx", version(257), "File version newer than current program accept!"},
        {"vdx negative version, unsigned", "sweep.vdx", version(0xFFFFFFFFu),
         "File version newer than current program accept!"},
        {"vsd version 255", "sweep.vsd", version(255), "Wrong file version"},
        {"vsd version 257", "sweep.vsd", version(257), "Wrong file version"},
        {"vsl version 255", "sweep.vsl", version(255), "Wrong file version"},
        {"spm version 257", "sweep.spm", version(257), "Wrong file version"},
        {"vsd opened as spm", "sweep.vsd", Patch([](std::string&) {}), "Bad file signature"},
        {"vdx count 202", "sweep.vdx", word(8, 202), damaged.c_str()},
        {"vdx count negative", "sweep.vdx", word(8, 0xFFFFFFFFu), damaged.c_str()},
        // The harmonic counts keep the file's length, so only their order refuses them.
        {"vdx d2Count above count", "sweep.vdx", both(word(12, 5), word(16, 0)), damaged.c_str()},
        {"vdx d3Count above d2Count", "sweep.vdx", both(word(12, 2), word(16, 3)), damaged.c_str()},
        {"vdx harmonic counts swapped within", "sweep.vdx", both(word(12, 3), word(16, 2)), nullptr},
        {"vdx f1 not a number", "sweep.vdx", word(24, nan), damaged.c_str()},
        {"vdx short", "sweep.vdx", cut(100), damaged.c_str()},
        {"vdx header only", "sweep.vdx", cut(20), damaged.c_str()},
        {"vsd count 202", "sweep.vsd", word(12, 202), damaged.c_str()},
        {"vsd short", "sweep.vsd", cut(60), damaged.c_str()},
        {"vsl count 1000", "sweep.vsl", word(8, 1000), damaged.c_str()},
        {"vsl short", "sweep.vsl", cut(30), damaged.c_str()},
        {"spm count 202", "sweep.spm", word(8, 202), damaged.c_str()},
        {"spm short", "sweep.spm", cut(50), damaged.c_str()},
        {"spm three bytes", "sweep.spm", cut(3), "Bad file signature"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        std::string bytes = ReadFixtureBytes(c.file);
        c.patch(bytes);
        const std::string file = (folder / "damaged").string();
        WriteWholeFile(file, bytes);
        // The first three letters of the description choose the record class, so a new case must
        // begin with vdx, vsd, vsl or spm. A description containing "as spm" overrides this and
        // sends a .vsd file to the .spm reader.
        const std::string type = std::string(c.what).substr(0, 3);
        const bool asSpm = std::string(c.what).find("as spm") != std::string::npos;
        // Made anew for each case, so the count of one message below belongs to this case alone.
        RecordingMessages messages;
        bool accepted = false;
        bool unchanged = false;
        // Each target starts as a record unlike the file's, named so that a read shows.
        if (type == "vdx") {
            DisplacementData r;
            r.AddVoltage(3);
            const std::string before = VdxBytes(r);
            accepted = r.ReadVdx(file);
            // The path is compared separately because it is not among the serialised bytes; a
            // reader that set it before refusing the file would otherwise go unnoticed.
            unchanged = VdxBytes(r) == before && r.path == "untitled.vdx";
        } else if (type == "vsd" && !asSpm) {
            DistortionTarviData r;
            r.AddPoint(3, 3, 3);
            const std::string before = VsdBytes(r);
            accepted = r.ReadVsd(file);
            unchanged = VsdBytes(r) == before && r.path == "untitled.vsd";
        } else if (type == "vsl") {
            LinearityTarviData r;
            r.AddPoint(3, 3);
            const std::string before = VslBytes(r);
            accepted = r.ReadVsl(file);
            unchanged = VslBytes(r) == before && r.path == "untitled.vsl";
        } else {
            SplDistLimitData r;
            // A plan of at least one frequency is needed, or StorePoint would refuse index 0 and
            // the record would stay empty.
            r.plannedCount = 1;
            r.StorePoint(0, 3, 3, 3, 3);
            const std::string before = SpmBytes(r);
            accepted = r.ReadSpm(file);
            unchanged = SpmBytes(r) == before && r.path == "untitled.spm";
        }
        // An accepted file must not show a message. Whether the record changed is checked only for
        // refused files, since a successful read is meant to replace it.
        if (c.message == nullptr) {
            EXPECT_TRUE(accepted) << c.what;
            EXPECT_TRUE(messages.shown.empty()) << c.what;
        } else {
            EXPECT_FALSE(accepted) << c.what;
            EXPECT_TRUE(unchanged) << c.what;
            // Stops the test here when nothing was shown, because the next line reads the first
            // message.
            ASSERT_EQ(messages.shown.size(), 1u) << c.what;
            EXPECT_EQ(messages.shown[0], c.message) << c.what;
        }
    }
}

TEST(VoltageSweepFiles, StoredCursorIsBroughtIntoThePoints) {
    struct Case {
        std::uint32_t stored;
        int expected;
    } cases[] = {{2, 2}, {3, 3}, {4, 3}, {0x7FFFFFFF, 3}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        std::string bytes = ReadFixtureBytes("sweep.vdx");
        // Offset 40 holds the cursor in .vdx; in .spm it is at 12, as used below.
        PutLe32(bytes, 40, c.stored);
        DisplacementData r;
        ASSERT_EQ(ReadVdxBytes(bytes, r), SweepReadResult::Ok);
        EXPECT_EQ(r.cursor, c.expected) << c.stored;
    }
    std::string spm = ReadFixtureBytes("sweep.spm");
    PutLe32(spm, 12, 99);
    SplDistLimitData s;
    ASSERT_EQ(ReadSpmBytes(spm, s), SweepReadResult::Ok);
    // Three points make 2 the last valid index, so the stored 99 comes back as 2.
    EXPECT_EQ(s.cursor, 2);
}

TEST(VoltageSweepFiles, EmptyRecordsAreNotWrittenAndUnwritableFilesSaySo) {
    TempFolder folder;
    RecordingMessages messages;
    // All six calls get the same path, so a single check that it does not exist shows that none of
    // them left even an empty file behind.
    const auto empty = folder / "empty";
    EXPECT_FALSE(DisplacementData().WriteVdx(empty.string()));
    EXPECT_FALSE(DistortionTarviData().WriteVsd(empty.string()));
    EXPECT_FALSE(LinearityTarviData().WriteVsl(empty.string()));
    EXPECT_FALSE(SplDistLimitData().WriteSpm(empty.string()));
    EXPECT_FALSE(DisplacementData().ExportText(empty.string()));
    EXPECT_FALSE(DistortionTarviData().ExportCsv(empty.string(), true));
    EXPECT_FALSE(std::filesystem::exists(empty));
    // An empty record is refused silently. The false result is the only sign, and a caller that
    // wants to tell the user has to do so itself.
    EXPECT_TRUE(messages.shown.empty());

    // The parent folder does not exist, so opening the file fails whatever the user's rights are.
    const std::string nowhere = (folder / "no-such-folder" / "x").string();
    DisplacementData d = FixtureDisplacement();
    EXPECT_FALSE(d.WriteVdx(nowhere));
    // The path changes only after a successful write, so a failed save does not leave the record
    // pointing at a file that was never made.
    EXPECT_EQ(d.path, "untitled.vdx");
    EXPECT_FALSE(d.ReadVdx(nowhere));
    EXPECT_FALSE(FixtureDistortion().ExportText(nowhere, false));
    EXPECT_FALSE(FixtureLinearity().ExportCsv(nowhere));
    // One message for each of the four failed calls, in the order of the calls. The wording
    // differs between them and is compared exactly, so tidying a text in the program also means
    // changing it here.
    const std::vector<std::string> expected = {"Can't create the file", "Can't create the file", "Can't create file!",
                                               "Cant create file"};
    EXPECT_EQ(messages.shown, expected);
}

TEST(VoltageSweepExports, ByteExactAgainstTheReferenceFiles) {
    // A desktop locale with a decimal comma must not leak into the numbers.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const DisplacementData d = FixtureDisplacement();
    const DistortionTarviData v = FixtureDistortion();
    const LinearityTarviData l = FixtureLinearity();
    const SplDistLimitData s = FixtureSplDistLimit();
    // A copy that differs only in the excitation flag, to cover the export of a sweep whose
    // excitation was not measured.
    SplDistLimitData plain = s;
    plain.excitationMeasured = 0;
    // Each lambda fixes its own separator and ignores its argument, which is why the loop can pass
    // 0. They capture the records by reference, so the records must be declared before the table
    // and outlive it.
    struct Case {
        const char* fixture;
        std::function<std::string(int separator)> text;
    } cases[] = {
        {"vdx-txt-point", [&](int) { return DisplacementExportText(d, false, '.'); }},
        {"vdx-csv-point", [&](int) { return DisplacementExportText(d, true, '.'); }},
        {"vdx-csv-comma", [&](int) { return DisplacementExportText(d, true, ','); }},
        {"vsd-txt-point", [&](int) { return DistortionExportText(v, false, false, '.'); }},
        {"vsd-csv-response-point", [&](int) { return DistortionExportText(v, true, true, '.'); }},
        {"vsd-csv-response-comma", [&](int) { return DistortionExportText(v, true, true, ','); }},
        {"vsl-txt-point", [&](int) { return LinearityExportText(l, false, '.'); }},
        {"vsl-csv-point", [&](int) { return LinearityExportText(l, true, '.'); }},
        {"vsl-csv-comma", [&](int) { return LinearityExportText(l, true, ','); }},
        {"spm-txt-point", [&](int) { return SplDistLimitExportText(s, false, '.'); }},
        {"spm-csv-point", [&](int) { return SplDistLimitExportText(s, true, '.'); }},
        {"spm-csv-comma", [&](int) { return SplDistLimitExportText(s, true, ','); }},
        {"spm-plain-csv-comma", [&](int) { return SplDistLimitExportText(plain, true, ','); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(0), ReadFixtureBytes(std::string("sweep-export-") + c.fixture + ".out")) << c.fixture;
    // Undone only if the German locale was really set. Where it is not installed, setlocale
    // returns null, and the comparisons still run, but under the locale already in force.
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(VoltageSweepExports, CsvFileFollowsTheProgramsSeparatorAndTextFilesNeverDo) {
    TempFolder folder;
    // The separator is one setting shared by the whole program, so it is saved here and put back
    // after the exports for the tests that run later.
    const int before = tarvi::GetDecimalSeparatorChar();
    tarvi::SetDecimalSeparatorChar(',');
    const DisplacementData d = FixtureDisplacement();
    ASSERT_TRUE(d.ExportCsv((folder / "d.csv").string()));
    ASSERT_TRUE(d.ExportText((folder / "d.txt").string()));
    tarvi::SetDecimalSeparatorChar(before);
    EXPECT_EQ(ReadWholeFile(folder / "d.csv"), ReadFixtureBytes("sweep-export-vdx-csv-comma.out"));
    // The text file matches the reference with decimal points although the comma was in force when
    // it was written.
    EXPECT_EQ(ReadWholeFile(folder / "d.txt"), ReadFixtureBytes("sweep-export-vdx-txt-point.out"));
    // The header's three commas all become semicolons.
    EXPECT_EQ(ReadWholeFile(folder / "d.csv").substr(0, 44), "Voltage(V); THD(%); D2(%); D3(%); MD2(%); MD");
}

TEST(VoltageSweepExports, ModeTextsAndInformation) {
    DistortionTarviData v;
    v.f0 = v.f1 = 60;
    v.f2 = 7000;
    v.AddPoint(1, 1, 1);
    const char* const modes[] = {"THD for f0=60.0Hz", "DIN IMD for f1=60.0Hz and f2=7000.0Hz",
                                 "SMPTE IMD for f1=60.0Hz and f2=7000.0Hz", "CCIF IMD for 13+14kHz",
                                 "CCIF for 19+20kHz", ""};
    // The last pass stands for the unknown mode 7, which gives an empty text. Mode 0 names f0,
    // modes 1 and 2 name f1 and f2, and modes 3 and 4 have fixed texts that ignore the 60 and 7000
    // Hz set above.
    for (int mode = 0; mode < 6; ++mode) {
        v.mode = mode == 5 ? 7 : mode;
        EXPECT_EQ(DistortionModeText(v), modes[mode]) << mode;
    }
    v.mode = 7;  // an unknown mode names only the axis
    EXPECT_EQ(DistortionExportText(v, false, false, '.'),
              "Voltage sweep dependant distortions\r\nExcitation(V)\t (%)\r\n1.000000\t1.000000\r\n");
    v.mode = 4;
    // Only the first 35 characters are compared, which is the heading up to its second column and
    // not the values.
    EXPECT_EQ(DistortionExportText(v, true, true, '.').substr(0, 35), "Response(V), CCIF for 19+20kHz) (%)");
    EXPECT_EQ(DistortionInfoText(v), "Distortion measured:\r\nCCIF for 19+20kHz (%)\r\n");

    DisplacementData d = FixtureDisplacement();
    EXPECT_EQ(DisplacementInfoText(d),
              "Distortion/displacement measurement:\r\nDisplacement: measured.\r\nTHD, D2,D3: measured.\r\n"
              "Base frequency F0 = 50.0\r\nIMD: measured.\r\nFrequencies F1=50.0,  F2= 425.0\r\n");
    // Clearing the IMD flag also drops the line with F1 and F2, while the base frequency stays
    // because it belongs to the THD part.
    d.imdMeasured = 0;
    d.displacementMeasured = 0;
    EXPECT_EQ(DisplacementInfoText(d),
              "Distortion/displacement measurement:\r\nDisplacement: not measured.\r\nTHD, D2,D3: measured.\r\n"
              "Base frequency F0 = 50.0\r\nIMD: not measured.\r\n");
    EXPECT_EQ(LinearityInfoText(FixtureLinearity()), "Linearity measured for frequency: 1000.0 Hz");
    // Here the lines are parted by a bare line feed, unlike the CR LF of the distortion and
    // displacement texts. The limit gets two decimals and the step one.
    EXPECT_EQ(SplDistLimitInfoText(FixtureSplDistLimit()), "Level limit measured for\nTHD = 5.00%\nResolution = 1.5dB");
}
