// Impedance curves of the Magnitude plot: .zcv files of the impedance program's writer and
// .zma text files load as overlays numbered in order; every refused file says why once and
// leaves the overlays as they were (a count of none, one beyond the impedance program's
// curves or beyond the file, the old layout, a short file); the text grammar's line numbers,
// point count and order; the reader chosen by the ending in any case; only the Magnitude
// plot takes a curve; the axis labels and pens the view draws with.
#include "impedance/ZcvBytes.h"

#include "impedance/ZcvCurve.h"
#include "steppedsine/TarviImpedanceOverlays.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// A curve as the impedance program saves it.
std::string WrittenZcv(int count) {
    CImpCurve curve;
    curve.count = count;
    for (int i = 0; i < count; ++i) {
        curve.frequency[i] = 20.0f * (i + 1);
        curve.magnitude[i] = 6.0f + 0.5f * i;
        curve.phase[i] = -30.0f + i;
    }
    std::ostringstream out;
    WriteZcvFile(out, ZcvContentsOf(curve, "notes \xE9"));
    return out.str();
}

class ImpedanceOverlays : public ::testing::Test {
protected:
    void SetUp() override { DeleteTarviImpedanceOverlays(); }
    void TearDown() override { DeleteTarviImpedanceOverlays(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteWholeFile(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    const ImpedanceOverlayArray& Overlays() { return TarviImpedanceOverlays(); }

    TempFolder folder_;
};

}  // namespace

TEST_F(ImpedanceOverlays, WrittenZcvFilesLoadAsNumberedOverlays) {
    RecordingMessages messages;
    ASSERT_TRUE(LoadTarviImpedanceOverlay(Write("a.zcv", WrittenZcv(5)), kTarviMagnitudePlot));
    ASSERT_TRUE(LoadTarviImpedanceOverlay(KELVO_TESTS_DIR "/impedance/fixtures/woofer.zcv", kTarviMagnitudePlot));
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(Overlays().size(), 2u);
    const CImpedanceOvr& first = *Overlays()[0];
    EXPECT_EQ(first.Kind, 720);
    EXPECT_EQ(first.Count, 5);
    EXPECT_EQ(first.Visible, 1);
    EXPECT_EQ(first.Number, 1);
    EXPECT_EQ(first.Name, "Impedance");
    EXPECT_EQ(first.Freq, (std::vector<float>{20, 40, 60, 80, 100}));
    EXPECT_EQ(first.Magnitude, (std::vector<float>{6, 6.5f, 7, 7.5f, 8}));
    const CImpedanceOvr& woofer = *Overlays()[1];
    EXPECT_EQ(woofer.Number, 2);
    ASSERT_EQ(woofer.Count, 96);
    EXPECT_NEAR(woofer.Freq.front(), 20.0f, 1e-3f);
    EXPECT_NEAR(woofer.Freq.back(), 20000.0f, 0.1f);
    // Re 6 ohm with a resonance at 45 Hz: below 1 kHz, where the coil's inductance is not
    // yet felt, the largest value lies there.
    const auto belowKilohertz = std::find_if(woofer.Freq.begin(), woofer.Freq.end(), [](float f) { return f > 1000; });
    const auto peak = std::max_element(woofer.Magnitude.begin(), woofer.Magnitude.begin() + (belowKilohertz - woofer.Freq.begin())) -
                      woofer.Magnitude.begin();
    EXPECT_NEAR(woofer.Freq[peak], 45.0f, 5.0f);

    // Delete empties the array; the next one is number 1 again.
    DeleteTarviImpedanceOverlays();
    EXPECT_TRUE(Overlays().empty());
    ASSERT_TRUE(LoadTarviImpedanceOverlay(Write("b.zcv", WrittenZcv(3)), kTarviMagnitudePlot));
    EXPECT_EQ(Overlays()[0]->Number, 1);
}

TEST_F(ImpedanceOverlays, EveryRefusedFileSaysWhyOnceAndAddsNothing) {
    ASSERT_TRUE(LoadTarviImpedanceOverlay(Write("kept.zcv", WrittenZcv(4)), kTarviMagnitudePlot));
    const std::string written = WrittenZcv(4);
    std::string countBeyondFile = written;
    const std::int32_t tooMany = 5;  // the file holds four points
    std::memcpy(countBeyondFile.data() + 12, &tooMany, 4);
    const std::string proper = "This is not proper *.ZCV file";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"old.zcv", OldZcv(4), proper},
        {"none.zcv", CurrentZcv(0), proper},
        {"negative.zcv", CurrentZcv(-1), proper},
        {"toomany.zcv", CurrentZcv(1001), proper},
        {"beyond.zcv", countBeyondFile, proper},
        {"short.zcv", written.substr(0, 28 + 12 * 2 + 5), proper},
        {"head.zcv", written.substr(0, 10), proper},
        {"text.zcv", "20 6\n30 7\n40 8\n", proper},
        {"two.zma", "20 6\n30 7\n", "At least 3 frequencies must be defined!"},
        {"down.zma", "20 6\n25 7\n22 8\n", "Frequencies must be entered in ascending order!"},
        {"curve.txt", "20 6\n30 7\n40 8\n", "Wrong impedance file type!"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        EXPECT_FALSE(LoadTarviImpedanceOverlay(Write(c.name, c.bytes), kTarviMagnitudePlot)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
        ASSERT_EQ(Overlays().size(), 1u) << c.name;
        EXPECT_EQ(Overlays()[0]->Count, 4) << c.name;
    }
    RecordingMessages messages;
    const std::string missing = (folder_ / "missing.zcv").string();
    EXPECT_FALSE(LoadTarviImpedanceOverlay(missing, kTarviMagnitudePlot));
    EXPECT_FALSE(LoadTarviImpedanceOverlay((folder_ / "missing.zma").string(), kTarviMagnitudePlot));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Can't open file:" + missing,
                                                        "Can't open file: " + (folder_ / "missing.zma").string()}));
    EXPECT_EQ(Overlays().size(), 1u);
}

TEST_F(ImpedanceOverlays, ZcvWithTheLargestCountTheImpedanceProgramKeepsLoads) {
    RecordingMessages messages;
    ASSERT_TRUE(LoadTarviImpedanceOverlay(Write("full.zcv", CurrentZcv(1000)), kTarviMagnitudePlot));
    EXPECT_EQ(Overlays()[0]->Count, 1000);
    EXPECT_TRUE(messages.shown.empty());
    // A file that ends after its points lacks the notes every written file has: damaged.
    const std::string withoutNotes = CurrentZcv(3).substr(0, 28 + 36);
    EXPECT_FALSE(LoadTarviImpedanceOverlay(Write("bare.zcv", withoutNotes), kTarviMagnitudePlot));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"This is not proper *.ZCV file"});
    EXPECT_EQ(Overlays().size(), 1u);
}

TEST_F(ImpedanceOverlays, TextFilesByTheirGrammar) {
    RecordingMessages messages;
    // A heading, two comments and three points; equal neighbouring frequencies pass; the
    // ending is read in any case.
    ASSERT_TRUE(LoadTarviImpedanceOverlay(
        Write("curve.ZMA", "Freq Z Phase\r\n* a comment\r\n; another\r\n20\t6.5\t-3\r\n20, 7.25\r\n25 8e0 12\r\n"),
        kTarviMagnitudePlot));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Overlays()[0]->Freq, (std::vector<float>{20, 20, 25}));
    EXPECT_EQ(Overlays()[0]->Magnitude, (std::vector<float>{6.5f, 7.25f, 8}));

    // An error in the file's fourth line is reported as line 4, heading and comments counted.
    EXPECT_FALSE(LoadTarviImpedanceOverlay(Write("bad.zma", "Freq Z\n* c\n20 6\n30 ohm\n40 8\n50 9\n"),
                                           kTarviMagnitudePlot));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Lexical error in line 4!"});
    EXPECT_EQ(Overlays().size(), 1u);
}

TEST_F(ImpedanceOverlays, OnlyTheMagnitudePlotTakesACurve) {
    const std::string path = Write("a.zcv", WrittenZcv(3));
    for (int plot : {1, 2, 3})
        EXPECT_FALSE(LoadTarviImpedanceOverlay(path, plot)) << plot;
    EXPECT_TRUE(Overlays().empty());
    EXPECT_TRUE(LoadTarviImpedanceOverlay(path, kTarviMagnitudePlot));
}

TEST(ImpedanceAxis, LabelsAndPens) {
    EXPECT_EQ(ImpedanceAxisLabels(0, 50, 5), (std::vector<std::string>{"0.0", "10.0", "20.0", "30.0", "40.0", "50.0"}));
    EXPECT_EQ(ImpedanceAxisLabels(0, 5, 10), (std::vector<std::string>{"0.00", "0.50", "1.00", "1.50", "2.00", "2.50",
                                                                        "3.00", "3.50", "4.00", "4.50", "5.00"}));
    // A step of exactly one ohm keeps two decimals.
    EXPECT_EQ(ImpedanceAxisLabels(2, 12, 10).front(), "2.00");
    EXPECT_TRUE(ImpedanceAxisLabels(0, 50, 0).empty());
    struct { int overlay, pen; } pens[] = {{0, 14}, {1, 13}, {13, 1}, {14, 14}, {27, 1}, {28, 14}};
    for (const auto& p : pens)
        EXPECT_EQ(ImpedanceOverlayPen(p.overlay), p.pen) << p.overlay;
}
