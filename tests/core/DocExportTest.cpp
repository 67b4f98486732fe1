// Table exports of the record: exact layouts, round trips through the matching imports,
// the proposed file names and the scaling of WAV exports.
#include "PirTestBytes.h"

#include "core/DocExport.h"
#include "core/DocImport.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace {

// Compares small records made from kThree with their complete expected text, then writes longer
// signals and reads them back through the importers. Record supplies only the header; the samples
// reach a writer as a bare pointer, so the count given here decides how many values are read from
// the array. Its sensitivity of 12.5 is what the expected microphone lines print. File names and
// the scaling of 16-bit WAV samples are checked from case tables.
PirHeader Record(int sampleRate, int count, int kind, bool microphone) {
    PirHeader header = NewDocumentHeader(sampleRate, microphone, 12.5f);
    header.NumSamples = count;
    header.RecordKind = kind;
    return header;
}

// Splits at "\r\n" only, so a bare "\n" stays inside its line and makes the comparison fail. Empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    // An unterminated last line is not in the result; this check reports it instead of letting it
    // vanish.
    EXPECT_EQ(from, text.size()) << "text after the last line end";
    return lines;
}

using Lines_ = std::vector<std::string>;

// The values are exact in binary, so the printed digits are exact too. A header with a count of 1
// or 2 uses just the front of the array.
const float kThree[] = {0.5f, -0.25f, 1.0f};

}  // namespace

TEST(TextExport, LayoutOfVoltageAndMicrophoneRecords) {
    std::ostringstream voltage;
    // The times are k / rate: 1 / 48000 = 2.083333E-05 and 2 / 48000 = 4.166667E-05. A voltage
    // record has no sensitivity line.
    ASSERT_TRUE(WriteTextExport(voltage, Record(48000, 3, kRecordImpulseResponse, false), kThree));
    // The parentheses around Lines_{...} keep the macro from splitting its argument at the commas
    // inside the braces.
    EXPECT_EQ(Lines(voltage.str()), (Lines_{"Impulse reponse", "Numpoints = 3", "SamplingRate = 48000 Hz",
                                            "Time(s)       Amplitude(V)",
                                            "0.000000E+00   5.000000E-01",
                                            "2.083333E-05   -2.500000E-01",
                                            "4.166667E-05   1.000000E+00"}));
    std::ostringstream mic;
    ASSERT_TRUE(WriteTextExport(mic, Record(44100, 1, kRecordSignal, true), kThree));
    EXPECT_EQ(Lines(mic.str()), (Lines_{"Signal record", "Numpoints = 1", "SamplingRate = 44100 Hz",
                                        "Mic sensitivity = 12.500000 mV/Pa", "Time(s)       Amplitude(V)",
                                        "0.000000E+00   5.000000E-01"}));
}

TEST(CsvExport, LayoutAndLocalisationOfAllButTheFirstLine) {
    std::ostringstream plain;
    ASSERT_TRUE(WriteCsvExport(plain, Record(2000, 2, kRecordImpulseResponse, true), kThree, nullptr));
    EXPECT_EQ(Lines(plain.str()), (Lines_{"Impulse reponse", "Numpoints,  2", "SamplingRate(Hz), 2000",
                                          "Mic-sensitivity(mV/Pa), 12.500000", "Time(s), Amplitude(V)",
                                          "0.000000E+00, 5.000000E-01", "5.000000E-04, -2.500000E-01"}));
    // The first line is never handed to the localiser; every other line is.
    std::ostringstream marked;
    // The mark goes in front of the line, so a line localised twice would show as "##".
    ASSERT_TRUE(WriteCsvExport(marked, Record(2000, 1, kRecordSignal, false), kThree,
                               [](std::string& line) { line.insert(0, "#"); }));
    EXPECT_EQ(Lines(marked.str()), (Lines_{"Signal record", "#Numpoints,  1", "#SamplingRate(Hz), 2000",
                                           "#Time(s), Amplitude(V)", "#0.000000E+00, 5.000000E-01"}));
}

TEST(MlssaTextExport, LayoutEndsWithKindAndSensitivity) {
    std::ostringstream mic;
    // The second line is the sample period in milliseconds, 1000 / 48000 = 0.020833, followed by
    // the count. The unit after the kind depends on the record: V/V for an impulse response, V for
    // a signal.
    ASSERT_TRUE(WriteMlssaTextExport(mic, Record(48000, 3, kRecordImpulseResponse, true), kThree));
    EXPECT_EQ(Lines(mic.str()), (Lines_{" 0", " 0.020833", " 3", " 5.000000E-01", " -2.500000E-01",
                                        " 1.000000E+00", " Impulse reponse (V/V)",
                                        "Mic sensitivity = 12.500000 mV/Pa"}));
    std::ostringstream voltage;
    ASSERT_TRUE(WriteMlssaTextExport(voltage, Record(44100, 1, kRecordSignal, false), kThree));
    EXPECT_EQ(Lines(voltage.str()), (Lines_{" 0", " 0.022676", " 1", " 5.000000E-01", " Signal record (V)"}));
}

TEST(TableExports, RefuseRecordsWithoutSamplesOrRate) {
    // A count of kPirMaxSamples + 1 comes with an array of three values, so the refusal has to
    // happen before any sample is read.
    for (PirHeader header : {Record(48000, 0, 1, false), Record(48000, kPirMaxSamples + 1, 1, false),
                             Record(0, 3, 1, false), Record(-48000, 3, 1, false)}) {
        std::ostringstream text, csv, mlssa;
        EXPECT_FALSE(WriteTextExport(text, header, kThree));
        EXPECT_FALSE(WriteCsvExport(csv, header, kThree, nullptr));
        EXPECT_FALSE(WriteMlssaTextExport(mlssa, header, kThree));
        // A refused export leaves the stream untouched, without even a heading.
        EXPECT_TRUE(text.str().empty() && csv.str().empty() && mlssa.str().empty());
    }
}

namespace {

// A record with values over several decades and both signs.
std::vector<float> TestSignal(int count) {
    std::vector<float> x(static_cast<std::size_t>(count));
    // The envelope falls by a factor of e every 400 samples: at i = 4999 it is 3 * e^-12.5, about
    // 1.1E-05, so small exponents are printed as well.
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.37 * i) * std::exp(-i / 400.0) * 3.0);
    return x;
}

// "%E" keeps seven significant digits.
void ExpectSameWithinSevenDigits(const std::vector<float>& read, const std::vector<float>& written) {
    // Rounding to seven digits is off by at most 5e-7 of the value; 6e-7 leaves room for the float
    // conversion. The 1e-30 serves samples that are exactly 0, such as the first. The read vector
    // may be longer because of padding, but not shorter, so callers check the count first.
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_NEAR(read[i], written[i], std::fabs(written[i]) * 6e-7 + 1e-30) << i;
}

}  // namespace

TEST(ExportRoundTrip, MlssaTextComesBackWithItsRateAndKindLine) {
    // The period is written with six decimals (1000 / 0.010417 = 95996.9 Hz for 96 kHz,
    // 1000 / 0.022676 = 44099.5 Hz for 44.1 kHz), yet the rate comes back whole.
    struct Case { int rate; int rateBack; };
    // The period is coarsest at the highest rate: 1000 / 384000 prints as 0.002604, which reads
    // back as 384024.6 Hz. 44123 Hz shows that a rate without trailing zeros survives too.
    for (Case c : {Case{48000, 48000}, Case{44100, 44100}, Case{96000, 96000}, Case{8000, 8000},
                   Case{22050, 22050}, Case{88200, 88200}, Case{192000, 192000}, Case{384000, 384000},
                   Case{44123, 44123}, Case{1000, 1000}}) {
        RecordingMessages messages;
        const std::vector<float> x = TestSignal(3000);
        std::ostringstream out;
        ASSERT_TRUE(WriteMlssaTextExport(out, Record(c.rate, 3000, kRecordImpulseResponse, true), x.data()));
        auto in = AsStream(out.str());
        PirFileContents record;
        ASSERT_TRUE(ImportMlssaText(in, "r.txt", record)) << c.rate;
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(record.Header.SampleRate, c.rateBack) << c.rate;
        ASSERT_EQ(record.Header.NumSamples, 3000);
        ExpectSameWithinSevenDigits(record.Samples, x);
        // The import takes one line after the samples into the note, so the sensitivity line that
        // the export writes behind it does not appear.
        EXPECT_EQ(record.Note, "Imported file:\r\nr.txtFile info:\r\n Impulse reponse (V/V)");
    }
}

TEST(ExportRoundTrip, TextAndCsvTablesComeBackThroughTheTimeAmplitudeImport) {
    using Writer = std::function<bool(std::ostream&, const PirHeader&, const float*)>;
    // Both tables begin with text lines, which the import has to skip before it reaches the
    // numbers.
    const Writer writers[] = {
        WriteTextExport,
        [](std::ostream& out, const PirHeader& h, const float* x) { return WriteCsvExport(out, h, x, nullptr); },
    };
    for (const Writer& write : writers) {
        // 101 samples at 44.1 kHz end at 2.267574E-03 s, a hair past 100 / 44100: the step
        // gives 44099.99 Hz, which must come back as 44100.
        struct Case { int rate; int count; };
        // Two samples are the fewest that give a step: 1 / 96000 prints as 1.041667E-05, which is
        // 95999.97 Hz and must come back as 96000.
        for (Case c : {Case{8000, 5000}, Case{44100, 5000}, Case{44100, 101}, Case{48000, 5000}, Case{192000, 5000},
                       Case{11025, 3000}, Case{44123, 64}, Case{96000, 2}}) {
            RecordingMessages messages;
            const std::vector<float> x = TestSignal(c.count);
            std::ostringstream out;
            ASSERT_TRUE(write(out, Record(c.rate, c.count, kRecordSignal, true), x.data()));
            auto in = AsStream(out.str());
            PirFileContents record;
            ASSERT_TRUE(ImportTimeAmplitudeText(in, "r.txt", false, record)) << c.rate;
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(record.Header.SampleRate, c.rate) << c.rate << ", " << c.count;
            ASSERT_EQ(record.Header.NumSamples, std::max(c.count, kImportMinSamples));
            // Drops the zeros that the import appended to a short record.
            record.Samples.resize(static_cast<std::size_t>(c.count));
            ExpectSameWithinSevenDigits(record.Samples, x);
        }
    }
}

TEST(ExportNames, ReplaceEveryPirOrAppend) {
    struct Case { const char* document; const char* replacement; const char* extension; const char* name; };
    // Every ".pir" in the path is replaced, in directory names too, and the match is
    // case-sensitive. Without a match the extension is appended, not the replacement, which may
    // carry a suffix such as "-mlssa".
    const Case cases[] = {
        {"/m/hall.pir", ".txt", ".txt", "/m/hall.txt"},
        {"/m/hall.pir", "-mlssa.txt", ".txt", "/m/hall-mlssa.txt"},
        {"/m/a.pir/b.pir", ".csv", ".csv", "/m/a.csv/b.csv"},
        {"/m/hall.PIR", ".wav", ".wav", "/m/hall.PIR.wav"},
        {"/m/hall", ".wav", ".wav", "/m/hall.wav"},
        {"", ".txt", ".txt", ".txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposeExportName(c.document, c.replacement, c.extension), c.name) << c.document;
}

TEST(WavExportScaling, PeakDecidesTheDivisor) {
    struct Case { std::vector<float> x; float divisor; };
    // The peak is taken by magnitude, so -2 gives 2. Records that stay within 1 keep the divisor 1
    // and are not made louder. Silent and empty records give 0, which cannot be divided by.
    const Case cases[] = {
        {{0.5f, -0.25f}, 1.0f},
        {{0.1f, -2.0f, 1.0f}, 2.0f},
        {{1.0f}, 1.0f},
        {{0.0f, 0.0f}, 0.0f},
        {{}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WavExportDivisor(c.x.data(), static_cast<int>(c.x.size())), c.divisor) << c.x.size();

}

// Nearest step, the same for both signs: a negative peak maps to -32760, not -32759, and a
// sample 0.4 of a step below zero to 0, not to a step that pulls it up.
TEST(WavExportScaling, SixteenBitSamplesRoundToTheNearestStep) {
    // Full scale is 32760 steps, so 0.5 becomes 0.5 * 32760 = 16380.
    constexpr float step = 1.0f / 32760.0f;
    struct Pcm { float x; float divisor; int value; };
    // Adding 0.5 and cutting the fraction would turn -2.6 steps into -2; the expected value is -3.
    // NaN must be caught before the conversion, because casting it to an integer is undefined.
    for (Pcm p : {Pcm{0.5f, 1.0f, 16380}, Pcm{-0.5f, 1.0f, -16380}, Pcm{2.0f, 2.0f, 32760}, Pcm{-2.0f, 2.0f, -32760},
                  Pcm{0.0f, 1.0f, 0}, Pcm{step, 1.0f, 1}, Pcm{-step, 1.0f, -1}, Pcm{0.4f * step, 1.0f, 0},
                  Pcm{-0.4f * step, 1.0f, 0}, Pcm{-0.6f * step, 1.0f, -1}, Pcm{-2.6f * step, 1.0f, -3},
                  Pcm{2.6f * step, 1.0f, 3}, Pcm{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0}})
        EXPECT_EQ(WavExportPcm16(p.x, p.divisor), p.value) << p.x;
}
