// The measurement setup dialog: what OK stores and what it refuses, the level up-down's
// limits, Default and the test tone's frequency check.
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviSetupDlg.h"
#include "support/GtkProbe.h"
#include "support/GuiWait.h"
#include "support/KeyboardUse.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

using namespace tarvi;

namespace {

// Finds the child window with this id and casts it to the control class. The result is null when
// the id is absent or belongs to another class, and the tests dereference it unchecked, so a
// changed id or control type crashes the test here.
template <class T> T* Control(wxWindow& dialog, int id) { return dynamic_cast<T*>(dialog.FindWindow(id)); }

}  // namespace

// Fills the dialog without showing it and calls Store directly, then compares the live settings
// with the input or with a copy taken beforehand.
TEST(TarviSetupDlgGui, OkStoresOrRefusesAndLeavesTheSettings) {
    struct Case {
        const char* start;
        const char* stop;
        int rateIndex;  // 3 is 48000, 0 is 11025
        int stepIndex;
        // A null pointer is a third outcome: refused without a message.
        const char* message;  // empty: stored
    };
    // At 48000 the stop limit is 48000 / 2.1, about 22857 Hz, so 22000 is stored and 30000
    // refused.
    const Case cases[] = {
        {"100", "22000", 3, 0, ""},
        {"100", "22000", 3, 4, ""},
        {"100", "30000", 3, 1, "Stop frequency must be lower than samplerate/2.1"},
        {"abc", "1000", 3, 1, "Given value is out of range.\nCharacters must be a number.\n"},
        {"-", "1000", 3, 1, nullptr},  // no message, nothing stored
        {"100", "1000", 3, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.stop);
        InitAllTarviSettings();
        // Copied by value, because GetTarviSettings points to the live record that Store writes
        // to.
        const TarviSettings before = *GetTarviSettings();
        CTarviSetup dialog(nullptr);
        Control<wxComboBox>(dialog, ID_SETUP_START)->SetValue(c.start);
        Control<wxComboBox>(dialog, ID_SETUP_STOP)->SetValue(c.stop);
        Control<wxChoice>(dialog, ID_SETUP_SAMPLE_RATE)->SetSelection(c.rateIndex);
        Control<wxChoice>(dialog, ID_SETUP_STEP)->SetSelection(c.stepIndex);
        Control<wxChoice>(dialog, ID_SETUP_MODE)->SetSelection(0);
        Control<wxTextCtrl>(dialog, ID_SETUP_INTEGRATION)->SetValue("300");
        RecordingMessages shown;
        const bool stored = dialog.Store();
        const TarviSettings& s = *GetTarviSettings();
        // Null must be ruled out before the string is read; it takes the refusal branch below.
        if (c.message && !*c.message) {
            EXPECT_TRUE(stored);
            EXPECT_TRUE(shown.shown.empty());
            EXPECT_FLOAT_EQ(s.TarviStartFr, std::stof(c.start));
            EXPECT_FLOAT_EQ(s.TarviStopFr, std::stof(c.stop));
            // Step index 0 is the exception to 12 per index: index 1 gives 12, index 4 gives 48,
            // but index 0 gives 6, not 0.
            EXPECT_EQ(s.TarviResolution, c.stepIndex == 0 ? 6 : 12 * c.stepIndex);
            // Typed in milliseconds, kept in seconds: 300 becomes 0.3.
            EXPECT_FLOAT_EQ(s.TarviIntgTime, 0.3f);
            EXPECT_EQ(s.NumChannels, 1);
        } else {
            EXPECT_FALSE(stored);
            EXPECT_EQ(shown.shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
            EXPECT_EQ(s.TarviStartFr, before.TarviStartFr);
            // The 300 typed here is accepted in the stored cases, so this checks that one bad
            // frequency holds back the valid fields too.
            EXPECT_EQ(s.TarviIntgTime, before.TarviIntgTime);
        }
    }
}

TEST(TarviSetupDlgGui, RangesOfTheLimitedEditsAndTheLevelUpDown) {
    InitAllTarviSettings();
    CTarviSetup dialog(nullptr);
    auto* level = Control<wxTextCtrl>(dialog, ID_SETUP_LEVEL);
    level->SetValue("-20");
    // With steps of 1, the twentieth press reaches 0 and the other ten must leave it there;
    // likewise below, two presses take -48 to -50 and three more change nothing.
    for (int i = 0; i < 30; ++i)
        dialog.StepLevel(true);
    EXPECT_EQ(level->GetValue(), "0.00");
    level->SetValue("-48");
    for (int i = 0; i < 5; ++i)
        dialog.StepLevel(false);
    EXPECT_EQ(level->GetValue(), "-50.00");
    // -99 may be typed although the arrows stop at -50; -100 is refused.
    level->SetValue("-99");
    EXPECT_TRUE(dialog.Store());
    EXPECT_FLOAT_EQ(GetTarviSettings()->TarviGenLevel, -99);
    level->SetValue("-100");
    RecordingMessages shown;
    EXPECT_FALSE(dialog.Store());
    EXPECT_EQ(shown.shown, std::vector<std::string>{"Please enter a number between -99 and 0."});
    // Still the value of the accepted Store above: the refused -100 did not replace it.
    EXPECT_FLOAT_EQ(GetTarviSettings()->TarviGenLevel, -99);
}

// Half of 11025 is 5512.5 Hz, so a tone of 8000 Hz is refused.
TEST(TarviSetupDlgGui, TestFrequencyAboveHalfTheRateReleasesGenerate) {
    InitAllTarviSettings();
    CTarviSetup dialog(nullptr);
    Control<wxChoice>(dialog, ID_SETUP_SAMPLE_RATE)->SetSelection(0);  // 11025
    Control<wxTextCtrl>(dialog, ID_SETUP_TEST_FREQUENCY)->SetValue("8000");
    auto* generate = Control<wxToggleButton>(dialog, ID_SETUP_GENERATE);
    // SetValue sends no toggle event, so the button only looks pressed and StartTestTone has to be
    // called by hand.
    generate->SetValue(true);
    RecordingMessages shown;
    EXPECT_FALSE(dialog.StartTestTone());
    EXPECT_EQ(shown.shown, std::vector<std::string>{"Error:Test frequency larger than fs/2!"});
    EXPECT_FALSE(generate->GetValue());
    EXPECT_EQ(generate->GetLabel(), "Generate");
}
// The mode drop-down opens as a list of both modes, also with the dialog at the top of the
// screen and the second mode chosen: a list that opened over the control would be cut there to
// the chosen row, the other behind a scroll arrow.
TEST(TarviSetupDlgGui, ModeDropDownListsBothModesAtTheTopOfTheScreen) {
    for (int chosen : {0, 1}) {
        InitAllTarviSettings();
        // Set before the dialog is constructed, which takes its mode selection from it: 1 channel
        // selects row 0, 2 channels row 1.
        GetTarviSettings()->NumChannels = chosen == 1 ? 2 : 1;
        CTarviSetup dialog(nullptr);
        RunModal(dialog, [&] {
            dialog.Move(dialog.GetPosition().x, 0);
            auto* mode = Control<wxChoice>(dialog, ID_SETUP_MODE);
            ASSERT_EQ(mode->GetSelection(), chosen);
            // The Escape that closes the list at the end is a simulated key press and goes to
            // whichever window has the keyboard.
            ASSERT_TRUE(TakeKeyboard(&dialog));
            // Read after the move, since the click needs the control's final screen position.
            const wxRect area = mode->GetScreenRect();
            wxUIActionSimulator mouse;
            mouse.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
            WaitUntilIdle();
            mouse.MouseClick();
            WaitUntil([&] { return MeasurePopup(mode).shown; }, 3000);
            // The condition is never true, so this waits the full 200 ms before the list is
            // measured.
            WaitUntil([] { return false; }, 200);  // the toolkit places and scrolls the list
            const PopupRows popup = MeasurePopup(mode);
            EXPECT_TRUE(popup.shown) << chosen;
            EXPECT_EQ(popup.items, 2) << chosen;
            EXPECT_EQ(popup.whole, popup.items) << "mode " << chosen << " chosen";
            mouse.Char(WXK_ESCAPE);
            WaitUntil([&] { return !MeasurePopup(mode).shown; }, 3000);
        });
    }
    // The settings are shared by all tests in the process, and the last pass leaves two channels
    // in them.
    InitAllTarviSettings();
}
