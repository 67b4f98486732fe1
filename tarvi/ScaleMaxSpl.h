// tarvi/ScaleMaxSpl.h — "Scale Maximum Level": asks for a dB offset for the levels of
// the distortion-limited level record. The field opens with the value entered last while the
// program runs (0 dB at start); the value is never stored.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CScaleMaxSPL : public wxDialog {
public:
    enum : int { kDialogId = 185, IDC_VALUE = 1024 };
    explicit CScaleMaxSPL(wxWindow* parent);

    // The entered value, kept for the next opening; false (with the range message) outside
    // -100..100 dB, and then the dialog stays open.
    bool Take();
    float Value() const { return value_; }
    wxTextCtrl* ValueEdit() const { return edit_; }

private:
    wxTextCtrl* edit_ = nullptr;
    float value_ = 0;
};
