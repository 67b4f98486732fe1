// The document's "Load and sum", overlay and target-curve operations, with their refusals.
#include "PirTestBytes.h"

#include "core/PirFile.h"
#include "core/RtaDocData.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>

namespace {

// The values the tests expect in current_note.pir, in file order. Doubling a float only moves its
// exponent, so even 0.001f can be compared for equality after summing, with no tolerance.
const std::vector<float> kNoteSamples = {0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f, 0.001f, -3.5f};

// Feeds the bytes to SumRecord through a stream of its own, so every call starts at the first
// byte. The result is passed on, because a refusal is the expected outcome in many cases.
bool Sum(RtaDocData& doc, const std::string& bytes) {
    auto in = AsStream(bytes);
    return doc.SumRecord(in);
}

bool LoadOverlay(RtaDocData& doc, const std::string& bytes) {
    auto in = AsStream(bytes);
    return doc.ReadOverlay(in);
}

// The helper returns void because ASSERT_TRUE needs that. A failed read is recorded and ends this
// helper only; the calling test carries on, so its later checks may fail too.
void ReadGolden(RtaDocData& doc, const char* name) {
    auto in = AsStream(PirFixture(name));
    ASSERT_TRUE(doc.ReadRecord(in)) << name;
}

// nextafter moves towards 1, so this steps up only for values below 1: at 1 it returns 1, and
// above 1 it would step down. The test uses it on 0.0125f.
float NextFloatUp(float value) {
    return std::nextafter(value, 1.0f);
}

}  // namespace

TEST(PirLoadAndSum, SummingTheOpenFileDoublesEverySample) {
    RecordingMessages messages;
    RtaDocData doc;
    FillWithPreviousState(doc);
    ReadGolden(doc, "current_note.pir");
    // Taken after the golden file is read, so the comparisons below are against the loaded record
    // and not the state filled in before it.
    const DocSnapshot before(doc);
    ASSERT_TRUE(Sum(doc, PirFixture("current_note.pir")));
    EXPECT_TRUE(messages.shown.empty());
    // The record already holds these eight samples and the same file is added, so each must be
    // exactly twice its value, e.g. -3.5 becomes -7.
    for (std::size_t i = 0; i < kNoteSamples.size(); ++i)
        EXPECT_EQ(doc.Samples[i], 2.0f * kNoteSamples[i]) << i;
    // Past the record, the header and the note: nothing changes.
    EXPECT_EQ(std::memcmp(doc.Samples + 8, before.samples.data() + 8, (kPirMaxSamples - 8) * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&doc.Header, &before.header, sizeof(PirHeader)), 0);
    EXPECT_EQ(doc.Note, before.note);
}

TEST(PirLoadAndSum, RefusalsLeaveTheRecordAsItWas) {
    const std::string note = PirFixture("current_note.pir");
    // Differs from the loaded record in two ways, input device 0 and 7 samples instead of 8. Since
    // one message is expected, the case fixes which check comes first.
    std::string twoDifferences = Patched(note, pirat::InputDevice, 0);
    PutInt32(twoDifferences, pirat::NumSamples, 7);
    std::string otherSensitivity = note;
    // The smallest possible change to the sensitivity. It must already be refused, so the
    // comparison is exact and allows no rounding tolerance.
    PutFloat(otherSensitivity, pirat::Sensitivity, NextFloatUp(0.0125f));
    std::string nanSample = note;
    // Samples are four-byte floats, so this is index 5. Five good samples come before it; adding
    // them to the record while reading would leave a half-summed record, which the snapshot
    // comparison would catch.
    PutFloat(nanSample, pirat::FirstSample + 4 * 5, std::numeric_limits<float>::quiet_NaN());
    std::string infiniteSample = note;
    PutFloat(infiniteSample, pirat::FirstSample, std::numeric_limits<float>::infinity());
    std::string hugeSample = note;
    // Finite, so a test for NaN and infinity alone would let it through, and negative, so the
    // bound has to hold for the magnitude and not just the upper side.
    PutFloat(hugeSample, pirat::FirstSample + 4 * 2, -1e30f);

    struct Case { const char* name; std::string bytes; const char* message; };
    // The message spacing tells the stages apart: "Error:This" without a blank is for a bad or
    // cut-off file header, "Error: This" for a bad record header or sample. In "short samples" the
    // cut leaves 4 * 8 - 3 = 29 bytes, seven whole samples and one byte of the eighth. The count
    // 524,289 is one above kPirMaxSamples.
    const Case cases[] = {
        {"magic PIRX", PirFixture("pirx_magic.pir"), "Error:This is not valid .pir file"},
        {"short file header", Truncated(note, 10), "Error:This is not valid .pir file"},
        {"old layout", PirFixture("old_layout.pir"), "Error: old .pir format\n save file in new format"},
        {"version 258", PirFixture("version258.pir"), "Error: this .pir file was made with newer version of KELVO!"},
        {"short header", Truncated(note, 50), "Error: This is not valid .pir file"},
        {"count 524,289", Patched(note, pirat::NumSamples, kPirMaxSamples + 1), "Error: This is not valid .pir file"},
        {"count -1", Patched(note, pirat::NumSamples, -1), "Error: This is not valid .pir file"},
        {"other input device", Patched(note, pirat::InputDevice, 0),
         "Error: Loaded PIR measured with different input device!"},
        {"input device is checked before the length", twoDifferences,
         "Error: Loaded PIR measured with different input device!"},
        {"one more sample", Patched(note, pirat::NumSamples, 9), "Error: Loaded PIR has different length!"},
        {"other rate", Patched(note, pirat::SampleRate, 44100),
         "Error: Loaded PIR measured with different sample rate!"},
        {"sensitivity one float step away", otherSensitivity,
         "Error: Loaded PIR measured with different device sensitivity!"},
        {"short samples", Truncated(note, pirat::FirstSample + 4 * 8 - 3), "Error: Bad data read from .pir file"},
        {"NaN sample", nanSample, "Error: This is not valid .pir file"},
        {"infinite sample", infiniteSample, "Error: This is not valid .pir file"},
        {"sample beyond the bound", hugeSample, "Error: This is not valid .pir file"},
    };
    // Each case gets its own recorder and document, so nothing carries over from the one before.
    // Comparing with a one-element vector also demands that a refusal shows exactly one message.
    for (const Case& c : cases) {
        RecordingMessages messages;
        RtaDocData doc;
        FillWithPreviousState(doc);
        ReadGolden(doc, "current_note.pir");
        const DocSnapshot before(doc);
        EXPECT_FALSE(Sum(doc, c.bytes)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        EXPECT_TRUE(before.SameAs(doc)) << c.name;
    }
}

// Each sample may lie inside the bound and their sum not: summing a file into itself again
// and again must stop before the record grows past what its spectra can take.
TEST(PirLoadAndSum, ASumBeyondTheSampleBoundIsRefused) {
    std::string large = PirFixture("current_note.pir");
    // At 0.75 of the bound the sample is accepted on reading, but 0.75 + 0.75 = 1.5 times the
    // bound is not. Index 3 has ordinary samples before it, so a sum written in place before the
    // check would show in the snapshot.
    PutFloat(large, pirat::FirstSample + 4 * 3, 0.75f * kMaxSampleMagnitude);
    RecordingMessages messages;
    RtaDocData doc;
    auto first = AsStream(large);
    ASSERT_TRUE(doc.ReadRecord(first));
    const DocSnapshot before(doc);
    auto added = AsStream(large);
    EXPECT_FALSE(doc.SumRecord(added));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: This is not valid .pir file"});
    EXPECT_TRUE(before.SameAs(doc));
}

TEST(PirLoadAndSum, OldFileIsRefusedBeforeItsHeaderIsRead) {
    RecordingMessages messages;
    RtaDocData doc;
    ReadGolden(doc, "current_note.pir");
    auto in = AsStream(PirFixture("old_layout.pir"));
    EXPECT_FALSE(doc.SumRecord(in));
    // Only the first 20 bytes have been consumed when the old layout is refused. tellg would give
    // -1 on a failed stream, so this also shows that the refusal does not come from a failed read.
    EXPECT_EQ(in.tellg(), std::streampos(20));
}

// The overlay is taken through its life: absent, copied from the record, replaced by a second
// copy, dropped. ShowOverlayInfo answers in each state, and back() looks at the latest answer
// because the recorder keeps the earlier ones.
TEST(PirOverlay, SetInfoAndDelete) {
    RecordingMessages messages;
    RtaDocData doc;
    doc.ShowOverlayInfo();
    EXPECT_EQ(messages.shown.back(), "Overlay does not exist!");

    ReadGolden(doc, "current_note.pir"); // microphone, 12.5 mV/Pa
    doc.CopyRecordToOverlay();
    ASSERT_NE(doc.OverlaySamples, nullptr);
    EXPECT_EQ(std::memcmp(&doc.OverlayHeader, &doc.Header, sizeof(PirHeader)), 0);
    EXPECT_EQ(std::vector<float>(doc.OverlaySamples, doc.OverlaySamples + 8), kNoteSamples);
    doc.ShowOverlayInfo();
    // The sensitivity is stored in V/Pa and shown in mV/Pa: 0.0125 * 1000 = 12.50.
    EXPECT_EQ(messages.shown.back(), "Overlay information\r\nNumber of samples:8\r\nSampling rate:48000 Hz\r\n"
                                     "Mic. sensitivity:12.50 mV/Pa");

    ReadGolden(doc, "current_no_note.pir"); // voltage probe
    // Replaces the first overlay without a drop in between. Count and rate must both follow the
    // new record, 5 samples at 96000 Hz, and the sensitivity line must disappear because this
    // record was not made with a microphone.
    doc.CopyRecordToOverlay();
    doc.ShowOverlayInfo();
    EXPECT_EQ(messages.shown.back(), "Overlay information\r\nNumber of samples:5\r\nSampling rate:96000 Hz\r\n");

    doc.DropOverlay();
    EXPECT_EQ(doc.OverlaySamples, nullptr);
    doc.ShowOverlayInfo();
    EXPECT_EQ(messages.shown.back(), "Overlay does not exist!");
}

TEST(PirOverlay, LoadCurrentAndOldLayouts) {
    RecordingMessages messages;
    RtaDocData doc;
    FillWithPreviousState(doc);
    const DocSnapshot record(doc);

    ASSERT_TRUE(LoadOverlay(doc, PirFixture("current_note.pir")));
    EXPECT_EQ(doc.OverlayHeader.NumSamples, 8);
    EXPECT_EQ(doc.OverlayHeader.ExcitationType, 14);
    EXPECT_EQ(doc.OverlayHeader.MarkerPos, 6);
    EXPECT_EQ(std::vector<float>(doc.OverlaySamples, doc.OverlaySamples + 8), kNoteSamples);

    // Unlike SumRecord, ReadOverlay accepts the old layout and brings its values into the current
    // header. It also replaces an overlay that is already loaded, here 8 samples by 6.
    ASSERT_TRUE(LoadOverlay(doc, PirFixture("old_layout.pir")));
    EXPECT_EQ(doc.OverlayHeader.NumSamples, 6);
    EXPECT_EQ(doc.OverlayHeader.SampleRate, 44100);
    EXPECT_EQ(doc.OverlayHeader.Level1, 0.5f);
    EXPECT_EQ(doc.OverlayHeader.Level2, 0.5f);
    EXPECT_EQ(doc.OverlayHeader.NumAverages, 16);
    EXPECT_EQ(std::vector<float>(doc.OverlaySamples, doc.OverlaySamples + 6),
              (std::vector<float>{0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f}));

    EXPECT_TRUE(messages.shown.empty());
    // The document's own record never changes.
    EXPECT_TRUE(record.SamplesSameAs(doc));
    EXPECT_EQ(std::memcmp(&doc.Header, &record.header, sizeof(PirHeader)), 0);
    EXPECT_EQ(doc.Note, record.note);
}

TEST(PirOverlay, CursorAndMarkerAreBroughtIntoTheOverlay) {
    // With 8 samples the valid positions are 0 to 7. A cursor outside them goes to 0 (8 and -1
    // both do), a marker outside them to -1, meaning none. A marker on the cursor, as in 4 and 4,
    // is dropped too. In the first case the cursor is reset from 8 to 0 while marker 3 stays, so
    // one correction does not force the other.
    struct Case { int cursor, marker, expectedCursor, expectedMarker; };
    // current_note.pir has 8 samples.
    for (Case c : {Case{8, 3, 0, 3}, Case{2, 8, 2, -1}, Case{-1, INT_MIN, 0, -1}, Case{4, 4, 4, -1}}) {
        std::string bytes = Patched(PirFixture("current_note.pir"), pirat::CursorPos, c.cursor);
        PutInt32(bytes, pirat::MarkerPos, c.marker);
        RtaDocData doc;
        ASSERT_TRUE(LoadOverlay(doc, bytes));
        EXPECT_EQ(doc.OverlayHeader.CursorPos, c.expectedCursor) << c.cursor << "," << c.marker;
        EXPECT_EQ(doc.OverlayHeader.MarkerPos, c.expectedMarker) << c.cursor << "," << c.marker;
    }
}

// A refused header keeps the previous overlay; a failure after it leaves no overlay, never a
// buffer that disagrees with the overlay header.
TEST(PirOverlay, LoadRefusals) {
    const std::string note = PirFixture("current_note.pir");
    const std::string old = PirFixture("old_layout.pir");
    std::string sensitivityNan = note;
    PutFloat(sensitivityNan, pirat::Sensitivity, std::numeric_limits<float>::quiet_NaN());
    std::string nanSample = note;
    // Index 7 is the last sample, so the bad value is met only after seven good ones. By then the
    // header has been accepted, which is why this case expects no overlay at all.
    PutFloat(nanSample, pirat::FirstSample + 4 * 7, std::numeric_limits<float>::quiet_NaN());
    std::string oldInfiniteSample = old;
    PutFloat(oldInfiniteSample, pirat::FirstSample + 4, -std::numeric_limits<float>::infinity());
    // keepsOverlay is true where the file is refused by its header, and false where the header
    // passes and the samples then fail.
    struct Case { const char* name; std::string bytes; const char* message; bool keepsOverlay; };
    // A count of 1000 is a valid header value, but only 8 samples follow, so it fails while
    // reading and costs the overlay; a count of 0 is refused in the header and does not. The
    // current layout's messages begin with "Error:" and the old layout's do not, so the wording
    // also shows which reading path was taken.
    const Case cases[] = {
        {"magic PIRX", PirFixture("pirx_magic.pir"), "This is not valid .pir file", true},
        {"version 258", PirFixture("version258.pir"), "Error: this .pir file was made with a newer version of KELVO!",
         true},
        {"old: count 524,289", Patched(old, pirat::NumSamples, kPirMaxSamples + 1), "This is not valid .pir file",
         true},
        {"short header", Truncated(note, 40), "Error: This is not valid .pir file!", true},
        {"count 0", Patched(note, pirat::NumSamples, 0), "Error: This is not valid .pir file!", true},
        {"old: short samples", Truncated(old, old.size() - 1), "Bad data read from .pir file", false},
        {"short samples", Truncated(note, pirat::FirstSample + 5), "Error: Bad data read from .pir file", false},
        {"count beyond the data", Patched(note, pirat::NumSamples, 1000), "Error: Bad data read from .pir file",
         false},
        {"rate 0", Patched(note, pirat::SampleRate, 0), "Error: This is not valid .pir file!", true},
        {"old: rate -1", Patched(old, pirat::SampleRate, -1), "This is not valid .pir file", true},
        {"sensitivity NaN", sensitivityNan, "Error: This is not valid .pir file!", true},
        {"NaN sample", nanSample, "Error: This is not valid .pir file!", false},
        {"old: infinite sample", oldInfiniteSample, "This is not valid .pir file", false},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        RtaDocData doc;
        FillWithPreviousState(doc);
        const DocSnapshot before(doc);
        EXPECT_FALSE(LoadOverlay(doc, c.bytes)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        if (c.keepsOverlay) {
            EXPECT_TRUE(before.SameAs(doc)) << c.name;
        } else {
            EXPECT_EQ(doc.OverlaySamples, nullptr) << c.name;
            // Only the document's own samples are compared here: the overlay part of the snapshot
            // can no longer match once the overlay is gone.
            EXPECT_TRUE(before.SamplesSameAs(doc)) << c.name;
        }
    }
}

TEST(PirTargets, AddTargetCurve) {
    RtaDocData doc;
    // Five frequencies against six magnitudes: lists of unequal length add nothing.
    doc.AddTargetCurve({20, 100, 1000, 5000, 20000}, {0, 1, 2, 3, 4, 5}, doc.TargetCurves1);
    EXPECT_TRUE(doc.TargetCurves1.empty());

    doc.AddTargetCurve({20, 1000, 20000}, {-3, 0, -6}, doc.TargetCurves2);
    ASSERT_EQ(doc.TargetCurves2.size(), 1u);
    const CTargetFrMag& curve = *doc.TargetCurves2[0];
    EXPECT_EQ(curve.Count, 3);
    EXPECT_EQ(curve.Type, 0);
    EXPECT_EQ(curve.Flag, 1);
    EXPECT_EQ(curve.PenIndex, 0);
    EXPECT_EQ(curve.Name, "Target");
    EXPECT_EQ(curve.Freq, (std::vector<float>{20, 1000, 20000}));
    EXPECT_EQ(curve.Mag, (std::vector<float>{-3, 0, -6}));
    EXPECT_EQ(curve.Extra.size(), 3u);
    // The curve goes only into the list passed as the argument, so the other one must still be
    // empty.
    EXPECT_TRUE(doc.TargetCurves1.empty());
}

TEST(PirTargets, TargetSpectrumTextFiles) {
    // Makes ascending frequencies 10, 20, 30 and so on, with magnitudes 0 to 6, so neither the
    // order nor the range check can interfere with the tests of the point limit. The heading
    // starts with a letter and is ignored.
    auto points = [](int count) {
        std::string text = "Frequency Magnitude\n";
        for (int i = 1; i <= count; ++i)
            text += std::to_string(i * 10) + " " + std::to_string(i % 7) + "\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* message; // nullptr when loaded
        std::vector<float> freq, mag; // checked when loaded and not empty
        int count;
    };
    // Several cases fix which refusal wins. A point of 90 Hz at 300 dB after 100 Hz breaks both
    // rules and is reported for its range; a lexical error is reported even when fewer than three
    // points were read. Blank lines count in the line number. An unusable magnitude such as nan or
    // -1e39 is a range error here, while an unusable frequency is a lexical one: 1e-50 becomes 0
    // as a float and is refused like 0 Hz.
    const Case cases[] = {
        {"separators and numbers", "# comment\n1000, 3.5\n\t1000 3.5\nFreq dB\n1e3 -6\n", nullptr,
         {1000, 1000, 1000}, {3.5f, 3.5f, -6}, 3},
        {"leading separators and CRLF", " ,\t200\t1\r\n.5e3,2\r\n900 -200\r\n", nullptr, {200, 500, 900}, {1, 2, -200}, 3},
        {"equal neighbours", "100 0\n100 1\n200 2\n", nullptr, {100, 100, 200}, {0, 1, 2}, 3},
        {"two points", "100 0\n200 1\n", "At least 3 frequencies must be defined!", {}, {}, 0},
        {"721 points", points(721), nullptr, {}, {}, 721},
        {"722nd point ignored", points(722) + "garbage .x\n", nullptr, {}, {}, 721},
        {"descending", "100 0\n90 1\n200 2\n", "Frequencies must be entered in ascending order!", {}, {}, 0},
        {"magnitude 200.5", "100 0\n200 200.5\n300 2\n", "Magnitudes out of range(-200dB..200dB)!", {}, {}, 0},
        {"magnitude not a number", "100 0\n200 nan\n300 2\n", "Magnitudes out of range(-200dB..200dB)!", {}, {}, 0},
        {"range before order", "100 0\n90 300\n300 2\n", "Magnitudes out of range(-200dB..200dB)!", {}, {}, 0},
        {"lone point", "100 0\n200 1\n.\n", "Lexical error in line 3!", {}, {}, 0},
        {"no magnitude", "100 0\n\n200\n300 1\n", "Lexical error in line 3!", {}, {}, 0},
        {"letters for magnitude", "100 0\n200 abc\n", "Lexical error in line 2!", {}, {}, 0},
        {"frequency beyond float", "100 0\n200 1\n1e39 2\n", "Lexical error in line 3!", {}, {}, 0},
        {"frequency infinite", "100 0\n200 1\n1e999 2\n", "Lexical error in line 3!", {}, {}, 0},
        {"frequency 0 Hz", "0 -3\n200 1\n300 2\n", "Lexical error in line 1!", {}, {}, 0},
        {"frequency below the float range", "1e-50 -3\n200 1\n300 2\n", "Lexical error in line 1!", {}, {}, 0},
        {"magnitude beyond float", "100 0\n200 -1e39\n300 2\n", "Magnitudes out of range(-200dB..200dB)!", {}, {}, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const auto path = folder / "target.txt";
        WriteWholeFile(path, c.text);
        RecordingMessages messages;
        RtaDocData doc;
        const int loaded = doc.LoadTargetSpectrumTxt(path.string(), 1);
        if (c.message) {
            EXPECT_EQ(loaded, 0) << c.name;
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
            EXPECT_TRUE(doc.TargetSpectra.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(loaded, 1) << c.name;
        EXPECT_TRUE(messages.shown.empty()) << c.name;
        ASSERT_EQ(doc.TargetSpectra.size(), 1u) << c.name;
        const CTargetSpectrum& target = *doc.TargetSpectra[0];
        EXPECT_EQ(target.Count, c.count) << c.name;
        EXPECT_EQ(target.Freq.size(), static_cast<std::size_t>(c.count)) << c.name;
        EXPECT_EQ(target.Type, 0);
        EXPECT_EQ(target.Flag, 1);
        EXPECT_EQ(target.ModeKey, 0);
        EXPECT_EQ(target.Name, "Target");
        if (!c.freq.empty()) {
            EXPECT_EQ(target.Freq, c.freq) << c.name;
            EXPECT_EQ(target.Mag, c.mag) << c.name;
        }
        // The long cases leave freq and mag empty, so the last point is checked instead. For 722
        // points it must still be 721 * 10 = 7210, which shows that the extra point was left out
        // and did not overwrite the last one.
        if (c.count == 721) {
            EXPECT_EQ(target.Freq.back(), 7210.0f) << c.name;
            EXPECT_EQ(target.Mag.back(), 0.0f) << c.name; // 721 % 7
        }
    }
}

TEST(PirTargets, MissingFilesQuietModeAndDeletion) {
    TempFolder folder;
    RecordingMessages messages;
    RtaDocData doc;
    // An empty path is refused silently even with the message flag set, whereas a named file that
    // is missing is reported.
    EXPECT_EQ(doc.LoadTargetSpectrumTxt("", 1), 0);
    EXPECT_TRUE(messages.shown.empty());
    const std::string missing = (folder / "missing.txt").string();
    EXPECT_EQ(doc.LoadTargetSpectrumTxt(missing, 1), 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open: " + missing + "!"});
    WriteWholeFile(folder / "two.txt", "1 1\n2 2\n");
    EXPECT_EQ(doc.LoadTargetSpectrumTxt((folder / "two.txt").string(), 0), 0);
    EXPECT_EQ(doc.LoadTargetSpectrumTxt(missing, 0), 0);
    EXPECT_EQ(messages.shown.size(), 1u); // nothing more without the message flag

    WriteWholeFile(folder / "a.txt", "1 1\n2 2\n3 3\n");
    WriteWholeFile(folder / "b.txt", "10 1\n20 2\n30 3\n40 4\n");
    ASSERT_EQ(doc.LoadTargetSpectrumTxt((folder / "a.txt").string(), 1), 1);
    ASSERT_EQ(doc.LoadTargetSpectrumTxt((folder / "b.txt").string(), 1), 1);
    doc.DeleteLastTargetSpectrum();
    ASSERT_EQ(doc.TargetSpectra.size(), 1u);
    // Three points identify a.txt; b.txt has four and was loaded last, so it is the one removed.
    EXPECT_EQ(doc.TargetSpectra[0]->Count, 3);
    doc.DeleteAllTargetSpectra();
    EXPECT_TRUE(doc.TargetSpectra.empty());
    doc.DeleteLastTargetSpectrum(); // on an empty array: nothing
    EXPECT_TRUE(doc.TargetSpectra.empty());
}

TEST(PirDocData, ConstructionTakesTheProcessRecordsAndClearingFlagsANewBlock) {
    // The buffers belong to the whole process and an earlier test may have allocated them, so
    // allocation is tried only when they are absent.
    ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
    AnalyzerParams* params = GetAnalyzerParams();
    const AnalyzerParams savedParams = *params;
    const GeneratorSettings savedGenerator = *GetGeneratorSettings();
    // These settings are shared by the whole process, so the document must be constructed after
    // the change and the old values put back afterwards. The checks in between are EXPECT and not
    // ASSERT: an early return would leave 22050 and 997 in place for later tests.
    params->SampleRate = 22050;
    GetGeneratorSettings()->SineFr = 997.0f;

    RtaDocData doc;
    EXPECT_EQ(doc.LeftRecord, GetLeftRecordBuffer());
    EXPECT_EQ(doc.RightRecord, GetRightRecordBuffer());
    EXPECT_EQ(doc.OverlaySamples, nullptr);
    EXPECT_EQ(doc.NewBlockFlag, 0);
    EXPECT_EQ(doc.Params.SampleRate, 22050);
    EXPECT_EQ(doc.GenSettings.SineFr, 997.0f);
    *params = savedParams;
    *GetGeneratorSettings() = savedGenerator;

    // The document points at the process's own buffers, so this writes to shared memory. Non-zero
    // values are needed first, or buffers that were already zero would pass without being cleared.
    std::fill_n(doc.LeftRecord, kRecordHalfSamples, 1.0f);
    std::fill_n(doc.RightRecord, kRecordHalfSamples, -1.0f);
    doc.ClearChannelRecords();
    EXPECT_EQ(std::count(doc.LeftRecord, doc.LeftRecord + kRecordHalfSamples, 0.0f), kRecordHalfSamples);
    EXPECT_EQ(std::count(doc.RightRecord, doc.RightRecord + kRecordHalfSamples, 0.0f), kRecordHalfSamples);
    EXPECT_EQ(doc.NewBlockFlag, 1);
}
