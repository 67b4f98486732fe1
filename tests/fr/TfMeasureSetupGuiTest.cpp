// tests/fr/TfMeasureSetupGuiTest.cpp — the transfer-function measurement setup on screen:
// what it shows, what OK stores in either mode, the fallbacks and the refusals.
#include "fr/TfMeasureSetup.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

// Finds a control by id and checks its type. EXPECT is used because the ASSERT macros return
// without a value, which a function returning a pointer cannot do. The failure names the id.
template <typename T>
T* Control(wxWindow* dialog, int id) {
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Hands the button event straight to the dialog, which is shown but not modal. The handler has
// finished when this returns, so callers can check the settings on the next line.
void Press(wxWindow* dialog, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(press);
}

void Check(wxWindow* dialog, int id, bool on) { Control<wxCheckBox>(dialog, id)->SetValue(on); }

// Each test edits the program's shared settings object, so the fixture keeps a full copy and puts
// it back afterwards, even when a test fails.
struct TfMeasureSetupGui : ::testing::Test {
    void SetUp() override { saved = *GetTfSettings(); }
    void TearDown() override { *GetTfSettings() = saved; }
    AnalyzerSettings saved;
};

}  // namespace

TEST_F(TfMeasureSetupGui, DualChannelChecksAreDisabledInTheSingleChannelModeButStored) {
    for (bool dual : {true, false}) {
        // Cleared on each pass. Otherwise the single-channel pass would find the values stored by
        // the dual-channel one and pass without storing anything.
        GetTfSettings()->ChannelMode = 0;
        GetTfSettings()->FrAveraging = 0;
        CTfMeasureSetup dialog(dual, nullptr);
        dialog.Show();
        for (int id : {kTfSetupFrAveraging, kTfSetupShowPhase, kTfSetupShowCoherence})
            EXPECT_EQ(Control<wxCheckBox>(&dialog, id)->IsEnabled(), dual) << id;
        Check(&dialog, kTfSetupShowPhase, true);
        Check(&dialog, kTfSetupShowCoherence, true);
        Check(&dialog, kTfSetupFrAveraging, true);
        Press(&dialog, wxID_OK);
        // Ticking both phase and coherence turns the mode from 0 into 3, also when the boxes are
        // disabled.
        EXPECT_EQ(GetTfSettings()->ChannelMode, 3) << dual;
        EXPECT_EQ(GetTfSettings()->FrAveraging, 1) << dual;
    }
}

// A stored value missing from its list leaves the choice without a selection. OK does not refuse
// this but stores a fallback, 8192 for the length and 32000 for the rate.
TEST_F(TfMeasureSetupGui, ValuesOutsideTheListsShowNothingAndStoreTheFallbacks) {
    GetTfSettings()->FftLength = 262144;
    GetTfSettings()->SampleRate = 12345;
    CTfMeasureSetup dialog(true, nullptr);
    dialog.Show();
    EXPECT_EQ(Control<wxChoice>(&dialog, kTfSetupFftSize)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Control<wxChoice>(&dialog, kTfSetupSampleRate)->GetSelection(), wxNOT_FOUND);
    Press(&dialog, wxID_OK);
    EXPECT_EQ(GetTfSettings()->FftLength, 8192);
    EXPECT_EQ(GetTfSettings()->SampleRate, 32000);
}

TEST_F(TfMeasureSetupGui, RefusedEditsKeepTheDialogOpenAndStoreNothing) {
    struct Case { int edit; const char* text; const char* message; };
    // One value just below the lower limit, one just above the upper limit, and text that is no
    // number, which has its own message.
    for (Case c : {Case{kTfSetupMaxAverages, "0", "Please enter an integer between 1 and 100000."},
                   Case{kTfSetupDelay, "1001", "Please enter a number between 0 and 1000."},
                   Case{kTfSetupDelay, "abc", "Please enter a number."}}) {
        // A new recorder for each case, so the list must hold exactly that case's message.
        RecordingMessages messages;
        GetTfSettings()->WindowType = 2;
        CTfMeasureSetup dialog(true, nullptr);
        dialog.Show();
        // A valid edit made beside the bad one. The window type must still be 2 after OK, which
        // shows that a refusal stores none of the fields, not just the faulty one.
        Control<wxChoice>(&dialog, kTfSetupWindow)->SetSelection(5);
        Control<wxTextCtrl>(&dialog, c.edit)->ChangeValue(c.text);
        Press(&dialog, wxID_OK);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(GetTfSettings()->WindowType, 2) << c.text;
        EXPECT_TRUE(dialog.IsShown());
    }
    // A delay inside the range is kept for the run of the program.
    CTfMeasureSetup dialog(true, nullptr);
    dialog.Show();
    Control<wxTextCtrl>(&dialog, kTfSetupDelay)->ChangeValue("1.25");
    Press(&dialog, wxID_OK);
    EXPECT_DOUBLE_EQ(GetTfSettings()->PropagationDelay, 1.25);
}

TEST_F(TfMeasureSetupGui, DefaultKeepsFrequencyDomainAveraging) {
    GetTfSettings()->WindowType = 6;
    GetTfSettings()->NumAverages = 7;
    CTfMeasureSetup dialog(true, nullptr);
    dialog.Show();
    // Takes the opposite of the default, so a Default button that did reset this box would be
    // caught. If the default is off, the box is ticked and must stay ticked.
    const bool averagingBefore = !GetDefaultTfSettings()->FrAveraging;
    Check(&dialog, kTfSetupFrAveraging, averagingBefore);
    // Default changes only what the controls show. The settings keep their window type of 6, as
    // the check after Cancel confirms.
    Press(&dialog, kTfSetupDefault);
    EXPECT_EQ(Control<wxChoice>(&dialog, kTfSetupWindow)->GetSelection(), GetDefaultTfSettings()->WindowType);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, kTfSetupMaxAverages)->GetValue(),
              std::to_string(GetDefaultTfSettings()->NumAverages));
    EXPECT_EQ(Control<wxCheckBox>(&dialog, kTfSetupFrAveraging)->GetValue(), averagingBefore);
    // Cancel stores nothing.
    Press(&dialog, wxID_CANCEL);
    EXPECT_EQ(GetTfSettings()->WindowType, 6);
}
