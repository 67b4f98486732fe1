// tarvi/TarviMeasureBar.cpp — the measurement bar's controls.
#include "tarvi/TarviMeasureBar.h"

#include "platform/UserMessages.h"
#include "steppedsine/TarviBarRules.h"
#include "steppedsine/TarviSettings.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarvi {

namespace {

// Shows the stepped-sine settings in a row of controls and writes changes straight back into them;
// the controls hold only a display copy. The constructor binds the handlers and ends with
// UpdateBar, which fills the controls from the settings. A press on a spin button goes through the
// settings rules, and the result is read back into its text field. Other code that changes these
// settings has to call UpdateBar for the bar to show it.
void AddLabelled(wxWindow* parent, wxSizer* row, const char* label, wxWindow* control) {
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
}

wxSpinButton* Spin(wxWindow* parent, int id) {
    auto* spin = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The handlers veto each press, so the button's value stays at its start of 0 and never
    // reaches an end of the range, where presses would stop arriving.
    spin->SetRange(-1000, 1000);
    return spin;
}

// An up press is a change of 0 or less, as the settings rules count it.
int SpinChange(const wxSpinEvent& event) { return event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1; }

}  // namespace

CTarviMeasureBar::CTarviMeasureBar(wxWindow* parent) : wxPanel(parent, IDD) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    start_ = new wxTextCtrl(this, ID_BAR_START_FREQUENCY, "", wxDefaultPosition, wxSize(70, -1), wxTE_READONLY);
    AddLabelled(this, row, "Start(Hz)", start_);
    row->Add(Spin(this, ID_BAR_START_SPIN), 0, wxALIGN_CENTER_VERTICAL);
    stop_ = new wxTextCtrl(this, ID_BAR_STOP_FREQUENCY, "", wxDefaultPosition, wxSize(70, -1), wxTE_READONLY);
    AddLabelled(this, row, "Stop(Hz)", stop_);
    row->Add(Spin(this, ID_BAR_STOP_SPIN), 0, wxALIGN_CENTER_VERTICAL);
    step_ = new wxChoice(this, ID_BAR_STEP);
    // The position in this list is the index the two resolution functions work with, so the order
    // and number of entries must match them.
    step_->Append({"1/6 oct", "1/12 oct.", "1/24 oct.", "1/36 oct.", "1/48 oct."});
    AddLabelled(this, row, "Step", step_);
    delay_ = new wxTextCtrl(this, ID_BAR_DELAY, "", wxDefaultPosition, wxSize(60, -1));
    delay_->SetMaxLength(10);
    AddLabelled(this, row, "Delay(ms)", delay_);
    autoOverlay_ = new wxCheckBox(this, ID_BAR_AUTO_OVERLAY, "AutoOvr");
    row->Add(autoOverlay_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 0, wxALL, 3);
    SetSizerAndFit(outer);

    Bind(wxEVT_SPIN_UP, &CTarviMeasureBar::OnStartSpin, this, ID_BAR_START_SPIN);
    Bind(wxEVT_SPIN_DOWN, &CTarviMeasureBar::OnStartSpin, this, ID_BAR_START_SPIN);
    Bind(wxEVT_SPIN_UP, &CTarviMeasureBar::OnStopSpin, this, ID_BAR_STOP_SPIN);
    Bind(wxEVT_SPIN_DOWN, &CTarviMeasureBar::OnStopSpin, this, ID_BAR_STOP_SPIN);
    Bind(wxEVT_CHOICE, &CTarviMeasureBar::OnStepCombo, this, ID_BAR_STEP);
    Bind(wxEVT_CHECKBOX, &CTarviMeasureBar::OnAutoOvr, this, ID_BAR_AUTO_OVERLAY);
    Bind(wxEVT_TEXT, &CTarviMeasureBar::OnDelayChange, this, ID_BAR_DELAY);
    UpdateBar();
}

void CTarviMeasureBar::UpdateBar() {
    const TarviSettings& s = *GetTarviSettings();
    start_->ChangeValue(wxString::Format("%8.0f", s.TarviStartFr));
    stop_->ChangeValue(wxString::Format("%8.0f", s.TarviStopFr));
    const int index = StepIndexFromResolution(s.TarviResolution);
    // An index outside 0 to 4 shows entry 1, "1/12 oct."; the setting itself is left alone.
    step_->SetSelection(index >= 0 && index < 5 ? index : 1);
    // The setting is in seconds and the field in milliseconds: 0.01 shows as 10.00. ChangeValue
    // sends no text event, so filling the field does not set off OnDelayChange.
    delay_->ChangeValue(wxString::Format("%.2f", s.TarviIOdelay * 1000));
    autoOverlay_->SetValue(s.AutoOvr != 0);
}

void CTarviMeasureBar::OnStartSpin(wxSpinEvent& event) {
    StepStartFrequency(*GetTarviSettings(), SpinChange(event));
    start_->ChangeValue(wxString::Format("%8.0f", GetTarviSettings()->TarviStartFr));
    event.Veto();  // the up-down keeps no value of its own
}

void CTarviMeasureBar::OnStopSpin(wxSpinEvent& event) {
    StepStopFrequency(*GetTarviSettings(), SpinChange(event));
    stop_->ChangeValue(wxString::Format("%8.0f", GetTarviSettings()->TarviStopFr));
    event.Veto();
}

void CTarviMeasureBar::OnStepCombo(wxCommandEvent& event) {
    GetTarviSettings()->TarviResolution = ResolutionFromStepIndex(event.GetSelection());
}

void CTarviMeasureBar::OnAutoOvr(wxCommandEvent& event) { GetTarviSettings()->AutoOvr = event.IsChecked() ? 1 : 0; }

// Runs on each edit of the field, not at the end of the entry. Text that cannot be read leaves the
// last good delay in the settings and the typed text in place, and the focus returns to the field
// after the message.
void CTarviMeasureBar::OnDelayChange(wxCommandEvent&) {
    float delay = 0;
    if (ReadDelayText(delay_->GetValue().utf8_string(), &delay)) {
        GetTarviSettings()->TarviIOdelay = delay;
        return;
    }
    ShowMessage("Please enter valid floating point number", MessageKind::Warning);
    delay_->SetFocus();
}

}  // namespace tarvi
