// Reading and writing .pir documents against golden files packed by the fixture script.
#include "PirTestBytes.h"

#include "core/PirFile.h"
#include "core/RtaDocData.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Which text appears depends on how far the reader got. In the refusal table below, a bad file
// header gives kNotPir or kNewer, a bad field or sample in the current layout gives kBadHeader,
// and data that ends too early gives kBadData. The old layout reports bad fields as kNotPir and
// short samples as kOldBadData.
const char* const kNotPir = "This is not valid .pir file";
const char* const kNewer = "Error: this .pir file was made with a newer version of KELVO!";
const char* const kOldBadData = "Bad data read from .pir file";
const char* const kBadHeader = "Error: This is not valid .pir file!";
const char* const kBadData = "Error: Bad data read from .pir file";

// The stream is gone when this returns, so a test that also checks how far the reader got has to
// make its own stream.
bool Read(RtaDocData& doc, const std::string& bytes) {
    auto in = AsStream(bytes);
    return doc.ReadRecord(in);
}

// A failed write is reported but does not stop the test, so the caller still compares whatever
// bytes were produced.
std::string Written(const RtaDocData& doc) {
    std::ostringstream out(std::ios::out | std::ios::binary);
    EXPECT_TRUE(doc.WriteRecord(out));
    return out.str();
}

}  // namespace

TEST(PirRead, CurrentLayoutFieldByField) {
    RecordingMessages messages;
    RtaDocData doc;
    ASSERT_TRUE(Read(doc, PirFixture("current_note.pir")));
    EXPECT_TRUE(messages.shown.empty());
    const PirHeader& h = doc.Header;
    EXPECT_EQ(h.SampleRateKHz, 48.0f);
    EXPECT_EQ(h.SampleRate, 48000);
    EXPECT_EQ(h.NumSamples, 8);
    EXPECT_EQ(h.InputDevice, 1);
    EXPECT_EQ(h.Sensitivity, 0.0125f);
    EXPECT_EQ(h.RecordKind, 2);
    EXPECT_EQ(h.MeasuredFlag, 1);
    EXPECT_EQ(h.NumAverages, 4);
    EXPECT_EQ(h.DualChFilter, 1);
    EXPECT_EQ(h.ExcitationType, 14);
    EXPECT_EQ(h.Level1, 0.25f);
    EXPECT_EQ(h.Level2, 0.5f);
    EXPECT_EQ(h.ExcitationVariant, 5);
    EXPECT_EQ(h.CursorPos, 3);
    EXPECT_EQ(h.MarkerPos, 6);
    const std::vector<float> expected = {0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f, 0.001f, -3.5f};
    // Exact comparison works for 0.001f too, since the expected literal and the stored sample are
    // the same 32-bit float and no arithmetic lies between them.
    EXPECT_EQ(std::vector<float>(doc.Samples, doc.Samples + 8), expected);
    // The note is compared as raw bytes: \xe9 is a single byte, which makes the text 24 bytes
    // long. A conversion to UTF-8 while reading would turn it into two bytes and fail here.
    EXPECT_EQ(doc.Note, std::string("Room 2, mic at 1 m, caf\xe9"));
}

// Without a note the file ends after the samples; version 256 is read with the current layout.
TEST(PirRead, VoltageRecordWithoutNoteAndVersion256) {
    struct Case { const char* file; const char* note; };
    for (Case c : {Case{"current_no_note.pir", ""}, Case{"version256.pir", "v256"}}) {
        RecordingMessages messages;
        RtaDocData doc;
        // The earlier state has variant 5, marker 2 and the note "previous note", so a field the
        // reader forgets to set shows up as a wrong value rather than as a lucky default.
        FillWithPreviousState(doc);
        ASSERT_TRUE(Read(doc, PirFixture(c.file))) << c.file;
        EXPECT_TRUE(messages.shown.empty()) << c.file;
        const PirHeader& h = doc.Header;
        EXPECT_EQ(h.SampleRateKHz, 96.0f) << c.file;
        EXPECT_EQ(h.SampleRate, 96000) << c.file;
        EXPECT_EQ(h.NumSamples, 5) << c.file;
        EXPECT_EQ(h.InputDevice, 0) << c.file;
        EXPECT_EQ(h.Sensitivity, 1.0f) << c.file;
        EXPECT_EQ(h.RecordKind, 0) << c.file;
        EXPECT_EQ(h.MeasuredFlag, 1) << c.file;
        EXPECT_EQ(h.NumAverages, 1) << c.file;
        EXPECT_EQ(h.DualChFilter, 0) << c.file;
        EXPECT_EQ(h.ExcitationType, 0) << c.file;
        EXPECT_EQ(h.Level1, 1.0f) << c.file;
        EXPECT_EQ(h.Level2, 1.0f) << c.file;
        EXPECT_EQ(h.ExcitationVariant, 0) << c.file;
        EXPECT_EQ(h.CursorPos, 2) << c.file;
        // -1 stands for no marker; position 0 is a real sample, so it cannot serve for that.
        EXPECT_EQ(h.MarkerPos, -1) << c.file;
        EXPECT_EQ(std::vector<float>(doc.Samples, doc.Samples + 5),
                  (std::vector<float>{0.75f, -0.5f, 0.25f, -0.125f, 2.0f})) << c.file;
        EXPECT_EQ(doc.Note, c.note) << c.file;
    }
}

// The old layout moves its fields, keeps the level as a percentage and has no note; the
// variant and note of the record read before must not stick to it.
TEST(PirRead, OldLayoutMapsItsFieldsAndResetsVariantAndNote) {
    RecordingMessages messages;
    RtaDocData doc;
    FillWithPreviousState(doc);
    ASSERT_TRUE(Read(doc, PirFixture("old_layout.pir")));
    EXPECT_TRUE(messages.shown.empty());
    const PirHeader& h = doc.Header;
    EXPECT_EQ(h.SampleRateKHz, 44.1f);
    EXPECT_EQ(h.SampleRate, 44100);
    EXPECT_EQ(h.NumSamples, 6);
    EXPECT_EQ(h.InputDevice, 1);
    EXPECT_EQ(h.Sensitivity, 0.02f);
    EXPECT_EQ(h.Level1, 0.5f);
    // Both levels come out equal here, unlike the 0.25 and 0.5 that the current layout gives in
    // the first test.
    EXPECT_EQ(h.Level2, 0.5f);
    EXPECT_EQ(h.ExcitationType, 12);
    EXPECT_EQ(h.RecordKind, 1);
    EXPECT_EQ(h.MeasuredFlag, 1);
    EXPECT_EQ(h.NumAverages, 16);
    EXPECT_EQ(h.DualChFilter, 1);
    EXPECT_EQ(h.CursorPos, 0);
    EXPECT_EQ(h.MarkerPos, -1);
    EXPECT_EQ(h.ExcitationVariant, 0);
    EXPECT_EQ(doc.Note, "");
    EXPECT_EQ(std::vector<float>(doc.Samples, doc.Samples + 6),
              (std::vector<float>{0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f}));
}

TEST(PirRead, CursorAndMarkerAreBroughtIntoTheRecord) {
    // Valid positions run from 0 to 4. A cursor outside them goes to 0, while a marker outside
    // them, or on the cursor, becomes -1. So 5,1 gives 0,1 because 5 is one past the end, 2,2
    // gives 2,-1, and 3,4 stays as it is. None of these positions makes the reader refuse the
    // file.
    struct Case { int cursor, marker, expectedCursor, expectedMarker; };
    // current_no_note.pir has 5 samples.
    for (Case c : {Case{2, 2, 2, -1}, Case{-5, 1, 0, 1}, Case{5, 1, 0, 1}, Case{1, 5, 1, -1},
                   Case{1, -7, 1, -1}, Case{3, 4, 3, 4}, Case{INT_MIN, INT_MAX, 0, -1}}) {
        std::string bytes = PirFixture("current_no_note.pir");
        PutInt32(bytes, pirat::CursorPos, c.cursor);
        PutInt32(bytes, pirat::MarkerPos, c.marker);
        RtaDocData doc;
        ASSERT_TRUE(Read(doc, bytes));
        EXPECT_EQ(doc.Header.CursorPos, c.expectedCursor) << c.cursor << "," << c.marker;
        EXPECT_EQ(doc.Header.MarkerPos, c.expectedMarker) << c.cursor << "," << c.marker;
    }
}

TEST(PirRead, LargestRecordIsAcceptedAndOneMoreIsRefusedBeforeItsSamples) {
    const std::string golden = PirFixture("current_no_note.pir");
    // Keeps only the 80 header bytes. The fixture has no note, so the surplus float appended below
    // is not taken for note text.
    std::string largest = golden.substr(0, pirat::FirstSample);
    PutInt32(largest, pirat::NumSamples, kPirMaxSamples);
    // One value more than the limit of 524,288, so the same bytes serve both the accepted and the
    // refused count. Each index is far below 2^24 and therefore exact as a float, which lets the
    // last sample be compared with ==.
    std::vector<float> values(kPirMaxSamples + 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    largest.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));

    RecordingMessages messages;
    RtaDocData doc;
    ASSERT_TRUE(Read(doc, largest)); // one float too many is trailing data, ignored
    EXPECT_EQ(doc.Header.NumSamples, kPirMaxSamples);
    EXPECT_EQ(doc.Samples[kPirMaxSamples - 1], static_cast<float>(kPirMaxSamples - 1));

    // The data really holds 524,289 floats, so this refusal can only come from the count itself
    // and not from running out of bytes.
    std::string tooLarge = Patched(largest, pirat::NumSamples, kPirMaxSamples + 1);
    FillWithPreviousState(doc);
    const DocSnapshot before(doc);
    auto in = AsStream(tooLarge);
    EXPECT_FALSE(doc.ReadRecord(in));
    // Position 80 means both headers were consumed and nothing after them. tellg would return -1
    // on a failed stream, so this also shows that no read failed.
    EXPECT_EQ(in.tellg(), static_cast<std::streampos>(pirat::FirstSample)); // no sample was read
    // The recorder has been running since before the accepted read, so a single entry also proves
    // that the first read showed nothing.
    EXPECT_EQ(messages.shown, std::vector<std::string>{kBadHeader});
    EXPECT_TRUE(before.SameAs(doc));
}

// Every refusal shows exactly its message and leaves the previous record, header, note
// and overlay as they were.
TEST(PirRead, RefusedFilesLeaveTheDocumentUntouched) {
    const std::string note = PirFixture("current_note.pir");
    const std::string old = PirFixture("old_layout.pir");
    std::string flippedMagicZero = note;
    flippedMagicZero[3] = '\x01';
    // Integers are stored low byte first, so offset 3 within the field is its highest byte.
    std::string flippedVersion = note;
    flippedVersion[pirat::Version + 3] ^= 0x10; // 257 + 0x10000000: newer
    // Byte 2 of the count gains 0x40, which adds 4,194,304: 8 samples become 4,194,312, far over
    // the limit.
    std::string hugeCount = note;
    hugeCount[pirat::NumSamples + 2] ^= 0x40;
    // Unlike the sample count, a huge note length is refused as bad data, not as a bad header: the
    // samples are read first and the file then ends before the note does.
    std::string hugeNote = note;
    hugeNote[pirat::NoteLength + 3] ^= 0x01; // 24 + 0x01000000 bytes of note
    // Takes the bytes by value, so the golden strings stay intact for the other cases.
    const auto withFloat = [](std::string bytes, std::size_t offset, float value) {
        PutFloat(bytes, offset, value);
        return bytes;
    };
    // NaN makes every ordered comparison false, so a check written only as "refuse if <= 0 or >
    // 10" would let it through. The denormal is above zero and is still refused, so a plain test
    // for a positive value is not enough either.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();

    struct Case { const char* name; std::string bytes; const char* message; };
    // Lengths and counts sit right at the edges. The file header is 20 bytes and both headers are
    // 80, hence the cuts at 19, 20 and 79. After the headers, current_note.pir has 8 * 4 + 24 = 56
    // bytes, which would hold 14 samples, so 15 is the first count that runs past the end.
    const Case cases[] = {
        {"version 258", PirFixture("version258.pir"), kNewer},
        {"magic PIRX", PirFixture("pirx_magic.pir"), kNotPir},
        {"magic zero byte flipped", flippedMagicZero, kNotPir},
        {"version flipped", flippedVersion, kNewer},
        {"empty file", "", kNotPir},
        {"short file header", Truncated(note, 19), kNotPir},
        {"no record header", Truncated(note, 20), kBadHeader},
        {"short record header", Truncated(note, 79), kBadHeader},
        {"count 0", Patched(note, pirat::NumSamples, 0), kBadHeader},
        {"count -1", Patched(note, pirat::NumSamples, -1), kBadHeader},
        {"count INT_MIN", Patched(note, pirat::NumSamples, INT_MIN), kBadHeader},
        {"count 524,289", Patched(note, pirat::NumSamples, kPirMaxSamples + 1), kBadHeader},
        {"count flipped", hugeCount, kBadHeader},
        {"count beyond the data", Patched(note, pirat::NumSamples, 15), kBadData},
        {"short samples", Truncated(note, pirat::FirstSample + 4 * 8 - 1), kBadData},
        {"note length -1", Patched(note, pirat::NoteLength, -1), kBadHeader},
        {"note one byte short", Truncated(note, note.size() - 1), kBadData},
        {"note length flipped", hugeNote, kBadData},
        {"old: short header", Truncated(old, 79), kNotPir},
        {"old: count 524,289", Patched(old, pirat::NumSamples, kPirMaxSamples + 1), kNotPir},
        {"old: count 0", Patched(old, pirat::NumSamples, 0), kNotPir},
        {"old: count -6", Patched(old, pirat::NumSamples, -6), kNotPir},
        {"old: short samples", Truncated(old, old.size() - 2), kOldBadData},
        // Values that later divisions or drawing cannot take.
        {"rate 0", Patched(note, pirat::SampleRate, 0), kBadHeader},
        {"rate -48000", Patched(note, pirat::SampleRate, -48000), kBadHeader},
        {"sensitivity 0", withFloat(note, pirat::Sensitivity, 0.0f), kBadHeader},
        {"sensitivity -0.0125", withFloat(note, pirat::Sensitivity, -0.0125f), kBadHeader},
        {"sensitivity NaN", withFloat(note, pirat::Sensitivity, nan), kBadHeader},
        {"sensitivity infinite", withFloat(note, pirat::Sensitivity, infinity), kBadHeader},
        {"sensitivity denormal", withFloat(note, pirat::Sensitivity, denormal), kBadHeader},
        {"sensitivity above 10 V/Pa", withFloat(note, pirat::Sensitivity, std::nextafter(10.0f, infinity)), kBadHeader},
        {"sensitivity the largest float", withFloat(note, pirat::Sensitivity, std::numeric_limits<float>::max()),
         kBadHeader},
        {"NaN sample", withFloat(note, pirat::FirstSample + 4 * 3, nan), kBadHeader},
        {"infinite last sample", withFloat(note, pirat::FirstSample + 4 * 7, -infinity), kBadHeader},
        // Finite, yet their power spectra and envelopes overflow a float.
        {"sample just beyond the bound", withFloat(note, pirat::FirstSample, std::nextafter(kMaxSampleMagnitude, infinity)),
         kBadHeader},
        {"largest float sample", withFloat(note, pirat::FirstSample + 4 * 2, -std::numeric_limits<float>::max()),
         kBadHeader},
        {"old: rate 0", Patched(old, pirat::SampleRate, 0), kNotPir},
        {"old: sensitivity NaN", withFloat(old, pirat::Sensitivity, nan), kNotPir},
        {"old: NaN sample", withFloat(old, pirat::FirstSample, nan), kNotPir},
        {"old: sample 1e30", withFloat(old, pirat::FirstSample, 1e30f), kNotPir},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        RtaDocData doc;
        FillWithPreviousState(doc);
        const DocSnapshot before(doc);
        EXPECT_FALSE(Read(doc, c.bytes)) << c.name;
        // Comparing the whole list also catches a second message, not just a wrong one.
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        EXPECT_TRUE(before.SameAs(doc)) << c.name;
    }
}

// The smallest values a writer stores pass: a rate of 1 Hz and the smallest microphone
// sensitivity (0.0001 mV/Pa); the largest usable samples too.
TEST(PirRead, SmallestUsableRateAndSensitivityAndLargestSamplesAreAccepted) {
    std::string bytes = Patched(PirFixture("current_note.pir"), pirat::SampleRate, 1);
    PutFloat(bytes, pirat::Sensitivity, 1e-7f);
    PutFloat(bytes, pirat::FirstSample, kMaxSampleMagnitude);
    // Four bytes further is the second sample; using both signs shows that the bound applies to
    // the magnitude.
    PutFloat(bytes, pirat::FirstSample + 4, -kMaxSampleMagnitude);
    RecordingMessages messages;
    RtaDocData doc;
    ASSERT_TRUE(Read(doc, bytes));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(doc.Header.SampleRate, 1);
    EXPECT_EQ(doc.Header.Sensitivity, 1e-7f);
    EXPECT_EQ(doc.Samples[1], -kMaxSampleMagnitude);
    EXPECT_EQ(Written(doc), bytes); // and written back byte for byte
}

// The largest microphone setting, 10,000 mV/Pa, is a sensitivity a writer stores.
TEST(PirRead, LargestMicrophoneSensitivityIsAccepted) {
    std::string bytes = PirFixture("current_note.pir");
    // 10,000 mV/Pa is 10 V/Pa. Together with the refused next float above 10, this fixes the limit
    // as inclusive.
    PutFloat(bytes, pirat::Sensitivity, 10.0f);
    RecordingMessages messages;
    RtaDocData doc;
    ASSERT_TRUE(Read(doc, bytes));
    EXPECT_EQ(doc.Header.Sensitivity, 10.0f);
}

TEST(PirRead, EveryTruncationIsRefusedWithoutATrace) {
    for (const char* name : {"current_note.pir", "old_layout.pir"}) {
        const std::string golden = PirFixture(name);
        // One document serves all cuts of a file, which works only because each refusal leaves it
        // unchanged. After a first failure, later lengths may fail merely because of it.
        RtaDocData doc;
        FillWithPreviousState(doc);
        const DocSnapshot before(doc);
        // Stops before the full length, which is valid. A cut right after the samples, at 112
        // bytes in current_note.pir, must fail too, because the header still announces 24 bytes of
        // note.
        for (std::size_t length = 0; length < golden.size(); ++length) {
            RecordingMessages messages;
            EXPECT_FALSE(Read(doc, Truncated(golden, length))) << name << " cut at " << length;
            EXPECT_EQ(messages.shown.size(), 1u) << name << " cut at " << length;
            EXPECT_TRUE(before.SameAs(doc)) << name << " cut at " << length;
        }
    }
}

TEST(PirWrite, WrittenFileIsTheGoldenFileByteForByte) {
    for (const char* name : {"current_note.pir", "current_no_note.pir"}) {
        const std::string golden = PirFixture(name);
        RtaDocData doc;
        ASSERT_TRUE(Read(doc, golden)) << name;
        EXPECT_EQ(Written(doc), golden) << name; // without a note the file ends after the samples
    }
    // An older current-layout file is written back as version 257.
    RtaDocData doc;
    ASSERT_TRUE(Read(doc, PirFixture("version256.pir")));
    // Only the version field may differ; the rest of the file has to come back unchanged.
    EXPECT_EQ(Written(doc), Patched(PirFixture("version256.pir"), pirat::Version, 257));
}

TEST(PirWrite, NewDocumentRoundTripsAndAnImpossibleCountIsNotWritten) {
    RtaDocData doc;
    doc.ResetRecord(NewDocumentHeader(48000, false, 5.0f));
    // Marks the first and last sample, so a write or read that is shifted or stops early shows in
    // the comparison below.
    doc.Samples[0] = 1.0f;
    doc.Samples[kPirNewDocumentSamples - 1] = -1.0f;
    const std::string bytes = Written(doc);
    EXPECT_EQ(bytes.size(), 80u + 4u * kPirNewDocumentSamples);

    RtaDocData back;
    ASSERT_TRUE(Read(back, bytes));
    // A bytewise match is possible because the new header already has cursor 0 and marker -1,
    // which the reader has no reason to adjust.
    EXPECT_EQ(std::memcmp(&back.Header, &doc.Header, sizeof(PirHeader)), 0);
    EXPECT_EQ(std::memcmp(back.Samples, doc.Samples, sizeof(float) * kPirNewDocumentSamples), 0);

    // These counts are also the ones the reader refuses, so the writer cannot produce a file that
    // would not open again. Written() is not used here since it expects success.
    for (int count : {0, -1, kPirMaxSamples + 1}) {
        doc.Header.NumSamples = count;
        std::ostringstream out;
        EXPECT_FALSE(doc.WriteRecord(out)) << count;
    }
}

TEST(PirHeaderValues, NewDocument) {
    // The last argument is in mV/Pa and the header stores V/Pa: 12.5 / 1000 = 0.0125.
    const PirHeader mic = NewDocumentHeader(96000, true, 12.5f);
    EXPECT_EQ(mic.SampleRate, 96000);
    EXPECT_EQ(mic.SampleRateKHz, 96.0f);
    EXPECT_EQ(mic.NumSamples, 262144);
    EXPECT_EQ(mic.InputDevice, 1);
    EXPECT_EQ(mic.Sensitivity, 0.0125f);
    EXPECT_EQ(mic.RecordKind, 1);
    EXPECT_EQ(mic.MeasuredFlag, 0);
    EXPECT_EQ(mic.NumAverages, 1);
    EXPECT_EQ(mic.ExcitationType, 0);
    EXPECT_EQ(mic.Level1, 1e-5f);
    EXPECT_EQ(mic.Level2, 1e-5f);
    EXPECT_EQ(mic.CursorPos, 0);
    EXPECT_EQ(mic.MarkerPos, -1);
    // Without the microphone the sensitivity argument has no effect, and the header gets 1.0
    // instead of 0.0125.
    const PirHeader probe = NewDocumentHeader(48000, false, 12.5f);
    EXPECT_EQ(probe.InputDevice, 0);
    EXPECT_EQ(probe.Sensitivity, 1.0f);
}
