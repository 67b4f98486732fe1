// analyser/RtaDialogs.cpp — the analyser's graph setup and scaling dialogs.
#include "analyser/RtaDialogs.h"

#include "analyser/RtaView.h"
#include "core/ViewSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/OkButton.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Builds two dialogs that edit a working copy of the analyser's settings, values_. Show() writes a
// set of values into the controls and Take() reads the controls back into values_. Update takes
// the values and hands them to the view while the dialog stays open; OK takes them and closes
// without applying them itself. Default replaces the working copy and shows it, again without
// applying it. List entries are stored by position, so the order of the items given to AddChoice
// is part of the meaning of the settings.
wxChoice* AddChoice(wxWindow* parent, wxFlexGridSizer* grid, int id, const char* label,
                    std::initializer_list<const char*> items) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* choice = new wxChoice(parent, id);
    for (const char* item : items)
        choice->Append(item);
    grid->Add(choice, 1, wxEXPAND);
    return choice;
}

// Succeeds only when the whole text is a number, so an empty edit fails. ToCDouble expects a
// decimal point whatever the user's locale. On failure *value keeps its old content.
bool ReadFloat(wxTextCtrl* edit, float* value) {
    double v = 0;
    if (!edit->GetValue().ToCDouble(&v))
        return false;
    *value = float(v);
    return true;
}

// Up to six decimals without trailing zeros: "20", "5.859375".
void SetFloat(wxTextCtrl* edit, float value) {
    // Large enough for any finite float: a sign, 39 digits before the point, the point, six
    // decimals and the terminator make exactly 48.
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", double(value) + 0.0); // no "-0" for a negative zero
    std::string s = text;
    // The six decimals guarantee a point, which stops the stripping before the integer's own
    // zeros: "100.000000" becomes "100." and then "100".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // ChangeValue sends no text event, unlike SetValue, so filling the edits does not look like
    // typing.
    edit->ChangeValue(s);
}

wxSizer* Buttons(wxWindow* parent, std::initializer_list<std::pair<int, const char*>> buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (auto [id, label] : buttons)
        row->Add(id == wxID_OK ? NewOkButton(parent, label) : new wxButton(parent, id, label), 0, wxALL, 3);
    return row;
}

}  // namespace

CRtaViewPar::CRtaViewPar(wxWindow* parent, CRtaView* view)
    : wxDialog(parent, 133, "Spectrum Graph Setup"), view_(view), values_(GraphSetupFromSettings(view->Model().Settings())) {
    values_.Low = view->Model().LowFr(); // the pair shown, which a linear-axis move does not store
    values_.High = view->Model().HighFr();
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    top_ = AddLabelledEdit(this, grid, "Top (dB)", IDC_RTA_TOP);
    range_ = AddLabelledEdit(this, grid, "Range (dB)", IDC_RTA_RANGE);
    high_ = AddLabelledEdit(this, grid, "High", IDC_RTA_HIGH);
    low_ = AddLabelledEdit(this, grid, "Low", IDC_RTA_LOW);
    // The position in this list is the AxisType value, from 0 for linear to 3 for octave bands.
    axis_ = AddChoice(this, grid, IDC_RTA_AXIS_TYPE, "Type",
                      {"Linear frequency", "Logarithmic frequency", "Octave smoothing / sweeping", "Octave bands"});
    // Positions 0 to 5 are the ResolutionIndex. This list has no 1/2 octave, so its positions
    // differ from those of the axis menu's octave commands.
    resolution_ = AddChoice(this, grid, IDC_RTA_RESOLUTION, "Smoothing resolution",
                            {"1/1 octave", "1/3 octave", "1/6 octave", "1/9 octave", "1/12 octave", "1/24 octave"});
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL | wxEXPAND, 6);
    filtered_ = new wxCheckBox(this, IDC_RTA_FILTERED, "Filtered smoothing");
    thickLines_ = new wxCheckBox(this, IDC_RTA_THICK_LINES, "Thick lines");
    thickGrid_ = new wxCheckBox(this, IDC_RTA_THICK_GRID, "Thick Grid");
    for (wxCheckBox* box : {filtered_, thickLines_, thickGrid_})
        column->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(Buttons(this, {{IDC_RTA_FIT_TOP, "Fit to graph top"}, {IDC_RTA_VIEW_ALL, "View all"},
                               {IDC_RTA_SETUP_DEFAULT, "Default"}, {IDC_RTA_SETUP_UPDATE, "Update"}}), 0, wxALL, 3);
    column->Add(Buttons(this, {{wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}}), 0, wxALL | wxALIGN_RIGHT, 3);
    SetSizerAndFit(column);
    // Needs every control to exist already, since Show() writes to all of them.
    Show(values_);

    Bind(wxEVT_BUTTON, &CRtaViewPar::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CRtaViewPar::OnUpdate, this, IDC_RTA_SETUP_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Reads the edits first, so that what the user has typed elsewhere survives the Show()
        // below. Refused input stops the command with values_ unchanged.
        if (!Take())
            return;
        GraphSetupViewAll(view_->Model().Df(), view_->Model().SampleRate(), &values_);
        Show(values_);
    }, IDC_RTA_VIEW_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Does not call Take(), so unreadable text in an edit cannot block the return to the
        // defaults.
        GraphSetupDefaults(*GetDefaultRtaViewSettings(), &values_);
        Show(values_);
    }, IDC_RTA_SETUP_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        SetFloat(top_, view_->Model().FittedTop(false)); // only the edit takes the fitted top
    }, IDC_RTA_FIT_TOP);
}

void CRtaViewPar::Show(const RtaGraphSetupValues& v) {
    SetFloat(top_, v.Top);
    SetFloat(range_, v.Range);
    SetFloat(high_, v.High);
    SetFloat(low_, v.Low);
    filtered_->SetValue(v.FilteredSmoothing != 0);
    thickLines_->SetValue(v.ThickLines != 0);
    thickGrid_->SetValue(v.ThickGrid != 0);
    axis_->SetSelection(v.AxisType);
    // An index above 5 has no entry and leaves the list without a selection, which Take() turns
    // back into 6.
    resolution_->SetSelection(v.ResolutionIndex <= 5 ? v.ResolutionIndex : wxNOT_FOUND);
}

bool CRtaViewPar::Take() {
    // Works on a copy, so a refusal halfway leaves values_ whole. Starting from values_ also keeps
    // any field that has no control here.
    RtaGraphSetupValues v = values_;
    // Stops at the first edit that is not a number; the later ones are not read.
    if (!ReadFloat(top_, &v.Top) || !ReadFloat(range_, &v.Range) || !ReadFloat(high_, &v.High) ||
        !ReadFloat(low_, &v.Low)) {
        ShowMessage("Please enter a number.");
        return false;
    }
    // An empty string means the values are accepted; otherwise it is the message shown to the
    // user.
    const std::string refused = CheckGraphSetup(v);
    if (!refused.empty()) {
        ShowMessage(refused);
        return false;
    }
    v.FilteredSmoothing = filtered_->GetValue();
    v.ThickLines = thickLines_->GetValue();
    v.ThickGrid = thickGrid_->GetValue();
    // Without a selection the previous axis type stays.
    v.AxisType = axis_->GetSelection() < 0 ? values_.AxisType : axis_->GetSelection();
    // No selection is stored as 6, the first index beyond the list. A 6 shown and taken again
    // therefore stays 6, while any higher index also comes back as 6.
    v.ResolutionIndex = resolution_->GetSelection() < 0 ? 6 : resolution_->GetSelection();
    values_ = v;
    return true;
}

void CRtaViewPar::OnOk(wxCommandEvent&) {
    // Refused input keeps the dialog open, with the user's text still in the edits.
    if (Take())
        EndModal(wxID_OK);
}

void CRtaViewPar::OnUpdate(wxCommandEvent&) {
    // The view gets the values only after they pass the checks; the dialog stays open either way.
    if (Take())
        view_->ApplyGraphSetup(values_);
}

// The starting values come from the global view settings, whereas the graph setup dialog reads
// those of the view's model.
CRtaScale::CRtaScale(wxWindow* parent, CRtaView* view)
    : wxDialog(parent, 137, "Spectrum Scaling"), view_(view), values_(ScaleFromSettings(*GetRtaViewSettings())) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP on the first button starts the group that the next two join, so selecting one
    // clears the others. The index in mode_ is the SpectrumMode value.
    mode_[0] = new wxRadioButton(this, IDC_RTA_MODE_DBFS, "dBFS", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    mode_[1] = new wxRadioButton(this, IDC_RTA_MODE_DBFS + 1, "dB(V, SPL)");
    mode_[2] = new wxRadioButton(this, IDC_RTA_MODE_DBFS + 2, "PSD");
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* r : mode_)
        modes->Add(r, 0, wxALL, 4);
    column->Add(modes);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    voltage_ = AddChoice(this, grid, IDC_RTA_VOLTAGE_UNITS, "Voltage units", {"dBV", "dBu"});
    pressure_ = AddChoice(this, grid, IDC_RTA_PRESSURE_UNITS, "Pressure units", {"dB re 20 uPa", "dB re 1Pa"});
    weighting_ = AddChoice(this, grid, IDC_RTA_WEIGHTING, "Weighting", {"None", "A", "B", "C"});
    // The position is stored, not the frequency: "100" is LowCutIndex 3.
    lowCut_ = AddChoice(this, grid, IDC_RTA_LOW_CUT, "Low cut-off (Hz)", {"0", "10", "20", "100", "400"});
    // The lists take the dialog's width: sized to the window library's estimate of their
    // texts, "dB re 20 uPa" came out cut beside its arrow where the toolkit's text needs more.
    grid->AddGrowableCol(1);
    column->Add(grid, 0, wxALL | wxEXPAND, 6);
    rms_ = new wxCheckBox(this, IDC_RTA_SHOW_RMS, "Show RMS Level");
    thd_ = new wxCheckBox(this, IDC_RTA_SHOW_THD, "THD ");
    thdn_ = new wxCheckBox(this, IDC_RTA_SHOW_THDN, "THD+ N");
    imd_ = new wxCheckBox(this, IDC_RTA_SHOW_IMD, "IMD");
    lowImd_ = new wxCheckBox(this, IDC_RTA_SHOW_LOW_IMD, "2nd and 3rd order IMD");
    tdn_ = new wxCheckBox(this, IDC_RTA_SHOW_TDN, "Multitone TD+N");
    normalize_ = new wxCheckBox(this, IDC_RTA_NORMALIZE, "Normalize with full power");
    frWeighted_ = new wxCheckBox(this, IDC_RTA_FR_WEIGHTED, "Frequency weighting");
    for (wxCheckBox* box : {rms_, thd_, thdn_, imd_, lowImd_, tdn_, normalize_, frWeighted_})
        column->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(Buttons(this, {{IDC_RTA_SCALE_DEFAULT, "Default"}, {IDC_RTA_SCALE_UPDATE, "Update"},
                               {wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}}), 0, wxALL | wxALIGN_RIGHT, 3);
    SetSizerAndFit(column);
    Show(values_);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Take() has no failure case here, as no control accepts free text, so OK closes the
        // dialog at once.
        Take();
        EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Take();
        view_->ApplyScale(values_, true);
    }, IDC_RTA_SCALE_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Choices made in the controls but not yet taken are discarded.
        values_ = ScaleFromSettings(*GetDefaultRtaViewSettings());
        Show(values_);
    }, IDC_RTA_SCALE_DEFAULT);
}

void CRtaScale::Show(const RtaScaleValues& v) {
    // The clamp keeps a stored mode outside the range from indexing past the array: 7 selects
    // button 2 and -1 selects button 0.
    mode_[std::clamp(v.SpectrumMode, 0, 2)]->SetValue(true);
    voltage_->SetSelection(v.LevelUnits);
    pressure_->SetSelection(v.SplUnits);
    weighting_->SetSelection(v.Weighting);
    lowCut_->SetSelection(v.LowCutIndex);
    rms_->SetValue(v.ShowRms != 0);
    thd_->SetValue(v.ShowThd != 0);
    thdn_->SetValue(v.ShowThdN != 0);
    imd_->SetValue(v.ShowImd != 0);
    lowImd_->SetValue(v.ShowLowOrderImd != 0);
    tdn_->SetValue(v.ShowMultitoneDist != 0);
    normalize_->SetValue(v.NormalizeThdFullPower != 0);
    frWeighted_->SetValue(v.FrWeightedDist != 0);
}

void CRtaScale::Take() {
    // If no button is on, SpectrumMode keeps its previous value.
    for (int i = 0; i < 3; ++i)
        if (mode_[i]->GetValue())
            values_.SpectrumMode = i;
    // A list without a selection returns -1, which becomes 0, the first entry. Unlike the graph
    // setup's axis type, the earlier value is not kept.
    values_.LevelUnits = std::max(0, voltage_->GetSelection());
    values_.SplUnits = std::max(0, pressure_->GetSelection());
    values_.Weighting = std::max(0, weighting_->GetSelection());
    values_.LowCutIndex = std::max(0, lowCut_->GetSelection());
    // The check boxes store true or false as 1 or 0, which Show() reads back by comparing with 0.
    values_.ShowRms = rms_->GetValue();
    values_.ShowThd = thd_->GetValue();
    values_.ShowThdN = thdn_->GetValue();
    values_.ShowImd = imd_->GetValue();
    values_.ShowLowOrderImd = lowImd_->GetValue();
    values_.ShowMultitoneDist = tdn_->GetValue();
    values_.NormalizeThdFullPower = normalize_->GetValue();
    values_.FrWeightedDist = frWeighted_->GetValue();
}
