// tests/spl/OctaveSplDataTest.cpp — the octave SPL record: the `.oc1` fixtures of the
// committed script, round trips, every refusal leaving the record as it was, the overlays
// of loaded files, the exports against golden files at both separators, and the report.
#include "core/SettingsRecords.h"
#include "spl/NoiseRatings.h"
#include "spl/OctaveSplData.h"
#include "spl/OctaveSplExport.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// KELVO_FIXTURE_DIR is a macro the build has to supply as a string literal; wrapping it in
// std::string first is what lets the + joins compile.
std::string Fixture(const char* name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

const double kOffice[10] = {52.0, 48.5, 44.0, 40.25, 36.0, 33.5, 30.0, 27.75, 25.0, 20.0};

// A record that is not the default one, so that a refused load shows if it touched it.
COctaveSplData Kept() {
    // Levels run 70, 69 .. 61. The ratings are derived from them, so ComputeAllRatings has to come
    // after the levels are set.
    COctaveSplData r;
    for (int k = 0; k < 10; ++k) r.bandLevel[k] = 70 - k;
    r.widebandLevel = 77;
    r.intgTime = 0.035;
    r.weighting = 'Z';
    r.path = "/kept/kept.oc1";
    r.info = "kept";
    r.ComputeAllRatings();
    return r;
}

// Levels and frequencies are compared bit for bit, with no tolerance. Path and info count too, so
// a load that stored the new file name before failing would show up as a difference.
bool SameContents(const COctaveSplData& a, const COctaveSplData& b) {
    return std::memcmp(a.bandLevel, b.bandLevel, sizeof a.bandLevel) == 0 &&
           std::memcmp(a.bandFreq, b.bandFreq, sizeof a.bandFreq) == 0 && a.widebandLevel == b.widebandLevel &&
           a.intgTime == b.intgTime && a.weighting == b.weighting && a.path == b.path && a.info == b.info &&
           a.nr == b.nr && a.nc == b.nc && a.shown == b.shown && a.bandCount == b.bandCount;
}

// Overwrites sizeof(T) bytes in place and does not grow the string, so `at` + sizeof(T) must lie
// within it. Callers name T explicitly: a plain 1001 would deduce int and change 4 bytes of an
// 8-byte level.
template <typename T>
void Poke(std::string& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A record with the ratings the golden tables were written for.
COctaveSplData Rated(double base, double wide, double nr, double nc, double pnc, double rc, int rcMarks, double ncb,
                     int ncbMarks) {
    COctaveSplData r;
    // The step is 2.49 dB per band, so a base of 60 gives 60.00, 57.51 .. 37.59 and both decimals
    // of the tables get exercised.
    for (int k = 0; k < 10; ++k) r.bandLevel[k] = base - 2.5 * k + 0.01 * k;
    r.widebandLevel = wide;
    // The ratings are assigned, not computed from the levels, so they can sit on either side of a
    // scheme's limits. Calling ComputeAllRatings on this record would overwrite them.
    r.nr = nr;
    r.nc = nc;
    r.pnc = pnc;
    r.rc = rc;
    r.rcMarks = rcMarks;
    r.ncb = ncb;
    r.ncbMarks = ncbMarks;
    return r;
}

// The decimal separator and the overlay list outlive a single test, so both are reset before and
// after. TearDown also runs when an ASSERT ends a test early, which keeps a comma or a stray
// overlay from leaking into the next one.
class OctaveSplFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparatorChar('.');
        DeleteAllOctSplOverlays();
    }
    void TearDown() override {
        SetDecimalSeparatorChar('.');
        DeleteAllOctSplOverlays();
    }
    // GoogleTest builds a new fixture object for each test, so neither the folder nor the recorded
    // messages carry over.
    TempFolder folder;
    RecordingMessages messages;
};

}  // namespace

TEST_F(OctaveSplFiles, ANewRecordHoldsTheDefaults) {
    const COctaveSplData r;
    EXPECT_EQ(r.bandCount, 10);
    EXPECT_EQ(r.bandFreq[0], 31.5);
    EXPECT_EQ(r.bandFreq[9], 16000);
    EXPECT_EQ(r.intgTime, 1.0);
    EXPECT_EQ(r.weighting, 'A');
    EXPECT_EQ(r.path, "Untitled.oc1");
    EXPECT_TRUE(r.name.empty());
    EXPECT_TRUE(r.info.empty());
}

TEST_F(OctaveSplFiles, ReadsTheScriptsFixturesAndRatesThemOnLoad) {
    struct Case {
        const char* file;
        double intgTime, wide;
        int letter;
        const char* info;
    } cases[] = {{"valid.oc1", 0.125, 41.37, 'C', "Room 12, HVAC on"},
                 {"notext.oc1", 2.0, 39.5, 'A', ""},
                 {"version255.oc1", 1.0, 40.0, 'Z', "old"}};
    double office[10];
    std::memcpy(office, kOffice, sizeof office);
    for (const Case& c : cases) {
        COctaveSplData r;
        ASSERT_TRUE(r.Load(Fixture(c.file))) << c.file;
        for (int k = 0; k < 10; ++k) EXPECT_EQ(r.bandLevel[k], kOffice[k]) << c.file << " band " << k;
        EXPECT_EQ(r.intgTime, c.intgTime);
        EXPECT_EQ(r.widebandLevel, c.wide);
        EXPECT_EQ(r.weighting, c.letter);
        EXPECT_EQ(r.info, c.info);
        EXPECT_EQ(r.path, Fixture(c.file));
        EXPECT_EQ(r.shown, 1);
        // The expected ratings come from the same functions run on kOffice. This proves that Load
        // rates the levels it read; whether the ratings themselves are right is tested with the
        // rating functions.
        EXPECT_EQ(r.nr, ComputeNR(office));
        EXPECT_EQ(r.nc, ComputeNC(office));
        EXPECT_EQ(r.pnc, ComputePNC(office));
        EXPECT_EQ(r.rc, ComputeRC(office).value);
        EXPECT_EQ(r.ncb, ComputeNCB(office).value);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OctaveSplFiles, SavesTheScriptsBytesAndReadsBackWhatItWrote) {
    COctaveSplData r;
    ASSERT_TRUE(r.Load(Fixture("valid.oc1")));
    const std::string path = (folder / "again.oc1").string();
    ASSERT_TRUE(r.Save(path));
    EXPECT_EQ(r.path, path);
    // Comparing whole files also catches a changed header field or text length, which a comparison
    // of loaded values could miss.
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(Fixture("valid.oc1")));

    COctaveSplData empty = Kept();
    empty.info.clear();
    ASSERT_TRUE(empty.Save(path));
    // 16 bytes of header, 80 before the levels and 80 of levels make 176, leaving 20 for the
    // remaining values. The path is reused from the longer file above, so a Save that did not
    // truncate would fail here.
    EXPECT_EQ(ReadWholeFile(path).size(), 196u);  // an empty text is written with length 0
    COctaveSplData back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_TRUE(back.info.empty());
    EXPECT_EQ(back.intgTime, 0.035);
    EXPECT_EQ(back.weighting, 'Z');
    EXPECT_EQ(std::memcmp(back.bandLevel, empty.bandLevel, sizeof back.bandLevel), 0);
    EXPECT_EQ(back.nr, empty.nr);
}

TEST_F(OctaveSplFiles, EveryRefusalLeavesTheRecordAsItWasWithItsMessage) {
    const std::string valid = ReadWholeFile(Fixture("valid.oc1"));
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    std::string b = valid;
    b[2] = '3';
    cases.push_back({"signature", b, "Bad .oc1 file signature"});
    b = valid;
    Poke<std::int32_t>(b, 4, 257);
    cases.push_back({"version 257", b, "Wrong .oc1 file version"});
    b = valid;
    Poke<std::int32_t>(b, 8, 11);
    // An eleventh band would need two more doubles, hence the 16 extra bytes: the file is long
    // enough, and the refusal has to come from the count and not from running out of data.
    cases.push_back({"band count 11", b + std::string(16, '\0'), "Bad .oc1 file band count"});
    b = valid;
    Poke<std::int32_t>(b, 8, 9);
    cases.push_back({"band count 9", b, "Bad .oc1 file band count"});
    // The levels start at byte 96, so the cut at 100 falls inside the first of them.
    cases.push_back({"truncated in the levels", valid.substr(0, 100), "Unexpected end of .oc1 file"});
    cases.push_back({"truncated in the text", valid.substr(0, valid.size() - 3), "Unexpected end of .oc1 file"});
    // Ten bytes hold the signature and version whole but end inside the band count at bytes 8 to
    // 11, so the end of the file is what gets reported.
    cases.push_back({"header only", valid.substr(0, 10), "Unexpected end of .oc1 file"});
    b = valid;
    Poke<std::int32_t>(b, 12, -1);
    // A negative length must be refused as such; converted to an unsigned size it would become a
    // huge one.
    cases.push_back({"negative text length", b, "Unexpected end of .oc1 file"});
    b = valid;
    // Byte 120 is the level of the fourth band. Comparisons with NaN are false, so a check written
    // as "level > limit" would let it through.
    Poke<double>(b, 16 + 80 + 3 * 8, std::numeric_limits<double>::quiet_NaN());
    cases.push_back({"a level that is no number", b, "Bad .oc1 file data"});
    b = valid;
    Poke<double>(b, 16 + 80 + 3 * 8, 1001);
    cases.push_back({"a level beyond the bound the meters hold theirs to", b, "Bad .oc1 file data"});
    // With no bytes at all the signature message is expected, not the one for an unexpected end.
    cases.push_back({"empty file", "", "Bad .oc1 file signature"});

    for (const Case& c : cases) {
        const std::string path = (folder / "bad.oc1").string();
        WriteWholeFile(path, c.bytes);
        messages.shown.clear();
        COctaveSplData r = Kept();
        EXPECT_FALSE(r.Load(path)) << c.what;
        EXPECT_TRUE(SameContents(r, Kept())) << c.what;
        // Counted before the overlay load below, which may report the same file again.
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0], c.message) << c.what;
        // The same file as an overlay adds nothing.
        EXPECT_FALSE(LoadOctSplOverlay(path)) << c.what;
        EXPECT_EQ(GetOctSplOverlayArray().Count(), 0) << c.what;
    }
    messages.shown.clear();
    COctaveSplData r = Kept();
    EXPECT_FALSE(r.Load((folder / "missing.oc1").string()));
    EXPECT_TRUE(SameContents(r, Kept()));
    // Comparing the whole list also proves that a single message was shown.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});
}

TEST_F(OctaveSplFiles, AnOverlayLoadedFromAFileIsNamedAfterItAndShown) {
    ASSERT_TRUE(LoadOctSplOverlay(Fixture("valid.oc1")));
    ASSERT_TRUE(LoadOctSplOverlay(Fixture("notext.oc1")));
    EXPECT_EQ(GetOctSplOverlayArray().At(0).name, "valid.oc1");
    EXPECT_EQ(GetOctSplOverlayArray().At(1).name, "notext.oc1");
    EXPECT_EQ(GetOctSplOverlayArray().At(1).colorIndex, 1);
    EXPECT_EQ(CountVisibleOctSplOverlays(), 2);
    DeleteLastOctSplOverlay();
    EXPECT_EQ(GetOctSplOverlayArray().Count(), 1);
}

TEST_F(OctaveSplFiles, ExportsMatchTheGoldenTablesAtBothSeparators) {
    const COctaveSplData record = Rated(60.0, 58.25, 135.7, 200.0, 10.0, 35.6, kMarkRumble, 40.2, kMarkHiss | kMarkVibration);
    const COctaveSplData first = Rated(45.5, 44.0, 42.9, 38.1, 41.0, 20.0, 0, 70.0, 0);
    const COctaveSplData second = Rated(30.125, 29.5, 0.0, 15.0, 65.0, 52.0, 0, 9.0, 0);
    // The list holds bare pointers, so both overlay records must outlive the exports.
    const std::vector<const COctaveSplData*> overlays = {&first, &second};
    const std::string text = (folder / "oct-spl.txt").string();
    const std::string csv = (folder / "oct-spl.csv").string();
    ASSERT_TRUE(ExportOctaveSplText(text, record, overlays));
    EXPECT_EQ(ReadWholeFile(text), ReadWholeFile(Fixture("oct-spl.txt")));
    ASSERT_TRUE(ExportOctaveSplCsv(csv, record, overlays));
    EXPECT_EQ(ReadWholeFile(csv), ReadWholeFile(Fixture("oct-spl.csv")));
    // The comma stays in force for the rest of the test, which is what makes the repeated text
    // export below meaningful; TearDown restores the point.
    SetDecimalSeparatorChar(',');
    ASSERT_TRUE(ExportOctaveSplCsv(csv, record, overlays));
    EXPECT_EQ(ReadWholeFile(csv), ReadWholeFile(Fixture("comma-oct-spl.csv")));
    // The text table keeps its points whatever the separator.
    ASSERT_TRUE(ExportOctaveSplText(text, record, overlays));
    EXPECT_EQ(ReadWholeFile(text), ReadWholeFile(Fixture("oct-spl.txt")));
}

TEST_F(OctaveSplFiles, TableHeadersForNoneAndTenOverlays) {
    const COctaveSplData record;
    const std::vector<std::string> alone = OctaveSplTextLines(record, {});
    EXPECT_EQ(alone[0], "F(Hz)    L(dB)  ");
    EXPECT_EQ(alone[1], "   31.5   0.00");
    // Ten pointers to one record are enough, since the headers are numbered by position. L10 is
    // the first label one character wider than the others, so the last columns are where the
    // spacing could slip.
    std::vector<const COctaveSplData*> ten(10, &record);
    const std::vector<std::string> text = OctaveSplTextLines(record, ten);
    EXPECT_EQ(text[0].substr(text[0].size() - 14), "L9(dB) L10(dB)");
    // Overlays add columns and not lines: 17 lines in total.
    EXPECT_EQ(text.size(), 1u + 10 + 1 + 5);
    const std::vector<std::string> csv = OctaveSplCsvLines(record, ten);
    EXPECT_EQ(csv[0].substr(csv[0].size() - 15), ",L9(dB),L10(dB)");
}

TEST_F(OctaveSplFiles, AnExportThatCannotBeCreatedSaysSo) {
    const COctaveSplData record;
    // The subfolder "no" does not exist, so creating a file in it fails.
    EXPECT_FALSE(ExportOctaveSplText((folder / "no" / "such.txt").string(), record, {}));
    EXPECT_FALSE(ExportOctaveSplCsv((folder / "no" / "such.csv").string(), record, {}));
    COctaveSplData r;
    EXPECT_FALSE(r.Save((folder / "no" / "such.oc1").string()));
    // Save may take over the new path only once the file could be created; the record keeps its
    // default name here.
    EXPECT_EQ(r.path, "Untitled.oc1");
    EXPECT_EQ(messages.shown, std::vector<std::string>(3, "Can't create the file"));
}

TEST_F(OctaveSplFiles, TheInformationReport) {
    COctaveSplData r = Rated(60.0, 58.25, 135.2, 200.0, 10.0, 35.6, kMarkRumble, 40.2, kMarkHiss | kMarkVibration);
    // 2 s is none of the three named time weightings tested below, so the report gives it as a
    // number.
    r.intgTime = 2.0;
    const std::string report = OctaveSplInfoReport(r);
    // 39 characters are the heading (21 + 2 for the line end) and the first band (14 + 2).
    EXPECT_EQ(report.substr(0, 39), "Octave band SPL data:\r\n   31.5  60.00\r\n");
    // Values are cut, not rounded: 35.6 reads 35. NR 135 is printed as it is, although the meter's
    // text stops at "NR > 130", while NC and PNC do show their limits.
    const std::string tail =
        "Integration time: 2.00 s\r\nSPL = 58.25 dB\r\nNoise rating: \r\nNR = 135\r\nNC > 70\r\nPNC < 15\r\n"
        "RC = 35(R)\r\nNCB = 40(HV)";
    // Without this check a report shorter than the tail would make the unsigned subtraction wrap,
    // and substr would throw instead of failing the test.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    struct Case {
        double time;
        const char* line;
    } times[] = {{1.0, "Integration time: Slow\r\n"}, {0.125, "Integration time: Fast\r\n"},
                 {0.035, "Integration time: Impulse\r\n"}};
    for (const Case& c : times) {
        r.intgTime = c.time;
        EXPECT_NE(OctaveSplInfoReport(r).find(c.line), std::string::npos) << c.line;
    }
}
