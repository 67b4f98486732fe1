// .sfo overlay files: the round trip per plot kind with the exact bytes, magnitude files
// serving both magnitude graphs, every refusal with the array left as it was, and the
// per-overlay text files with names that must not leave their folder.
#include "fr/SfoFile.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builds an overlay in memory whose points can be worked out from their index: point 2 has
// frequency 60, value -0.5 and phase 0.5. Visibility follows the count, so 3 points give 1 and 720
// points give 0, and both states get tested. The time-bandwidth value is exact in binary and
// survives a comparison with ==.
std::unique_ptr<CSavedFr> Overlay(int kind, int count, const std::string& name, int slot = 0) {
    auto o = std::make_unique<CSavedFr>();
    o->PlotKind = kind;
    o->Count = count;
    o->Visible = count % 2;
    o->ColorSlot = slot;
    o->TimeBandwidth = 11.71875f;
    for (int i = 0; i < count; ++i) {
        o->Freq[i] = 20.0f * (i + 1);
        o->Values[i] = -0.25f * static_cast<float>(i) + 0.0f;  // +0 at i = 0, above -200 dB at 719
        o->Phases[i] = 0.25f * i;
    }
    o->Name = name;
    return o;
}

// Kind 3 is left out because it shares its array with kind 1.
void ClearAll() {
    for (int kind : {1, 2, 4})
        GetFrOverlayArray(kind)->clear();
}

// The bytes of an .sfo file, built field by field.
class SfoBytes {
public:
    // Appends the bytes as they are, embedded NULs included. Like the other builders it returns
    // the object itself, so calls chain in file order.
    SfoBytes& Raw(const std::string& text) {
        bytes_ += text;
        return *this;
    }
    // Numbers are copied as they lie in memory, so the expected bytes follow the byte order of the
    // machine running the test.
    SfoBytes& Int(std::int32_t v) { return Put(&v, 4); }
    SfoBytes& Float(float v) { return Put(&v, 4); }
    // A record of `count` points (phases when `phases`) and its name.
    SfoBytes& Record(int kind, int count, int slot, bool phases, const std::string& name, int nameLength = -2) {
        // Five 4-byte fields open a record, 20 bytes in all: kind, point count, visibility, colour
        // slot and time-bandwidth limit.
        Int(kind).Int(count).Int(1).Int(slot).Float(20.0f);
        // Arrays follow one another whole, not point by point: all frequencies, then all values,
        // then phases if asked for. Each holds 1, 2, 3 and so on, so element 4 is 5.
        for (int part = 0; part < (phases ? 3 : 2); ++part)
            for (int i = 0; i < count; ++i)
                Float(static_cast<float>(i + 1));
        // The default -2 means the true length of the name. Any other number is written unchanged,
        // which lets a case claim -5 or 4000 bytes for a short name.
        Int(nameLength == -2 ? static_cast<std::int32_t>(name.size()) : nameLength);
        return Raw(name);
    }
    // The file header is 16 bytes: a signature whose fourth byte is NUL, the version, the plot
    // kind and the number of records. Neither the kind nor the number is tied to the records added
    // later, so they can be made to disagree.
    static SfoBytes Header(int kind, int count, std::uint32_t version = 256) {
        SfoBytes b;
        b.Raw(std::string("SFO\0", 4)).Int(static_cast<std::int32_t>(version)).Int(kind).Int(count);
        return b;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    SfoBytes& Put(const void* p, std::size_t n) {
        bytes_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string bytes_;
};

class SfoFile : public ::testing::Test {
protected:
    // The overlay arrays outlive a test, so they are emptied on both sides of it; TearDown runs
    // even after a fatal assertion.
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }
    // Each call overwrites the same file, so a returned path stands for the latest bytes only.
    std::string Write(const std::string& bytes) {
        const std::string path = (folder / "test.sfo").string();
        WriteWholeFile(path, bytes);
        return path;
    }
    TempFolder folder;
};

}  // namespace

TEST_F(SfoFile, RoundTripPerPlotKindByteExact) {
    for (int kind : {1, 2, 3, 4}) {
        // Needed on every pass: the one before leaves four overlays behind, and kind 3 would find
        // those of a shared array.
        ClearAll();
        FrOverlayArray& array = *GetFrOverlayArray(kind);
        array.push_back(Overlay(kind, 3, "Caf\xC3\xA9 1", 4));  // "Café 1"
        // 720 points and slot 14 are the largest that load; 721 and 15 are among the refusals
        // below.
        array.push_back(Overlay(kind, 720, "", 14));
        const std::string path = (folder / "round.sfo").string();
        ASSERT_TRUE(SaveFrOverlays(path, kind)) << kind;

        // Kinds 1 and 3 store a third array. The three-point record thus takes 20 + 36 + 4 + 6 =
        // 66 bytes with phases and 54 without.
        const bool phases = kind == 1 || kind == 3;
        SfoBytes expected = SfoBytes::Header(kind, 2);
        // The names as Windows-1252 bytes: "Caf\xE9 1", and nothing for the empty one.
        const std::string names[] = {"Caf\xE9 1", ""};
        for (std::size_t r = 0; r < 2; ++r) {
            const CSavedFr& o = *array[r];
            expected.Int(o.PlotKind).Int(o.Count).Int(o.Visible).Int(o.ColorSlot).Float(o.TimeBandwidth);
            for (int i = 0; i < o.Count; ++i) expected.Float(o.Freq[i]);
            for (int i = 0; i < o.Count; ++i) expected.Float(o.Values[i]);
            if (phases)
                for (int i = 0; i < o.Count; ++i) expected.Float(o.Phases[i]);
            // The length counts the converted bytes: 6 for the first name, although its UTF-8 form
            // in memory has 7.
            expected.Int(static_cast<std::int32_t>(names[r].size())).Raw(names[r]);
        }
        const std::string bytes = expected.Bytes();
        EXPECT_EQ(ReadWholeFile(path), bytes) << kind;

        std::vector<std::unique_ptr<CSavedFr>> saved;
        // Moves the originals out and leaves the array empty, so what is loaded next can be
        // compared with them.
        saved.swap(array);
        RecordingMessages messages;
        ASSERT_TRUE(LoadFrOverlays(path, kind)) << kind;
        ASSERT_EQ(array.size(), 2u) << kind;
        for (std::size_t i = 0; i < 2; ++i) {
            const CSavedFr& a = *saved[i];
            const CSavedFr& b = *array[i];
            EXPECT_EQ(b.PlotKind, a.PlotKind);
            EXPECT_EQ(b.Count, a.Count);
            EXPECT_EQ(b.Visible, a.Visible);
            EXPECT_EQ(b.ColorSlot, a.ColorSlot);
            EXPECT_EQ(b.TimeBandwidth, a.TimeBandwidth);
            EXPECT_EQ(b.Name, a.Name);
            // Only the first `Count` elements are in the file, so the comparison stops there.
            EXPECT_TRUE(std::equal(a.Freq.begin(), a.Freq.begin() + a.Count, b.Freq.begin()));
            EXPECT_TRUE(std::equal(a.Values.begin(), a.Values.begin() + a.Count, b.Values.begin()));
            if (phases) {
                EXPECT_TRUE(std::equal(a.Phases.begin(), a.Phases.begin() + a.Count, b.Phases.begin()));
            }
        }
        EXPECT_TRUE(messages.shown.empty());
        // Loading the same file again doubles the overlays.
        ASSERT_TRUE(LoadFrOverlays(path, kind));
        // Loading appends to what is already there: 2 + 2 = 4.
        EXPECT_EQ(array.size(), 4u);
    }
}

TEST_F(SfoFile, EmptyArrayWritesTheSixteenByteHeader) {
    const std::string path = (folder / "empty.sfo").string();
    ASSERT_TRUE(SaveFrOverlays(path, 4));
    // With no overlays saving still succeeds, and the record count in the header is 0.
    EXPECT_EQ(ReadWholeFile(path), SfoBytes::Header(4, 0).Bytes());
}

TEST_F(SfoFile, MagnitudeFilesServeBothMagnitudeGraphs) {
    for (auto [saved, loaded] : {std::pair{3, 1}, std::pair{1, 3}}) {
        ClearAll();
        const std::string path = Write(SfoBytes::Header(saved, 1).Record(saved, 5, 2, true, "m").Bytes());
        RecordingMessages messages;
        ASSERT_TRUE(LoadFrOverlays(path, loaded)) << saved << " into " << loaded;
        ASSERT_EQ(GetFrOverlayArray(loaded)->size(), 1u);
        // Kind 1 is asked for in both directions, which also shows that kinds 1 and 3 use one
        // array. The phase of point 4 is 5 because the record's points hold their index plus one.
        EXPECT_EQ((*GetFrOverlayArray(1))[0]->Phases[4], 5.0f);
    }
}

TEST_F(SfoFile, RefusalsLeaveTheArrayAsItWas) {
    const std::string bad = "Saved overlay does not contain proper data!";
    // One record of three points whose point 1 of array `part` (frequencies, values, phases)
    // holds `value`; part -1 changes none.
    auto withValue = [](int kind, int part, float value, float timeBandwidth = 20.0f) {
        SfoBytes b = SfoBytes::Header(kind, 1);
        b.Int(kind).Int(3).Int(1).Int(0).Float(timeBandwidth);
        // The value replaces the middle one of three: part 0 with value 0 gives frequencies 1, 0,
        // 3. Part -1 matches no array, which leaves the time-bandwidth limit as the only thing
        // altered.
        for (int p = 0; p < (kind == 1 || kind == 3 ? 3 : 2); ++p)
            for (int i = 0; i < 3; ++i)
                b.Float(p == part && i == 1 ? value : static_cast<float>(i + 1));
        // The record ends with a proper one-byte name, so the altered number is the sole reason
        // for a refusal.
        return b.Int(1).Raw("x").Bytes();
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
        std::string message;
    };
    // `kind` is the graph loaded into, which can differ from the kind in the header; the message
    // then names the data that graph wanted. In the truncated case the first record is complete,
    // yet it must not be added either. The case without a count stops after 12 of the 16 header
    // bytes.
    const Case cases[] = {
        {"signature", SfoBytes().Raw("SFX").Raw(std::string(1, '\0')).Int(256).Int(1).Int(0).Bytes(), 1, "Bad .sfo file signature"},
        {"short signature", "SF", 1, "Bad .sfo file signature"},
        {"version 255", SfoBytes::Header(1, 0, 255).Bytes(), 1, "Wrong .sfo file version"},
        {"phase file into the magnitude graph", SfoBytes::Header(2, 1).Record(2, 3, 0, false, "p").Bytes(), 1,
         "Saved overlay does not contain FR Magnitude data!"},
        {"magnitude file into the phase graph", SfoBytes::Header(1, 1).Record(1, 3, 0, true, "m").Bytes(), 2,
         "Saved overlay does not contain Phase data!"},
        {"phase file into the group-delay graph", SfoBytes::Header(2, 1).Record(2, 3, 0, false, "p").Bytes(), 4,
         "Saved overlay does not contain Group delay data!"},
        {"0 points", SfoBytes::Header(2, 1).Record(2, 0, 0, false, "p").Bytes(), 2, bad},
        {"721 points", SfoBytes::Header(2, 1).Record(2, 721, 0, false, "p").Bytes(), 2, bad},
        {"-1 points", SfoBytes::Header(2, 1).Int(2).Int(-1).Int(1).Int(0).Float(1).Int(0).Bytes(), 2, bad},
        {"colour slot 15", SfoBytes::Header(2, 1).Record(2, 3, 15, false, "p").Bytes(), 2, bad},
        {"colour slot -1", SfoBytes::Header(2, 1).Record(2, 3, -1, false, "p").Bytes(), 2, bad},
        {"record of kind 5", SfoBytes::Header(4, 1).Record(5, 3, 0, false, "g").Bytes(), 4, bad},
        {"record of kind 0", SfoBytes::Header(4, 1).Record(0, 3, 0, false, "g").Bytes(), 4, bad},
        {"negative name length", SfoBytes::Header(2, 1).Record(2, 3, 0, false, "", -5).Bytes(), 2, bad},
        {"name longer than the file", SfoBytes::Header(2, 1).Record(2, 3, 0, false, "abc", 4000).Bytes(), 2, bad},
        {"second record truncated",
         SfoBytes::Header(2, 2).Record(2, 3, 0, false, "first").Raw(std::string(30, '\x01')).Bytes(), 2, bad},
        {"fewer records than counted", SfoBytes::Header(2, 3).Record(2, 3, 0, false, "only").Bytes(), 2, bad},
        {"no count", SfoBytes().Raw(std::string("SFO\0", 4)).Int(256).Int(2).Bytes(), 2, bad},
        // Values that averaging, subtracting and merging would carry into the response.
        {"magnitude +inf", withValue(1, 1, inf), 1, bad},
        {"magnitude 1e38 dB", withValue(3, 1, 1e38f), 3, bad},
        {"magnitude -201 dB", withValue(1, 1, -201.0f), 1, bad},
        {"phase not a number", withValue(1, 2, nan), 1, bad},
        {"phase-graph value not a number", withValue(2, 1, nan), 2, bad},
        {"group delay -inf", withValue(4, 1, -inf), 4, bad},
        {"frequency 0", withValue(2, 0, 0.0f), 2, bad},
        {"frequency negative", withValue(4, 0, -20.0f), 4, bad},
        {"time-bandwidth limit not a number", withValue(2, -1, 0.0f, nan), 2, bad},
    };
    for (const Case& c : cases) {
        ClearAll();
        // One overlay is in place before each load. Finding it alone afterwards proves that
        // nothing was added, removed or replaced, even when some records were readable.
        GetFrOverlayArray(c.kind)->push_back(Overlay(c.kind, 4, "kept"));
        RecordingMessages messages;
        EXPECT_FALSE(LoadFrOverlays(Write(c.bytes), c.kind)) << c.name;
        // Comparing the whole list also rules out a second message for the same file.
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        ASSERT_EQ(GetFrOverlayArray(c.kind)->size(), 1u) << c.name;
        EXPECT_EQ((*GetFrOverlayArray(c.kind))[0]->Name, "kept") << c.name;
    }
    RecordingMessages messages;
    EXPECT_FALSE(LoadFrOverlays((folder / "missing.sfo").string(), 1));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});
}

TEST_F(SfoFile, LaterVersionsReadAsTheFirst) {
    RecordingMessages messages;
    // Version 257 is read with the layout of 256, while 255 is refused above: the version is a
    // lower bound, not an exact match.
    ASSERT_TRUE(LoadFrOverlays(Write(SfoBytes::Header(4, 1, 257).Record(4, 2, 3, false, "gd").Bytes()), 4));
    ASSERT_EQ(GetFrOverlayArray(4)->size(), 1u);
    EXPECT_EQ((*GetFrOverlayArray(4))[0]->ColorSlot, 3);
    EXPECT_EQ((*GetFrOverlayArray(4))[0]->Name, "gd");
}

TEST_F(SfoFile, SaveFailureIsReported) {
    RecordingMessages messages;
    // Saving does not create parent folders, so a path through two that don't exist fails.
    EXPECT_FALSE(SaveFrOverlays((folder / "no" / "such" / "folder.sfo").string(), 1));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
}

TEST(OverlayText, LinesByPlotKind) {
    TempFolder folder;
    struct Case { int kind; std::string expected; };
    auto overlay = Overlay(1, 2, "x");
    // Replaces -0.25, so the two points are 20, 0, 0 and 40, 1.25, 0.25.
    overlay->Values[1] = 1.25f;
    // Kind 3 writes the phase column and kind 1 does not, although the same overlay holds phases
    // in both cases. Numbers have three decimals and lines end in CR LF.
    const Case cases[] = {
        {3, "F[Hz]   Mag [dB]  Phase[deg]\r\n20.000  0.000  0.000\r\n40.000  1.250  0.250\r\n"},
        {1, "F[Hz]    Mag [dB]\r\n20.000  0.000\r\n40.000  1.250\r\n"},
        {2, "F[Hz],  Phase[deg]\r\n20.000  0.000\r\n40.000  1.250\r\n"},
        {4, "F[Hz],  GrDelay [ms]\r\n20.000  0.000\r\n40.000  1.250\r\n"},
        {7, ""},
    };
    for (const Case& c : cases) {
        // Only the kind changes between exports, so differences in the text come from it alone.
        overlay->PlotKind = c.kind;
        const std::string path = (folder / "o.txt").string();
        ASSERT_TRUE(ExportFrOverlaysText(*overlay, path)) << c.kind;
        // All cases write to one path, so an exact match also shows that an export replaces the
        // longer text before it.
        EXPECT_EQ(ReadWholeFile(path), c.expected) << c.kind;
    }
}

TEST(OverlayText, HostileNamesStayInTheirFolder) {
    struct Case { std::string name; std::string file; };
    // A slash or a NUL becomes an underscore, while dots inside a longer name stay: `../../escape`
    // turns into `.._.._escape`. A name of just one or two dots becomes a single underscore. UTF-8
    // letters pass unchanged. The NUL case gives its length, 8, because the literal would
    // otherwise end after `nul`.
    const Case cases[] = {
        {"../../escape", "Ovr1-.._.._escape.txt"},
        {"a/b", "Ovr1-a_b.txt"},
        {".", "Ovr1-_.txt"},
        {"..", "Ovr1-_.txt"},
        {std::string("nul\0byte", 8), "Ovr1-nul_byte.txt"},
        {"Caf\xC3\xA9", "Ovr1-Caf\xC3\xA9.txt"},
        {"", "Ovr1-.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlayExportFileName(1, c.name), c.file) << c.name;
        // The last path component must equal the whole result, which means no folder separator is
        // left in it.
        EXPECT_EQ(std::filesystem::path(OverlayExportFileName(1, c.name)).filename().string(), c.file) << c.name;
    }
    // The number is written without padding, with as many digits as it needs.
    EXPECT_EQ(OverlayExportFileName(12, "m"), "Ovr12-m.txt");
}
