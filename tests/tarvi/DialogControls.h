// tests/tarvi/DialogControls.h — a dialog's controls changed as a person changes them:
// the control takes the value and sends its event, which reaches the dialog's handlers.
#pragma once

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

inline void Choose(wxWindow& dialog, int id, int index) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    ASSERT_NE(choice, nullptr) << id;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

// A check box, or a toggle button that starts and stops a measurement, each with its own event.
inline void Tick(wxWindow& dialog, int id, bool on) {
    wxWindow* control = dialog.FindWindow(id);
    wxEventType type = wxEVT_CHECKBOX;
    if (auto* box = wxDynamicCast(control, wxCheckBox)) {
        box->SetValue(on);
    } else if (auto* button = wxDynamicCast(control, wxToggleButton)) {
        button->SetValue(on);
        type = wxEVT_TOGGLEBUTTON;
    } else {
        FAIL() << "no check box or toggle button " << id;
    }
    wxCommandEvent event(type, id);
    event.SetInt(on);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

inline bool Ticked(wxWindow& dialog, int id) {
    wxWindow* control = dialog.FindWindow(id);
    if (auto* button = wxDynamicCast(control, wxToggleButton))
        return button->GetValue();
    auto* box = wxDynamicCast(control, wxCheckBox);
    return box && box->GetValue();
}

// Typed text sends no event: the dialogs read their edits when a button asks.
inline void Type(wxWindow& dialog, int id, const char* text) {
    auto* edit = wxDynamicCast(dialog.FindWindow(id), wxTextCtrl);
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(text);
}
