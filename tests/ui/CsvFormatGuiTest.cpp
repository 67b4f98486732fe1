// The CSV and file-loading options dialog: it shows both settings, OK stores the choice, Cancel nothing.
#include "ui/CsvFormatDlg.h"
#include "core/SettingsRecords.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

#include <functional>

namespace {

// Both settings are global to the process, so the fixture saves them before each test and puts
// them back afterwards, even when an expectation has failed.
class CsvFormatDialog : public ::testing::Test {
protected:
    void SetUp() override {
        savedSeparator_ = GetDecimalSeparatorChar();
        savedPolicy_ = GetOnLoadCursorPosFlag();
    }
    void TearDown() override {
        SetDecimalSeparatorChar(savedSeparator_);
        SetOnLoadCursorPosFlag(savedPolicy_);
    }
    // ShowModal blocks, so the driving function is queued beforehand and runs inside the dialog's
    // own event loop. It has to end the dialog, or ShowModal does not return. The function is
    // copied into the queue, while the dialog is captured by reference and outlives the call.
    int Run(CCSVformat& dialog, const std::function<void(CCSVformat&)>& drive) {
        wxTheApp->CallAfter([&dialog, drive] { drive(dialog); });
        return dialog.ShowModal();
    }
    static wxChoice* Separator(wxDialog& dialog) {
        return wxDynamicCast(dialog.FindWindow(IDC_CSV_SEPARATOR), wxChoice);
    }
    // The four radio buttons have consecutive ids, so the policy value is also the offset from the
    // first id. The cast gives null for a missing window or one of another class.
    static wxRadioButton* Policy(wxDialog& dialog, int index) {
        return wxDynamicCast(dialog.FindWindow(IDC_CURSOR_POLICY + index), wxRadioButton);
    }
    // The event goes straight to the dialog's handler and is dealt with before this returns, with
    // no need for a real mouse or focus.
    static void Click(wxDialog& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    int savedSeparator_ = '.';
    int savedPolicy_ = 0;
};

}  // namespace

TEST_F(CsvFormatDialog, ShowsTheSettings) {
    struct Case { int separator; int policy; int shownIndex; };
    // The separator is stored as a character but shown as a list index: '.' is 0 and ',' is 1.
    for (Case c : {Case{',', 2, 1}, Case{'.', 0, 0}, Case{'.', 3, 0}}) {
        SetDecimalSeparatorChar(c.separator);
        SetOnLoadCursorPosFlag(c.policy);
        CCSVformat dialog(nullptr);
        EXPECT_EQ(dialog.GetTitle(), "File loading and CSV export setup");
        EXPECT_EQ(dialog.SeparatorIndex, c.shownIndex);
        EXPECT_EQ(dialog.CursorPolicy, c.policy);
        ASSERT_NE(Separator(dialog), nullptr);
        EXPECT_EQ(Separator(dialog)->GetString(0), "Dot (.)");
        EXPECT_EQ(Separator(dialog)->GetString(1), "Comma (,)");
        EXPECT_EQ(Separator(dialog)->GetSelection(), c.shownIndex);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Policy(dialog, i)->GetValue(), i == c.policy) << i;
    }
}

TEST_F(CsvFormatDialog, OkStoresTheChoiceAndCancelLeavesBothSettings) {
    // The starting values differ from what both of the next two dialogs choose, so a Cancel that
    // stored something, or an OK that stored nothing, would show.
    SetDecimalSeparatorChar(',');
    SetOnLoadCursorPosFlag(2);
    CCSVformat cancelled(nullptr);
    EXPECT_EQ(Run(cancelled, [](CCSVformat& d) {
                  Separator(d)->SetSelection(0);
                  Policy(d, 1)->SetValue(true);
                  Click(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(GetDecimalSeparatorChar(), ',');
    EXPECT_EQ(GetOnLoadCursorPosFlag(), 2);

    CCSVformat accepted(nullptr);
    EXPECT_EQ(Run(accepted, [](CCSVformat& d) {
                  Separator(d)->SetSelection(0);
                  Policy(d, 1)->SetValue(true);
                  Click(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(GetDecimalSeparatorChar(), '.');
    EXPECT_EQ(GetOnLoadCursorPosFlag(), 1);

    // The way back to the comma, with the last policy, shows that OK writes the character for
    // either index and not just the dot.
    CCSVformat comma(nullptr);
    EXPECT_EQ(Run(comma, [](CCSVformat& d) {
                  Separator(d)->SetSelection(1);
                  Policy(d, 3)->SetValue(true);
                  Click(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(GetDecimalSeparatorChar(), ',');
    EXPECT_EQ(GetOnLoadCursorPosFlag(), 3);
}
