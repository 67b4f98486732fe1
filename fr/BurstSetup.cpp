// fr/BurstSetup.cpp — the burst decay setup dialog.
#include "fr/BurstSetup.h"

#include "core/ViewSettingsRecords.h"
#include "fr/FrDialogControls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Lets the user edit the burst decay settings and writes them back when OK is accepted. The
// constructor builds the controls, loads the settings into values_ and shows them, so the controls
// must exist before Show runs. OK calls Read, which checks the controls and updates values_, and
// then stores values_ in the settings. Default refills the controls alone, so its numbers reach
// the settings only through a later OK.
CBurstSetup::CBurstSetup(wxWindow* parent) : wxDialog(parent, kDialogId, "Burst Decay Setup") {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    auto edit = [&](int id, const char* label) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1));
        grid->Add(e);
        return e;
    };
    range_ = edit(IDC_BS_RANGE, "dB range (10-70 dB)");
    low_ = edit(IDC_BS_LOW, "Low (Hz)");
    high_ = edit(IDC_BS_HIGH, "High (Hz)");
    periods_ = edit(IDC_BS_PERIODS, "Max. number of periods");
    points_ = edit(IDC_BS_POINTS, "Points per period");
    useComp_ = new wxCheckBox(this, IDC_BS_USE_COMP, "Use FR compensation");
    wxArrayString resolutions;
    resolutions.Add("Prefere time resolution");
    resolutions.Add("Prefere frequency resolution");
    resolution_ = new wxChoice(this, IDC_BS_RESOLUTION, wxDefaultPosition, wxDefaultSize, resolutions);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_BS_DEFAULT, "&Default"), 0, wxRIGHT, 18);
    buttons->Add(OkCancelRow(this));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    top->Add(useComp_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    top->Add(resolution_, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);

    values_ = BurstSetupValues::FromSettings(*GetBurstDecaySettings());
    Show(values_);
    Bind(wxEVT_BUTTON, &CBurstSetup::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CBurstSetup::OnDefault, this, IDC_BS_DEFAULT);
}

// ChangeValue sets the text without sending the text event that SetValue would send.
void CBurstSetup::Show(const BurstSetupValues& v) {
    range_->ChangeValue(FloatText(v.range));
    low_->ChangeValue(FloatText(v.low));
    high_->ChangeValue(FloatText(v.high));
    periods_->ChangeValue(wxString::Format("%d", v.periods));
    points_->ChangeValue(wxString::Format("%d", v.points));
    useComp_->SetValue(v.useFrComp);
    resolution_->SetSelection(v.resolutionIndex);
}

bool CBurstSetup::Read() {
    // The edits go into a copy, so a refused field leaves values_ untouched even when the fields
    // before it were accepted.
    BurstSetupValues v = values_;
    // The chain stops at the first refused edit; the ones after it are not read.
    if (!ReadFloatEdit(range_, kBurstMinRange, kBurstMaxRange, &v.range) ||
        !ReadFloatEdit(low_, kBurstMinLow, kBurstMaxLow, &v.low) ||
        !ReadFloatEdit(high_, kBurstMinHigh, kBurstMaxHigh, &v.high) ||
        !ReadIntEdit(periods_, kBurstMinPeriods, kBurstMaxPeriods, &v.periods) ||
        !ReadIntEdit(points_, kBurstMinPoints, kBurstMaxPoints, &v.points))
        return false;
    v.useFrComp = useComp_->GetValue();
    // With nothing selected GetSelection gives -1, which counts as frequency resolution, index 1.
    v.resolutionIndex = resolution_->GetSelection() == 0 ? 0 : 1;
    values_ = v;
    return true;
}

void CBurstSetup::OnOk(wxCommandEvent&) {
    if (!Read())
        return;
    // Store can raise the period count on its way to the settings, so values_ may hold a smaller
    // count than the record.
    values_.Store(*GetBurstDecaySettings());
    EndModal(wxID_OK);
}

void CBurstSetup::OnDefault(wxCommandEvent&) { Show(BurstSetupValues::FromSettings(*GetDefaultBurstDecaySettings())); }
