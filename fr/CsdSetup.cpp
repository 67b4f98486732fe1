// fr/CsdSetup.cpp — the cumulative spectrum setup dialog.
#include "fr/CsdSetup.h"

#include "core/ViewSettingsRecords.h"
#include "fr/FrDialogControls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Lets the user edit the cumulative spectrum settings and keeps the accepted values for the
// caller. The constructor builds the controls, loads the settings into values_ and fills the
// controls through Show. OK runs Read, which checks the edits and updates values_; the dialog
// itself does not write the settings, so the caller fetches Values after wxID_OK and stores them.
// The rise time edit follows the analysis choice and is enabled for the apodizing window alone.
wxArrayString Texts(std::initializer_list<const char*> texts) {
    wxArrayString list;
    for (const char* t : texts)
        list.Add(t);
    return list;
}

}  // namespace

// The row and edit helpers fill the two-column grid from left to right, so the order of their
// calls is the order of the rows on screen. The FFT choice is made separately and slotted in
// through row. The dialog owns the controls as their parent, and the member pointers merely refer
// to them.
CCSDsetup::CCSDsetup(wxWindow* parent) : wxDialog(parent, kDialogId, "Cumulative Spectrum Setup") {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control);
    };
    auto edit = [&](int id, const char* label) {
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1));
        row(label, e);
        return e;
    };
    analysis_ = new wxChoice(this, IDC_CS_ANALYSIS, wxDefaultPosition, wxDefaultSize,
                             Texts({"Analyse as CSD using apodizing window", " Analyze as STF using Hanning window"}));
    logAxis_ = new wxCheckBox(this, IDC_CS_LOG_AXIS, "Log frequency axis");
    removeAntialias_ = new wxCheckBox(this, IDC_CS_REMOVE_ANTIALIAS, "Remove antialiasing range");
    range_ = edit(IDC_CS_RANGE, "dB range (10 - 70)");
    maxFrequency_ = edit(IDC_CS_MAX_FREQUENCY, "Maximum frequency (Hz)");
    fftLength_ = new wxChoice(this, IDC_CS_FFT_LENGTH, wxDefaultPosition, wxDefaultSize,
                              Texts({"128", "256", "512", "1024", "2048"}));
    row("FFT length (in samples)", fftLength_);
    shift_ = edit(IDC_CS_SHIFT, "FFT block shift (in samples)");
    slices_ = edit(IDC_CS_SLICES, "Max. number of FFT blocks");
    rise_ = edit(IDC_CS_RISE_TIME, "Apodizing window rise time (0.02-1ms)");
    smooth_ = new wxCheckBox(this, IDC_CS_SMOOTH, "Smoothing");
    smoothing_ = new wxChoice(this, IDC_CS_SMOOTHING, wxDefaultPosition, wxDefaultSize,
                              Texts({"1/1", "1/3", "1/6", "1/9", "1/12"}));
    auto* smoothingRow = new wxBoxSizer(wxHORIZONTAL);
    smoothingRow->Add(smooth_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    smoothingRow->Add(smoothing_, 0, wxRIGHT, 4);
    smoothingRow->Add(new wxStaticText(this, wxID_ANY, "octave"), 0, wxALIGN_CENTER_VERTICAL);
    useComp_ = new wxCheckBox(this, IDC_CS_USE_COMP, "Use FR compensation");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_CS_DEFAULT, "&Default"), 0, wxRIGHT, 18);
    buttons->Add(OkCancelRow(this));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(analysis_, 0, wxALL | wxEXPAND, 10);
    top->Add(logAxis_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(removeAntialias_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(grid, 0, wxALL, 10);
    top->Add(smoothingRow, 0, wxLEFT | wxRIGHT, 10);
    top->Add(useComp_, 0, wxALL, 10);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);

    // Comes after all controls are built, because Show touches each of them. The settings must
    // already hold the wanted analysis kind, as RunCsdCommand arranges.
    values_ = CsdSetupValues::FromSettings(*GetCsdSettings());
    Show(values_);
    // Sent when the user picks an analysis, not when SetSelection changes it in code.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { EnableRiseTime(); }, IDC_CS_ANALYSIS);
    Bind(wxEVT_BUTTON, &CCSDsetup::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CCSDsetup::OnDefault, this, IDC_CS_DEFAULT);
}

// FFT length and smoothing are passed as list positions, so fftIndex 1 selects "256" and
// smoothingIndex 1 selects "1/3"; the order of the texts in the constructor must stay in step with
// these indexes.
void CCSDsetup::Show(const CsdSetupValues& v) {
    logAxis_->SetValue(v.logAxis);
    removeAntialias_->SetValue(v.removeAntialias);
    range_->ChangeValue(FloatText(v.range));
    maxFrequency_->ChangeValue(FloatText(v.maxFrequency));
    smooth_->SetValue(v.smooth);
    smoothing_->SetSelection(v.smoothingIndex);
    useComp_->SetValue(v.useFrComp);
    analysis_->SetSelection(v.analysisKind == 1 ? 1 : 0);
    fftLength_->SetSelection(v.fftIndex);
    shift_->ChangeValue(wxString::Format("%d", v.shift));
    slices_->ChangeValue(wxString::Format("%d", v.maxSlices));
    rise_->ChangeValue(FloatText(v.riseTime));
    // Setting the selection in code sends no event, so the edit's state has to be brought up to
    // date here, after the analysis choice is set.
    EnableRiseTime();
}

void CCSDsetup::EnableRiseTime() { rise_->Enable(analysis_->GetSelection() == 0); }

bool CCSDsetup::Read() {
    // Works on a copy, so values_ changes only when every edit is within its limits. The rise time
    // is checked for the STF analysis too, although its edit is disabled then.
    CsdSetupValues v = values_;
    if (!ReadFloatEdit(range_, kCsdMinRange, kCsdMaxRange, &v.range) ||
        !ReadFloatEdit(maxFrequency_, kCsdMinMaxFrequency, kCsdMaxMaxFrequency, &v.maxFrequency) ||
        !ReadIntEdit(shift_, kCsdMinShift, kCsdMaxShift, &v.shift) ||
        !ReadIntEdit(slices_, kCsdMinSlices, kCsdMaxSlices, &v.maxSlices) ||
        !ReadFloatEdit(rise_, kCsdMinRise, kCsdMaxRise, &v.riseTime))
        return false;
    v.logAxis = logAxis_->GetValue();
    v.removeAntialias = removeAntialias_->GetValue();
    v.smooth = smooth_->GetValue();
    // An empty selection is -1 and becomes the first entry, which keeps the index usable as a list
    // position; the FFT length below is treated the same way.
    v.smoothingIndex = std::max(smoothing_->GetSelection(), 0);
    v.useFrComp = useComp_->GetValue();
    v.analysisKind = analysis_->GetSelection() == 1 ? 1 : 0;
    v.fftIndex = std::max(fftLength_->GetSelection(), 0);
    values_ = v;
    return true;
}

// A refused edit leaves the dialog open with the user's text still in the controls.
void CCSDsetup::OnOk(wxCommandEvent&) {
    if (Read())
        EndModal(wxID_OK);
}

// The defaults always choose the decay analysis.
void CCSDsetup::OnDefault(wxCommandEvent&) {
    // The changed copy goes to the controls alone: values_ keeps its numbers until OK reads the
    // controls, so cancelling after Default changes nothing. Show also enables the rise time edit
    // again, since the analysis is now the first choice.
    CsdSetupValues v = CsdSetupValues::FromSettings(*GetDefaultCsdSettings());
    v.analysisKind = 0;
    Show(v);
}
