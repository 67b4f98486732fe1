// tarvi/DistVStepViewPar.cpp
#include "tarvi/DistVStepViewPar.h"

#include "tarvi/DistVStepView.h"
#include "tarvi/GraphSetupFields.h"
#include "ui/DialogHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Lets the user edit the axes of the distortion graph. ShowValues fills the controls from a
// settings object, either the current one or the defaults, and Store checks the fields and writes
// them back. The shared button row ties these together: Default changes the controls alone, Update
// stores and has the view apply, and OK stores and closes.
CDistVStepViewPar::CDistVStepViewPar(wxWindow* parent, CDistVStepView* view)
    : wxDialog(parent, kDialogId, "Distortion graph setup"), view_(view) {
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto edit = [this, grid](const char* label, int id) { return AddLabelledEdit(this, grid, label, id, kSetupEditWidth); };
    top_ = edit("Distortion (%)", IDC_GRAPH_TOP);
    grid->Add(new wxStaticText(this, wxID_ANY, "Num decades"), 0, wxALIGN_CENTER_VERTICAL);
    decades_ = new wxChoice(this, IDC_DECADES);
    // Entry n stands at index n - 1; ShowValues and Store both convert by that one.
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
    wxSizer* buttons = AddGraphSetupButtons(this, IDC_DEFAULT, IDC_UPDATE,
                                            {[this] { ShowValues(*tarvi::GetDefaultVStepDistGraphSettings()); }, [this] { return Store(); },
                                             [this] {
                                                 // Without a view Update still stores, and nothing is
                                                 // repainted.
                                                 if (view_)
                                                     view_->ApplySettings();
                                             }});
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxALL, 10);
    body->Add(checks, 0, wxLEFT | wxRIGHT, 6);
    body->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(body);
    CentreOnParent();
    // Needs the controls created above, so it comes after them.
    ShowValues(*tarvi::GetVStepDistGraphSettings());
}

void CDistVStepViewPar::ShowValues(const tarvi::VStepDistGraphSettings& s) {
    ShowNumber(top_, s.VStepDistGrTop);
    ShowNumber(high_, s.VStepDistVhigh);
    ShowNumber(low_, s.VStepDistVlow);
    // A stored count outside the list shows as the nearest entry: 9 becomes 7, at index 6.
    decades_->SetSelection(std::clamp(s.VStepDistNumDecadesY, 1, 7) - 1);
    logY_->SetValue(s.VStepDistlogY != 0);
    logX_->SetValue(s.VStepDistlogX != 0);
    measured_->SetValue(s.VStepDistXmeasured != 0);
}

bool CDistVStepViewPar::Store() {
    // The order here fixes the indexes used below: 0 top, 1 high, 2 low.
    RangedEdit fields[] = {{top_, 1e-7, 100}, {high_, 1e-7, 1000}, {low_, 1e-7, 1000}};
    // All edits are read before the first setting is written, so a refusal cannot leave the
    // settings half changed.
    if (!ReadRangedEdits(fields))
        return false;
    tarvi::VStepDistGraphSettings& s = *tarvi::GetVStepDistGraphSettings();
    s.VStepDistGrTop = static_cast<float>(fields[0].value);
    s.VStepDistVhigh = static_cast<float>(fields[1].value);
    s.VStepDistVlow = static_cast<float>(fields[2].value);
    // ShowValues always selects an entry, so index 0 to 6 gives 1 to 7 decades.
    s.VStepDistNumDecadesY = decades_->GetSelection() + 1;
    s.VStepDistlogY = logY_->GetValue() ? 1 : 0;
    s.VStepDistlogX = logX_->GetValue() ? 1 : 0;
    s.VStepDistXmeasured = measured_->GetValue() ? 1 : 0;
    return true;
}
