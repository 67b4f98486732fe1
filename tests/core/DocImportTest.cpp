// Foreign-format imports: the header each format gives, the samples and the note, and
// every refusal of a damaged or hostile file with its message.
#include "PirTestBytes.h"

#include "core/DocImport.h"
#include "core/RtaDocData.h"
#include "core/SampleBuffers.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Runs the importers on fixture files, on copies of them with single fields overwritten at known
// byte offsets, and on short literal texts. The Reader wrappers give the importers one signature,
// so that Import can pass any of them a stream over the bytes together with kPath, the path the
// expected notes quote. Accepted files are checked for header, samples, padding and note; the
// tables of damaged files expect a refusal with exactly one message. The last tests carry a record
// into the document, which needs the global buffers, and check its path, title and channel names.
const std::string kPath = "/data/in/file.ext";

using Reader = std::function<bool(std::istream&, const std::string&, PirFileContents&)>;

const Reader kTim = ImportTimFile;
const Reader kMlssa = ImportMlssaText;
const Reader kWmb = ImportWmbFile;
// Fixes the flag of ImportTimeAmplitudeText so that it fits Reader: true gives an impulse
// response, false a signal record.
const Reader kTimeAmplitudeIr = [](std::istream& in, const std::string& path, PirFileContents& record) {
    return ImportTimeAmplitudeText(in, path, true, record);
};
const Reader kTimeAmplitudeSignal = [](std::istream& in, const std::string& path, PirFileContents& record) {
    return ImportTimeAmplitudeText(in, path, false, record);
};

// Some tests import twice into the same record, so an importer must replace what the former import
// left there, the note included.
bool Import(const Reader& reader, const std::string& bytes, PirFileContents& record) {
    auto in = AsStream(bytes);
    return reader(in, kPath, record);
}

// Sample k of the binary fixtures (see make_import_fixtures.py).
float Ramp(int k) {
    // Multiples of 1/8 are exact in a float, so samples can be compared with ==. Ramp(0) is -0.375
    // and Ramp(3) is 0, so a zero inside the ramp is data, not padding.
    return static_cast<float>(k - 3) / 8.0f;
}

// Copies the bytes because an offset in a packed file header need not be aligned for the type. The
// two bytes must already exist in the string; nothing is appended.
void PutInt16(std::string& bytes, std::size_t offset, std::int16_t value) {
    std::memcpy(bytes.data() + offset, &value, 2);
}

// Takes the file by value, so one good fixture can serve many damaged cases in a table.
std::string WithFloat(std::string bytes, std::size_t offset, float value) {
    PutFloat(bytes, offset, value);
    return bytes;
}

// Builds a block of equal samples to put behind a header. The floats are in the machine's own byte
// order, as with the other helpers here that copy values into a file.
std::string FloatBytes(std::size_t count, float value) {
    std::string bytes(count * sizeof(float), '\0');
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(bytes.data() + i * sizeof(float), &value, sizeof value);
    return bytes;
}

// The fields every import sets the same way.
void ExpectCommonImportFields(const PirHeader& header, const std::string& name) {
    // NumAverages, ExcitationType, InputDevice and RecordKind are left out because they differ
    // between formats; each format's test checks them itself. The name only labels a failure.
    EXPECT_EQ(header.Sensitivity, 1.0f) << name;
    EXPECT_EQ(header.MeasuredFlag, 0) << name;
    EXPECT_EQ(header.DualChFilter, 0) << name;
    EXPECT_EQ(header.Level1, 1.0f) << name;
    EXPECT_EQ(header.Level2, 1.0f) << name;
    EXPECT_EQ(header.ExcitationVariant, 0) << name;
    EXPECT_EQ(header.CursorPos, 0) << name;
    EXPECT_EQ(header.MarkerPos, -1) << name;
}

void ExpectRampThenZeros(const PirFileContents& record, int count, int total) {
    // The sizes are asserted before any element is read. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(record.Header.NumSamples, total);
    ASSERT_EQ(record.Samples.size(), static_cast<std::size_t>(total));
    for (int k = 0; k < count; ++k)
        ASSERT_EQ(record.Samples[static_cast<std::size_t>(k)], Ramp(k)) << k;
    // The rest must be exactly 0: 100 samples padded to 2048 leave 1948 zeros.
    EXPECT_EQ(std::count(record.Samples.begin() + count, record.Samples.end(), 0.0f), total - count);
}

// .tim offsets.
constexpr std::size_t kTimType = 4, kTimPeriod = 6, kTimCount = 10, kTimSamples = 14;

}  // namespace

TEST(TimImport, ShortResponseIsPaddedAndNamedByItsTexts) {
    RecordingMessages messages;
    PirFileContents record;
    ASSERT_TRUE(Import(kTim, PirFixture("import_ir100.tim"), record));
    EXPECT_TRUE(messages.shown.empty());
    const PirHeader& h = record.Header;
    EXPECT_EQ(h.SampleRate, 48000);
    // SampleRate is rounded to a whole number, while SampleRateKHz keeps the rate as the period
    // gives it.
    EXPECT_NEAR(h.SampleRateKHz, 48.00008f, 1e-4f);
    EXPECT_EQ(h.InputDevice, 0);
    EXPECT_EQ(h.RecordKind, kRecordImpulseResponse);
    EXPECT_EQ(h.NumAverages, 10);
    EXPECT_EQ(h.ExcitationType, 12);
    ExpectCommonImportFields(h, "tim");
    ExpectRampThenZeros(record, 100, 2048);
    // The heading and the path come first, then the two texts of the file, each on a line of its
    // own.
    EXPECT_EQ(record.Note, "Imported MLSSA .tim file:\r\n" + kPath + "\r\nWoofer near field\r\ngated 5 ms");
}

TEST(TimImport, TimeRecordWithoutTextsHasNoNote) {
    RecordingMessages messages;
    PirFileContents record;
    ASSERT_TRUE(Import(kTim, PirFixture("import_signal64.tim"), record));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(record.Header.RecordKind, kRecordSignal);
    EXPECT_EQ(record.Header.SampleRate, 44100); // 1 / 0.0226757 ms = 44100.07 Hz, rounded
    ExpectRampThenZeros(record, 64, 2048);
    // Without texts even the heading and the path are left out.
    EXPECT_EQ(record.Note, "");

    // Only the second text: it is the whole note.
    std::string bytes = PirFixture("import_signal64.tim") + std::string(80, '\0') + "only the text";
    // The 80 zero bytes take the place of an empty first text. It must neither stop the second
    // text from being read nor bring in the heading and the path.
    ASSERT_TRUE(Import(kTim, bytes, record));
    EXPECT_EQ(record.Note, "only the text");
}

TEST(TimImport, DataTypesAndTheUnknownTypeWarning) {
    struct Case { std::int16_t type; int kind; std::size_t messages; };
    // Types 0, 1 and 2 are known. Any other value, a negative one included, is read as an impulse
    // response and adds one message.
    for (Case c : {Case{0, kRecordSignal, 0}, Case{1, kRecordImpulseResponse, 0}, Case{2, kRecordImpulseResponse, 0},
                   Case{7, kRecordImpulseResponse, 1}, Case{-1, kRecordImpulseResponse, 1}}) {
        RecordingMessages messages;
        std::string bytes = PirFixture("import_ir100.tim");
        // The type field is two bytes wide. A four-byte write at offset 4 would also destroy the
        // first half of the period, which starts at offset 6.
        PutInt16(bytes, kTimType, c.type);
        PirFileContents record;
        // An unknown type does not fail the import, although its message starts with "Error".
        ASSERT_TRUE(Import(kTim, bytes, record)) << c.type;
        EXPECT_EQ(record.Header.RecordKind, c.kind) << c.type;
        ASSERT_EQ(messages.shown.size(), c.messages) << c.type;
        if (c.messages) {
            EXPECT_EQ(messages.shown[0], "Error: .TIM file contains unknown type of response data!");
        }
    }
}

TEST(TimImport, RefusesDamagedFiles) {
    const std::string good = PirFixture("import_ir100.tim");
    struct Case { const char* name; std::string bytes; const char* message; };
    // The period is in milliseconds, so 2.0 means 0.5 kHz and 0.004 means 250 kHz. A period of -0
    // compares equal to 0 and gets the same message, while NaN equals nothing and has to fail the
    // rate check instead. The truncated file lacks just the last byte of sample 99. A finite
    // sample can be refused too: 2e12 lies beyond the bound for sample values.
    const Case cases[] = {
        {"empty", "", "Error: Not valid .TIM file!"},
        {"short header", Truncated(good, 12), "Error: Not valid .TIM file!"},
        {"signature", Patched(good, 0, 0x0000ABCD), "Error: Not valid .TIM file!"},
        {"period 0", WithFloat(good, kTimPeriod, 0.0f), "Error: .TIM file does not contain valid data!"},
        {"period -0", WithFloat(good, kTimPeriod, -0.0f), "Error: .TIM file does not contain valid data!"},
        {"0.5 kHz", WithFloat(good, kTimPeriod, 2.0f), "Error: .TIM file sample rate problem!"},
        {"250 kHz", WithFloat(good, kTimPeriod, 0.004f), "Error: .TIM file sample rate problem!"},
        {"negative period", WithFloat(good, kTimPeriod, -0.02f), "Error: .TIM file sample rate problem!"},
        {"NaN period", WithFloat(good, kTimPeriod, std::numeric_limits<float>::quiet_NaN()),
         "Error: .TIM file sample rate problem!"},
        {"63 samples", Patched(good, kTimCount, 63), "Error: .TIM file has to contain at least 64 samples!"},
        {"negative count", Patched(good, kTimCount, -100), "Error: .TIM file has to contain at least 64 samples!"},
        {"524,289 samples", Patched(good, kTimCount, kPirMaxSamples + 1),
         "Error: Unaceptable number of samples in .TIM file!"},
        {"huge count", Patched(good, kTimCount, std::numeric_limits<std::int32_t>::max()),
         "Error: Unaceptable number of samples in .TIM file!"},
        {"count beyond the data", Patched(good, kTimCount, 200), "Bad data read from .tim file"},
        {"truncated samples", Truncated(good, kTimSamples + 4 * 100 - 1), "Bad data read from .tim file"},
        {"NaN sample", WithFloat(good, kTimSamples + 4 * 50, std::numeric_limits<float>::quiet_NaN()),
         "Error: .TIM file does not contain valid data!"},
        {"sample beyond the bound", WithFloat(good, kTimSamples + 4 * 7, 2e12f), "Error: .TIM file does not contain valid data!"},
        {"infinite last sample", WithFloat(good, kTimSamples + 4 * 99, -std::numeric_limits<float>::infinity()),
         "Error: .TIM file does not contain valid data!"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        PirFileContents record;
        EXPECT_FALSE(Import(kTim, c.bytes, record)) << c.name;
        // Comparing the whole list also fails when a second message follows the right one.
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(TimImport, RateLimitsAndTheLargestRecord) {
    // 1 and 200 kHz are the limits; 524,288 samples is the most a record holds.
    struct Case { float periodMs; int rate; };
    // Both limits are accepted. As a float, 0.005 is a hair below its decimal value, so its exact
    // reciprocal lies a hair above 200 kHz, yet it must pass.
    for (Case c : {Case{1.0f, 1000}, Case{0.005f, 200000}}) {
        PirFileContents record;
        ASSERT_TRUE(Import(kTim, WithFloat(PirFixture("import_ir100.tim"), kTimPeriod, c.periodMs), record));
        EXPECT_EQ(record.Header.SampleRate, c.rate);
    }
    // Keeps only the 14 header bytes; the fixture's samples and texts go, which is why the note
    // ends up empty.
    std::string bytes = PirFixture("import_ir100.tim").substr(0, kTimSamples);
    PutInt32(bytes, kTimCount, kPirMaxSamples);
    // The block has to hold as many floats as the count just written, or the read would fail.
    bytes += FloatBytes(kPirMaxSamples, 0.25f);
    PirFileContents record;
    ASSERT_TRUE(Import(kTim, bytes, record));
    EXPECT_EQ(record.Header.NumSamples, kPirMaxSamples);
    EXPECT_EQ(record.Samples.back(), 0.25f);
    EXPECT_EQ(record.Note, "");
}

TEST(MlssaTextImport, ReadsSamplesRateAndFileInformation) {
    RecordingMessages messages;
    PirFileContents record;
    ASSERT_TRUE(Import(kMlssa, PirFixture("import_mlssa.txt"), record));
    EXPECT_TRUE(messages.shown.empty());
    const PirHeader& h = record.Header;
    // 1 / 0.022676 ms = 44.0995 kHz; of the whole rates whose period prints as 0.022676
    // (44099 and 44100), the rounder.
    EXPECT_EQ(h.SampleRate, 44100);
    // The unrounded rate stays here: 1 / 0.022676 = 44.0995, although SampleRate was moved to
    // 44100.
    EXPECT_NEAR(h.SampleRateKHz, 44.0995f, 1e-4f);
    EXPECT_EQ(h.RecordKind, kRecordImpulseResponse);
    EXPECT_EQ(h.NumAverages, 10);
    EXPECT_EQ(h.ExcitationType, 12);
    EXPECT_EQ(h.InputDevice, 0);
    ExpectCommonImportFields(h, "mlssa");
    ASSERT_EQ(h.NumSamples, 2048);
    // The fifth sample of the file is itself 0, so the padding is counted from the sixth on.
    const float expected[] = {0.5f, -0.25f, 1.5e-3f, -7.25e-5f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record.Samples[static_cast<std::size_t>(i)], expected[i]) << i;
    EXPECT_EQ(std::count(record.Samples.begin() + 5, record.Samples.end(), 0.0f), 2048 - 5);
    // The line after the samples is the file information; the one after that is not read.
    EXPECT_EQ(record.Note, "Imported file:\r\n" + kPath + "File info:\r\n Impulse reponse (V/V)");

    // Without a further line there is no file information.
    ASSERT_TRUE(Import(kMlssa, "0\n0.01\n2\n1\n2\n", record));
    // 1000 / 0.01 = 100000 Hz. Two samples are enough for this format, while the .tim reader asks
    // for at least 64.
    EXPECT_EQ(record.Header.SampleRate, 100000);
    EXPECT_EQ(record.Note, "Imported file:\r\n" + kPath);
}

TEST(MlssaTextImport, RefusesDamagedFiles) {
    const char* notMlssa = "This is not MLSSA ASCII IR file. Must start with char 0!";
    const char* badFile = "Error reading MLSSA ASCII IR file";
    const char* wrongCount = "Error: wrong number of data points!";
    struct Case { const char* name; std::string text; const char* message; };
    // Three messages divide the refusals: the first line does not read as 0, the text ends before
    // the announced count, or something that is present cannot be used. The periods are in
    // milliseconds, so 1.001 is 999 Hz and 0.001953125 is 512,000 Hz. A sample of 1e39 does not
    // fit a float; -1e13 does, but lies beyond the bound.
    const Case cases[] = {
        {"empty", "", notMlssa},
        {"first line 1", "1\n0.02\n1\n0.5\n", notMlssa},
        {"first line a word", "zero\n0.02\n1\n0.5\n", notMlssa},
        {"first line blank", "\n0.02\n1\n0.5\n", notMlssa},
        {"no period", "0\n", badFile},
        {"period not a number", "0\nfast\n1\n0.5\n", badFile},
        {"period 0", "0\n0\n1\n0.5\n", badFile},
        {"999 Hz", "0\n1.001\n1\n0.5\n", badFile},
        {"500,025 Hz", "0\n0.0019999\n1\n0.5\n", badFile},
        {"512,000 Hz", "0\n0.001953125\n1\n0.5\n", badFile},
        {"negative period", "0\n-0.02\n1\n0.5\n", badFile},
        {"no count", "0\n0.02\n", badFile},
        {"count 0", "0\n0.02\n0\n", badFile},
        {"negative count", "0\n0.02\n-5\n0.5\n", badFile},
        {"fewer lines than the count", "0\n0.02\n3\n0.5\n0.25\n", wrongCount},
        {"a data line without a number", "0\n0.02\n3\n0.5\nnone\n0.25\n", badFile},
        {"a NaN sample", "0\n0.02\n3\n0.5\nnan\n0.25\n", badFile},
        {"an infinite sample", "0\n0.02\n2\n-inf\n0.25\n", badFile},
        {"a sample beyond float", "0\n0.02\n2\n0.5\n1e39\n", badFile},
        {"a sample beyond the bound", "0\n0.02\n2\n0.5\n-1e13\n", badFile},
        {"period infinite", "0\n1e999\n1\n0.5\n", badFile},
        {"period NaN", "0\nnan\n1\n0.5\n", badFile},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        PirFileContents record;
        EXPECT_FALSE(Import(kMlssa, c.text, record)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(MlssaTextImport, RateLimitsAndCountClamp) {
    PirFileContents record;
    ASSERT_TRUE(Import(kMlssa, "0\n1\n1\n0.5\n", record));
    // 1000 Hz itself is accepted, whereas the 999 Hz of the table above is refused.
    EXPECT_EQ(record.Header.SampleRate, 1000);
    ASSERT_TRUE(Import(kMlssa, "0\n0.00390625\n1\n0.5\n", record)); // 2^-8 ms
    // 1000 / 0.00390625 = 256000, a rate that the .tim reader would refuse, since its limit is 200
    // kHz.
    EXPECT_EQ(record.Header.SampleRate, 256000);

    // A count above the record's size reads 524,288 samples; the next line is file information.
    std::string text = "0\n0.02\n9000000\n";
    // The <= writes one line more than a record holds. That line has the value 524288 % 1000 =
    // 288, which must turn up in the note and not among the samples.
    for (int i = 0; i <= kPirMaxSamples; ++i)
        text += std::to_string(i % 1000) + "\n";
    ASSERT_TRUE(Import(kMlssa, text, record));
    ASSERT_EQ(record.Header.NumSamples, kPirMaxSamples);
    EXPECT_EQ(record.Samples[999], 999.0f);
    EXPECT_EQ(record.Samples.back(), static_cast<float>((kPirMaxSamples - 1) % 1000));
    EXPECT_EQ(record.Note, "Imported file:\r\n" + kPath + "File info:\r\n" + std::to_string(kPirMaxSamples % 1000));
}

TEST(TimeAmplitudeImport, SkipsTextLinesAndReadsTheRateFromTheTimes) {
    const float expected[] = {0.5f, -0.25f, 1.5e-3f, 0.125f, -1.0f};
    struct Case { const Reader* reader; int kind; int excitation; };
    // The same file is read both ways. Of the header, only the kind and ExcitationType depend on
    // the reader.
    for (Case c : {Case{&kTimeAmplitudeIr, kRecordImpulseResponse, 14}, Case{&kTimeAmplitudeSignal, kRecordSignal, 0}}) {
        RecordingMessages messages;
        PirFileContents record;
        ASSERT_TRUE(Import(*c.reader, PirFixture("import_time_amplitude.txt"), record)) << c.kind;
        EXPECT_TRUE(messages.shown.empty());
        const PirHeader& h = record.Header;
        EXPECT_EQ(h.SampleRate, 10000);
        EXPECT_EQ(h.SampleRateKHz, 10.0f);
        EXPECT_EQ(h.RecordKind, c.kind);
        EXPECT_EQ(h.ExcitationType, c.excitation);
        EXPECT_EQ(h.NumAverages, 1);
        EXPECT_EQ(h.InputDevice, 0);
        ExpectCommonImportFields(h, "time-amplitude");
        ASSERT_EQ(h.NumSamples, 2048);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(record.Samples[static_cast<std::size_t>(i)], expected[i]) << i;
        // The five samples of the file are padded to 2048 with zeros.
        EXPECT_EQ(std::count(record.Samples.begin() + 5, record.Samples.end(), 0.0f), 2048 - 5);
        EXPECT_EQ(record.Note, "Imported file:\r\n" + kPath);
    }
}

// The step runs from the first time to the last, wherever the times start.
TEST(TimeAmplitudeImport, RateFromTheSpanOfTheTimes) {
    struct Case { const char* name; std::string text; int rate; };
    // The rate is the number of steps divided by the span: 4 / (0.0009 - 0.0005) = 10000. Dividing
    // by the last time alone would give 4444 Hz. The last two rows come to 44099.88 and 44100.07
    // Hz, and both must be rounded to 44100.
    const Case cases[] = {
        {"from 0.5 ms at 10 kHz", "0.0005 1\n0.0006 2\n0.0007 3\n0.0008 4\n0.0009 5\n", 10000},
        {"from 2 s at 48 kHz", "2 1\n2.0000208333 2\n2.0000416667 3\n", 48000},
        {"from 0 at 10 kHz", "0 1\n0.0001 2\n0.0002 3\n", 10000},
        {"44.1 kHz a hair slow", "0 1\n0.0000226758 2\n", 44100},
        {"44.1 kHz a hair fast", "0 1\n0.0000226757 2\n", 44100},
    };
    for (const Case& c : cases) {
        PirFileContents record;
        ASSERT_TRUE(Import(kTimeAmplitudeIr, c.text, record)) << c.name;
        EXPECT_EQ(record.Header.SampleRate, c.rate) << c.name;
        // The tolerance lets SampleRateKHz hold the unrounded rate; 44.09988 is only 0.00012 away
        // from 44.1.
        EXPECT_NEAR(record.Header.SampleRateKHz, c.rate / 1000.0f, 1e-3f) << c.name;
    }
}

TEST(TimeAmplitudeImport, RefusesUnreadableNumbersAndRatesOutOfRange) {
    const char* outOfRange = "Error reading ASCII file - sample rate out of range!";
    struct Case { const char* name; std::string text; std::string message; };
    const Case cases[] = {
        {"amplitude missing", "0 0.5\n0.0001\n", "Lexical error in line 2!"},
        {"amplitude a word", "Time Amplitude\n0 0.5\n0.0001 high\n", "Lexical error in line 3!"},
        {"time a lone point", "0 0.5\n. 0.25\n", "Lexical error in line 2!"},
        {"no data", "Time Amplitude\n-1 2\n", outOfRange},
        {"one sample", "0 0.5\n", outOfRange},
        {"100 Hz", "0 0.5\n0.01 0.25\n", outOfRange},
        {"1 MHz", "0 0.5\n0.000001 0.25\n", outOfRange},
        {"time going back", "0 0.5\n0.0001 0.25\n0 1\n", outOfRange},
        {"same time twice", "0.001 0.5\n0.001 0.25\n", outOfRange},
        {"times beyond any rate", "1e-300 0.5\n2e-300 0.25\n", outOfRange},
        {"infinite time", "0 0.5\n1e999 0.25\n", outOfRange},
        {"amplitude nan", "0 0.5\n0.0001 nan\n", "Lexical error in line 2!"},
        {"amplitude -inf", "0 -inf\n0.0001 0.25\n", "Lexical error in line 1!"},
        {"amplitude beyond float", "0 0.5\n0.0001 1e39\n0.0002 0\n", "Lexical error in line 2!"},
        {"amplitude beyond the bound", "0 0.5\n0.0001 0\n0.0002 1e13\n", "Lexical error in line 3!"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        PirFileContents record;
        EXPECT_FALSE(Import(kTimeAmplitudeIr, c.text, record)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(TimeAmplitudeImport, LongLinesAreOneLineAndLongFilesStopAtTheRecordSize) {
    // A line longer than 127 characters is one line: its tail is no line of its own.
    std::string text = "0 0.5\n0.0001 0.25 " + std::string(140, 'x') + "\n0.0002 e1\n";
    RecordingMessages messages;
    PirFileContents record;
    EXPECT_FALSE(Import(kTimeAmplitudeIr, text, record));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Lexical error in line 3!"});

    // 524,300 lines at 100 kHz: 524,288 samples, the step taken from the 524,289th line.
    text.clear();
    // std::to_string prints six decimals, just enough for times that are multiples of 0.00001 s. A
    // rate whose step needs more digits, such as 48 kHz, would be distorted here.
    for (int i = 0; i < kPirMaxSamples + 12; ++i)
        text += std::to_string(i * 1e-5) + " " + std::to_string(i % 1000) + "\n";
    ASSERT_TRUE(Import(kTimeAmplitudeIr, text, record));
    EXPECT_EQ(record.Header.NumSamples, kPirMaxSamples);
    EXPECT_EQ(record.Header.SampleRate, 100000);
    // The last sample is 524287 % 1000 = 287. The line after it supplies its time for the step,
    // but its amplitude of 288 is not stored.
    EXPECT_EQ(record.Samples.back(), static_cast<float>((kPirMaxSamples - 1) % 1000));
}

namespace {

// .wmb offsets.
constexpr std::size_t kWmbVersion = 4, kWmbV1Order = 12, kWmbV1Rate = 16, kWmbV1CommentLength = 36;
// These offsets hold for version 3 files, whose samples start at byte 868. Version 4 has a longer
// header, so kWmbV3Samples must not be used on it.
constexpr std::size_t kWmbRate = 180, kWmbCount = 184, kWmbUnit = 241, kWmbV3Samples = 868;

std::string WithUnit(std::string bytes, const std::string& unit) {
    // Clears the 11 bytes first, so that a shorter unit is not followed by the rest of the old
    // one. The copy below has no limit of its own: a longer unit would overwrite the fields behind
    // it.
    std::memset(bytes.data() + kWmbUnit, 0, 11);
    std::memcpy(bytes.data() + kWmbUnit, unit.data(), unit.size());
    return bytes;
}

}  // namespace

TEST(WmbImport, ReadsEachVersionsHeader) {
    struct Case {
        const char* file; int rate; float rateKHz; int count; int averages; int inputDevice; std::string texts;
    };
    // The note has three lines for every version. Version 1 supplies only the middle one, and the
    // other two stay as empty lines. The microphone flag of the version 3 file follows from its
    // unit "Pressure".
    const Case cases[] = {
        {"import_v1.wmb", 44100, 44.1f, 7, 8, 0, "\r\nLiving room, seat 2\r\n\r\n"},
        {"import_v3.wmb", 48000, 48.0f, 10, 16, 1, "Hall\r\nStage left\r\nPressure\r\n"},
        {"import_v4.wmb", 96000, 96.0f, 5, 3, 0, "Box\r\nPort\r\n[V]\r\n"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        PirFileContents record;
        ASSERT_TRUE(Import(kWmb, PirFixture(c.file), record)) << c.file;
        EXPECT_TRUE(messages.shown.empty()) << c.file;
        const PirHeader& h = record.Header;
        EXPECT_EQ(h.SampleRate, c.rate) << c.file;
        EXPECT_EQ(h.SampleRateKHz, c.rateKHz) << c.file;
        EXPECT_EQ(h.NumAverages, c.averages) << c.file;
        EXPECT_EQ(h.InputDevice, c.inputDevice) << c.file;
        EXPECT_EQ(h.RecordKind, kRecordImpulseResponse) << c.file;
        EXPECT_EQ(h.ExcitationType, 12) << c.file;
        ExpectCommonImportFields(h, c.file);
        ExpectRampThenZeros(record, c.count, 2048);
        EXPECT_EQ(record.Note, "Imported WinMLS file:\r\n" + kPath + "\r\n" + c.texts) << c.file;
    }
}

// Every measurement has at least one average; a count of 0 or below is taken as 1.
TEST(WmbImport, AveragesAreAtLeastOne) {
    // The field lies at byte 8 in version 1 and at byte 848 in versions 3 and 4. The stored 1 and
    // 250 show that positive counts pass unchanged.
    constexpr std::size_t kWmbV1Averages = 8, kWmbAverages = 848;
    struct Case { const char* file; std::size_t at; std::int32_t stored; int averages; };
    for (Case c : {Case{"import_v1.wmb", kWmbV1Averages, 0, 1}, Case{"import_v1.wmb", kWmbV1Averages, -3, 1},
                   Case{"import_v3.wmb", kWmbAverages, 0, 1}, Case{"import_v4.wmb", kWmbAverages, INT32_MIN, 1},
                   Case{"import_v4.wmb", kWmbAverages, 1, 1}, Case{"import_v3.wmb", kWmbAverages, 250, 250}}) {
        PirFileContents record;
        ASSERT_TRUE(Import(kWmb, Patched(PirFixture(c.file), c.at, c.stored), record)) << c.file << " " << c.stored;
        EXPECT_EQ(record.Header.NumAverages, c.averages) << c.file << " " << c.stored;
    }
}

TEST(WmbImport, PressureUnitsMeanAMicrophone) {
    struct Case { const char* unit; int inputDevice; };
    // "[P" counts wherever it stands in the unit, as "x[P" shows, and so does "Pres". The match is
    // case-sensitive, so "pressure" is no microphone.
    for (Case c : {Case{"[Pa]", 1}, Case{"Pres", 1}, Case{"x[P", 1}, Case{"pressure", 0}, Case{"[V]", 0}, Case{"", 0}}) {
        PirFileContents record;
        ASSERT_TRUE(Import(kWmb, WithUnit(PirFixture("import_v3.wmb"), c.unit), record)) << c.unit;
        EXPECT_EQ(record.Header.InputDevice, c.inputDevice) << c.unit;
    }
}

TEST(WmbImport, VersionOneOrderGivesTheCountAndLongCommentsAreCut) {
    // A version 1 file stores an order, not a count, and the count is 2^(order - 1) - 1: order 17
    // gives 2^16 - 1 = 65535 samples.
    std::string bytes = Patched(PirFixture("import_v1.wmb"), kWmbV1Order, 17);
    // The fixture ends with its own 7 samples, so only the remaining 65528 are added.
    bytes += FloatBytes(65535 - 7, 0.5f);
    PirFileContents record;
    ASSERT_TRUE(Import(kWmb, bytes, record));
    EXPECT_EQ(record.Header.NumSamples, 65535);
    EXPECT_EQ(record.Samples[6], Ramp(6));
    EXPECT_EQ(record.Samples[65534], 0.5f);

    // A 100-character comment: its first 60 are kept, the samples follow it.
    const std::string comment(100, 'c');
    // Cuts just before the comment length, which lies at byte 36 and is followed by the comment
    // and then the samples.
    bytes = PirFixture("import_v1.wmb").substr(0, kWmbV1CommentLength);
    PutInt32(bytes, kWmbV1Order, 3);
    // The four zero bytes make room for the length that is written below. The samples are found by
    // the stored length of 100 plus the closing zero; a reader that went on after the 60
    // characters it keeps would take comment text for samples.
    bytes += std::string(4, '\0') + comment + '\0' + FloatBytes(3, -2.0f);
    PutInt32(bytes, kWmbV1CommentLength, 100);
    ASSERT_TRUE(Import(kWmb, bytes, record));
    EXPECT_EQ(record.Note, "Imported WinMLS file:\r\n" + kPath + "\r\n\r\n" + std::string(60, 'c') + "\r\n\r\n");
    EXPECT_EQ(record.Samples[2], -2.0f);
    // Order 3 means 2^2 - 1 = 3 samples, so the padding starts at index 3.
    EXPECT_EQ(record.Samples[3], 0.0f);
}

TEST(WmbImport, TooManySamplesWarnAndAreCut) {
    // The header announces 600,000 samples but only 524,288 follow. The import can succeed only if
    // it reads the reduced count.
    std::string bytes = Patched(PirFixture("import_v3.wmb").substr(0, kWmbV3Samples), kWmbCount, 600000);
    bytes += FloatBytes(kPirMaxSamples, 0.75f);
    RecordingMessages messages;
    PirFileContents record;
    ASSERT_TRUE(Import(kWmb, bytes, record));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Warning Number of samples in .WMB file trucated to 256k!"});
    EXPECT_EQ(record.Header.NumSamples, kPirMaxSamples);
    EXPECT_EQ(record.Samples.back(), 0.75f);

    // An order far past any sequence: the warning, then the samples are missing.
    messages.shown.clear();
    // An order of 1000 cannot be turned into a count by an integer shift, so it has to be limited
    // first. The fixture's 7 samples are then far too few, and the second message follows the
    // warning.
    EXPECT_FALSE(Import(kWmb, Patched(PirFixture("import_v1.wmb"), kWmbV1Order, 1000), record));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Warning Number of samples in .WMB file trucated to 256k!",
                                                        "Bad data read from .wmb file"}));
}

TEST(WmbImport, RefusesDamagedFiles) {
    const std::string v1 = PirFixture("import_v1.wmb");
    const std::string v3 = PirFixture("import_v3.wmb");
    const std::string v4 = PirFixture("import_v4.wmb");
    const char* badData = "Bad data read from .wmb file";
    const char* badRate = "Error: .WMB file sample rate problem!";
    const char* badVersion = "Error: Illegal version of .WMB file.";
    std::string magic = v3;
    // Byte 3 is the last one before the version field, so the whole signature has to be compared.
    magic[3] = 'X';
    struct Case { const char* name; std::string bytes; const char* message; };
    // A file that ends inside the version field counts as unsigned, while one that ends later in
    // its header gives the message for bad data. In version 1, order 1 means 2^0 - 1 = 0 samples,
    // and order 5 asks for 15 where 7 are stored. The largest comment length must be refused
    // without overflowing the position computed from it. A rate of 1e12 does not fit an integer,
    // so it must fail before it is converted.
    const Case cases[] = {
        {"empty", "", "Error: Not signed as .WMB file!"},
        {"magic", magic, "Error: Not signed as .WMB file!"},
        {"version 0", Patched(v3, kWmbVersion, 0), badVersion},
        {"version 2", Patched(v3, kWmbVersion, 2), badVersion},
        {"version 5", Patched(v3, kWmbVersion, 5), badVersion},
        {"no version", Truncated(v3, 6), "Error: Not signed as .WMB file!"},
        {"short v1 header", Truncated(v1, 30), badData},
        {"short v3 header", Truncated(v3, 600), badData},
        {"short v4 header", Truncated(v4, 900), badData},
        {"v1 order 1", Patched(v1, kWmbV1Order, 1), badData},
        {"v1 negative order", Patched(v1, kWmbV1Order, -4), badData},
        {"v1 order 5, 7 samples", Patched(v1, kWmbV1Order, 5), badData},
        {"v1 negative comment", Patched(v1, kWmbV1CommentLength, -1), badData},
        {"v1 comment past the end", Patched(v1, kWmbV1CommentLength, std::numeric_limits<std::int32_t>::max()), badData},
        {"v1 rate 0", Patched(v1, kWmbV1Rate, 0), badRate},
        {"v3 count 0", Patched(v3, kWmbCount, 0), badData},
        {"v3 negative count", Patched(v3, kWmbCount, -10), badData},
        {"v3 count beyond the data", Patched(v3, kWmbCount, 11), badData},
        {"v3 truncated samples", Truncated(v3, v3.size() - 1), badData},
        {"v3 rate 0", WithFloat(v3, kWmbRate, 0.0f), badRate},
        {"v3 negative rate", WithFloat(v3, kWmbRate, -48000.0f), badRate},
        {"v3 rate NaN", WithFloat(v3, kWmbRate, std::numeric_limits<float>::quiet_NaN()), badRate},
        {"v3 rate huge", WithFloat(v3, kWmbRate, 1e12f), badRate},
        {"v3 NaN sample", WithFloat(v3, kWmbV3Samples + 4 * 2, std::numeric_limits<float>::quiet_NaN()), badData},
        {"v1 infinite sample", WithFloat(v1, v1.size() - 4, std::numeric_limits<float>::infinity()), badData},
        {"v3 sample beyond the bound", WithFloat(v3, kWmbV3Samples + 4 * 5, -1e20f), badData},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        PirFileContents record;
        EXPECT_FALSE(Import(kWmb, c.bytes, record)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(ImportToDocument, CommitReplacesRecordHeaderAndNote) {
    // The buffers belong to the whole process and may already exist from an earlier test, so they
    // are allocated only if needed, and before the document is used.
    ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
    RtaDocData doc;
    // Fills the document with other content first; otherwise a commit that left old samples or
    // fields in place would go unnoticed.
    FillWithPreviousState(doc);
    PirFileContents record;
    ASSERT_TRUE(Import(kTim, PirFixture("import_ir100.tim"), record));
    CommitImport(doc, record);
    // Compares the headers byte by byte, so fields that no other check names must match as well.
    EXPECT_EQ(std::memcmp(&doc.Header, &record.Header, sizeof(PirHeader)), 0);
    EXPECT_EQ(doc.Samples[99], Ramp(99));
    // Nothing of the previous record survives past the import.
    EXPECT_EQ(std::count(doc.Samples + 100, doc.Samples + kPirMaxSamples, 0.0f), kPirMaxSamples - 100);
    EXPECT_EQ(doc.Note, record.Note);
}

TEST(ImportToDocument, DocumentPathAndTitle) {
    struct Case { const char* file; const char* path; const char* title; };
    // The extension is replaced whatever its case, and the directory is kept, relative or missing
    // as it may be. The title is the file name of the new .pir path, not of the imported file.
    for (Case c : {Case{"/home/a/hall.tim", "/home/a/hall.pir", "hall.pir"},
                   Case{"/home/a/hall.WAV", "/home/a/hall.pir", "hall.pir"},
                   Case{"rel/x.wmb", "rel/x.pir", "x.pir"},
                   Case{"room.txt", "room.pir", "room.pir"}}) {
        EXPECT_EQ(ImportedDocumentPath(c.file), c.path) << c.file;
        EXPECT_EQ(ImportedDocumentTitle(c.path), c.title) << c.file;
    }
}

TEST(ImportChannelChoice, ItemsForTheChannelCount) {
    using Items = std::vector<std::string>;
    // An item's place in the list is its channel index. A single channel has no number, the first
    // two of several carry a side, and from the third on only the index remains.
    EXPECT_EQ(ImportChannelItems(1), Items{"Mono"});
    EXPECT_EQ(ImportChannelItems(2), (Items{"0-Left", "1-Right"}));
    EXPECT_EQ(ImportChannelItems(6), (Items{"0-Left", "1-Right", "2", "3", "4", "5"}));
}
