// Dunx's document data: .zcv files in both layouts and every refusal, the overlay reader,
// the curve reader other programs use, overlay arithmetic and targets.
#include "ZcvBytes.h"

#include "core/LevelLimits.h"
#include "dsp/MathConstants.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/FftImpedance.h"
#include "impedance/SteppedSineAnalysis.h"
#include "impedance/ZcvCurve.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// Checks document data mostly through its bytes: documents are written to a string, read back and
// compared, and hand-made or damaged bytes are fed to the document, overlay and curve readers.
// FillWithKnownState gives a starting state, so that a refused read can be shown to have changed
// nothing. A RecordingMessages object has to exist before the call whose messages it collects. The
// other tests combine curves, make targets, reset a document, and run the measuring code to see
// that its results can be read again.
bool ReadDocumentBytes(DunxDocData& doc, const std::string& bytes) {
    std::istringstream in(bytes);
    return doc.ReadDocument(in);
}

bool ReadOverlayBytes(DunxDocData& doc, const std::string& bytes) {
    std::istringstream in(bytes);
    return doc.ReadOverlay(in);
}

// A document that is clearly not the default, to see what a read changes.
void FillWithKnownState(DunxDocData& doc) {
    // The points are 100, 200 and 300 Hz with 4, 5 and 6 ohm and 0, -10 and -20 degrees. The
    // overlay and target tests take their expected numbers from these, so a change here has to be
    // carried into them.
    doc.m_measured.count = 3;
    doc.m_measured.cursor = 1;
    doc.m_measured.fftSize = 131072;
    doc.m_measured.sampleRate = 96000;
    for (int i = 0; i < 3; ++i) {
        doc.m_measured.frequency[i] = 100.0f * (i + 1);
        doc.m_measured.magnitude[i] = 4.0f + i;
        doc.m_measured.phase[i] = -10.0f * i;
    }
    doc.m_notes = "previous notes";
    // A nonzero value stands for an estimate being present: reading the current layout clears it,
    // while the old layout and a refused file leave it.
    doc.m_model.flags = 1;
    doc.m_model.Re = 5.5f;
    doc.m_newSpectra = 1;
}

// Compares the points by their bytes, which is stricter than ==: 0 and -0 differ, and a NaN
// matches only the same bit pattern. Entries past count are not looked at.
bool SameCurve(const CImpCurve& a, const CImpCurve& b) {
    if (a.count != b.count || a.cursor != b.cursor || a.fftSize != b.fftSize || a.sampleRate != b.sampleRate)
        return false;
    for (int i = 0; i < a.count; ++i)
        if (std::memcmp(&a.frequency[i], &b.frequency[i], 4) || std::memcmp(&a.magnitude[i], &b.magnitude[i], 4) ||
            std::memcmp(&a.phase[i], &b.phase[i], 4))
            return false;
    return true;
}

}  // namespace

TEST(ZcvDocument, SaveAndLoadGiveBackEveryBitAndTheLayoutIsTheStoredOne) {
    DunxDocData saved;
    saved.m_measured.SetGrid(44100, 131072, 10, 20000);
    for (int i = 0; i < saved.m_measured.count; ++i) {
        saved.m_measured.magnitude[i] = 3.3f + std::sin(0.1f * i) + 1e-7f * i;
        saved.m_measured.phase[i] = 89.9f * std::cos(0.07f * i);
    }
    saved.m_measured.cursor = 17;
    // The length 31 takes in the literal's terminating zero. The notes thus hold a zero byte, two
    // bytes above 127 and a CR LF, which a C string copy or a text conversion would cut or change.
    saved.m_notes = std::string("Woofer \x96 r\xe9sonance 2\r\nline two", 31);
    std::ostringstream out;
    ASSERT_TRUE(saved.WriteDocument(out));
    const std::string bytes = out.str();
    const int n = saved.m_measured.count;
    // 28 bytes of header, 12 for each point and 4 for the notes length make the 32 + 12n; the
    // notes add their own size.
    ASSERT_EQ(bytes.size(), 32u + 12u * n + saved.m_notes.size());
    EXPECT_EQ(bytes.substr(0, 4), std::string("ZCV\0", 4));
    // Copies the bytes out instead of casting the pointer, since an offset into a string need not
    // be aligned for an int.
    auto intAt = [&](std::size_t at) { std::int32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    EXPECT_EQ(intAt(4), 257);
    EXPECT_EQ(intAt(8), 0);
    EXPECT_EQ(intAt(12), n);
    EXPECT_EQ(intAt(16), 17);
    EXPECT_EQ(intAt(20), 131072);
    EXPECT_EQ(intAt(28 + 12 * n), static_cast<std::int32_t>(saved.m_notes.size()));

    DunxDocData loaded;
    // Reading into a document that already holds other values shows whatever the read fails to
    // replace.
    FillWithKnownState(loaded);
    RecordingMessages messages;
    ASSERT_TRUE(ReadDocumentBytes(loaded, bytes));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(SameCurve(loaded.m_measured, saved.m_measured));
    EXPECT_EQ(loaded.m_notes, saved.m_notes);
    EXPECT_EQ(loaded.m_model.flags, 0);  // a current-layout file has no estimate with it
    EXPECT_EQ(loaded.m_newSpectra, 0);
    std::ostringstream again;
    loaded.WriteDocument(again);
    // Writing the loaded document must give the same file again, which compares the complete
    // contents at once.
    EXPECT_EQ(again.str(), bytes);
}

namespace {

// The phase is zero at sample 0, so two calls with the same length, rate and frequency differ in
// amplitude alone.
std::vector<float> Sine(int n, double fs, double f, double amplitude) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * f * i / fs));
    return x;
}

// One stepped-sine step at 1 kHz whose loudspeaker channel is `dutShare` of the reference.
void MeasureOneStep(DunxDocData& doc, float referenceResistor, double dutShare, const dunx::CableCompSettings& cable) {
    const double fs = 48000, f = 1000;
    // 48 samples make one period at 1 kHz, so 4800 samples hold exactly 100 whole periods.
    const int n = 4800;
    // The loudspeaker channel is a scaled copy in phase with the reference, so the divider gives
    // about referenceResistor * dutShare / (1 - dutShare). A share of 0.5 gives the resistor's own
    // value; a share close to 1 gives a huge one.
    std::vector<float> reference = Sine(n, fs, f, 0.5), loudspeaker = Sine(n, fs, f, 0.5 * dutShare);
    dunx::ImpMeasurementSettings s;
    s.ReferenceResistor = referenceResistor;
    s.RefChannel = 1;
    const dunx::StepResult r =
        dunx::AnalyseSteppedSineStep(loudspeaker.data(), reference.data(), n, f, fs, s, dunx::ChannelCalibration(), cable);
    // Append adds behind the existing points, so the count goes to 0 first and the curve ends up
    // with this one point.
    doc.m_measured.count = 0;
    doc.m_measured.Append(static_cast<float>(f), r.magnitude, r.phase);
}

// A curve of `count` points from `lowest` Hz up, every magnitude `ohm`, every phase 0.
void FlatCurve(CImpCurve& curve, int count, float lowest, float ohm) {
    curve.count = count;
    curve.cursor = 0;
    for (int i = 0; i < count; ++i) {
        // Each frequency is twice the one before, 20, 40 and 80 Hz from 20, so the list rises as
        // the reader demands. The int shift keeps this to short curves.
        curve.frequency[i] = lowest * static_cast<float>(1 << i);
        curve.magnitude[i] = ohm;
        curve.phase[i] = 0;
    }
}

}  // namespace

// What the program measures or computes at its extremes, it saves, and its own reader and the
// other programs' overlay reader take back bit for bit: open terminals measure far beyond
// any loudspeaker, and no file that holds them may be refused.
TEST(ZcvDocument, WhatTheProgramMakesAtItsExtremesReadsBack) {
    // largestAtLeast proves that a case really reaches its extreme. Without it, a change that made
    // the values ordinary would leave the test passing while it checked nothing special. For the
    // first case the divider gives about 100000 / 1e-6 = 1e11 ohm, and 5e10 leaves room for the
    // rounding of the samples to float.
    struct Case { const char* what; std::function<void(DunxDocData&)> make; float largestAtLeast; };
    const Case cases[] = {
        {"stepped sine, 100 kohm reference, channels 1e-6 apart",
         [](DunxDocData& doc) { MeasureOneStep(doc, 100000, 1 - 1e-6, dunx::CableCompSettings()); }, 5e10f},
        {"FFT divider, channels that agree to float rounding",
         [](DunxDocData& doc) {
             doc.m_fftLength = 1024;
             doc.m_streamFormat.sampleRate = 48000;
             for (int k = 0; k < 512; ++k) {
                 // Real parts are equal and imaginary parts differ by a single float step at 1e-3,
                 // about 1.2e-10. The divider's quotient is therefore near 1 / 1.2e-10, or 8.6e9,
                 // before the reference resistor multiplies it.
                 doc.m_spectrumB[2 * k] = doc.m_spectrumA[2 * k] = 1.0f;  // the right channel is the reference
                 doc.m_spectrumB[2 * k + 1] = 1e-3f;
                 doc.m_spectrumA[2 * k + 1] = std::nextafter(1e-3f, 1.0f);
             }
             doc.m_newSpectra = 1;
             dunx::ImpGeneratorSettings multitone;
             multitone.GeneratorType = 6;
             multitone.toneCount = 3;
             for (int i = 0; i < 3; ++i) {
                 // Bins 10, 20 and 40 at 48000 / 1024 = 46.875 Hz a bin are 468.75, 937.5 and 1875
                 // Hz, so each tone lies exactly on its bin.
                 multitone.toneBins[i] = 10 << i;
                 multitone.toneFrequencies[i] = (10 << i) * 48000.0f / 1024;
             }
             dunx::FftImpedance fft;
             fft.PrepareImpedance(doc, dunx::ImpMeasurementSettings(), multitone, dunx::ChannelCalibration(),
                                  dunx::CableCompSettings());
         },
         1e11f},
        {"a cable resistance from a hand-edited settings file",
         [](DunxDocData& doc) {
             dunx::CableCompSettings cable;
             cable.enabled = 1;
             // This fits a double but no float. The stored magnitude still has to reach
             // kImpedanceLimitOhm and be accepted when read back.
             cable.CableR = 1e300;
             MeasureOneStep(doc, 100, 0.5, cable);
         },
         kImpedanceLimitOhm},
        {"the sum of two curves at the files' bound",
         [](DunxDocData& doc) {
             FlatCurve(doc.m_measured, 3, 20, kImpedanceLimitOhm);
             // The overlay becomes a copy of the measured curve, so the plain sum is twice
             // kImpedanceLimitOhm; what gets stored must still be readable.
             doc.SetOverlay();
             doc.CombineWithOverlay(false);
         },
         kImpedanceLimitOhm},
        {"the lowest frequency and a difference pointing backwards",
         [](DunxDocData& doc) {
             FlatCurve(doc.m_measured, 3, kLowestFrequencyHz, 1);
             doc.SetOverlay();
             // 1 ohm minus 2 ohm is -1, which has to be stored as 1 ohm turned by 180 degrees,
             // because the reader refuses a negative magnitude.
             std::fill_n(doc.m_overlay.magnitude, 3, 2.0f);
             doc.CombineWithOverlay(true);
             doc.m_measured.cursor = 2;
         },
         1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        DunxDocData saved;
        c.make(saved);
        // Stops here on an empty curve, which the document reader accepts and which would make the
        // comparisons below say nothing.
        ASSERT_GT(saved.m_measured.count, 0) << c.what;
        EXPECT_GE(saved.m_measured.MaxMagnitude(), c.largestAtLeast) << c.what;
        std::ostringstream out;
        ASSERT_TRUE(saved.WriteDocument(out)) << c.what;

        DunxDocData loaded;
        RecordingMessages messages;
        EXPECT_TRUE(ReadDocumentBytes(loaded, out.str())) << c.what;
        EXPECT_TRUE(SameCurve(loaded.m_measured, saved.m_measured)) << c.what;

        const auto path = folder / "extreme.zcv";
        // The curve reader takes a path and not a stream, so the same bytes go to disk for it.
        WriteWholeFile(path, out.str());
        ZcvContents overlay;
        EXPECT_TRUE(ReadZcvCurveFile(path.string(), "cannot open", "refused", overlay)) << c.what;
        EXPECT_EQ(overlay.magnitude, std::vector<float>(saved.m_measured.magnitude,
                                                         saved.m_measured.magnitude + saved.m_measured.count))
            << c.what;
        // One recorder spans both reads, so a message from either of them fails the case.
        EXPECT_EQ(messages.shown, std::vector<std::string>{}) << c.what;
    }
}

TEST(ZcvDocument, AcceptedFiles) {
    struct Case { const char* name; std::string bytes; int count; int cursor; const char* notes; bool modelKept; };
    // 1000 points is the most a file may hold; the refusals below begin at 1001. A cursor outside
    // the points does not spoil a file but becomes 0, as 5 of 5 points and -3 both show.
    const Case cases[] = {
        {"1000 points", CurrentZcv(1000, 999), 1000, 999, "", false},
        {"empty notes", CurrentZcv(5, 2, ""), 5, 2, "", false},
        {"no points", CurrentZcv(0, 0, "x"), 0, 0, "x", false},
        {"cursor past the points", CurrentZcv(5, 5), 5, 0, "", false},
        {"negative cursor", CurrentZcv(5, -3), 5, 0, "", false},
        {"old layout keeps notes and model", OldZcv(7, 6), 7, 6, "previous notes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DunxDocData doc;
        FillWithKnownState(doc);
        RecordingMessages messages;
        ASSERT_TRUE(ReadDocumentBytes(doc, c.bytes));
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(doc.m_measured.count, c.count);
        EXPECT_EQ(doc.m_measured.cursor, c.cursor);
        EXPECT_EQ(doc.m_notes, c.notes);
        // The old layout carries neither notes nor an estimate, so both stay as they were, while
        // the current layout replaces the notes and clears the estimate.
        EXPECT_EQ(doc.m_model.flags != 0, c.modelKept);
        EXPECT_EQ(doc.m_newSpectra, 0);
        if (c.count > 1) {
            // The second point of either layout is 10 * 1.01 = 10.1 Hz, which shows that the
            // points were taken from the right offset. Shorter files have no second point to look
            // at.
            EXPECT_FLOAT_EQ(doc.m_measured.frequency[1], 10.1f);
        }
    }
}

TEST(ZcvDocument, RefusedFilesChangeNothingAndSayWhy) {
    std::string shortPoints = CurrentZcv(10);
    // Leaves the header, six whole points and 5 bytes of the seventh, 105 bytes in all, while the
    // header still announces 10 points.
    shortPoints.resize(28 + 12 * 6 + 5);
    std::string nanPoint = CurrentZcv(4);
    const float nan = std::nanf("");
    // The third point starts at 28 + 24 = 52 and its magnitude 4 bytes later, at 56.
    std::memcpy(&nanPoint[28 + 12 * 2 + 4], &nan, 4);
    std::string hugeMagnitude = CurrentZcv(4);
    const float huge = 3e38f;  // finite, but the sum of two such curves is no float
    std::memcpy(&hugeMagnitude[28 + 12 * 2 + 4], &huge, 4);
    std::string infiniteRate = CurrentZcv(4);
    const float inf = INFINITY;
    std::memcpy(&infiniteRate[24], &inf, 4);
    // A copy with a float or an int put at `at`.
    const auto with = [](std::string bytes, std::size_t at, auto value) {
        // Exactly 4 bytes are copied, so the value must be a float or a 32-bit int; a double would
        // put only half of itself into the file. This is why the literals end in f or are cast.
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    struct Case { const char* name; std::string bytes; const char* message; };
    // Two messages divide the cases: a wrong or absent magic is no .zcv file, and whatever is
    // wrong behind a good magic is an improper one. The single-value cases start from a
    // well-formed file of four points and change one field, so no other field can be the cause. In
    // the falling-frequency case, 5 Hz follows 10.1 Hz.
    const Case cases[] = {
        {"magic ZCVA", "ZCVA" + CurrentZcv(3).substr(4), "This is not .zcv file!"},
        {"empty file", "", "This is not .zcv file!"},
        {"1001 points", CurrentZcv(1001), "This is not proper zcv file!"},
        {"negative count", CurrentZcv(-1), "This is not proper zcv file!"},
        {"old layout, 1001 points", OldZcv(1001), "This is not proper zcv file!"},
        {"negative notes length", CurrentZcv(3, 0, "abc", -1), "This is not proper zcv file!"},
        {"notes past the end", CurrentZcv(3, 0, "abc", 4), "This is not proper zcv file!"},
        {"huge notes length", CurrentZcv(3, 0, "abc", 0x7fffffff), "This is not proper zcv file!"},
        {"cut in the points", shortPoints, "This is not proper zcv file!"},
        {"cut before the notes length", CurrentZcv(3).substr(0, 28 + 36 + 2), "This is not proper zcv file!"},
        {"cut in the header", CurrentZcv(3).substr(0, 10), "This is not proper zcv file!"},
        {"NaN magnitude", nanPoint, "This is not proper zcv file!"},
        {"magnitude near float range", hugeMagnitude, "This is not proper zcv file!"},
        {"infinite rate", infiniteRate, "This is not proper zcv file!"},
        // Current layout: points from offset 28, FFT size at 20, rate at 24; the old layout
        // has them at 20, 12 and 16.
        {"a point at -10 Hz", with(CurrentZcv(4), 28 + 12 * 2, -10.0f), "This is not proper zcv file!"},
        {"a point at 0 Hz", with(CurrentZcv(4), 28, 0.0f), "This is not proper zcv file!"},
        {"a denormal frequency", with(CurrentZcv(4), 28 + 12, 1e-40f), "This is not proper zcv file!"},
        {"a frequency below the one before", with(CurrentZcv(4), 28 + 12 * 2, 5.0f), "This is not proper zcv file!"},
        {"a negative magnitude", with(CurrentZcv(4), 28 + 12 + 4, -1.0f), "This is not proper zcv file!"},
        {"a phase of 1e30 degrees", with(CurrentZcv(4), 28 + 12 + 8, 1e30f), "This is not proper zcv file!"},
        {"old layout, a point at -10 Hz", with(OldZcv(4), 20 + 12 * 3, -10.0f), "This is not proper zcv file!"},
        {"FFT size -2147467264", with(CurrentZcv(4), 20, std::int32_t(-2147467264)), "This is not proper zcv file!"},
        {"FFT size 0", with(CurrentZcv(4), 20, std::int32_t(0)), "This is not proper zcv file!"},
        {"old layout, FFT size 0", with(OldZcv(4), 12, std::int32_t(0)), "This is not proper zcv file!"},
        {"rate 0", with(CurrentZcv(4), 24, 0.0f), "This is not proper zcv file!"},
        {"old layout, rate 0", with(OldZcv(4), 16, 0.0f), "This is not proper zcv file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second document gets the same state and is never read into, so it serves as the
        // record of what must be unchanged.
        DunxDocData doc, before;
        FillWithKnownState(doc);
        FillWithKnownState(before);
        RecordingMessages messages;
        EXPECT_FALSE(ReadDocumentBytes(doc, c.bytes));
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        EXPECT_TRUE(SameCurve(doc.m_measured, before.m_measured));
        EXPECT_EQ(doc.m_notes, before.m_notes);
        EXPECT_EQ(doc.m_model.flags, 1);
        EXPECT_EQ(doc.m_newSpectra, 1);

        // The overlay reader refuses the same files and keeps the overlay it had.
        doc.SetOverlay();
        // A recorder of its own keeps the overlay reader's message apart from the one the document
        // read has already left.
        RecordingMessages overlayMessages;
        // The case's name decides here: one with "notes" in it is tried on the document reader
        // only. Keep that in mind when naming a new case.
        if (std::string(c.name).find("notes") == std::string::npos) {
            EXPECT_FALSE(ReadOverlayBytes(doc, c.bytes));
            EXPECT_EQ(overlayMessages.shown, std::vector<std::string>{c.message});
            EXPECT_TRUE(SameCurve(doc.m_overlay, before.m_measured));
        }
    }
}

TEST(ZcvOverlay, ReadsBothLayoutsWithoutTouchingTheDocument) {
    DunxDocData doc;
    FillWithKnownState(doc);
    // A copy taken before any overlay is read, to compare with the document's own curve at the
    // end.
    const CImpCurve measured = doc.m_measured;
    {
        // The overlay is read by the one reader too: a notes length past the end is a damaged
        // file, refused before the overlay changes.
        RecordingMessages refused;
        // The header announces 500 bytes of notes where only 3 follow.
        EXPECT_FALSE(ReadOverlayBytes(doc, CurrentZcv(8, 3, "abc", 500)));
        EXPECT_EQ(refused.shown, std::vector<std::string>{"This is not proper zcv file!"});
        EXPECT_FALSE(doc.HasOverlay());
    }
    RecordingMessages messages;
    ASSERT_TRUE(ReadOverlayBytes(doc, CurrentZcv(8, 3, "abc")));
    EXPECT_EQ(doc.m_overlay.count, 8);
    EXPECT_EQ(doc.m_overlay.cursor, 3);
    // The second read replaces the overlay and does not add to it: the count becomes 6, not 14.
    // The rate of 44100 comes from the old layout's own header field.
    ASSERT_TRUE(ReadOverlayBytes(doc, OldZcv(6)));
    EXPECT_EQ(doc.m_overlay.count, 6);
    EXPECT_EQ(doc.m_overlay.sampleRate, 44100.0f);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(SameCurve(doc.m_measured, measured));
    EXPECT_EQ(doc.m_notes, "previous notes");
    doc.DeleteOverlay();
    EXPECT_FALSE(doc.HasOverlay());
}

TEST(ZcvCurveReader, AppendsCurrentLayoutPointsOnly) {
    TempFolder folder;
    WriteWholeFile(folder / "a.zcv", CurrentZcv(4, 0, "notes"));
    WriteWholeFile(folder / "old.zcv", OldZcv(4));
    WriteWholeFile(folder / "big.zcv", CurrentZcv(1001));
    WriteWholeFile(folder / "empty.zcv", CurrentZcv(0));
    // Keeps all four points, the notes length and 2 of the 5 bytes of notes. The points are whole,
    // yet the file has to be refused.
    WriteWholeFile(folder / "cut.zcv", CurrentZcv(4, 0, "notes").substr(0, 28 + 48 + 6));
    // Starting with one entry in each list shows that the reader appends: the four points bring
    // the size to 5, the old entry stays first, and f[2] is the file's second point.
    std::vector<float> f = {1.0f}, m = {2.0f}, p = {3.0f};
    RecordingMessages messages;
    ASSERT_TRUE(ReadZcvCurve((folder / "a.zcv").string(), f, m, p));
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[2], 10.1f);
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(p.size(), 5u);
    EXPECT_TRUE(messages.shown.empty());

    struct Case { const char* file; std::string message; };
    // This reader is narrower than the document's: it refuses the old layout and a file without
    // points, both of which ReadDocument accepts. A file that cannot be opened gets a message with
    // its path.
    for (const Case& c : {Case{"old.zcv", "This is not proper ZCV file"}, Case{"big.zcv", "This is not proper ZCV file"},
                          Case{"empty.zcv", "This is not proper ZCV file"}, Case{"cut.zcv", "This is not proper ZCV file"},
                          Case{"missing.zcv", "Can't open: " + (folder / "missing.zcv").string() + "!"}}) {
        RecordingMessages refused;
        EXPECT_FALSE(ReadZcvCurve((folder / c.file).string(), f, m, p)) << c.file;
        EXPECT_EQ(refused.shown, std::vector<std::string>{c.message});
        // A refused file must append nothing. For the file cut in its notes this means that the
        // points may be handed over only after the rest has been checked.
        EXPECT_EQ(f.size(), 5u) << c.file;
    }
}

TEST(OverlayArithmetic, AddAndSubtractPointByPoint) {
    DunxDocData doc;
    FillWithKnownState(doc);
    doc.SetOverlay();
    ASSERT_TRUE(doc.CombineWithOverlay(false));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(doc.m_measured.magnitude[i], 2 * (4.0f + i), 1e-5) << i;
        EXPECT_NEAR(doc.m_measured.phase[i], -10.0f * i, 1e-4) << i;
    }
    // Takes the sum as the new overlay, so the subtraction works on two equal curves of 8, 10 and
    // 12 ohm.
    doc.SetOverlay();
    ASSERT_TRUE(doc.CombineWithOverlay(true));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(doc.m_measured.magnitude[i], 0.0f, 1e-6) << i;
        // A result of zero length has no direction, so its phase is expected to be exactly 0.
        EXPECT_EQ(doc.m_measured.phase[i], 0.0f) << i;
    }
}

TEST(OverlayArithmetic, ResultKeepsItsQuadrant) {
    struct Case { float mag1, ph1, mag2, ph2; bool subtract; float mag, ph; };
    // Points combine as complex numbers. 1 at 90 degrees minus 1 at 0 is -1 + j, so 135 degrees,
    // where an arctangent of the plain ratio would give -45. 3 at 30 and 4 at 120 degrees stand at
    // right angles, so the sum is 5 at 30 + 53.13 degrees.
    for (Case c : {Case{1, 0, 2, 0, true, 1, 180},       // 1 - 2 = -1
                   Case{1, 90, 1, 0, true, 1.41421356f, 135},
                   Case{1, -90, 1, 180, false, 1.41421356f, -135},
                   Case{3, 30, 4, 120, false, 5, 83.130102f}}) {
        DunxDocData doc;
        FillWithKnownState(doc);
        doc.SetOverlay();
        // Set after SetOverlay, so the two curves differ in this one point while their frequencies
        // still match, as CombineWithOverlay requires.
        doc.m_measured.magnitude[1] = c.mag1;
        doc.m_measured.phase[1] = c.ph1;
        doc.m_overlay.magnitude[1] = c.mag2;
        doc.m_overlay.phase[1] = c.ph2;
        ASSERT_TRUE(doc.CombineWithOverlay(c.subtract));
        EXPECT_NEAR(doc.m_measured.magnitude[1], c.mag, 1e-5) << c.mag1 << "/" << c.ph1;
        // 180 and -180 degrees are the same direction, so either sign is accepted for the first
        // case.
        EXPECT_NEAR(std::fabs(doc.m_measured.phase[1]) == 180 ? 180 : doc.m_measured.phase[1], c.ph, 1e-4)
            << c.mag1 << "/" << c.ph1;
    }
}

TEST(OverlayArithmetic, CurvesOfOtherPointsAreRefused) {
    struct Case { const char* name; int point; float frequency; int count; const char* message; };
    // The first case leaves the frequency at its true 100 Hz, so only the count differs; the
    // others keep the count and move one end of the grid by 1 Hz.
    for (Case c : {Case{"other count", 0, 100, 2, "Curves differs in number of points"},
                   Case{"other first frequency", 0, 101, 3, "Curves differs in frequency points"},
                   Case{"other last frequency", 2, 301, 3, "Curves differs in frequency points"}}) {
        DunxDocData doc;
        FillWithKnownState(doc);
        doc.SetOverlay();
        doc.m_overlay.frequency[c.point] = c.frequency;
        doc.m_overlay.count = c.count;
        RecordingMessages messages;
        for (bool subtract : {false, true}) {
            EXPECT_FALSE(doc.CombineWithOverlay(subtract)) << c.name;
            // The third point must still be 6 ohm after each try, so a refusal comes before
            // anything is written.
            EXPECT_EQ(doc.m_measured.magnitude[2], 6.0f) << c.name;
        }
        EXPECT_EQ(messages.shown, (std::vector<std::string>{c.message, c.message}));
    }
}

TEST(Targets, FromCurvesAndFromTheModel) {
    DunxDocData doc;
    FillWithKnownState(doc);
    doc.AddTargetFromMeasured(1.5f, false);
    doc.AddTargetFromMeasured(0.0f, true);
    ASSERT_EQ(doc.m_targets.size(), 2u);
    EXPECT_EQ(doc.m_targets[0]->kind, CTargetImp::kMagnitude);
    // The offset of 1.5 is added to the measured 6 ohm. The target made with false gets phase 0,
    // while the one made with true carries the measured -20 degrees.
    EXPECT_EQ(doc.m_targets[0]->magnitudes[2], 7.5f);
    EXPECT_EQ(doc.m_targets[0]->phases[2], 0.0f);
    EXPECT_EQ(doc.m_targets[1]->kind, CTargetImp::kMagnitudeAndPhase);
    EXPECT_EQ(doc.m_targets[1]->phases[2], -20.0f);

    // With the flags cleared there is no estimate to draw from, so the call must fail with its
    // message and leave the two targets alone.
    doc.m_model.Clear();
    {
        RecordingMessages messages;
        EXPECT_FALSE(doc.MakeTargetFromTsp());
        EXPECT_EQ(messages.shown, std::vector<std::string>{"First estimate driver parameters!"});
        EXPECT_EQ(doc.m_targets.size(), 2u);
    }
    doc.m_model.flags = SpeakerModel::kResonanceComputed;
    doc.m_model.Re = 6;
    doc.m_model.Fs = 200;  // the second point
    doc.m_model.Qms = 4;
    doc.m_model.Qts = 0.4f;
    ASSERT_TRUE(doc.MakeTargetFromTsp());
    const CTargetImp& model = *doc.m_targets.back();
    EXPECT_EQ(model.kind, CTargetImp::kFromModel);
    ASSERT_EQ(model.count, 3);
    EXPECT_EQ(model.frequencies[1], 200.0f);
    // 1/Qes is 1/0.4 - 1/4 = 2.25, so the peak is 6 * (1 + 4 * 2.25) = 60 ohm. At resonance the
    // impedance is purely resistive, hence the phase of 0 below.
    EXPECT_NEAR(model.magnitudes[1], 6 * (1 + 4 * (1 / 0.4 - 1 / 4.0)), 1e-3);  // Re (1 + Qms/Qes)
    EXPECT_NEAR(model.phases[1], 0.0f, 1e-3);
    doc.DeleteTargets();
    EXPECT_TRUE(doc.m_targets.empty());
}

TEST(NewDocument, ClearsTheMeasurementAndKeepsOverlayAndTargets) {
    DunxDocData doc;
    FillWithKnownState(doc);
    doc.SetOverlay();
    doc.AddTargetFromMeasured(0, false);
    // A single nonzero bin is enough to show that the reset also clears the spectrum.
    doc.m_spectrumA[5] = 1.0f;
    doc.m_statusText = "x";
    doc.ResetForNewDocument();
    EXPECT_EQ(doc.m_measured.count, 576);
    EXPECT_EQ(doc.m_measured.fftSize, 32768);
    EXPECT_FLOAT_EQ(doc.m_measured.frequency[0], 5.0f);
    EXPECT_EQ(doc.m_measured.MaxMagnitude(), 0.0f);
    // The cursor on the graph's axis, not at the grid's first point below it.
    const float axisLow = dunx::GetZPlotSettings()->ZPlotFrLow;
    // Must hold before the point at cursor - 1 is read. Together the checks say that the cursor
    // stands on the first grid point at or above the axis's lower end.
    ASSERT_GT(doc.m_measured.cursor, 0);
    EXPECT_GE(doc.m_measured.frequency[doc.m_measured.cursor], axisLow);
    EXPECT_LT(doc.m_measured.frequency[doc.m_measured.cursor - 1], axisLow);
    EXPECT_EQ(doc.m_spectrumA[5], 0.0f);
    EXPECT_EQ(doc.m_model.flags, 0);
    EXPECT_TRUE(doc.m_notes.empty());
    EXPECT_TRUE(doc.m_statusText.empty());
    // The overlay's three points and the one target were made from the old measurement and must
    // outlive it.
    EXPECT_EQ(doc.m_overlay.count, 3);
    EXPECT_EQ(doc.m_targets.size(), 1u);
}

// Pink pseudo-noise at every FFT size and rate the set-up offers, with cut-offs at the set-up
// dialog's bounds (and a stop the spins reach below two bins of 32768 at 88.2 and 96 kHz): the
// grid never falls, so the document the measurement leaves reads back.
TEST(ZcvDocument, PinkNoiseGridOfEverySetupReadsBack) {
    struct CutOffs { float low, high; };
    for (int fft : {32768, 65536, 131072})
        for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000})
            for (CutOffs c : {CutOffs{2, 100000}, CutOffs{50000, 100000}, CutOffs{2, 3}, CutOffs{50000, 2}}) {
                SCOPED_TRACE(testing::Message() << fft << " at " << rate << " Hz, " << c.low << ".." << c.high);
                DunxDocData saved;
                saved.m_fftLength = fft;
                saved.m_streamFormat.sampleRate = rate;
                for (int k = 0; k < fft / 2; ++k) {  // a load equal to the reference, right channel the reference
                    // Each bin is a real and an imaginary value side by side. With 1 on the
                    // reference and 0.5 on the load, the divider gives 8 * 0.5 / (1 - 0.5) = 8 ohm
                    // throughout, so only the frequency grid can cause a refusal.
                    saved.m_spectrumB[2 * k] = 1.0f;
                    saved.m_spectrumA[2 * k] = 0.5f;
                    saved.m_spectrumA[2 * k + 1] = saved.m_spectrumB[2 * k + 1] = 0.0f;
                }
                saved.m_newSpectra = 1;
                dunx::ImpMeasurementSettings s;
                s.RefChannel = 1;
                s.ReferenceResistor = 8;
                s.LowCutOffHz = c.low;
                s.HighCutOffHz = c.high;
                dunx::ImpGeneratorSettings pink;
                pink.GeneratorType = 4;
                dunx::FftImpedance impedance;
                impedance.PrepareImpedance(saved, s, pink, dunx::ChannelCalibration(), dunx::CableCompSettings());
                const CImpCurve& curve = saved.m_measured;
                ASSERT_GE(curve.count, 48);
                // Equal neighbours are allowed here, as narrow cut-offs may repeat a frequency;
                // the next check still wants the last point above the first.
                ASSERT_TRUE(FrequenciesNeverFall(curve.frequency, curve.count));
                EXPECT_GT(curve.frequency[curve.count - 1], curve.frequency[0]);
                std::ostringstream out;
                ASSERT_TRUE(saved.WriteDocument(out));
                DunxDocData loaded;
                RecordingMessages messages;
                EXPECT_TRUE(ReadDocumentBytes(loaded, out.str()));
                EXPECT_EQ(messages.shown, std::vector<std::string>{});
            }
}
