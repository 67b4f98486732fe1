// fr/TargetDialogs.cpp — the target filter dialog and the target level dialog.
#include "fr/TargetDialogs.h"

#include "core/ViewSettingsRecords.h"
#include "fr/FrDialogControls.h"
#include "fr/TargetCurveData.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Two modal dialogs collect the values a target curve is made from. The filter dialog copies the
// shared settings record into its members, fills its controls from them and lets the event
// handlers write edits back to the members. The record itself changes only in the OK handler,
// after the ranges and the crossovers have passed, so Cancel needs no undo. The band type steers
// the rest, since it decides which crossover edits are enabled and how the crossovers are judged.
// The second dialog has no record and hands its one number to the caller through a public member.
wxSizer* LabelledRow(wxWindow* parent, const char* label, wxWindow* control, const char* unit) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    if (unit)
        row->Add(new wxStaticText(parent, wxID_ANY, unit), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    return row;
}

}  // namespace

// Loads the members first, because the text controls below are created with their values, then
// builds the layout, sets the enabled state and binds the handlers last.
CFiltRespDlg::CFiltRespDlg(wxWindow* parent) : wxDialog(parent, kDialogId, "Target Filter Response") {
    const FilterResponseSettings& s = *GetFilterResponseSettings();
    bandType_ = s.FilterType;
    kind_ = s.ListEntry;
    reference_dB_ = s.RefSensitivity;
    q_value_ = s.Q;
    lower_Hz_ = s.LowerCrossover;
    upper_Hz_ = s.UpperCrossover;

    reference_ = new wxTextCtrl(this, IDC_REFERENCE, FloatText(reference_dB_));
    q_ = new wxTextCtrl(this, IDC_Q, FloatText(q_value_));
    lower_ = new wxTextCtrl(this, IDC_LOWER, FloatText(lower_Hz_));
    upper_ = new wxTextCtrl(this, IDC_UPPER, FloatText(upper_Hz_));
    // The position in these arrays is the band type itself (0 low-pass to 3 high and low-pass).
    // ids, texts, bands_ and the copy of ids in OnBand must keep the same order, or a click would
    // choose another type than its label says.
    const int ids[4] = {IDC_LOW_PASS, IDC_HIGH_PASS, IDC_BAND_PASS, IDC_HIGH_LOW_PASS};
    const char* texts[4] = {"Low - pass", "High - pass", "Band - pass", "High+Low - pass"};
    auto* types = new wxStaticBoxSizer(wxVERTICAL, this, "Filter type");
    for (int i = 0; i < 4; ++i) {
        bands_[i] = new wxCheckBox(types->GetStaticBox(), ids[i], texts[i]);
        types->Add(bands_[i], 0, wxALL, 3);
    }
    wxArrayString kinds;
    for (int k = 0; k < kFilterKindCount; ++k)
        kinds.Add(FilterKindText(k));
    kinds_ = new wxListBox(this, IDC_KINDS, wxDefaultPosition, wxSize(220, 200), kinds);

    auto* crossovers = new wxStaticBoxSizer(wxVERTICAL, this, "Crossover frequencies");
    crossovers->Add(LabelledRow(this, "Lower:", lower_, "[Hz]"), 0, wxALL, 3);
    crossovers->Add(LabelledRow(this, "Upper:", upper_, "[Hz]"), 0, wxALL, 3);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(LabelledRow(this, "Reference passband sensitivity:", reference_, "[dB]"), 0, wxALL, 4);
    left->Add(types, 0, wxEXPAND | wxALL, 4);
    left->Add(LabelledRow(this, "Q-factor", q_, nullptr), 0, wxALL, 4);
    left->Add(crossovers, 0, wxEXPAND | wxALL, 4);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, 0, wxALL, 6);
    body->Add(kinds_, 1, wxEXPAND | wxALL, 6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND);
    top->Add(OkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();

    // The list and both crossover edits start disabled. Without a stored crossover above 0 the
    // user is led through in order: checking a band enables its edits, and typing in one of them
    // enables the list.
    kinds_->Enable(false);
    lower_->Enable(false);
    upper_->Enable(false);
    // One positive crossover is enough to restore the stored state. With 0 and 1000 Hz and band
    // type 0, ChooseBand checks the low-pass box and enables only the upper edit, then the list is
    // enabled.
    if (lower_Hz_ > 0 || upper_Hz_ > 0) {
        if (bandType_ < 0 || bandType_ > 3) {
            ShowMessage("Error: filter kind!");
        } else {
            ChooseBand(bandType_);
            kinds_->Enable(true);
            // A stored kind of -1 means none chosen, so the list is then left without a selection.
            if (kind_ >= 0 && kind_ < kFilterKindCount)
                kinds_->SetSelection(kind_);
        }
    }
    // Bound only after the controls hold their first values, so filling them cannot run a handler
    // and enable the list too early.
    for (int id : ids)
        Bind(wxEVT_CHECKBOX, &CFiltRespDlg::OnBand, this, id);
    lower_->Bind(wxEVT_TEXT, &CFiltRespDlg::OnCrossoverChanged, this);
    upper_->Bind(wxEVT_TEXT, &CFiltRespDlg::OnCrossoverChanged, this);
    Bind(wxEVT_LISTBOX, &CFiltRespDlg::OnKind, this, IDC_KINDS);
    // This handler does not skip the event, so the default closing by wxDialog does not happen and
    // the dialog stays open until OnOK calls EndModal.
    Bind(wxEVT_BUTTON, &CFiltRespDlg::OnOK, this, wxID_OK);
}

// Makes the four check boxes act like radio buttons: one is set and the others cleared, and
// clicking the checked one sets it again. SetValue sends no check box event, so OnBand is not
// entered again. Type 0 disables the lower edit, type 1 the upper, types 2 and 3 neither.
void CFiltRespDlg::ChooseBand(int bandType) {
    bandType_ = bandType;
    for (int i = 0; i < 4; ++i)
        bands_[i]->SetValue(i == bandType);
    lower_->Enable(bandType != 0);
    upper_->Enable(bandType != 1);
}

// With report set, the fields are read in order and the && stops at the first refusal, so the user
// gets one message at a time. Fields read before it have already changed their members, but not
// the settings record.
bool CFiltRespDlg::ReadFields(bool report) {
    if (report)
        return ReadFloatEdit(reference_, -200, 200, &reference_dB_) && ReadFloatEdit(q_, 0.001, 1000, &q_value_) &&
               ReadFloatEdit(lower_, 1, 40000, &lower_Hz_) && ReadFloatEdit(upper_, 1, 40000, &upper_Hz_);
    // While the user types, a half-typed number is no reason for a message: the fields that
    // read take their values, OK checks them all.
    auto quiet = [](wxTextCtrl* edit, double low, double high, float* value) {
        double v = 0;
        std::string message;
        if (ReadNumberEdit(edit->GetValue().utf8_string(), low, high, &v, &message))
            *value = static_cast<float>(v);
    };
    // Each field is read on its own, so a bad one does not hold back the others. If the lower edit
    // says "0" for a moment, below its limit of 1, lower_Hz_ keeps its last good value.
    quiet(reference_, -200, 200, &reference_dB_);
    quiet(q_, 0.001, 1000, &q_value_);
    quiet(lower_, 1, 40000, &lower_Hz_);
    quiet(upper_, 1, 40000, &upper_Hz_);
    return true;
}

void CFiltRespDlg::OnBand(wxCommandEvent& event) {
    const int ids[4] = {IDC_LOW_PASS, IDC_HIGH_PASS, IDC_BAND_PASS, IDC_HIGH_LOW_PASS};
    for (int i = 0; i < 4; ++i)
        if (event.GetId() == ids[i])
            ChooseBand(i);
}

// Any change of the text enables the list, even one that does not read as a number yet; OnOK does
// the strict check.
void CFiltRespDlg::OnCrossoverChanged(wxCommandEvent&) {
    ReadFields(false);
    kinds_->Enable(true);
}

void CFiltRespDlg::OnKind(wxCommandEvent&) {
    ReadFields(false);
    kind_ = kinds_->GetSelection();
}

void CFiltRespDlg::OnOK(wxCommandEvent&) {
    if (!ReadFields(true))
        return;
    // Taken from the list again, not from the last OnKind, so a stored kind that could not be
    // shown is saved as -1.
    kind_ = kinds_->GetSelection() == wxNOT_FOUND ? -1 : kinds_->GetSelection();
    // The single ranges have passed by now; this tests the crossovers against the band type. A
    // band-pass with lower 2000 and upper 500 Hz is refused and the dialog stays open for a
    // correction.
    if (!FilterCutOffsValid(bandType_, lower_Hz_, upper_Hz_)) {
        ShowMessage("Error:Bad cut-off frequencies!");
        return;
    }
    FilterResponseSettings& s = *GetFilterResponseSettings();
    s.FilterType = bandType_;
    s.ListEntry = kind_;
    s.RefSensitivity = reference_dB_;
    s.LowerCrossover = lower_Hz_;
    s.UpperCrossover = upper_Hz_;
    s.Q = q_value_;
    EndModal(wxID_OK);
}

// Offset has its initial 0 before this body runs, so the edit can be created from it.
CDlgScallingTarget::CDlgScallingTarget(wxWindow* parent) : wxDialog(parent, kDialogId, "Make target from current curve") {
    offset_ = new wxTextCtrl(this, IDC_OFFSET, FloatText(Offset));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Make target from current curve and scale magnitude by:"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(offset_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(this, wxID_ANY, "( dB )"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL, 10);
    top->Add(OkCancelRow(this), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CDlgScallingTarget::OnOK, this, wxID_OK);
}

// The number goes straight into Offset, which the caller should use only when ShowModal returned
// wxID_OK.
void CDlgScallingTarget::OnOK(wxCommandEvent&) {
    if (ReadFloatEdit(offset_, -100, 100, &Offset))
        EndModal(wxID_OK);
}
