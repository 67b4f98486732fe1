// tarvi/LinearityViewPar.cpp
#include "tarvi/LinearityViewPar.h"

#include "tarvi/GraphSetupFields.h"
#include "tarvi/LinearityView.h"
#include "ui/DialogHelpers.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

// Edits the axis limits and the two display flags of the linearity graph. Values go from a
// settings record into the controls through ShowValues and come back through Store, which checks
// all four limits before it writes. The callbacks given to the button row fill the controls from
// the defaults, store them, and make the graph take up the settings. Filling in the defaults
// changes only the controls; the live settings wait for a successful Store.
CLinearityViewPar::CLinearityViewPar(wxWindow* parent, CLinearityView* view)
    : wxDialog(parent, kDialogId, "Linearity graph setup"), view_(view) {
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto edit = [this, grid](const char* label, int id) { return AddLabelledEdit(this, grid, label, id, kSetupEditWidth); };
    yMax_ = edit("Ymax (dBV)", IDC_Y_MAX);
    yMin_ = edit("Ymin (dBV)", IDC_Y_MIN);
    xMax_ = edit("Xmax (dBV)", IDC_X_MAX);
    xMin_ = edit("Xmin (dBV)", IDC_X_MIN);
    relative_ = new wxCheckBox(this, IDC_RELATIVE, "Show relative\n    (dB V/V)");
    logLog_ = new wxCheckBox(this, IDC_LOG_LOG, "Show Log V\n  (or dBV)");
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* c : {relative_, logLog_})
        checks->Add(c, 0, wxALL, 4);
    wxSizer* buttons = AddGraphSetupButtons(this, IDC_DEFAULT, IDC_UPDATE,
                                            {[this] { ShowValues(*tarvi::GetDefaultLinearityGraphSettings()); }, [this] { return Store(); },
                                             [this] {
                                                 // A dialog built without a view can still store; it
                                                 // just has no graph to refresh.
                                                 if (view_)
                                                     view_->ApplySettings();
                                             }});
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(checks, 0, wxALL, 6);
    body->Add(grid, 0, wxALL, 10);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    // ShowValues writes to all six controls, so it has to run after they have been created.
    ShowValues(*tarvi::GetLinearityGraphSettings());
}

void CLinearityViewPar::ShowValues(const tarvi::LinearityGraphSettings& s) {
    ShowNumber(yMax_, s.LinearityDBymax);
    ShowNumber(yMin_, s.LinearityDBymin);
    ShowNumber(xMax_, s.LinearityDBxmax);
    ShowNumber(xMin_, s.LinearityDBxmin);
    relative_->SetValue(s.LinearityRelResp != 0);
    logLog_->SetValue(s.LinearityLogLog != 0);
}

bool CLinearityViewPar::Store() {
    // The values are read back by position below, so this order and the indices 0 to 3 must change
    // together.
    RangedEdit fields[] = {{yMax_, -200, 200}, {yMin_, -200, 200}, {xMax_, -200, 200}, {xMin_, -200, 200}};
    if (!ReadRangedEdits(fields))
        return false;
    // Reached only when all four limits were accepted, so a refused entry leaves the check box
    // settings untouched too.
    tarvi::LinearityGraphSettings& s = *tarvi::GetLinearityGraphSettings();
    s.LinearityDBymax = static_cast<float>(fields[0].value);
    s.LinearityDBymin = static_cast<float>(fields[1].value);
    s.LinearityDBxmax = static_cast<float>(fields[2].value);
    s.LinearityDBxmin = static_cast<float>(fields[3].value);
    s.LinearityRelResp = relative_->GetValue() ? 1 : 0;
    s.LinearityLogLog = logLog_->GetValue() ? 1 : 0;
    return true;
}
