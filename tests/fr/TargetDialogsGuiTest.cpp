// The target dialogs while modal: the level of a target from the current curve within
// -100 .. 100 dB, and the filter dialog's band choice, cut-off check and what OK stores.
#include "fr/TargetDialogs.h"

#include "core/ViewSettingsRecords.h"
#include "ui/GraphDrawing.h"
#include "ir/GraphWindowTestSupport.h"
#include "support/RecordingMessages.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace {

void Type(wxDialog& dialog, int id, const char* text) { wxDynamicCast(dialog.FindWindow(id), wxTextCtrl)->SetValue(text); }

// Setting a wxCheckBox from code sends no event, so the click's event is built and sent by hand.
// Without it the dialog would not react to the new band.
void Check(wxDialog& dialog, int id) {
    auto* box = wxDynamicCast(dialog.FindWindow(id), wxCheckBox);
    box->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(1);
    box->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// The lambda plays the user while the dialog is modal. It tries a value above the limit first,
// then a valid one, so one run covers both the refusal and the normal close.
TEST(TargetDialogs, LevelOffsetWithinItsLimits) {
    CDlgScallingTarget dialog(nullptr);
    RecordingMessages messages;
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(CDlgScallingTarget::IDC_OFFSET), wxTextCtrl)->GetValue(), "0");
        Type(dialog, CDlgScallingTarget::IDC_OFFSET, "150");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());  // refused: the dialog stays
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between -100 and 100."});
        Type(dialog, CDlgScallingTarget::IDC_OFFSET, "-12.5");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FLOAT_EQ(dialog.Offset, -12.5f);
}

TEST(TargetDialogs, FilterBandsCutOffsAndStoredValues) {
    // The settings are one shared object, so they are copied here and reset before the dialog is
    // created. It then opens on the defaults, whatever an earlier test stored.
    const FilterResponseSettings saved = *GetFilterResponseSettings();
    *GetFilterResponseSettings() = FilterResponseSettings();
    CFiltRespDlg dialog(nullptr);
    RecordingMessages messages;
    const int result = RunModal(dialog, [&] {
        // Opening: the stored low-pass is chosen and needs only the upper crossover.
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(CFiltRespDlg::IDC_LOW_PASS), wxCheckBox)->GetValue());
        EXPECT_FALSE(dialog.FindWindow(CFiltRespDlg::IDC_LOWER)->IsEnabled());
        EXPECT_TRUE(dialog.FindWindow(CFiltRespDlg::IDC_UPPER)->IsEnabled());
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(CFiltRespDlg::IDC_KINDS), wxListBox)->GetSelection(), 0);

        // The band boxes exclude each other: ticking band-pass must clear low-pass and enable the
        // lower crossover, since a band needs both edges.
        Check(dialog, CFiltRespDlg::IDC_BAND_PASS);
        EXPECT_FALSE(wxDynamicCast(dialog.FindWindow(CFiltRespDlg::IDC_LOW_PASS), wxCheckBox)->GetValue());
        EXPECT_TRUE(dialog.FindWindow(CFiltRespDlg::IDC_LOWER)->IsEnabled());
        // The lower edge of 2000 Hz lies above the upper one of 1000 Hz, which OK must refuse.
        Type(dialog, CFiltRespDlg::IDC_LOWER, "2000");
        Type(dialog, CFiltRespDlg::IDC_UPPER, "1000");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Error:Bad cut-off frequencies!"});
        EXPECT_EQ(GetFilterResponseSettings()->FilterType, 0);  // nothing stored yet

        // Only the lower edge is retyped. The upper field still holds 1000 from the refused
        // attempt, so the band becomes 100 to 1000 Hz.
        Type(dialog, CFiltRespDlg::IDC_LOWER, "100");
        Type(dialog, CFiltRespDlg::IDC_REFERENCE, "80");
        // Selecting a list entry from code sends no event, so the dialog has to read the selection
        // when OK is pressed.
        wxDynamicCast(dialog.FindWindow(CFiltRespDlg::IDC_KINDS), wxListBox)->SetSelection(7);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Copies the result before the saved settings go back, because the restore overwrites the same
    // object that OK wrote to.
    const FilterResponseSettings stored = *GetFilterResponseSettings();
    *GetFilterResponseSettings() = saved;
    EXPECT_EQ(stored.FilterType, 2);
    EXPECT_EQ(stored.ListEntry, 7);
    EXPECT_FLOAT_EQ(stored.LowerCrossover, 100);
    EXPECT_FLOAT_EQ(stored.UpperCrossover, 1000);
    EXPECT_FLOAT_EQ(stored.RefSensitivity, 80);
}
