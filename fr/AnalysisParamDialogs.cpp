// fr/AnalysisParamDialogs.cpp — dialogs 224 (box diffraction), 260 (delay for phase) and 297
// (environment data).
#include "fr/AnalysisParamDialogs.h"

#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "ui/EditRefusal.h"

#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// A label above a control.
void Labelled(wxWindow* parent, wxSizer* box, const char* label, wxWindow* control) {
    box->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 4);
    box->Add(control, 0, wxEXPAND | wxALL, 4);
}

wxString Text(double value) { return wxString::FromUTF8(DialogNumberText(value)); }

}  // namespace

// ---------------------------------------------------------------- box diffraction

CDlgDiffrEq::CDlgDiffrEq(wxWindow* parent, const DiffrEqDialogConfig& config)
    : wxDialog(parent, config.DialogId, "LF Box Diffraction"),
      Values(LoadDiffrEqValues(*GetBoxDiffractionSettings())),
      config_(config) {
    // Works on a copy of the stored settings, loaded before the controls are made; the settings
    // are written in OnOK, so Cancel leaves them as they were. The control ids come from the
    // caller's config.
    auto* box = new wxBoxSizer(wxVERTICAL);
    // The list position is stored as BoxForm, so these names have to keep their order.
    const wxString forms[] = {"Spherical", "Squared", "Rectangular"};
    form_ = new wxChoice(this, config.FormId, wxDefaultPosition, wxDefaultSize, 3, forms);
    Labelled(this, box, "Box form", form_);
    width_ = new wxTextCtrl(this, config.WidthId);
    Labelled(this, box, "Baffle width (cm)", width_);
    height_ = new wxTextCtrl(this, config.HeightId);
    Labelled(this, box, "Baffle height (cm)", height_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    ShowValues();
    Bind(wxEVT_CHOICE, &CDlgDiffrEq::OnForm, this, config.FormId);
    Bind(wxEVT_BUTTON, &CDlgDiffrEq::OnOK, this, wxID_OK);
}

void CDlgDiffrEq::ShowValues() {
    form_->SetSelection(Values.BoxForm);
    width_->ChangeValue(Text(Values.Width));
    height_->ChangeValue(Text(Values.Height));
    height_->Enable(HeightEnabled(Values.BoxForm));
}

// Takes over the form at once and keeps the last one when nothing is selected. The typed sizes
// stay in the edits until OnOK reads them.
void CDlgDiffrEq::OnForm(wxCommandEvent&) {
    if (form_->GetSelection() != wxNOT_FOUND)
        Values.BoxForm = form_->GetSelection();
    height_->Enable(HeightEnabled(Values.BoxForm));
}

// Reads into a copy, so a refused edit leaves Values and the settings unchanged and returns
// without EndModal, which keeps the dialog open. After success BoxForm and BaffleSize hold the
// result for the caller to read.
void CDlgDiffrEq::OnOK(wxCommandEvent&) {
    DiffrEqValues v = Values;
    std::string message;
    switch (ReadDiffrEqEdits(width_->GetValue().utf8_string(), height_->GetValue().utf8_string(), &v, &message)) {
    case DiffrEqField::Width: RefuseEdit(width_, message); return;
    case DiffrEqField::Height: RefuseEdit(height_, message); return;
    case DiffrEqField::None: break;
    }
    Values = v;
    BoxForm = v.BoxForm;
    BaffleSize = StoreDiffrEqValues(v, GetBoxDiffractionSettings());
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- delay for phase

CDlgPhDelay::CDlgPhDelay(wxWindow* parent, std::function<void()> repaintGraph)
    : wxDialog(parent, kDialogId, "Delay for phase estimation"),
      Delay(GetPirAnalysisSettings()->PreDelay),
      repaintGraph_(std::move(repaintGraph)) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    delay_ = new wxTextCtrl(this, ID_DELAY, Text(Delay));
    row->Add(delay_, 1, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(this, ID_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The range lies on both sides of 0, so that from 0 the spin can move either way.
    spin->SetRange(-1000, 1000);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(this, wxID_ANY, "Enter delay for phase estimation (ms)"), 0, wxBOTTOM, 4);
    box->Add(row, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_UPDATE, "Update"), 0, wxRIGHT, 18);
    buttons->AddStretchSpacer();
    buttons->Add(CreateOkCancelRow(this));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    // The up arrow reports a step down, as the spins of the program's dialogs always have.
    // The spin's own position stays at 0, so that it never reaches an end of its range.
    Bind(wxEVT_SPIN_UP, [this, spin](wxSpinEvent&) { spin->SetValue(0); Spin(-1); }, ID_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this, spin](wxSpinEvent&) { spin->SetValue(0); Spin(1); }, ID_SPIN);
    Bind(wxEVT_BUTTON, &CDlgPhDelay::OnUpdate, this, ID_UPDATE);
    Bind(wxEVT_BUTTON, &CDlgPhDelay::OnOK, this, wxID_OK);
}

// Puts a delay into effect at once: the setting is written before the repaint, so that a graph
// reading it draws with the new value. Update and the spin come here too, so a delay can be stored
// before OK is pressed.
void CDlgPhDelay::Store(float delay) {
    Delay = delay;
    GetPirAnalysisSettings()->PreDelay = delay;
    if (repaintGraph_)
        repaintGraph_();
}

// Stores the typed delay, or refuses the edit and returns false with nothing stored.
bool CDlgPhDelay::ReadEdit() {
    float delay = 0;
    std::string message;
    if (!ReadPhaseDelayEdit(delay_->GetValue().utf8_string(), &delay, &message)) {
        RefuseEdit(delay_, message);
        return false;
    }
    Store(delay);
    return true;
}

// Steps from the last stored delay, not from the typed text: with 1.5 stored and 3 typed but not
// yet updated, the step starts at 1.5 and its result replaces the 3.
void CDlgPhDelay::Spin(int delta) {
    const float delay = StepPhaseDelay(Delay, delta);
    delay_->ChangeValue(Text(delay));
    Store(delay);
}

// The result is not needed here: the dialog stays open either way, and ReadEdit has already dealt
// with a refusal.
void CDlgPhDelay::OnUpdate(wxCommandEvent&) { ReadEdit(); }

void CDlgPhDelay::OnOK(wxCommandEvent&) {
    if (ReadEdit())
        EndModal(wxID_OK);
}

// ---------------------------------------------------------------- environment data

CDlgSoundSpeed::CDlgSoundSpeed(wxWindow* parent) : wxDialog(parent, kDialogId, "Environment data") {
    // The stored values are copied into the dialog, which edits its own pair; OnOK writes it back.
    const EnvironmentSettings* env = GetEnvironmentSettings();
    Temperature = env->Temperature;
    Humidity = env->Humidity;
    auto* box = new wxBoxSizer(wxVERTICAL);
    temperature_ = new wxTextCtrl(this, ID_TEMPERATURE);
    Labelled(this, box, "Air temperature (C)", temperature_);
    humidity_ = new wxTextCtrl(this, ID_HUMIDITY);
    Labelled(this, box, "Air humidity (%)", humidity_);
    auto* speedRow = new wxBoxSizer(wxHORIZONTAL);
    speedRow->Add(new wxStaticText(this, wxID_ANY, "Speed of sound (m/s)"), 0, wxRIGHT, 8);
    speed_ = new wxStaticText(this, ID_SPEED, "", wxDefaultPosition, wxSize(70, -1));
    speedRow->Add(speed_);
    box->Add(speedRow, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_DEFAULT, "Default"), 0, wxRIGHT, 18);
    buttons->AddStretchSpacer();
    buttons->Add(CreateOkCancelRow(this));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    ShowValues();
    Bind(wxEVT_TEXT, &CDlgSoundSpeed::OnEdit, this, ID_TEMPERATURE);
    Bind(wxEVT_TEXT, &CDlgSoundSpeed::OnEdit, this, ID_HUMIDITY);
    Bind(wxEVT_BUTTON, &CDlgSoundSpeed::OnDefault, this, ID_DEFAULT);
    Bind(wxEVT_BUTTON, &CDlgSoundSpeed::OnOK, this, wxID_OK);
}

// ChangeValue sends no text event, and OnDefault depends on that. With SetValue, the new
// temperature would start OnEdit while the humidity edit still held its old text, and that old
// value would overwrite Humidity before the next line showed it.
void CDlgSoundSpeed::ShowValues() {
    temperature_->ChangeValue(Text(Temperature));
    humidity_->ChangeValue(Text(Humidity));
    ShowSpeed();
}

void CDlgSoundSpeed::ShowSpeed() { speed_->SetLabel(wxString::FromUTF8(SoundSpeedText(Temperature, Humidity))); }

// While typing, a value that does not read or lies outside its range is not taken: the
// speed shown stays that of the last good pair, and OK names the edit to correct.
void CDlgSoundSpeed::OnEdit(wxCommandEvent&) {
    // The message is dropped here, so that a half-typed number brings up no refusal.
    std::string message;
    if (ReadEnvironmentEdits(temperature_->GetValue().utf8_string(), humidity_->GetValue().utf8_string(), &Temperature,
                             &Humidity, &message) == EnvironmentField::None)
        ShowSpeed();
}

// Fills the dialog from the defaults; the stored settings stay as they are until OK.
void CDlgSoundSpeed::OnDefault(wxCommandEvent&) {
    const EnvironmentSettings* defaults = GetDefaultEnvironmentSettings();
    Temperature = defaults->Temperature;
    Humidity = defaults->Humidity;
    ShowValues();
}

// Reads the edits afresh, because the members may still hold the last good pair while the text
// does not read. The settings are written once both values are accepted; a refusal keeps the
// dialog open.
void CDlgSoundSpeed::OnOK(wxCommandEvent&) {
    std::string message;
    switch (ReadEnvironmentEdits(temperature_->GetValue().utf8_string(), humidity_->GetValue().utf8_string(),
                                 &Temperature, &Humidity, &message)) {
    case EnvironmentField::Temperature: RefuseEdit(temperature_, message); return;
    case EnvironmentField::Humidity: RefuseEdit(humidity_, message); return;
    case EnvironmentField::None: break;
    }
    StoreEnvironment(Temperature, Humidity, GetEnvironmentSettings());
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- callers

bool RunBoxDiffractionDialog(wxWindow* parent, int* boxForm, float* baffleSizeM, const DiffrEqDialogConfig& config) {
    // The outputs are written after OK and stay untouched on Cancel; either pointer may be null
    // when the caller does not need that value. By then OnOK has stored the settings as well.
    CDlgDiffrEq dialog(parent, config);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    if (boxForm)
        *boxForm = dialog.BoxForm;
    if (baffleSizeM)
        *baffleSizeM = dialog.BaffleSize;
    return true;
}

bool RunPhaseDelayDialog(wxWindow* parent, std::function<void()> repaintGraph) {
    // The callback runs while the dialog is open, so what it refers to has to outlive this call. A
    // false result does not mean an unchanged delay, since Update or the spin may have stored one
    // before Cancel.
    CDlgPhDelay dialog(parent, std::move(repaintGraph));
    return dialog.ShowModal() == wxID_OK;
}

// True means that OnOK has stored the temperature and humidity.
bool RunSoundSpeedDialog(wxWindow* parent) {
    CDlgSoundSpeed dialog(parent);
    return dialog.ShowModal() == wxID_OK;
}
