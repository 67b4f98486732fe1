// The impulse-response dialogs driven through their controls while modal: bad input is
// refused with its message and the dialog stays open; OK stores what the callers
// read; the scaling dialog remembers only an accepted expression; the file information
// marks the document modified only when the note was edited.
#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "ir/PirDialogs.h"
#include "support/RecordingMessages.h"
#include "support/KeyboardUse.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// The cast gives null when the id is absent or belongs to another control class, and the callers
// dereference the result unchecked. An id must therefore match both the dialog and the control
// type.
wxTextCtrl* Edit(wxDialog& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }
wxChoice* Choice(wxDialog& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxChoice); }

}  // namespace

TEST(PirDialogs, ScalingRemembersOnlyAnAcceptedExpression) {
    RecordingMessages messages;
    {
        // The first two dialogs live in their own blocks so that each is destroyed before the next
        // is built. What the next one shows must then come from the remembered expression, not
        // from a surviving control.
        CScallingDlg dialog(nullptr);
        const int result = RunModal(dialog, [&] {
            // An expression rather than a plain number shows that OK evaluates the text: 2 * 1.5
            // gives the factor 3.
            Edit(dialog, CScallingDlg::ID_EXPRESSION)->SetValue("2*(1+0.5)");
            wxDynamicCast(dialog.FindWindow(CScallingDlg::ID_GATED), wxCheckBox)->SetValue(true);
            Click(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_FLOAT_EQ(dialog.Factor, 3.0f);
        EXPECT_EQ(dialog.Gated, 1);
    }
    {
        CScallingDlg dialog(nullptr);
        bool stayedOpen = false;
        const int result = RunModal(dialog, [&] {
            EXPECT_EQ(Edit(dialog, CScallingDlg::ID_EXPRESSION)->GetValue(), "2*(1+0.5)");
            Edit(dialog, CScallingDlg::ID_EXPRESSION)->SetValue("1+");
            Click(dialog, wxID_OK);
            // The modal state has to be read here, between the two clicks, because it is gone once
            // RunModal has returned. The Cancel that follows is what ends the dialog after the
            // refused OK.
            stayedOpen = dialog.IsModal();
            Click(dialog, wxID_CANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Syntax error in expression!"});
    }
    // This dialog is never run, so its constructor alone must fill both the edit and the
    // Expression member. The refused "1+" has not replaced the earlier text.
    CScallingDlg dialog(nullptr);
    EXPECT_EQ(Edit(dialog, CScallingDlg::ID_EXPRESSION)->GetValue(), "2*(1+0.5)");
    EXPECT_EQ(dialog.Expression, "2*(1+0.5)");
}

TEST(PirDialogs, AnalysisParametersRefuseAGateOutOfRangeAndStoreOnOk) {
    RecordingMessages messages;
    // The reference reaches the settings that the dialogs themselves read and write, so the test
    // works on shared state. The copy taken next is put back on the last line.
    PirAnalysisSettings& live = *GetPirAnalysisSettings();
    const PirAnalysisSettings saved = live;
    live.FftLength = 524288;  // not in the list
    live.Gate1 = 10;
    {
        CPirAnalParDlg dialog(nullptr);
        bool stayedOpen = false;
        const int result = RunModal(dialog, [&] {
            // A stored length without a list entry leaves the choice empty instead of picking a
            // neighbour. The dialog must open in this state without altering the setting.
            EXPECT_EQ(Choice(dialog, CPirAnalParDlg::ID_FFT_LENGTH)->GetSelection(), wxNOT_FOUND);
            EXPECT_EQ(Edit(dialog, CPirAnalParDlg::ID_GATE1)->GetValue(), "10");
            Edit(dialog, CPirAnalParDlg::ID_GATE1)->SetValue("4");
            Click(dialog, wxID_OK);
            stayedOpen = dialog.IsModal();
            Click(dialog, wxID_CANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between 5 and 60."});
        // Neither the refused OK nor the Cancel may write anything, so the unlisted length is
        // still there for the next block to start from.
        EXPECT_EQ(live.FftLength, 524288);
        EXPECT_FLOAT_EQ(live.Gate1, 10);
    }
    {
        CPirAnalParDlg dialog(nullptr);
        const int result = RunModal(dialog, [&] {
            // 5 and 300 are the lowest first gate and the highest second gate accepted, so this
            // also checks that the limits are inclusive. The length choice is deliberately left
            // untouched and still empty.
            Edit(dialog, CPirAnalParDlg::ID_GATE1)->SetValue("5");
            Edit(dialog, CPirAnalParDlg::ID_GATE2)->SetValue("300");
            Edit(dialog, CPirAnalParDlg::ID_PRE_DELAY)->SetValue("-1.5");
            Choice(dialog, CPirAnalParDlg::ID_SPECTRUM_WINDOW)->SetSelection(6);
            Click(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(live.FftLength, 1024);  // no list choice
        EXPECT_FLOAT_EQ(live.Gate1, 5);
        EXPECT_FLOAT_EQ(live.Gate2, 300);
        EXPECT_FLOAT_EQ(live.PreDelay, -1.5f);
        EXPECT_EQ(live.SpectrumWindow, 6);
    }
    {
        CPirAnalParDlg dialog(nullptr);
        RunModal(dialog, [&] {
            // Default is checked through the controls while the dialog is open, since it fills
            // them without storing. The length is compared as text, which requires the list
            // entries to be plain decimal numbers.
            Click(dialog, CPirAnalParDlg::ID_DEFAULT);
            const PirAnalysisSettings& d = *GetDefaultPirAnalysisSettings();
            EXPECT_EQ(Choice(dialog, CPirAnalParDlg::ID_FFT_LENGTH)->GetStringSelection(), std::to_string(d.FftLength));
            EXPECT_EQ(Choice(dialog, CPirAnalParDlg::ID_SPECTRUM_WINDOW)->GetSelection(), d.SpectrumWindow);
            Click(dialog, wxID_CANCEL);
        });
        EXPECT_EQ(live.SpectrumWindow, 6);  // Default shows, Cancel keeps
    }
    // Later tests in the same process see these settings too. The EXPECT checks above don't leave
    // the function on failure, so this line is still reached after a failed one.
    live = saved;
}

TEST(PirDialogs, FileInformationMarksModifiedOnlyForAnEditedNote) {
    CRtaDoc doc;
    doc.SetTitle("room.pir");
    doc.Header.SampleRate = 48000;
    doc.Header.NumSamples = 96000;
    doc.Header.InputDevice = 0;
    // The document keeps the note in Windows-1252, where é is the single byte E9. The edit shows
    // it as Unicode, hence the two bytes C3 A9 in the check below.
    doc.Note = "Caf\xE9";
    // Clearing the flag after the set-up means that a modified document later can be put down to
    // the dialog.
    doc.Modify(false);
    {
        CPirInfo dialog(nullptr, &doc);
        RunModal(dialog, [&] {
            const wxString info = wxDynamicCast(dialog.FindWindow(CPirInfo::ID_INFO), wxStaticText)->GetLabel();
            EXPECT_TRUE(info.StartsWith("File: room.pir\n\n")) << info;
            // 96000 samples / 48000 Hz = 2 s, shown as 2000.000 ms.
            EXPECT_NE(info.Find(" Length in ms: 2000.000 ms\n"), wxNOT_FOUND) << info;
            EXPECT_EQ(Edit(dialog, CPirInfo::ID_NOTE)->GetValue().utf8_string(), "Caf\xC3\xA9");
            // OK with the note untouched must neither mark the document nor rewrite the note's
            // bytes.
            Click(dialog, wxID_OK);
        });
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.Note, "Caf\xE9");
    }
    {
        CPirInfo dialog(nullptr, &doc);
        RunModal(dialog, [&] {
            wxTextCtrl* note = Edit(dialog, CPirInfo::ID_NOTE);
            note->SetValue(wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC"));
            // In wxWidgets SetValue resets the control's modified state, so without this call the
            // dialog would take the note as unedited.
            note->MarkDirty();  // as typing does
            Click(dialog, wxID_OK);
        });
        EXPECT_TRUE(doc.IsModified());
        // The euro sign takes three bytes in UTF-8 but is the one byte 80 in the code page, so the
        // note must have been converted on its way back.
        EXPECT_EQ(doc.Note, "Caf\xE9 \x80");
    }
}

TEST(PirDialogs, ResampleShowsTheCurrentRateAndChecksTheNewOne) {
    RecordingMessages messages;
    CResampleDlg dialog(nullptr, 48000);
    bool stayedOpen = false;
    const int result = RunModal(dialog, [&] {
        wxTextCtrl* current = Edit(dialog, CResampleDlg::ID_CURRENT_RATE);
        EXPECT_EQ(current->GetValue(), "48000");
        EXPECT_FALSE(current->IsEnabled());
        EXPECT_EQ(Edit(dialog, CResampleDlg::ID_NEW_RATE)->GetValue(), "8000");
        EXPECT_EQ(Edit(dialog, CResampleDlg::ID_ANTIALIASING)->GetValue(), "0.9");
        // 999 is one below the lowest rate. The same dialog is then corrected and confirmed, which
        // shows that a refusal leaves it usable and that the later values are the ones stored.
        Edit(dialog, CResampleDlg::ID_NEW_RATE)->SetValue("999");
        Click(dialog, wxID_OK);
        stayedOpen = dialog.IsModal();
        Edit(dialog, CResampleDlg::ID_NEW_RATE)->SetValue("24000");
        Edit(dialog, CResampleDlg::ID_ANTIALIASING)->SetValue("0.8");
        Click(dialog, wxID_OK);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter an integer between 1000 and 200000."});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.CurrentRate, 48000u);
    EXPECT_EQ(dialog.NewRate, 24000u);
    EXPECT_FLOAT_EQ(dialog.Antialiasing, 0.8f);
}

// Enter in an edit confirms the dialog as OK does: OK is its default button.
TEST(PirDialogs, ResampleTakesEnterAsOk) {
    RecordingMessages messages;
    CResampleDlg dialog(nullptr, 48000);
    bool closedByEnter = false;
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
        // ASSERT_TRUE returns from this lambda alone, not from the test, so the checks after
        // RunModal still run. Without the keyboard the simulated key could land in another window.
        ASSERT_TRUE(TakeKeyboard(&dialog));
        wxTextCtrl* newRate = Edit(dialog, CResampleDlg::ID_NEW_RATE);
        newRate->SetValue("24000");
        newRate->SetFocus();
        // Focus changes are delivered through events, so the queue is drained before the key is
        // sent. Otherwise Enter might arrive before the edit has the focus.
        WaitUntilIdle();
        wxUIActionSimulator().Char(WXK_RETURN);
        // The simulated key also comes in as an event, so the dialog can't be expected to close
        // within the call. The wait has a limit, so an ignored Enter ends in a failed check below
        // rather than in an endless loop.
        closedByEnter = WaitUntil([&] { return !dialog.IsModal(); }, 3000);
    });
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.NewRate, 24000u);
    EXPECT_TRUE(messages.shown.empty());
}

// The current rate is only shown: a record above the edits' 200 kHz can still be brought down.
TEST(PirDialogs, ResampleTakesARecordAboveTheEditRange) {
    RecordingMessages messages;
    CResampleDlg dialog(nullptr, 384000);
    // OK is clicked with nothing edited, so the new rate is the 8000 the dialog opens with, and
    // 384000 passes through without a range message.
    const int result = RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dialog.CurrentRate, 384000u);
    EXPECT_EQ(dialog.NewRate, 8000u);
}
