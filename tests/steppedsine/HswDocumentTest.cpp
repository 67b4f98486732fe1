// .hsw files and the document around them: bit-exact round trips, every older layout from
// the reference script, refusals that leave the document as it was, overlays, undo and the
// edits that must leave an undo state.
#include "FixtureFiles.h"
#include "TarviRecordBytes.h"

#include "fr/FrCompData.h"
#include "steppedsine/TarviDocData.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Checks reading, writing and editing of stepped-sine documents, mostly by comparing whole files.
// HswBytes turns a record into the bytes of its file and ReadInto hands such bytes to the
// document's reader, so equal bytes mean that the stored fields are unchanged; round trips,
// refusals and undo are judged this way. Expected values for the older layouts come from text
// rows, which ExpectedRecord gathers into a map from field name to words. No document is shared
// between tests.
std::map<std::string, std::vector<std::string>> ExpectedRecord(int version) {
    std::map<std::string, std::vector<std::string>> fields;
    // The first word of a row is the field's name and the rest are its values; if a name came
    // twice, the later row would win.
    for (const auto& row : FixtureRows("record-v" + std::to_string(version) + ".expect"))
        fields[row[0]] = std::vector<std::string>(row.begin() + 1, row.end());
    return fields;
}

// FixtureRows splits at blanks, so a text that may hold blanks and line ends is kept as one word
// of hex digits. Two digits make a byte: "42F6" gives B and 0xF6. A single digit left at the end
// is dropped.
std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Reads from memory, so a test can change single bytes of a file without touching the disk. The
// result is the reader's own: false means refused.
bool ReadInto(TarviDocData& doc, const std::string& bytes) {
    std::istringstream in(bytes);
    return doc.ReadDocument(in);
}

}  // namespace

// Writes a record, reads it and writes it again. Comparing the two files covers all stored fields
// at once, floats down to the bit.
TEST(HswFile, RoundTripIsBitExact) {
    TarviData r = MakeRecord(37, 20);
    // One harmonic gets a length of its own, since a reader that took a common length for all of
    // them would misplace the arrays behind it.
    r.nD5 = 12;
    r.micPosition = 2;
    r.micSensitivity = 0.0123f;
    r.frCompState = 1;
    r.smoothing = 3;
    r.cursor = 30;
    // Name, visibility and colour are not part of the file. They are set to values other than the
    // reader's defaults (empty, 1 and 0), so that the checks at the end would notice if they were
    // carried over.
    r.name = "not stored";
    r.visible = 0;
    r.colorIndex = 9;
    const std::string info = "B\xF6x 3\r\nline two";  // Windows-1252 bytes stay bytes
    const std::string bytes = HswBytes(r, info);
    // Header, three arrays of 37 floats, five harmonic arrays and the THD, the length of the text
    // and the text itself: 60 + 444 + 448 + 4 + 15 = 971 bytes.
    EXPECT_EQ(bytes.size(), 60u + 12 * 37 + 4 * (20 + 20 + 20 + 12 + 20 + 20) + 4 + info.size());
    // The length 8 is given because the literal holds zero bytes, at which a plain C string would
    // end. The version is stored low byte first: 05 01 is 0x0105, or 261.
    EXPECT_EQ(bytes.substr(0, 8), std::string("HSW\0\x05\x01\0\0", 8));

    TarviDocData doc;
    doc.m_info = "old";
    ASSERT_TRUE(ReadInto(doc, bytes));
    EXPECT_EQ(doc.m_info, info);
    EXPECT_EQ(HswBytes(doc.m_current, doc.m_info), bytes);
    EXPECT_TRUE(doc.m_current.name.empty());
    EXPECT_EQ(doc.m_current.visible, 1);
    EXPECT_EQ(doc.m_current.colorIndex, 0);
}

// Each stored layout has a .hsw file and a matching .expect file, and the record is compared with
// the latter field by field.
TEST(HswFile, EveryVersionReadsAsTheReferenceScriptSays) {
    for (int version = 256; version <= 261; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto expected = ExpectedRecord(version);
        TarviDocData doc;
        // Stands for text already in the document, to tell a layout that brings its own text from
        // one that brings none.
        doc.m_info = "previous text";
        ASSERT_TRUE(ReadInto(doc, ReadFixtureBytes("record-v" + std::to_string(version) + ".hsw")));
        const TarviData& r = doc.m_current;
        const std::pair<const char*, int> ints[] = {{"count", r.count}, {"nD2", r.nD2}, {"nD3", r.nD3},
            {"nD4", r.nD4}, {"nD5", r.nD5}, {"nD6plus", r.nD6plus}, {"numChannels", r.numChannels},
            {"resolution", r.resolution}, {"smoothing", r.smoothing}, {"cursor", r.cursor},
            {"micPosition", r.micPosition}, {"frCompState", r.frCompState}};
        // at() throws on a field that the .expect file lacks, where operator[] could not be used
        // on the const map at all.
        for (const auto& [name, value] : ints)
            EXPECT_EQ(value, std::stoi(expected.at(name).at(0))) << name;
        EXPECT_EQ(r.micSensitivity, std::stof(expected.at("micSensitivity").at(0)));
        const std::pair<const char*, const float*> arrays[] = {{"frequency", r.frequency}, {"magnitude", r.magnitude},
            {"phase", r.phase}, {"d2", r.d2}, {"d3", r.d3}, {"d4", r.d4}, {"d5", r.d5}, {"d6plus", r.d6plus},
            {"thd", r.thd}};
        for (const auto& [name, values] : arrays) {
            const auto& want = expected.at(name);
            // The number of values in the .expect row sets how many elements are compared.
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(values[i], std::stof(want[i]), 1e-4) << name << "[" << i << "]";
        }
        const std::string info = expected.at("info").at(0);
        // A "-" means that the file holds no text; the document then keeps the text it had.
        EXPECT_EQ(doc.m_info, info == "-" ? "previous text" : Unhex(info));
    }
    // The rebuilt THD of version 256: -40 dB and -40 dB make -36.99 dB.
    TarviDocData doc;
    ASSERT_TRUE(ReadInto(doc, ReadFixtureBytes("record-v256.hsw")));
    // The two harmonics add as powers: twice 10^-4 lies 10 log10(2) = 3.01 dB above 10^-4.
    EXPECT_NEAR(doc.m_current.thd[0], -40 + 10 * std::log10(2.0), 1e-4);
}

// Each case spoils a good file in one respect. Open must refuse it with exactly one message and
// leave record, text and undo states alone; the overlay reader gets the same bytes afterwards.
TEST(HswFile, RefusalsLeaveTheDocumentUntouched) {
    // Six points and four values per harmonic fix the offsets used below: frequencies from 60,
    // magnitudes from 84, phases from 108, second harmonic from 132, THD from 212, text length at
    // 228, text at 232. Other sizes here would move them all.
    const std::string good = HswBytes(MakeRecord(6, 4), "text");
    // Works on a copy, so that one case's change never reaches the next. The value is written over
    // four bytes at the given offset and the length of the file stays the same.
    auto withWord = [&good](std::size_t at, std::int32_t value) {
        std::string b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    std::string badMagic = good;
    // The fourth byte is the zero after "HSW"; a check of the three letters alone would let this
    // file pass.
    badMagic[3] = 'X';
    std::string nanFrequency = good;
    const float nan = std::nanf("");
    // A NaN compares false with everything, so a range check that only asks for "too low" or "too
    // high" would let it through.
    std::memcpy(&nanFrequency[60], &nan, 4);
    // Finite but absurd values, which would reach the distortion exports as "inf".
    auto withFloat = [&good](std::size_t at, float value) {
        std::string b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    std::string sensitivityZeroInPascals = withFloat(52, 0.0f);
    // Writes the int 2, low byte first, as the microphone position. The zero sensitivity matters
    // only with a microphone: at position 0 the end of this test accepts it.
    std::memcpy(&sensitivityZeroInPascals[48], "\2\0\0\0", 4);
    // The header's ints from offset 32: channels, resolution, smoothing, cursor, microphone
    // position; the sensitivity at 52; the six frequencies from 60.
    auto withMicAt = [&](int position, float sensitivity) {
        // Position 1 is the microphone on the input, 2 on the output and 0 none; the sensitivity
        // is judged together with it, so both words are set.
        std::string b = withFloat(52, sensitivity);
        std::memcpy(&b[48], &position, 4);
        return b;
    };
    // Changes the fourth frequency alone, so the fall lies inside the list; the next file has its
    // fall right at the start, where only the second point shows it.
    std::string falling = withFloat(60 + 4 * 3, 49.7664f);
    std::string fromHigh = withFloat(60, 1e11f);
    // The overlay reader does not read the free text, so a bad text length refuses only Open.
    struct Case { const char* what; std::string bytes; const char* message; bool overlayToo = true; };
    // Where the message is nullptr its wording is left open, but one message must still appear.
    // Offsets 4, 8 and 12 are the version, the number of points and the length of the second
    // harmonic; 7 there exceeds the six points. The text length lies eight bytes before the end,
    // as "text" takes the last four.
    const Case cases[] = {
        {"fourth magic byte", badMagic, "This is not valid .hsw file"},
        {"newer version", withWord(4, 262), "Can't read this .hsw file\nIt was made with newer TARVI version!"},
        {"count 1024", withWord(8, 1024), nullptr},
        {"negative count", withWord(8, -1), nullptr},
        {"harmonic count above the points", withWord(12, 7), nullptr},
        {"text length beyond the file", withWord(good.size() - 8, 5000), nullptr, false},
        {"short file", good.substr(0, good.size() - 30), nullptr},
        {"header only", good.substr(0, 8), nullptr},
        {"frequency not a number", nanFrequency, nullptr},
        {"second harmonic 1e38 dB", withFloat(132 + 4, 1e38f), nullptr},
        {"THD -1e38 dB", withFloat(212, -1e38f), nullptr},
        {"magnitude 201 dB", withFloat(84 + 4, 201.0f), nullptr},
        {"frequency 0", withFloat(60 + 4, 0.0f), nullptr},
        {"sensitivity 0 with the levels in pascals", sensitivityZeroInPascals, nullptr},
        // What the graph, the cursor search and the file information cannot use.
        {"a frequency below the one before", falling, nullptr},
        {"1e11 Hz before 125 Hz", fromHigh, nullptr},
        {"a denormal frequency", withFloat(60, 1e-40f), nullptr},
        {"frequency -1", withFloat(60, -1.0f), nullptr},
        // Printed by the exports with thirty digits, and the same in every curve file.
        {"a phase of 1e30 degrees", withFloat(108 + 4, 1e30f), nullptr},
        {"a phase of -361 degrees", withFloat(108, -361.0f), nullptr},
        {"resolution -2147483648", withWord(36, INT32_MIN), nullptr},
        {"resolution 0", withWord(36, 0), nullptr},
        {"resolution 2^30", withWord(36, 1 << 30), nullptr},
        {"smoothing -2147483648", withWord(40, INT32_MIN), nullptr},
        {"smoothing 4", withWord(40, 4), nullptr},
        {"sensitivity -0 with the microphone on the input", withMicAt(1, -0.0f), nullptr},
        {"sensitivity -2.18e38 with the microphone on the output", withMicAt(2, -2.18e38f), nullptr},
        {"sensitivity 1e30 with the microphone on the input", withMicAt(1, 1e30f), nullptr},
        {"a denormal sensitivity with the microphone on the output", withMicAt(2, 1e-40f), nullptr},
    };
    for (const Case& c : cases) {
        TarviDocData doc;
        // The document starts with a record, a text and an undo state of its own, so that a
        // refusal which emptied it would show.
        doc.m_current = MakeRecord(3, 1);
        doc.m_info = "kept";
        doc.PushUndo(MakeRecord(2));
        const std::string before = HswBytes(doc.m_current, doc.m_info);
        // Must exist before the read to catch its message, and is made anew for each case so that
        // the count starts afresh.
        RecordingMessages messages;
        EXPECT_FALSE(ReadInto(doc, c.bytes)) << c.what;
        // Stops the test here if nothing was said, since the next step looks at the first message.
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        if (c.message) {
            EXPECT_EQ(messages.shown[0], c.message) << c.what;
        }
        EXPECT_EQ(HswBytes(doc.m_current, doc.m_info), before) << c.what;
        EXPECT_EQ(doc.m_undo.size(), 1u) << c.what;

        // ReadInto used up a stream of its own, so the overlay reader gets a new one. For the bad
        // text length it must succeed and add an overlay; for the other cases it must fail and add
        // none.
        std::istringstream in(c.bytes);
        EXPECT_EQ(doc.LoadOverlay(in, "x.hsw"), !c.overlayToo) << c.what;
        EXPECT_EQ(doc.m_overlays.empty(), c.overlayToo) << c.what;
    }
    // Without a microphone the sensitivity is neither used nor shown: any finite value passes,
    // and equal neighbouring frequencies are no fall.
    TarviDocData doc;
    RecordingMessages messages;
    EXPECT_TRUE(ReadInto(doc, withMicAt(0, -0.0f)));
    // Offset 64 is the second frequency, here made equal to the first.
    EXPECT_TRUE(ReadInto(doc, withFloat(64, 100.0f)));
    EXPECT_TRUE(messages.shown.empty());
}

// A cursor outside the points is no reason to refuse the file; it is moved to the nearest end.
// With five points the last index is 4, so 40 becomes 4 and -3 becomes 0.
TEST(HswFile, ForeignCursorIsBroughtOntoThePoints) {
    TarviData r = MakeRecord(5);
    for (const auto& [stored, read] : {std::pair{40, 4}, std::pair{-3, 0}}) {
        r.cursor = stored;
        TarviDocData doc;
        ASSERT_TRUE(ReadInto(doc, HswBytes(r)));
        EXPECT_EQ(doc.m_current.cursor, read);
    }
}

// Both Open and New drop the undo states and keep the overlays. They differ in the record: Open
// replaces it, while New removes the points but keeps settings such as resolution and microphone
// position.
TEST(TarviDocument, OpenEmptiesTheUndoStatesAndNewKeepsTheHeader) {
    TarviDocData doc;
    doc.m_current = MakeRecord(8, 2);
    // Smoothing is used here to leave one undo state, without which the check after Open would
    // prove nothing.
    ASSERT_TRUE(doc.Smooth(2));
    ASSERT_EQ(doc.m_undo.size(), 1u);
    doc.AddCurrentAsOverlay();
    ASSERT_TRUE(ReadInto(doc, HswBytes(MakeRecord(4))));
    EXPECT_TRUE(doc.m_undo.empty());  // Undo must not bring back the other measurement
    EXPECT_EQ(doc.m_overlays.size(), 1u);

    doc.m_current.micPosition = 2;
    doc.m_current.resolution = 24;
    doc.m_info = "note";
    // Open has just emptied the undo states, so New needs one to clear.
    doc.PushUndo(doc.m_current);
    doc.NewDocument();
    EXPECT_EQ(doc.m_current.count, 0);
    EXPECT_EQ(doc.m_current.resolution, 24);
    EXPECT_EQ(doc.m_current.micPosition, 2);
    EXPECT_TRUE(doc.m_info.empty());
    EXPECT_TRUE(doc.m_undo.empty());
    EXPECT_EQ(doc.m_overlays.size(), 1u);
}

TEST(TarviDocument, OverlaysTakeRotatingColoursAndReplaceKeepsTheirs) {
    TarviDocData doc;
    // A record without points is not taken as an overlay, which the result 0 tells.
    EXPECT_EQ(doc.AddCurrentAsOverlay(), 0);
    doc.m_current = MakeRecord(3);
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(doc.AddCurrentAsOverlay(), 1);
    // Fifteen colours go round: index 14 has the last one and index 15 starts again at 0.
    EXPECT_EQ(doc.m_overlays[14].colorIndex, 14);
    EXPECT_EQ(doc.m_overlays[15].colorIndex, 0);
    doc.DeleteLastOverlay();
    doc.DeleteLastOverlay();
    // Fifteen overlays are left, so the new one gets index 15 and colour 0. A running count of
    // additions would stand at 17 and give colour 2.
    doc.AddCurrentAsOverlay();
    EXPECT_EQ(doc.m_overlays.back().colorIndex, 15 % 15);

    doc.m_overlays[2].visible = 0;
    doc.m_overlays[0].visible = 0;
    EXPECT_EQ(doc.FindFirstCheckedOverlay(), 1);
    // Seventeen added, two deleted and one added make 16; two of them are hidden, which leaves 14.
    EXPECT_EQ(doc.CountCheckedOverlays(), 14);
    doc.m_current = MakeRecord(9);
    ASSERT_EQ(doc.ReplaceOverlay(2), 1);
    EXPECT_EQ(doc.m_overlays[2].count, 9);
    EXPECT_EQ(doc.m_overlays[2].colorIndex, 2);
    // The 16 overlays have indices 0 to 15, so 16 is just past the end and is refused.
    EXPECT_EQ(doc.ReplaceOverlay(16), 0);
    doc.DeleteAllOverlays();
    EXPECT_EQ(doc.FindFirstCheckedOverlay(), -1);

    std::istringstream in(ReadFixtureBytes("record-v261.hsw"));
    ASSERT_TRUE(doc.LoadOverlay(in, "record-v261.hsw"));
    EXPECT_EQ(doc.m_overlays.back().name, "record-v261.hsw");
    EXPECT_EQ(doc.m_overlays.back().count, 5);
}

TEST(TarviDocument, EditsLeaveUndoStatesAndUndoRestoresThem) {
    TarviDocData doc;
    doc.m_current = MakeRecord(12, 6);
    const std::string original = HswBytes(doc.m_current);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.ShiftLevel(1, 1));
    // Three shifts of 1 dB on the 80 dB of the first point.
    EXPECT_NEAR(doc.m_current.magnitude[0], 83, 1e-5);
    // A shift of 0 dB changes nothing, so it is turned down and leaves no undo state; the count
    // below stays at three.
    EXPECT_FALSE(doc.ShiftLevel(0, 1));
    EXPECT_EQ(doc.m_undo.size(), 3u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(HswBytes(doc.m_current), original);
    EXPECT_FALSE(doc.Undo());

    doc.m_current.cursor = 0;
    // With the cursor on the first point nothing lies below it to cut. Undo has emptied the list
    // before this, so any state found next would come from this call.
    EXPECT_FALSE(doc.CutBelowCursor());
    EXPECT_TRUE(doc.m_undo.empty());
    ASSERT_TRUE(doc.Smooth(1));
    EXPECT_EQ(doc.m_current.smoothing, 1);
    EXPECT_EQ(doc.m_undo.size(), 1u);
}

// Checks the formula against a table first, then its use on a record. The table's columns are
// width, form, frequency, level and angle.
TEST(TarviDocument, BaffleStepMatchesNumpyAndIsUndoable) {
    for (const auto& row : FixtureRows("baffle.txt")) {
        const float width = std::stof(row[0]);
        const int form = std::stoi(row[1]);
        float level = 0, angle = 0;
        BaffleStepResponse(std::stod(row[2]), BaffleStepFrequency(width, form), &level, &angle);
        EXPECT_NEAR(level, std::stod(row[3]), 1e-4) << row[0] << " " << row[2];
        EXPECT_NEAR(angle, std::stod(row[4]), 1e-3) << row[0] << " " << row[2];
    }
    EXPECT_NEAR(BaffleStepFrequency(0.25f, 0), 341.6, 1e-3);

    TarviDocData doc;
    doc.m_current = MakeRecord(4, 2);
    // Puts the first point right on the step frequency, where the expected values are those of
    // (0.5 + j) / (1 + j): power 1.25 / 2 = 0.625, or -2.04 dB, and angle 63.43 - 45 = 18.43
    // degrees. The phase of 170 makes the sum, 188.43, pass 180, so that it must come back as
    // -171.57.
    doc.m_current.frequency[0] = 341.6f;
    doc.m_current.phase[0] = 170;
    const TarviData before = doc.m_current;
    ASSERT_TRUE(doc.ApplyBoxDiffraction(0.25f, 0));
    EXPECT_NEAR(doc.m_current.magnitude[0] - before.magnitude[0], 10 * std::log10(0.625), 1e-4);
    EXPECT_NEAR(doc.m_current.d2[0] - before.d2[0], 10 * std::log10(0.625), 1e-4);
    EXPECT_NEAR(doc.m_current.phase[0], 170 + 18.4349 - 360, 1e-3);  // folded back into -180..180
    EXPECT_EQ(doc.m_current.d3[2], before.d3[2]);                      // beyond nD3: untouched
    ASSERT_EQ(doc.m_undo.size(), 1u);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(HswBytes(doc.m_current), HswBytes(before));
}

TEST(TarviDocument, FrCompensation) {
    CFrCompData flat;
    flat.FileName = "flat.mic";
    flat.Freq = {10, 100, 1000, 10000, 30000};
    flat.Mag = {0, 0, 0, 0, 0};
    // In spite of its name this curve is level too, at 2 dB throughout; each use therefore lowers
    // all compensated levels by 2 dB, whatever their frequency.
    CFrCompData tilt = flat;
    tilt.FileName = "tilt.mic";
    tilt.Mag = {2, 2, 2, 2, 2};

    TarviDocData doc;
    doc.m_current = MakeRecord(6, 3);
    const TarviData before = doc.m_current;
    RecordingMessages messages;
    // The second argument says whether compensation is enabled. Without it the call ends in a
    // message, before any undo state is made.
    EXPECT_FALSE(doc.ApplyFrCompensation(flat, false));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"FR compensation is not defined or enabled!"});
    EXPECT_TRUE(doc.m_undo.empty());

    ASSERT_TRUE(doc.ApplyFrCompensation(flat, true));
    EXPECT_EQ(doc.m_current.frCompState, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(doc.m_current.magnitude[i], before.magnitude[i], 1e-5);

    // Already compensated: No changes nothing; Yes subtracts again.
    EXPECT_FALSE(doc.ApplyFrCompensation(tilt, true));
    EXPECT_EQ(messages.asked.back(), "FR compensation already applied!\n Do you want to proceed?");
    // Until here the question was answered with No; from now on it is Yes.
    messages.answer = true;
    ASSERT_TRUE(doc.ApplyFrCompensation(tilt, true));
    ASSERT_TRUE(doc.ApplyFrCompensation(tilt, true));
    // The flat curve took 0 dB and the other one 2 dB twice, so 4 dB are gone. The harmonics
    // follow the fundamental.
    EXPECT_NEAR(doc.m_current.magnitude[1], before.magnitude[1] - 4, 1e-4);
    EXPECT_NEAR(doc.m_current.d2[2], before.d2[2] - 4, 1e-4);
    // One state for the flat curve and two for the other; the application declined in between left
    // none.
    EXPECT_EQ(doc.m_undo.size(), 3u);  // each application can be taken back
}

// Every level edit (scale, baffle step, compensation) leaves a record that its own file
// reads back: a silent step stays at the -200 dB floor, a level taken below the floor is held
// there, and an edit that would push a level above +200 dB is refused with a message,
// changing nothing.
TEST(TarviDocument, LevelEditsAtTheExtremesSaveFilesThatReadBack) {
    const char* outOfRange = "Levels would be out of range(-200dB..200dB)!\nThe record is left as it was.";
    // Scale offsets, then the baffle step, then a flat compensation curve (0: none); the
    // level of point four before the edits (0: as made) and after them (unset: not checked).
    struct Case {
        const char* name;
        std::vector<float> offsets;
        bool baffle;
        float compensationDb;
        float pointFour;
        int accepted;
        std::optional<float> pointFourAfter = std::nullopt;
    };
    // Some limits in numbers: -195 - 10 = -205 is held at -200; 199.5 + 0.5 = 200 is still
    // allowed, 200.5 is not. A step already at -200 stays there even under +100 dB. Compensation
    // is subtracted, so a +10 dB curve lowers a level, and a -150 dB curve lifts 80 dB to 230 and
    // is refused.
    const Case cases[] = {
        {"silent step scaled by -1 dB", {-1}, false, 0, 0, 1},
        {"silent step scaled by +1 dB", {1}, false, 0, 0, 1},
        {"silent step scaled by +100 dB", {100}, false, 0, -200, 1, -200},
        {"+100 dB twice", {100, 100}, false, 0, 0, 1},
        {"-100 dB three times", {-100, -100, -100}, false, 0, 0, 3, -200},
        {"a step at -195 dB scaled by -10 dB", {-10}, false, 0, -195, 1, -200},
        {"a level just above the floor scaled by -1 dB", {-1}, false, 0, -199.5f, 1, -200},
        {"a level at the top scaled by +0.5 dB", {0.5f}, false, 0, 199.5f, 1, 200},
        {"a level at the top scaled by +1 dB", {1}, false, 0, 199.5f, 0},
        {"baffle step on a silent step", {}, true, 0, 0, 1},
        {"baffle step on a level just above the floor", {}, true, 0, -199.5f, 1, -200},
        {"compensation of 1 dB on a silent step", {}, false, 1, 0, 1},
        {"a step at -195 dB under a +10 dB compensation curve", {}, false, 10, -195, 1, -200},
        {"compensation of -150 dB", {}, false, -150, 0, 0},
    };
    for (const Case& c : cases) {
        TarviDocData doc;
        doc.m_current = MakeRecord(6, 4);
        doc.m_current.magnitude[2] = -200;  // steps where nothing rose above the noise
        doc.m_current.d3[1] = -200;
        // Set before the original is saved, so that undoing all edits must lead back to this
        // level.
        if (c.pointFour != 0)
            doc.m_current.magnitude[4] = c.pointFour;
        const std::string original = HswBytes(doc.m_current);
        RecordingMessages messages;
        int accepted = 0;
        for (float offset : c.offsets)
            accepted += doc.ShiftLevel(offset, 1) ? 1 : 0;
        if (c.baffle)
            accepted += doc.ApplyBoxDiffraction(0.25f, 0) ? 1 : 0;
        if (c.compensationDb != 0) {
            CFrCompData curve;
            curve.FileName = "flat.mic";
            // The curve has the same value at all its points, so the result does not depend on how
            // values between them are found.
            curve.Freq = {10, 1000, 30000};
            curve.Mag = {c.compensationDb, c.compensationDb, c.compensationDb};
            accepted += doc.ApplyFrCompensation(curve, true) ? 1 : 0;
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
        const std::size_t edits = c.offsets.size() + (c.baffle ? 1 : 0) + (c.compensationDb != 0 ? 1 : 0);
        // Each refused edit must say the same message once. "+100 dB twice" has two edits and one
        // accepted, hence one message.
        const std::size_t refused = edits - static_cast<std::size_t>(c.accepted);
        EXPECT_EQ(messages.shown, std::vector<std::string>(refused, outOfRange)) << c.name;
        EXPECT_EQ(doc.m_current.magnitude[2], -200) << c.name;
        EXPECT_EQ(doc.m_current.d3[1], -200) << c.name;
        if (c.pointFourAfter) {
            EXPECT_EQ(doc.m_current.magnitude[4], *c.pointFourAfter) << c.name;
        }

        const std::string saved = HswBytes(doc.m_current);
        TarviDocData reader;
        // A level that an edit had pushed outside -200 to 200 dB would make the reader refuse the
        // saved file.
        EXPECT_TRUE(ReadInto(reader, saved)) << c.name;
        EXPECT_EQ(HswBytes(reader.m_current), saved) << c.name;

        // Only accepted edits may leave an undo state; one left by a refused edit would give the
        // user an Undo that changes nothing.
        EXPECT_EQ(doc.m_undo.size(), static_cast<std::size_t>(c.accepted)) << c.name;
        // The call in the condition does the work: it takes back one edit at a time and returns
        // false when none is left.
        while (doc.Undo()) {
        }
        EXPECT_EQ(HswBytes(doc.m_current), original) << c.name;
    }
}
