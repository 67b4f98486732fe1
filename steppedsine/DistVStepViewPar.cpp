// steppedsine/DistVStepViewPar.cpp
#include "steppedsine/DistVStepViewPar.h"

#include "steppedsine/DistVStepView.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>

// Edits the axis settings of the distortion graph, which live in one shared settings object. The
// constructor builds the controls and fills them through ShowValues; Store goes the other way and
// writes only when the three numbers are accepted. Update stores and redraws with the dialog still
// open, while OK stores and closes, leaving the caller to apply the settings. Cancel does not undo
// an earlier Update.
CDistVStepViewPar::CDistVStepViewPar(wxWindow* parent, CDistVStepView* view)
    : wxDialog(parent, kDialogId, "Distortion graph setup"), view_(view) {
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto edit = [this, grid](const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1));
        grid->Add(e, 1, wxEXPAND);
        return e;
    };
    top_ = edit("Distortion (%)", IDC_GRAPH_TOP);
    grid->Add(new wxStaticText(this, wxID_ANY, "Num decades"), 0, wxALIGN_CENTER_VERTICAL);
    decades_ = new wxChoice(this, IDC_DECADES);
    for (int i = 1; i <= 7; ++i)
        decades_->Append(wxString::Format("%d", i));
    grid->Add(decades_);
    high_ = edit("High (V)", IDC_HIGH);
    low_ = edit("Low (V)", IDC_LOW);
    logY_ = new wxCheckBox(this, IDC_LOG_Y, "Log Y-axis");
    logX_ = new wxCheckBox(this, IDC_LOG_X, "Log X-axis");
    measured_ = new wxCheckBox(this, IDC_X_MEASURED, "X-axis\nmeasured");
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* c : {logY_, logX_, measured_})
        checks->Add(c, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_UPDATE, "Update"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxALL, 10);
    body->Add(checks, 0, wxLEFT | wxRIGHT, 6);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    ShowValues(*tarvi::GetVStepDistGraphSettings());

    // Default only fills the controls; the shared settings keep their values until Update or OK
    // stores them.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowValues(*tarvi::GetDefaultVStepDistGraphSettings()); }, IDC_DEFAULT);
    Bind(wxEVT_BUTTON, &CDistVStepViewPar::OnUpdate, this, IDC_UPDATE);
    Bind(wxEVT_BUTTON, &CDistVStepViewPar::OnOK, this, wxID_OK);
}

void CDistVStepViewPar::ShowValues(const tarvi::VStepDistGraphSettings& s) {
    auto number = [](wxTextCtrl* e, float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        // ChangeValue, unlike SetValue, sends no text event, so filling the fields does not look
        // like typing.
        e->ChangeValue(text);
    };
    number(top_, s.VStepDistGrTop);
    number(high_, s.VStepDistVhigh);
    number(low_, s.VStepDistVlow);
    // The list starts at 1, so the index is the count less one: 3 decades selects index 2. The
    // clamp keeps a selection in place for a stored count outside the list, so 0 shows as 1 and 9
    // as 7.
    decades_->SetSelection(std::clamp(s.VStepDistNumDecadesY, 1, 7) - 1);
    logY_->SetValue(s.VStepDistlogY != 0);
    logX_->SetValue(s.VStepDistlogX != 0);
    measured_->SetValue(s.VStepDistXmeasured != 0);
}

// Reads the three numbers into locals first and touches the settings only after the last one has
// passed, so a refusal leaves them wholly unchanged.
bool CDistVStepViewPar::Store() {
    double top = 0, high = 0, low = 0;
    std::string message;
    struct Field {
        wxTextCtrl* edit;
        double low, high;
        double* value;
    };
    // Fields are checked in this order and the first refused one ends the loop, so one message
    // appears at a time. High and low are each checked against their own range, not against each
    // other.
    for (const Field& f : {Field{top_, 1e-7, 100, &top}, Field{high_, 1e-7, 1000, &high}, Field{low_, 1e-7, 1000, &low}})
        if (!ReadNumberEdit(f.edit->GetValue().utf8_string(), f.low, f.high, f.value, &message)) {
            RefuseEdit(f.edit, message);
            return false;
        }
    tarvi::VStepDistGraphSettings& s = *tarvi::GetVStepDistGraphSettings();
    s.VStepDistGrTop = static_cast<float>(top);
    s.VStepDistVhigh = static_cast<float>(high);
    s.VStepDistVlow = static_cast<float>(low);
    // Reverses the index shift in ShowValues: index 2 is stored as 3 decades.
    s.VStepDistNumDecadesY = decades_->GetSelection() + 1;
    s.VStepDistlogY = logY_->GetValue() ? 1 : 0;
    s.VStepDistlogX = logX_->GetValue() ? 1 : 0;
    s.VStepDistXmeasured = measured_->GetValue() ? 1 : 0;
    return true;
}

void CDistVStepViewPar::OnUpdate(wxCommandEvent&) {
    // A refused field skips the redraw, and a dialog made without a view still stores.
    if (Store() && view_)
        view_->ApplySettings();
}

void CDistVStepViewPar::OnOK(wxCommandEvent&) {
    // On a refusal the dialog stays open so that the field can be corrected.
    if (Store())
        EndModal(wxID_OK);
}
