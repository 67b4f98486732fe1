// Tests of the level files of the intelligibility windows: the speech-level text file and
// the report file, the .osn record file, its text export and the ten-octave noise reader,
// each with its refusals, a comma-decimal user locale and the seeded mutation sweep.
#include "room/SpeechLevelFiles.h"
#include "room/StiLevels.h"
#include "room/StiOctSplData.h"
#include "room/StiOctSplGraphModel.h"
#include "room/StiOctSplMeter.h"

#include "CommaLocale.h"
#include "support/GraphModelTexts.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The STI levels are process-wide, so they are reset before and after each test; otherwise values
// from one test would decide the result of the next. The messages member collects what the readers
// and writers show, for comparison with the expected text.
class LevelFiles : public ::testing::Test {
protected:
    void SetUp() override { ResetStiLevels(); }
    void TearDown() override { ResetStiLevels(); }
    // Puts the content into the test's folder and returns the path as the string the readers take.
    // The loops over cases reuse one name, so each case replaces the file of the one before.
    std::string Write(const std::string& name, const std::string& content) {
        WriteWholeFile(folder / name, content);
        return (folder / name).string();
    }
    TempFolder folder;
    RecordingMessages messages;
};

// Copies a plain array into a vector so that EXPECT_EQ compares the elements; two pointers would
// be compared by address.
std::vector<float> Array(const float* values, int count) { return std::vector<float>(values, values + count); }

CStiOctSplData SampleRecord() {
    CStiOctSplData d;
    for (int i = 0; i < kStiOctBands; ++i) {
        d.signalLevel[i] = 70.25 - i * 1.5;
        d.noiseLevel[i] = i == 9 ? -200 : 50.5 - i;
    }
    d.signalLevelA = 72.126;
    d.noiseLevelA = 55.5;
    d.intgTime = 12.5;
    d.signalValid = 1;
    d.noiseValid = 1;
    d.signalIncludesNoise = 1;
    return d;
}

}  // namespace

TEST_F(LevelFiles, SpeechLevelsExportWritesSevenBandsAndReadsBack) {
    // 61.234 and 59.999 have more decimals than the file's two. They are written as 61.23 and
    // 60.00, and those rounded values are what comes back on import. The ratios have at most two
    // decimals and return unchanged.
    const float ls[7] = {61.234f, 60.5f, 59.999f, 54.1f, 48.1f, 42.1f, 36.1f};
    const float snr[7] = {12, 11.5f, -3.25f, 0, 4, 5, 6};
    std::copy(ls, ls + 7, GetStiSpeechLevel());
    std::copy(snr, snr + 7, GetStiSnr());
    const std::string path = (folder / "oct-Ls-snr.txt").string();
    ASSERT_TRUE(ExportSpeechLevelsTo(path));
    EXPECT_EQ(ReadWholeFile(path),
              "    F(Hz)   Ls(dB)  SNR(dB)\r\n"
              "      125    61.23    12.00\r\n"
              "      250    60.50    11.50\r\n"
              "      500    60.00    -3.25\r\n"
              "     1000    54.10     0.00\r\n"
              "     2000    48.10     4.00\r\n"
              "     4000    42.10     5.00\r\n"
              "     8000    36.10     6.00\r\n");
    // Without this reset the arrays would still hold the exported values, and an import that did
    // nothing could pass for the ratios.
    ResetStiLevels();
    ASSERT_TRUE(ImportSpeechLevelsFrom(path));
    EXPECT_EQ(Array(GetStiSpeechLevel(), 7), (std::vector<float>{61.23f, 60.5f, 60.0f, 54.1f, 48.1f, 42.1f, 36.1f}));
    EXPECT_EQ(Array(GetStiSnr(), 7), Array(snr, 7));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LevelFiles, SpeechLevelsReaderCases) {
    // Six lines, not seven: each case supplies its own 125 Hz line in front. The last line's ratio
    // of 70 is what the checks look for after a full read.
    const std::string seven = "250 2 20\n500 3 30\n1000 4 40\n2000 5 50\n4000 6 60\n8000 7 70\n";
    struct Case {
        const char* name;
        std::string content;
        bool ok;
        const char* message;  // shown on failure
        // The default is 57.6 dB, so that value after a refusal means the array was left alone.
        float firstSpeech;    // StiSpeechLevel[0] afterwards
    };
    const Case cases[] = {
        {"blanks", "125 1 10\n" + seven, true, nullptr, 1},
        {"tabs and commas", "\t,125,\t1.5, 10\n" + seven, true, nullptr, 1.5f},
        {"CR LF and a heading", "F(Hz) Ls SNR\r\n125 1 10\r\n" + seven, true, nullptr, 1},
        {"point first", ".125e3 1 10\n" + seven, true, nullptr, 1},
        {"near-integer above", "125.5 1 10\n" + seven, true, nullptr, 1},
        {"near-integer below", "124.995 1 10\n" + seven, true, nullptr, 1},
        {"too far below is another band", "124.9 9 9\n125 1 10\n" + seven, true, nullptr, 1},
        {"order: 250 before 125 is passed over", "250 9 9\n125 1 10\n" + seven, true, nullptr, 1},
        {"lines after the seventh are not read", "125 1 10\n" + seven + "garbage 1 2\n125 x\n", true, nullptr, 1},
        {"signed first number is no data line", "-125 9 9\n125 1 10\n" + seven, true, nullptr, 1},
        {"SNR missing, second line", "# levels\n125 60.5\n" + seven, false, "Lexical error in line 2!", 57.6f},
        {"level not a number", "125 abc 10\n" + seven, false, "Lexical error in line 1!", 57.6f},
        {"lone point", ".\n", false, "Lexical error in line 1!", 57.6f},
        {"level not finite", "125 nan 10\n" + seven, false, "Lexical error in line 1!", 57.6f},
        // The bound of a meter level (±1000 dB), and twice it for a ratio of two levels.
        {"ratio 1e11", "      125    60.00    1e11\n" + seven, false, "Lexical error in line 1!", 57.6f},
        {"level 200.5 dB, as a calibrated meter measures", "125 200.5 10\n" + seven, true, nullptr, 200.5f},
        {"level 1000.5 dB", "125 1000.5 10\n" + seven, false, "Lexical error in line 1!", 57.6f},
        {"level -1000 dB and ratio 2000 dB", "125 -1000 2000\n" + seven, true, nullptr, -1000},
        {"ratio -400.5 dB", "125 60 -400.5\n" + seven, true, nullptr, 60},
        {"ratio -2000.5 dB", "125 60 -2000.5\n" + seven, false, "Lexical error in line 1!", 57.6f},
        {"level -200 dB and ratio 256.75 dB, as the export may write", "125 -200 256.75\n" + seven, true,
         nullptr, -200},
        {"a byte-order mark before the first line", "\xEF\xBB\xBF" "125 1 10\n" + seven, true, nullptr, 1},
        {"six bands", "125 1 10\n250 2 20\n500 3 30\n1000 4 40\n2000 5 50\n4000 6 60\n", false,
         "Seven frequencies must be defined!", 57.6f},
        {"empty file", "", false, "Seven frequencies must be defined!", 57.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the defaults first, since the case before may have been a successful import
        // that replaced them.
        ResetStiLevels();
        messages.shown.clear();
        EXPECT_EQ(ImportSpeechLevelsFrom(Write("levels.txt", c.content)), c.ok);
        EXPECT_EQ(GetStiSpeechLevel()[0], c.firstSpeech);
        if (c.ok) {
            EXPECT_TRUE(messages.shown.empty());
            // Index 6 is 8000 Hz, the last line needed. A ratio of 70 shows that the read went
            // through all seven bands.
            EXPECT_EQ(GetStiSnr()[6], 70.0f);
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0], c.message);
            // The last ratio is still the default 10, so a refusal late in the file, as with six
            // bands, has not stored the bands read up to then.
            EXPECT_EQ(GetStiSnr()[6], 10.0f);
        }
    }
    messages.shown.clear();
    const std::string missing = (folder / "none.txt").string();
    EXPECT_FALSE(ImportSpeechLevelsFrom(missing));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open file: " + missing});
}

TEST_F(LevelFiles, ReportIsWrittenByteForByte) {
    // The text ends without a line end and contains CR LF pairs. The writer must add nothing and
    // convert nothing; a file in text mode on Windows would turn each CR LF into CR CR LF.
    const std::string report = "      SPEECH TRANSMISSION INDEX\r\nline\r\n\r\nSTI = 0.50";
    const std::string path = (folder / "report.txt").string();
    ASSERT_TRUE(SaveReportTo(path, report));
    EXPECT_EQ(ReadWholeFile(path), report);
    // The folders "no" and "such" don't exist, so creating the file fails. The single message
    // expected below also shows that the successful save before it showed none.
    EXPECT_FALSE(SaveReportTo((folder / "no" / "such" / "report.txt").string(), report));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
}

TEST_F(LevelFiles, OsnRoundTripIsByteForByte) {
    CStiOctSplData d = SampleRecord();
    const std::string path = (folder / "levels.osn").string();
    ASSERT_TRUE(d.Save(path));
    EXPECT_EQ(d.fileName, path);
    const std::string bytes = ReadWholeFile(path);
    // The size is a header of 52 bytes and three tables of ten doubles: 52 + 3 * 80 = 292.
    // Frequencies start at 52, signal levels at 132 and noise levels at 212.
    ASSERT_EQ(bytes.size(), 292u);
    // The length 4 is given because the signature ends in a zero byte, at which the constructor
    // without a length would stop.
    EXPECT_EQ(bytes.substr(0, 4), std::string("OSN\0", 4));
    std::int32_t version, count, weight;
    double levelA, frequency5;
    // The fields are copied out because the doubles start at offset 12, which is not a multiple of
    // 8; reading them through a cast pointer would be a misaligned access.
    std::memcpy(&version, bytes.data() + 4, 4);
    std::memcpy(&count, bytes.data() + 8, 4);
    std::memcpy(&levelA, bytes.data() + 12, 8);
    std::memcpy(&weight, bytes.data() + 36, 4);
    std::memcpy(&frequency5, bytes.data() + 52 + 8 * 5, 8);
    EXPECT_EQ(version, 256);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(levelA, 72.126);
    EXPECT_EQ(weight, 'A');
    EXPECT_EQ(frequency5, 1000.0);

    CStiOctSplData loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.fileName, path);
    const std::string again = (folder / "again.osn").string();
    ASSERT_TRUE(loaded.Save(again));
    // Comparing whole files also covers the fields not checked one by one. As the two were saved
    // under different names, it shows too that the path is not stored in the file.
    EXPECT_EQ(ReadWholeFile(again), bytes);
    EXPECT_EQ(loaded.noiseLevel[9], -200.0);
    EXPECT_EQ(loaded.signalIncludesNoise, 1);
    EXPECT_EQ(loaded.intgTime, 12.5);
}

TEST_F(LevelFiles, OsnRefusalsLeaveTheRecordUnchanged) {
    const std::string path = (folder / "good.osn").string();
    CStiOctSplData source = SampleRecord();
    ASSERT_TRUE(source.Save(path));
    const std::string good = ReadWholeFile(path);
    // Returns a copy of the good file with one 32-bit word replaced, so each bad file differs from
    // it in that word alone and the refusal can be put down to it.
    auto withWord = [&good](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        PutLe32(bytes, at, value);
        return bytes;
    };
    std::string nan = good;
    const double notANumber = std::nan("");
    // Offset 52 + 80 + 8 * 3 = 156 is the signal level of band 3, past the frequency table.
    std::memcpy(&nan[52 + 80 + 8 * 3], &notANumber, 8);
    std::string zeroFrequency = good;
    const double zero = 0;
    // Sets the first frequency, 31.5 Hz in the good file, to 0.
    std::memcpy(&zeroFrequency[52], &zero, 8);
    // Ls+n 5000 dB and Ln 4000 dB in one band: finite, but their powers overflow.
    std::string absurd = good;
    // The power of a level L is 10^(L/10), so these give 10^500 and 10^400, while a double ends
    // near 1.8 * 10^308. A test for finite levels alone would accept both.
    const double lsn = 5000, ln = 4000;
    std::memcpy(&absurd[52 + 80 + 8 * 4], &lsn, 8);
    std::memcpy(&absurd[52 + 160 + 8 * 4], &ln, 8);
    std::string absurdTotal = good;
    // 1e300 is finite as a double but far above the largest float, about 3.4e38, so this total too
    // needs a bound and not just a test for a finite value.
    const double beyondFloat = 1e300;
    std::memcpy(&absurdTotal[12], &beyondFloat, 8);
    std::string zeroTime = good;
    std::memcpy(&zeroTime[28], &zero, 8);
    std::string badSignature = good;
    // Only the fourth byte is changed, so a reader that compared just the three letters would
    // accept this file.
    badSignature[3] = 'X';
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // A vector and not an array, because one case for each shorter length of the good file is
    // appended below. A cut inside the first 4 bytes is reported as a bad signature, a later one
    // as an unexpected end.
    std::vector<Case> cases = {
        {"signature OSN with a byte other than 0", badSignature, "Bad .osn file signature"},
        {"newer version", withWord(4, 257), "Wrong .osn file version"},
        {"band count 11", withWord(8, 11), "Bad .osn file band count"},
        {"band count 9", withWord(8, 9), "Bad .osn file band count"},
        {"band count -1", withWord(8, 0xFFFFFFFFu), "Bad .osn file band count"},
        {"a level that is not a number", nan, "Bad .osn file data"},
        {"a frequency of 0", zeroFrequency, "Bad .osn file data"},
        {"Ls+n 5000 dB and Ln 4000 dB in one band", absurd, "Bad .osn file data"},
        {"an A-weighted level beyond float range", absurdTotal, "Bad .osn file data"},
        {"an integration time of 0", zeroTime, "Bad .osn file data"},
    };
    // Every truncation: the signature, then the rest.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"truncated", good.substr(0, cut), cut < 4 ? "Bad .osn file signature" : "Unexpected end of .osn file"});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        CStiOctSplData record;
        // Marks the record before loading. The good file has 65.75 in this band and 50.5 as its
        // first noise level, so a reader that stored values before it had checked the whole file
        // would change the 42 or the 0 tested below.
        record.signalLevel[3] = 42;
        record.fileName = "kept.osn";
        messages.shown.clear();
        EXPECT_FALSE(record.Load(Write("bad.osn", c.bytes)));
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(record.signalLevel[3], 42.0);
        EXPECT_EQ(record.noiseLevel[0], 0.0);
        EXPECT_EQ(record.fileName, "kept.osn");
    }

    CStiOctSplData older;
    EXPECT_TRUE(older.Load(Write("v255.osn", withWord(4, 255))));  // an older version loads
    // Drops the messages collected so far, so the comparison below sees just the one for the
    // missing file.
    messages.shown.clear();
    EXPECT_FALSE(older.Load((folder / "missing.osn").string()));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});
}

// Loads damaged copies of valid files. A refused file must leave the record as it was; an accepted
// one must hold values that the export, the graph and the hand-over to the STI arrays can work
// with, so these are run on it and their texts are returned in the outcome.
TEST(OsnMutationSweep, AcceptedFilesGiveUsableRecords) {
    TempFolder folder;
    RecordingMessages quiet;
    CStiOctSplData source = SampleRecord();
    const std::string seedPath = (folder / "seed.osn").string();
    ASSERT_TRUE(source.Save(seedPath));
    // The second seed leaves all but one level at its default, so the flags and the integration
    // time differ from those of the sample record as far as their defaults do.
    CStiOctSplData speechOnly;
    speechOnly.signalLevel[0] = 60;
    ASSERT_TRUE(speechOnly.Save((folder / "seed2.osn").string()));
    ReaderCase reader;
    reader.name = ".osn";
    reader.seeds = {ReadWholeFile(seedPath), ReadWholeFile(folder / "seed2.osn")};
    // The frequency table begins at byte 52; the bytes before it are the signature, version, band
    // count, totals, time and flags.
    reader.headerBytes = 52;
    reader.read = [&folder](const std::string& bytes) {
        const std::filesystem::path path = folder / "mutated.osn";
        WriteWholeFile(path, bytes);
        CStiOctSplData record;
        // A mark for refusals: the sample record's file has 67.25 in this band, so 33 survives
        // only if the load wrote nothing here.
        record.signalLevel[2] = 33;
        ReadOutcome outcome;
        outcome.accepted = record.Load(path.string());
        if (!outcome.accepted) {
            // "Untitled.osn" is the name of a record that has never been loaded or saved, so the
            // refusal must not have set the name either.
            if (record.signalLevel[2] != 33 || record.fileName != "Untitled.osn") outcome.problem = "refusal changed the record";
            return outcome;
        }
        if (record.bandCount != kStiOctBands) outcome.problem = "band count";
        // The frequency test is written as a negated comparison because a NaN fails each
        // comparison and is caught that way; infinity is larger than 0 and needs its own test.
        for (int i = 0; i < kStiOctBands; ++i)
            if (!(record.bandFreq[i] > 0) || !std::isfinite(record.bandFreq[i]) || !std::isfinite(record.signalLevel[i]) ||
                !std::isfinite(record.noiseLevel[i]))
                outcome.problem = "value the meter cannot use";
        // Downstream: the text export, the graph and the hand-over to the STI windows.
        outcome.texts = StiOctSplExportLines(record);
        // The graph is given the record's address, so the record has to outlive it. It does, being
        // declared first and therefore destroyed last.
        StiOctSplGraphModel graph;
        graph.Attach(&record);
        AppendGraphTexts(graph, &outcome.texts);
        StiOctSplMeter meter;
        meter.data = record;
        outcome.texts.push_back(meter.LevelText(record.signalLevelA) + " " + meter.LevelText(record.noiseLevelA));
        // This writes the process-wide arrays that are read back just below, so the texts describe
        // this record and not an earlier one.
        meter.HandOverToSti();
        std::string handedOver;
        for (int j = 0; j < kStiBandCount; ++j)
            handedOver += std::to_string(GetStiSpeechLevel()[j]) + " " + std::to_string(GetStiNoiseLevel()[j]) + " " +
                          std::to_string(GetStiSnr()[j]) + " ";
        outcome.texts.push_back(handedOver + std::to_string(GetRastiSnr()[0]) + " " + std::to_string(GetRastiSnr()[1]));
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader);
    ResetStiLevels();  // the hand-over wrote the process-wide STI levels
}

// Checks that a damaged text file is either refused without touching the speech levels or accepted
// with values inside the reader's bounds.
TEST(SpeechLevelsMutationSweep, RefusalsLeaveTheArrays) {
    TempFolder folder;
    RecordingMessages quiet;
    ResetStiLevels();
    // The first seed is the export of the default levels, in the writer's own layout. The second
    // is typed by hand and mixes commas, blanks and tabs, which the reader accepts too.
    ASSERT_TRUE(ExportSpeechLevelsTo((folder / "seed.txt").string()));
    ReaderCase reader;
    reader.name = "speech levels";
    reader.seeds = {ReadWholeFile(folder / "seed.txt"),
                    "125, 60.5, 12\n250 61 11\n500\t62\t10\n1000 63 9\n2000 64 8\n4000 65 7\n8000 66 6\n"};
    reader.headerBytes = 40;
    reader.read = [&folder](const std::string& bytes) {
        const std::filesystem::path path = folder / "mutated.txt";
        WriteWholeFile(path, bytes);
        ResetStiLevels();
        // Set after the reset, which would overwrite it. A refused import must leave this -1 at
        // 1000 Hz; the default alone would not show an import that had reset the array before
        // failing.
        GetStiSpeechLevel()[3] = -1;
        ReadOutcome outcome;
        outcome.accepted = ImportSpeechLevelsFrom(path.string());
        if (!outcome.accepted && GetStiSpeechLevel()[3] != -1) outcome.problem = "refusal changed the levels";
        // The bounds are checked for accepted files only. They are written as negated comparisons
        // so that a NaN, which satisfies no comparison, is reported as well.
        for (int k = 0; outcome.accepted && k < 7; ++k)
            if (!(std::fabs(GetStiSpeechLevel()[k]) <= 1000) || !(std::fabs(GetStiSnr()[k]) <= 2000))
                outcome.problem = "a level beyond 1000 dB or a ratio beyond 2000 dB";
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader);
    // The last accepted file may have left its levels in the process-wide arrays, and this test
    // has no fixture to reset them.
    ResetStiLevels();
}

TEST_F(LevelFiles, TenOctaveReaderCases) {
    const double* nominal = kStiOctNominalFrequencies;
    // Writes count lines from band startBand on, so the sum of the two must not pass 10. Band i
    // gets the level 40 + i and ".2": band 0 reads 40.2 and band 9 reads 49.2. Even bands have a
    // blank after the frequency and odd ones a comma, so both separators are met in one file.
    auto dataLines = [](int count, int startBand = 0) {
        std::string text;
        const char* frequencies[] = {"31.5", "63", "125", "250", "500", "1000", "2000", "4000", "8000", "16000"};
        for (int i = startBand; i < startBand + count; ++i)
            text += std::string(frequencies[i]) + (i % 2 ? ", " : " ") + std::to_string(40 + i) + ".2\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string content;
        int result;
        const char* message;
    };
    // Here each data line must have the next nominal frequency exactly: 63.001 or a second 31.5 is
    // refused, where the speech-level reader takes 125.5 for 125 and passes over other bands. A
    // heading is allowed before the data. The bound of 1000 dB is itself accepted, so -1000 passes
    // and 1000.01 does not.
    const Case cases[] = {
        {"heading of words, then ten lines", "Frequency Level\n" + dataLines(10), 1, nullptr},
        {"lines after the tenth are not read", dataLines(10) + "31.5 x\n", 1, nullptr},
        {"CR LF, tabs and leading commas", ",\t31.5\t40.2\r\n" + dataLines(9, 1), 1, nullptr},
        {"31.5 twice", "31.5 40.2\n31.5 41.2\n" + dataLines(8, 2), 0, "Not valid frequency in line 2"},
        {"nine data lines", "# noise\n" + dataLines(9), 0, "Ten frequencies must be defined!"},
        {"level missing", "31.5\n", 0, "Lexical error in line 1!"},
        {"frequency as a word after the first", dataLines(2) + "125 abc\n", 0, "Lexical error in line 3!"},
        {"a near-integer frequency is not the band", "31.5 1\n63.001 2\n", 0, "Not valid frequency in line 2"},
        {"a level beyond the .osn bound", dataLines(3) + "250 1e11\n", 0, "Lexical error in line 4!"},
        {"a level at the bound", dataLines(3) + "250 -1000\n" + dataLines(6, 4), 1, nullptr},
        {"a level just beyond the bound", dataLines(3) + "250 1000.01\n", 0, "Lexical error in line 4!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // Cleared for each case, so the levels checked after a success can't come from the case
        // before.
        double out[10] = {};
        EXPECT_EQ(ReadTenOctaveLevels(Write("noise.txt", c.content), nominal, out, 10, 1), c.result);
        if (c.result) {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_DOUBLE_EQ(out[0], 40.2);
            EXPECT_DOUBLE_EQ(out[9], 49.2);
        } else {
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        }
    }
    messages.shown.clear();
    double out[10];
    EXPECT_EQ(ReadTenOctaveLevels("", nominal, out, 10, 1), 0);  // an empty path fails silently
    // The last argument decides whether a failure is shown. With 0 the missing file just returns
    // 0, and the same call with 1 below shows the message.
    EXPECT_EQ(ReadTenOctaveLevels((folder / "none.txt").string(), nominal, out, 10, 0), 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ReadTenOctaveLevels((folder / "none.txt").string(), nominal, out, 10, 1), 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open file: " + (folder / "none.txt").string()});
}

TEST_F(LevelFiles, TextFilesUseThePointInACommaDecimalLocale) {
    ScopedCommaLocale comma;
    // The test needs a locale with a decimal comma to mean anything, so it is skipped, not failed,
    // where there is none.
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale could be built";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is really in force
    // 61.25 has two decimals and is exact as a float, so it comes back equal after being written
    // and read.
    GetStiSpeechLevel()[0] = 61.25f;
    const std::string path = (folder / "levels.txt").string();
    ASSERT_TRUE(ExportSpeechLevelsTo(path));
    // If the writer followed the locale, this line would have "61,25"; the reader takes commas as
    // separators and would then see 61 and 25 as two numbers.
    EXPECT_NE(ReadWholeFile(path).find("      125    61.25    10.00\r\n"), std::string::npos);
    ResetStiLevels();
    ASSERT_TRUE(ImportSpeechLevelsFrom(path));
    EXPECT_EQ(GetStiSpeechLevel()[0], 61.25f);

    double out[10];
    std::string noise;
    // The frequency goes through int because std::to_string of a double follows the C locale and
    // would write a comma here. 31.5 becomes "31" and ".5"; the comparison with it is exact, as
    // 31.5 has an exact binary form.
    for (double f : kStiOctNominalFrequencies) noise += std::to_string(int(f)) + (f == 31.5 ? ".5" : "") + " 40.5\n";
    EXPECT_EQ(ReadTenOctaveLevels(Write("noise.txt", noise), kStiOctNominalFrequencies, out, 10, 1), 1);
    EXPECT_EQ(out[0], 40.5);

    const std::vector<std::string> lines = StiOctSplExportLines(SampleRecord());
    EXPECT_EQ(lines[0], "LeqA(speech+noise) =   72.13dB");
}

TEST(SpeechFromSpeechPlusNoise, DerivedSpeechLevels) {
    struct Case {
        // The speech is what remains when the noise power is taken from the signal power: 70 and
        // 60 dB give 10 * log10(10^7 - 10^6) = 69.54 dB. With equal levels nothing would remain,
        // so the noise is held 0.01 dB lower and 60 and 60 give 60 - 26.38 = 33.62 dB. For -990 dB
        // the same step would reach -1016.38, and the result stops at -1000.
        double lsn, ln, ls;
    };
    // At the meters' bound the 26.38 dB below the signal are held at -1000 dB.
    for (const Case& c : {Case{70, 60, 69.54}, Case{60, 60, 33.62}, Case{60, 70, 33.62}, Case{80, 40, 80.00},
                          Case{-200, 30, -226.38}, Case{-990, -980, -1000}, Case{-1000, -1000, -1000}})
        EXPECT_NEAR(SpeechFromSpeechPlusNoise(c.lsn, c.ln), c.ls, 0.005) << c.lsn << " " << c.ln;
    // Within 0.01 dB of the signal, or above it, the noise is held 0.01 dB below.
    EXPECT_NEAR(SpeechFromSpeechPlusNoise(60, 61) - 60, 10 * std::log10(1 - std::pow(10, -0.001)), 1e-4);
}

TEST_F(LevelFiles, OsnTextExportOfBothKindsOfSignal) {
    CStiOctSplData d = SampleRecord();
    // Band 2, 125 Hz, gets round levels with a known result: 70 dB with noise less 60 dB of noise
    // leaves 69.54 dB of speech, and the ratio is 69.54 - 60 = 9.54 dB.
    d.signalLevel[2] = 70;
    d.noiseLevel[2] = 60;
    std::vector<std::string> lines = StiOctSplExportLines(d);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "LeqA(speech+noise) =   72.13dB");
    EXPECT_EQ(lines[1], "LeqA(noise) =   55.50dBA");
    EXPECT_EQ(lines[2], "    F(Hz)   Ls(dB)  SNR(dB) Ls+n(dB)   Ln(dB)");
    EXPECT_EQ(lines[5], "    125.0    69.54     9.54    70.00    60.00");
    // A band without noise energy: the speech is the signal, the ratio runs to 200 dB and more.
    EXPECT_EQ(lines[12].substr(0, 18), "  16000.0    56.75");

    // Now the signal is taken as speech alone. Its level is shown unchanged, the ratio is 70 - 60
    // = 10 dB, and the column Ls+n is computed by adding powers: 10 * log10(10^7 + 10^6) = 70.41
    // dB.
    d.signalIncludesNoise = 0;
    lines = StiOctSplExportLines(d);
    EXPECT_EQ(lines[0], "LeqA(speech) =   72.13dB");
    EXPECT_EQ(lines[5], "    125.0    70.00    10.00    70.41    60.00");
    const std::string path = (folder / "oct-Ls-Ln.txt").string();
    ASSERT_TRUE(ExportStiOctSplText(d, path));
    // The first line has 24 characters, so 26 takes in its CR LF as well.
    EXPECT_EQ(ReadWholeFile(path).substr(0, 26), "LeqA(speech) =   72.13dB\r\n");
}

// Checks that a damaged file is either refused or gives ten levels within the reader's bound of
// 1000 dB. The array is local, so there are no process-wide levels to reset.
TEST(TenOctaveMutationSweep, AcceptedFilesGiveFiniteLevels) {
    TempFolder folder;
    RecordingMessages quiet;
    ReaderCase reader;
    reader.name = "ten-octave noise levels";
    reader.seeds = {"Noise\n31.5 40.2\n63 41\n125 42\n250 43\n500 44\n1000 45\n2000 46\n4000 47\n8000 48\n16000 49\n",
                    "31.5,\t50\r\n63, 51\r\n125, 52\r\n250, 53\r\n500, 54\r\n1000, 55\r\n2000, 56\r\n4000, 57\r\n"
                    "8000, 58\r\n16000, 59\r\n"};
    reader.headerBytes = 40;
    reader.read = [&folder](const std::string& bytes) {
        const std::filesystem::path path = folder / "mutated.txt";
        WriteWholeFile(path, bytes);
        double out[10];
        // The fill value lies beyond the bound on purpose: if a file were accepted with a band
        // left unwritten, its 12345 would be reported below.
        std::fill(out, out + 10, 12345.0);
        ReadOutcome outcome;
        outcome.accepted = ReadTenOctaveLevels(path.string(), kStiOctNominalFrequencies, out, 10, 1) == 1;
        // The levels are looked at only after a success. The negated comparison in the loop also
        // catches a NaN.
        for (int i = 0; outcome.accepted && i < 10; ++i)
            if (!(std::fabs(out[i]) <= 1000)) outcome.problem = "a level beyond 1000 dB";
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader);
}
