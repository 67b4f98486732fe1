// The compensation dialogs' rules: a file that fails to load costs neither the curve in use
// nor its flags, OK stores the use flags only for a loaded curve (Tarvi's dialog always),
// Cancel stores nothing, and the range is kept for the next opening only after OK.
#include "fr/FrCompDlgModel.h"

#include "fr/FrCompData.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// Each test starts with both curves empty and off and both ranges at 20 dB, and leaves
// them so.
class FrCompDialog : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        for (CFrCompData* curve : {&GetMicFrComp(), &GetMouthFrComp()}) {
            curve->Clear();
            curve->UseForResponses = 0;
            curve->UseForSpectra = 0;
        }
        for (const FrCompDialogConfig* c : {&MicFrCompDialogConfig(), &MouthFrCompDialogConfig(), &TarviFrCompDialogConfig()})
            *c->RangeIndex = 1;
    }
    RecordingMessages messages;
};

}  // namespace

TEST_F(FrCompDialog, AFileThatFailsLeavesTheCurveAndFlagsAsTheyWere) {
    TempFolder folder;
    WriteWholeFile(folder / "lexical.mic", "20 1\n30 2\n40x 3\n");
    WriteWholeFile(folder / "short.mic", "20 1\n30 2\n");
    WriteWholeFile(folder / "falling.mic", "30 1\n20 2\n40 3\n50 4\n60 5\n");
    struct Case { std::string path; std::string message; };
    const Case cases[] = {
        {(folder / "gone.mic").string(), "Can't open file: " + (folder / "gone.mic").string()},
        {(folder / "lexical.mic").string(), "Lexical error in line 3!"},
        {(folder / "short.mic").string(), "At least 5 frequencies must be defined!"},
        {(folder / "falling.mic").string(), "Frequencies must be entered in ascending order!"},
    };
    for (const FrCompDialogConfig* config : {&MicFrCompDialogConfig(), &MouthFrCompDialogConfig(), &TarviFrCompDialogConfig()}) {
        CFrCompData& curve = config->Curve();
        ASSERT_TRUE(curve.LoadText(Fixture("mic_curve.mic"), false));
        curve.UseForResponses = 1;
        curve.UseForSpectra = config->UseForSpectraId ? 1 : 0;
        curve.CursorIndex = 7;
        const CFrCompData before = curve;
        for (const Case& c : cases) {
            messages.shown.clear();
            FrCompDialogModel dialog(*config);
            EXPECT_FALSE(dialog.Load(c.path)) << config->Title << ": " << c.path;
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << config->Title;
            EXPECT_EQ(curve.FileName, before.FileName) << config->Title;
            EXPECT_EQ(curve.Freq, before.Freq) << config->Title;
            EXPECT_EQ(curve.Mag, before.Mag) << config->Title;
            EXPECT_EQ(curve.CursorIndex, 7) << config->Title;
            EXPECT_EQ(curve.UseForResponses, 1) << config->Title;
            EXPECT_EQ(curve.UseForSpectra, before.UseForSpectra) << config->Title;
            EXPECT_EQ(dialog.FileName, before.FileName) << config->Title; // the edit still names it
        }
    }
}

TEST_F(FrCompDialog, ALoadReplacesTheCurveAtOnceAndCancelKeepsItWithTheOldFlags) {
    CFrCompData& mic = GetMicFrComp();
    ASSERT_TRUE(mic.LoadText(Fixture("irregular_curve.txt"), false));
    mic.UseForResponses = 1;
    mic.UseForSpectra = 0;
    mic.CursorIndex = 3;
    {
        FrCompDialogModel dialog(MicFrCompDialogConfig());
        EXPECT_EQ(dialog.UseForResponses, 1);
        EXPECT_EQ(dialog.UseForSpectra, 0);
        ASSERT_TRUE(dialog.Load(Fixture("mic_curve.mic")));
        dialog.UseForResponses = 0; // ticked off, then cancelled
        dialog.UseForSpectra = 1;
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(mic.FileName, Fixture("mic_curve.mic"));
    EXPECT_EQ(mic.Freq.size(), 31u);
    EXPECT_EQ(mic.CursorIndex, 0); // a new curve starts at its first point
    EXPECT_EQ(mic.UseForResponses, 1);
    EXPECT_EQ(mic.UseForSpectra, 0);
}

TEST_F(FrCompDialog, OkStoresTheChecksOnlyForALoadedCurve) {
    struct Case { const FrCompDialogConfig* config; bool loaded; int responses, spectra; int storedResponses, storedSpectra; };
    const Case cases[] = {
        {&MicFrCompDialogConfig(), false, 1, 1, 0, 0},   // ticked without a curve: stays off
        {&MicFrCompDialogConfig(), true, 1, 0, 1, 0},
        {&MicFrCompDialogConfig(), true, 0, 1, 0, 1},
        {&MouthFrCompDialogConfig(), false, 1, 1, 0, 0},
        {&MouthFrCompDialogConfig(), true, 1, 1, 1, 0},  // the mouth curve has no spectrum flag
        {&TarviFrCompDialogConfig(), false, 1, 0, 1, 0}, // Tarvi stores the box whatever is loaded
        {&TarviFrCompDialogConfig(), true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Reset();
        CFrCompData& curve = c.config->Curve();
        if (c.loaded) {
            ASSERT_TRUE(curve.LoadText(Fixture("mouth_curve.txt"), false));
        }
        FrCompDialogModel dialog(*c.config);
        dialog.UseForResponses = c.responses;
        dialog.UseForSpectra = c.spectra;
        dialog.Ok();
        EXPECT_EQ(curve.UseForResponses, c.storedResponses) << c.config->Title << (c.loaded ? " loaded" : "");
        EXPECT_EQ(curve.UseForSpectra, c.storedSpectra) << c.config->Title << (c.loaded ? " loaded" : "");
    }
}

TEST_F(FrCompDialog, RangeIsKeptForTheNextOpeningOnlyAfterOk) {
    {
        FrCompDialogModel dialog(MicFrCompDialogConfig());
        EXPECT_EQ(dialog.RangeIndex, 1);
        EXPECT_EQ(dialog.SpanDb(), 20);
        dialog.RangeIndex = 4;
        EXPECT_EQ(dialog.SpanDb(), 50);
    } // cancelled
    EXPECT_EQ(FrCompDialogModel(MicFrCompDialogConfig()).RangeIndex, 1);
    {
        FrCompDialogModel dialog(MicFrCompDialogConfig());
        dialog.RangeIndex = 9;
        dialog.Ok();
    }
    EXPECT_EQ(FrCompDialogModel(MicFrCompDialogConfig()).SpanDb(), 100);
    EXPECT_EQ(FrCompDialogModel(MouthFrCompDialogConfig()).RangeIndex, 1); // each dialog keeps its own
    EXPECT_EQ(FrCompSpanDb(0), 10);
}
