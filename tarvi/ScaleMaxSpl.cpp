// tarvi/ScaleMaxSpl.cpp
#include "tarvi/ScaleMaxSpl.h"

#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace {

// Asks for one dB value and hands it back through Value, leaving its use to the caller. The entry
// is held twice, in value_ for this dialog and in lastScale for the next one. Take updates both
// together, and only after the range check.
float lastScale = 0;  // for the program's life

}  // namespace

CScaleMaxSPL::CScaleMaxSPL(wxWindow* parent) : wxDialog(parent, kDialogId, "Scale Maximum Level"), value_(lastScale) {
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(new wxStaticText(this, wxID_ANY, "Enter value to scale maximum level in dB"), 0, wxALL, 8);
    char text[32];
    // %g prints at most six significant digits, so 32 bytes are ample; -2.5 shows as -2.5 and 3 as
    // 3.
    std::snprintf(text, sizeof text, "%g", lastScale);
    edit_ = new wxTextCtrl(this, IDC_VALUE, text);
    body->Add(edit_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewOkButton(this), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(body);
    CentreOnParent();
    // This handler does not skip the event, so the standard closing on OK does not run and a
    // refused entry keeps the dialog open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Take())
            EndModal(wxID_OK);
    }, wxID_OK);
}

bool CScaleMaxSPL::Take() {
    double value = 0;
    std::string message;
    if (!ReadNumberEdit(edit_->GetValue().utf8_string(), -100, 100, &value, &message)) {
        RefuseEdit(edit_, message);
        return false;
    }
    value_ = lastScale = static_cast<float>(value);
    return true;
}
