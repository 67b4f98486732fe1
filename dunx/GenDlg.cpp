// dunx/GenDlg.cpp — the generator and monitor dialog's controls and the voltage
// calibration dialog.
#include "dunx/GenDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundMessagesWx.h"
#include "impedance/DunxEngine.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <thread>

namespace dunx {

namespace {

constexpr float kPeakFloor = 1e-5f;

wxChoice* LevelChoice(wxWindow* parent, int id, int deepest, int selection) {
    auto* choice = new wxChoice(parent, id);
    for (int db = 0; db <= deepest; ++db)
        choice->Append(db == 0 ? wxString("0 dB") : wxString::Format("-%d dB", db));
    choice->SetSelection(selection);
    return choice;
}

CStaticFontColor* MakeVoltageText(wxWindow* parent, int id) {
    auto* text = new CStaticFontColor(parent, id, "", wxDefaultPosition, wxSize(200, 36));
    text->SetFont(wxFont(wxFontInfo(20).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    text->SetTextColor(wxColour(0, 64, 0));
    text->SetBkColor(wxColour(192, 255, 192));
    return text;
}

void Sleep50ms() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

CGenDlg::CGenDlg(wxWindow* parent)
    : wxDialog(parent, IDD, "Generator and Input Monitor Setup", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    db_ = GenMonitorDbDisplay();
    const GenMonitorFields& f = model_.fields;

    auto* generator = new wxStaticBoxSizer(wxVERTICAL, this, "Generator");
    signal_ = new wxChoice(this, kSignalType);
    for (const char* name : {"Sine", "Multitone", "PN Pink noise"})
        signal_->Append(name);
    signal_->SetSelection(f.signalType);
    pinkCutOff_ = new wxTextCtrl(this, kPinkCutOff);
    multitoneLevel_ = LevelChoice(this, kMultitoneLevel, 20, f.multitoneLevelIndex);
    sineLevel_ = LevelChoice(this, kSineLevel, 30, f.sineLevelIndex);
    sineFrequency_ = new wxTextCtrl(this, kSineFrequency);
    startStop_ = new wxToggleButton(this, kStartStop, "Start/Stop");
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0, wxEXPAND);
    };
    row("Signal", signal_);
    row("Sine freq. (Hz)", sineFrequency_);
    row("Sine level", sineLevel_);
    row("Multitone level", multitoneLevel_);
    row("Pink noise cut-off (Hz)", pinkCutOff_);
    generator->Add(grid, 0, wxALL, 4);
    generator->Add(startStop_, 0, wxEXPAND | wxALL, 4);

    auto* inputs = new wxStaticBoxSizer(wxVERTICAL, this, "Input Monitor");
    fullScaleLeft_ = new wxTextCtrl(this, kFullScaleLeft);
    fullScaleRight_ = new wxTextCtrl(this, kFullScaleRight);
    auto* sensitivity = new wxFlexGridSizer(3, 4, 6);
    sensitivity->Add(new wxStaticText(this, wxID_ANY, "Sensitivity (mV peak) - Left"), 0, wxALIGN_CENTER_VERTICAL);
    sensitivity->Add(fullScaleLeft_);
    sensitivity->Add(new wxButton(this, kCalibrateLeft, "Calibrate Left"));
    sensitivity->Add(new wxStaticText(this, wxID_ANY, "- Right"), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    sensitivity->Add(fullScaleRight_);
    sensitivity->Add(new wxButton(this, kCalibrateRight, "Calibrate Right"));
    leftVoltage_ = MakeVoltageText(this, kLeftVoltage);
    rightVoltage_ = MakeVoltageText(this, kRightVoltage);
    auto* voltages = new wxBoxSizer(wxHORIZONTAL);
    voltages->Add(leftVoltage_, 1, wxRIGHT, 6);
    voltages->Add(rightVoltage_, 1);
    dbDisplay_ = new wxCheckBox(this, kDbDisplay, "dB");
    dbDisplay_->SetValue(db_);
    meter_ = new CPeakMeter(this, kPeakMeter, wxDefaultPosition, wxSize(120, 160));
    meter_->DrawStyleOneVertically();  // Dunx's meters
    meter_->Setup(0.1, 90, 1);
    inputs->Add(sensitivity, 0, wxALL, 4);
    inputs->Add(voltages, 0, wxEXPAND | wxALL, 4);
    inputs->Add(dbDisplay_, 0, wxALL, 4);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(generator, 0, wxEXPAND | wxALL, 4);
    left->Add(inputs, 0, wxEXPAND | wxALL, 4);
    columns->Add(left, 1, wxEXPAND);
    columns->Add(meter_, 0, wxEXPAND | wxALL, 8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns, 1, wxEXPAND);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();

    startStop_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) { SetStartStop(e.IsChecked()); });
    signal_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SetSignalType(e.GetSelection()); });
    for (int id : {int(kMultitoneLevel), int(kSineLevel)})
        Bind(wxEVT_CHOICE, [this, id](wxCommandEvent& e) { SetLevelIndex(id, e.GetSelection()); }, id);
    dbDisplay_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetDbDisplay(e.IsChecked()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCalibrate(0); }, kCalibrateLeft);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCalibrate(1); }, kCalibrateRight);
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CGenDlg::OnEngineMessage, this);
    // A server gone under the monitor stops it as Stop does: the voltages read stay shown.
    Bind(wxEVT_SOUND_SERVER_LOST, [this](wxThreadEvent&) { StopOnServerLost([this] { SetStartStop(false); }); });
    Bind(wxEVT_BUTTON, &CGenDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CGenDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CGenDlg::OnClose, this);
    ShowFields();
    ShowRmsVoltages();
}

CGenDlg::~CGenDlg() { CloseStreams(); }

void CGenDlg::CloseStreams() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

bool CGenDlg::ReadFields() {
    GenMonitorFields& f = model_.fields;
    f.signalType = std::max(0, signal_->GetSelection());
    f.multitoneLevelIndex = std::max(0, multitoneLevel_->GetSelection());
    f.sineLevelIndex = std::max(0, sineLevel_->GetSelection());
    const GenMonitorEdits edits{pinkCutOff_->GetValue().utf8_string(), sineFrequency_->GetValue().utf8_string(),
                                fullScaleLeft_->GetValue().utf8_string(), fullScaleRight_->GetValue().utf8_string()};
    std::string message;
    switch (ReadGenMonitorEdits(edits, &f, &message)) {
    case GenMonitorEdit::None: return true;
    case GenMonitorEdit::PinkCutOff: RefuseEdit(pinkCutOff_, message); break;
    case GenMonitorEdit::SineFrequency: RefuseEdit(sineFrequency_, message); break;
    case GenMonitorEdit::FullScaleLeft: RefuseEdit(fullScaleLeft_, message); break;
    case GenMonitorEdit::FullScaleRight: RefuseEdit(fullScaleRight_, message); break;
    }
    return false;
}

void CGenDlg::ShowFields() {
    const GenMonitorFields& f = model_.fields;
    pinkCutOff_->ChangeValue(wxString::Format("%g", f.pinkCutOff));
    sineFrequency_->ChangeValue(wxString::Format("%g", f.sineFrequency));
    fullScaleLeft_->ChangeValue(wxString::Format("%g", f.fullScaleLeft));
    fullScaleRight_->ChangeValue(wxString::Format("%g", f.fullScaleRight));
}

wxString CGenDlg::VoltageText(int channel) const {
    return (channel == 0 ? leftVoltage_ : rightVoltage_)->GetText();
}

void CGenDlg::ShowRmsVoltages() {
    leftVoltage_->SetText(FormatVoltage(model_.Volts(0), db_));
    rightVoltage_->SetText(FormatVoltage(model_.Volts(1), db_));
}

// The full scales and frequencies must not change under a running monitor.
void CGenDlg::EnableEdits(bool enable) {
    for (wxTextCtrl* edit : {fullScaleLeft_, fullScaleRight_, sineFrequency_, pinkCutOff_})
        edit->Enable(enable);
}

void CGenDlg::StartGenerator() {
    if (!ReadFields())
        return;
    bool sineLimited = false;
    model_.StartGenerator(this, &sineLimited);
    if (sineLimited)
        ShowFields();
    EnableEdits(!SoundIsInputOpen());
}

void CGenDlg::SetStartStop(bool on) {
    startStop_->SetValue(on);
    if (!on) {
        CloseStreams();
        EnableEdits(true);
        return;
    }
    meter_->ResetPeakHold();
    meter_->SetLevels(kPeakFloor, kPeakFloor);
    model_.ResetAveraging();
    StartGenerator();
}

void CGenDlg::SetSignalType(int type) {
    signal_->SetSelection(type);
    model_.fields.signalType = type;
    if (SoundIsInputOpen()) {
        CloseStreams();
        Sleep50ms();
        SetStartStop(startStop_->GetValue());  // again, with the new signal
    } else {
        Sleep50ms();
        startStop_->SetValue(false);
        EnableEdits(true);
    }
}

void CGenDlg::SetLevelIndex(int control, int index) {
    (control == kSineLevel ? sineLevel_ : multitoneLevel_)->SetSelection(index);
    (control == kSineLevel ? model_.fields.sineLevelIndex : model_.fields.multitoneLevelIndex) = index;
    if (SoundIsOutputOpen()) {
        SoundCloseOutputIfOpen();
        StartGenerator();
    }
}

void CGenDlg::SetDbDisplay(bool on) {
    db_ = on;
    dbDisplay_->SetValue(on);
    ShowRmsVoltages();
}

void CGenDlg::OnEngineMessage(wxThreadEvent& event) {
    // A frame finished just before Stop closed the input is not shown.
    if (event.GetInt() != WM_SOUND_BLOCK_READY || !SoundIsInputOpen())
        return;
    float leftPeak = kPeakFloor, rightPeak = kPeakFloor;
    model_.OnBlockReady(&leftPeak, &rightPeak);
    meter_->SetLevels(leftPeak, rightPeak);
    ShowRmsVoltages();
}

void CGenDlg::OnCalibrate(int channel) {
    bool stop = false;
    const std::string message = model_.CalibrationMessage(channel, SoundIsOutputOpen() != 0, &stop);
    if (!message.empty())
        ShowMessage(message, MessageKind::Warning);
    if (stop)
        return;
    CDlgGenCal calibration(this, channel);
    if (calibration.ShowModal() != wxID_OK)
        return;
    if (model_.Calibrate(channel, calibration.Millivolts())) {
        ShowFields();
        ShowRmsVoltages();
    }
}

void CGenDlg::OnOk(wxCommandEvent&) {
    if (!ReadFields())
        return;
    model_.Store();
    GenMonitorDbDisplay() = db_;
    CloseStreams();
    EndModal(wxID_OK);
}

void CGenDlg::OnCancel(wxCommandEvent&) {
    CloseStreams();
    GenMonitorDbDisplay() = db_;
    if (ReadFields())
        EndModal(wxID_CANCEL);
}

void CGenDlg::OnClose(wxCloseEvent&) {
    CloseStreams();
    EndModal(wxID_CANCEL);
}

CDlgGenCal::CDlgGenCal(wxWindow* parent, int channel)
    : wxDialog(parent, IDD,
               channel == 0 ? "Voltage Calibration for LEFT Input Channel" : "Voltage Calibration for RIGHT Input Channel") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "Connect a voltmeter to the input instead of the impedance\n"
                              "and enter the voltage it measures."),
             0, wxALL, 10);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    voltage_ = new wxTextCtrl(this, kVoltage, "0");
    line->Add(voltage_, 1, wxRIGHT, 6);
    line->Add(new wxStaticText(this, wxID_ANY, "mV rms"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(CreateOkCancelRow(this), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    Bind(wxEVT_BUTTON, &CDlgGenCal::OnOk, this, wxID_OK);
}

void CDlgGenCal::OnOk(wxCommandEvent&) {
    double value = 0;
    std::string message;
    if (!ReadNumberEdit(voltage_->GetValue().utf8_string(), -FLT_MAX, FLT_MAX, &value, &message)) {
        RefuseEdit(voltage_, message);
        return;
    }
    millivolts_ = value;
    EndModal(wxID_OK);
}

int RunGenDialog(wxWindow* parent, GenMonitorFields* chosen) {
    CGenDlg dialog(parent);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        *chosen = dialog.Model().fields;
    return result;
}

}  // namespace dunx
