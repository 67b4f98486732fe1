// tests/tarvi/DialogControls.h — a dialog's controls changed as a person changes them:
// the control takes the value and sends its event, which reaches the dialog's handlers.
#pragma once

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

inline void Choose(wxWindow& dialog, int id, int index) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    ASSERT_NE(choice, nullptr) << id;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

inline void Tick(wxWindow& dialog, int id, bool on) {
    auto* box = wxDynamicCast(dialog.FindWindow(id), wxCheckBox);
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

// Typed text sends no event: the dialogs read their edits when a button asks.
inline void Type(wxWindow& dialog, int id, const char* text) {
    auto* edit = wxDynamicCast(dialog.FindWindow(id), wxTextCtrl);
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(text);
}
