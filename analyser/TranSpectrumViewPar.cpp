// analyser/TranSpectrumViewPar.cpp — the set-up dialog of a signal record's spectrum graph.
#include "analyser/TranSpectrumViewPar.h"

#include "core/ViewSettingsRecords.h"
#include "fr/FrDialogControls.h"
#include "ui/DialogHelpers.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

}  // namespace

// Edits a working copy of the graph's set-up in a modal dialog. values_ starts from the model,
// Show writes it into the controls and Take reads them back, so typed text counts only once Take
// has accepted it. Update passes the copy to the model and then runs the callback, while OK only
// closes and leaves the result in Values() for the opener. Cancel does not undo what an earlier
// Update applied.
CTranSpectrumViewPar::CTranSpectrumViewPar(wxWindow* parent, TranSpectrumModel* model, std::function<void()> applied)
    : wxDialog(parent, IDD_TRAN_SETUP, "Transient Record Spectrum"), model_(model), applied_(std::move(applied)),
      values_(model->SetupValues()) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* levels = new wxFlexGridSizer(2, 4, 8);
    top_ = AddLabelledEdit(this, levels, "Top (dB)", IDC_TRAN_SETUP_TOP);
    range_ = AddLabelledEdit(this, levels, "Range (dB)", IDC_TRAN_SETUP_RANGE);
    column->Add(levels, 0, wxALL | wxEXPAND, 6);
    auto* frequencies = new wxStaticBoxSizer(wxVERTICAL, this, "Freq. range (Hz)");
    auto* pair = new wxFlexGridSizer(2, 4, 8);
    high_ = AddLabelledEdit(frequencies->GetStaticBox(), pair, "High", IDC_TRAN_SETUP_HIGH);
    low_ = AddLabelledEdit(frequencies->GetStaticBox(), pair, "Low", IDC_TRAN_SETUP_LOW);
    frequencies->Add(pair, 0, wxALL | wxEXPAND, 4);
    column->Add(frequencies, 0, wxALL | wxEXPAND, 6);
    auto* power = new wxStaticBoxSizer(wxVERTICAL, this, "Power");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(power->GetStaticBox(), wxID_ANY, "Weighting"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    weighting_ = new wxChoice(power->GetStaticBox(), IDC_TRAN_SETUP_WEIGHTING);
    // The position in this list is the stored weighting number, None 0 to C 3, so the order must
    // stay in step with Show and Take.
    for (const char* item : {"None", "A", "B", "C"})
        weighting_->Append(item);
    row->Add(weighting_);
    power->Add(row, 0, wxALL, 4);
    showRms_ = new wxCheckBox(power->GetStaticBox(), IDC_TRAN_SETUP_SHOW_RMS, "Show RMS Level");
    power->Add(showRms_, 0, wxALL, 4);
    column->Add(power, 0, wxALL | wxEXPAND, 6);
    filtered_ = new wxCheckBox(this, IDC_TRAN_SETUP_FILTERED, "Filtered smoothing");
    thickLines_ = new wxCheckBox(this, IDC_TRAN_SETUP_THICK_LINES, "Thick lines");
    thickGrid_ = new wxCheckBox(this, IDC_TRAN_SETUP_THICK_GRID, "Thick grids");
    for (wxCheckBox* box : {filtered_, thickLines_, thickGrid_})
        column->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (auto [id, label] : {std::pair{int(IDC_TRAN_SETUP_FIT), "Fit to graph top"},
                             std::pair{int(IDC_TRAN_SETUP_VIEW_ALL), "View all"},
                             std::pair{int(IDC_TRAN_SETUP_DEFAULT), "Default"},
                             std::pair{int(IDC_TRAN_SETUP_UPDATE), "Update"}})
        buttons->Add(new wxButton(this, id, label), 0, wxALL, 3);
    column->Add(buttons, 0, wxALL, 3);
    auto* closing = new wxBoxSizer(wxHORIZONTAL);
    closing->Add(NewOkButton(this), 0, wxALL, 3);
    closing->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 3);
    column->Add(closing, 0, wxALL | wxALIGN_RIGHT, 3);
    SetSizerAndFit(column);
    Show(values_);

    Bind(wxEVT_BUTTON, &CTranSpectrumViewPar::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!Take())
            return;
        // The model takes the values first, because the callback redraws from it; an empty
        // callback is skipped, since calling one would throw.
        model_->ApplySetup(values_);
        if (applied_)
            applied_();
    }, IDC_TRAN_SETUP_UPDATE);
    // Only the top field changes here. The proposal comes from the model's present state, so edits
    // not yet applied do not enter it, and values_ follows at the next Take.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { top_->ChangeValue(FloatText(model_->FitTopLevel())); },
         IDC_TRAN_SETUP_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Reading the fields first keeps the user's other edits, which Show would otherwise
        // overwrite with older values.
        if (!Take())
            return;
        model_->ViewAll(&values_);
        Show(values_);
    }, IDC_TRAN_SETUP_VIEW_ALL);
    // Replaces every field without a Take, so even text that would be refused is discarded. The
    // model stays as it was until Update or OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const TranViewSettings& d = *GetDefaultTranViewSettings();
        // Filled by position: the order must match the members of TranSetupValues, with High
        // before Low.
        values_ = {d.Top, d.Range, d.HighFr, d.LowFr, d.Weighting, d.ShowRms, d.FilteredSmoothing, d.ThickLines,
                   d.ThickGrid};
        Show(values_);
    }, IDC_TRAN_SETUP_DEFAULT);
}

// This name hides wxWindow's Show(bool) inside the class. ChangeValue sets the text without
// sending a text event.
void CTranSpectrumViewPar::Show(const TranSetupValues& v) {
    top_->ChangeValue(FloatText(v.Top));
    range_->ChangeValue(FloatText(v.Range));
    high_->ChangeValue(FloatText(v.High));
    low_->ChangeValue(FloatText(v.Low));
    // A stored number outside the list, such as 4, selects None.
    weighting_->SetSelection(v.Weighting >= 0 && v.Weighting <= 3 ? v.Weighting : 0);
    showRms_->SetValue(v.ShowRms != 0);
    filtered_->SetValue(v.FilteredSmoothing != 0);
    thickLines_->SetValue(v.ThickLines != 0);
    thickGrid_->SetValue(v.ThickGrid != 0);
}

// Works on a copy and stops at the first refused field: if High is refused after Top and Range
// were read, values_ still holds none of the new numbers.
bool CTranSpectrumViewPar::Take() {
    TranSetupValues v = values_;
    if (!ReadFloatEdit(top_, -200, 200, &v.Top) || !ReadFloatEdit(range_, 0.1, 200, &v.Range) ||
        !ReadFloatEdit(high_, 0.1, 100000, &v.High) || !ReadFloatEdit(low_, 0.1, 100000, &v.Low))
        return false;
    // With nothing selected the choice returns -1, which becomes 0, None.
    v.Weighting = std::max(weighting_->GetSelection(), 0);
    v.ShowRms = showRms_->GetValue();
    v.FilteredSmoothing = filtered_->GetValue();
    v.ThickLines = thickLines_->GetValue();
    v.ThickGrid = thickGrid_->GetValue();
    values_ = v;
    return true;
}

void CTranSpectrumViewPar::OnOk(wxCommandEvent&) {
    // The event is not skipped, so wxDialog's own OK handling does not run and a refused field
    // keeps the dialog open.
    if (!Take())
        return;
    EndModal(wxID_OK);
}
