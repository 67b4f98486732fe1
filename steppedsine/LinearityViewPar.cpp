// steppedsine/LinearityViewPar.cpp
#include "steppedsine/LinearityViewPar.h"

#include "steppedsine/LinearityView.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

// Builds the controls first, then fills them from the stored settings, then binds the buttons. The
// raw member pointers need no delete, because the dialog is the parent of its controls and
// destroys them with itself.
CLinearityViewPar::CLinearityViewPar(wxWindow* parent, CLinearityView* view)
    : wxDialog(parent, kDialogId, "Linearity graph setup"), view_(view) {
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto edit = [this, grid](const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1));
        grid->Add(e, 1, wxEXPAND);
        return e;
    };
    yMax_ = edit("Ymax (dBV)", IDC_Y_MAX);
    yMin_ = edit("Ymin (dBV)", IDC_Y_MIN);
    xMax_ = edit("Xmax (dBV)", IDC_X_MAX);
    xMin_ = edit("Xmin (dBV)", IDC_X_MIN);
    relative_ = new wxCheckBox(this, IDC_RELATIVE, "Show relative\n    (dB V/V)");
    logLog_ = new wxCheckBox(this, IDC_LOG_LOG, "Show Log V\n  (or dBV)");
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* c : {relative_, logLog_})
        checks->Add(c, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_UPDATE, "Update"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(checks, 0, wxALL, 6);
    body->Add(grid, 0, wxALL, 10);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    // All six controls must exist by now, since ShowValues writes through every one of the member
    // pointers.
    ShowValues(*tarvi::GetLinearityGraphSettings());

    // Default only fills the controls. The settings in use stay as they are until Update or OK
    // runs Store.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowValues(*tarvi::GetDefaultLinearityGraphSettings()); },
         IDC_DEFAULT);
    // Update stores and redraws with the dialog still open, so a later Cancel does not take back
    // what was stored here.
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent&) {
             if (Store() && view_)
                 view_->ApplySettings();
         },
         IDC_UPDATE);
    // This handler takes the place of the dialog's own OK handling: the dialog closes only when
    // Store accepted all the fields, and otherwise stays open on the refused one.
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent&) {
             if (Store())
                 EndModal(wxID_OK);
         },
         wxID_OK);
}

// ChangeValue sets the text without sending a text event, unlike SetValue. "%g" shows at most six
// significant digits, so -12.5 appears as "-12.5".
void CLinearityViewPar::ShowValues(const tarvi::LinearityGraphSettings& s) {
    auto number = [](wxTextCtrl* e, float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        e->ChangeValue(text);
    };
    number(yMax_, s.LinearityDBymax);
    number(yMin_, s.LinearityDBymin);
    number(xMax_, s.LinearityDBxmax);
    number(xMin_, s.LinearityDBxmin);
    relative_->SetValue(s.LinearityRelResp != 0);
    logLog_->SetValue(s.LinearityLogLog != 0);
}

// All four fields are read before the first setting is written, so a refused field leaves the
// settings wholly unchanged. The order of `edits` must match the order in which `values` is
// assigned below.
bool CLinearityViewPar::Store() {
    double values[4] = {};
    wxTextCtrl* const edits[4] = {yMax_, yMin_, xMax_, xMin_};
    std::string message;
    for (int i = 0; i < 4; ++i)
        if (!ReadNumberEdit(edits[i]->GetValue().utf8_string(), -200, 200, &values[i], &message)) {
            RefuseEdit(edits[i], message);
            return false;
        }
    tarvi::LinearityGraphSettings& s = *tarvi::GetLinearityGraphSettings();
    s.LinearityDBymax = static_cast<float>(values[0]);
    s.LinearityDBymin = static_cast<float>(values[1]);
    s.LinearityDBxmax = static_cast<float>(values[2]);
    s.LinearityDBxmin = static_cast<float>(values[3]);
    s.LinearityRelResp = relative_->GetValue() ? 1 : 0;
    s.LinearityLogLog = logLog_->GetValue() ? 1 : 0;
    return true;
}
