// audio/MeterDlgBase.cpp — the live level meters' dialog base.
#include "audio/MeterDlgBase.h"

#include "audio/AudioDevicesDlg.h"
#include "audio/CalibrationDlg.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/GraphColors.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>

#include <algorithm>

namespace {
constexpr float kPeakFloor = 0.00001f;
}

CMeterDlgBase::CMeterDlgBase(wxWindow* parent, wxWindowID id, const wxString& title, CLevelMeterEngine* engine)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      device_(GetDeviceSettings()),
      engine_(engine) {
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_OVERRUN, [this](wxThreadEvent&) { OnOverrun(); });
}

CMeterDlgBase::~CMeterDlgBase() {
    if (running_)
        SoundCloseInputIfOpen();
}

CPeakMeter* CMeterDlgBase::CreatePeakMeter(wxWindow* parent, wxWindowID id, double rangeDb) {
    peakMeter_ = new CPeakMeter(parent, id, wxDefaultPosition, wxSize(180, 40));
    peakMeter_->Setup(0.5, rangeDb, 0);
    return peakMeter_;
}

bool CMeterDlgBase::StartMeter(const LevelMeterConfig& config) {
    engine_->Configure(config);
    if (SoundIsInputOpen()) {
        SoundCloseInput();
        wxMilliSleep(50);
    }
    running_ = false;
    if (SoundStartRingRecording(2, config.sampleRate, device_->PcmFormat, this, &leftRing_, &rightRing_, 0) != 1)
        return false;  // the engine has said why
    running_ = true;
    maxLeftPeak_ = maxRightPeak_ = 0;
    if (peakMeter_)
        peakMeter_->ResetPeakHold();
    EnableSetupControls(false);
    return true;
}

void CMeterDlgBase::StopMeter() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    running_ = false;
    EnableSetupControls(true);
    OnIdle();
}

void CMeterDlgBase::LockWhileRunning(const std::vector<int>& ids) {
    for (int id : ids) {
        locked_.push_back(id);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!running_); }, id);
    }
}

void CMeterDlgBase::EnableSetupControls(bool enable) {
    for (int id : locked_)
        if (wxWindow* control = FindWindow(id))
            control->Enable(enable);
}

void CMeterDlgBase::OnBlockReady() {
    if (!running_)
        return;  // a late message of a recording already closed
    const float left = std::max(SoundGetLeftPeak(), kPeakFloor);
    const float right = std::max(SoundGetRightPeak(), kPeakFloor);
    maxLeftPeak_ = std::max(maxLeftPeak_, left);
    maxRightPeak_ = std::max(maxRightPeak_, right);
    if (peakMeter_)
        peakMeter_->SetLevels(left, right);
    const CLevelMeterEngine::BlockRead read = engine_->ReadBlock(leftRing_, rightRing_, device_->MicChannel);
    if (read.processed)
        OnMeterBlock(read.shortRead);
}

void CMeterDlgBase::OnOverrun() {
    if (!running_)
        return;
    SoundCloseInputIfOpen();
    running_ = false;
    EnableSetupControls(true);
    OnIdle();
    ShowMessage(OverrunMessage());
}

void CMeterDlgBase::OnAudioDevices() {
    BeforeDeviceDialog();
    ShowAudioDevicesDialog(this);
    device_ = GetDeviceSettings();
}

void CMeterDlgBase::OnCalibrate() {
    BeforeDeviceDialog();
    OpenCalibrateDlg(this);
    device_ = GetDeviceSettings();
}

wxMenu* CMeterDlgBase::NewEditMenu(int copyId, int bwId, std::initializer_list<std::pair<int, const char*>> checkItems) {
    auto* menu = new wxMenu;
    menu->Append(copyId, "&Copy\tCtrl+C");
    menu->Append(bwId, "&B/W background color\tCtrl+B ");
    for (const auto& [id, text] : checkItems)
        menu->AppendCheckItem(id, text);
    return menu;
}

wxMenu* CMeterDlgBase::NewDeviceMenu(int audioDevicesId, int calibrateId) {
    auto* menu = new wxMenu;
    menu->Append(audioDevicesId, "&Audio devices");
    menu->Append(calibrateId, "&Calibrate audio devices");
    return menu;
}

void CMeterDlgBase::BindDeviceCommands(int audioDevicesId, int calibrateId) {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAudioDevices(); }, audioDevicesId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCalibrate(); }, calibrateId);
}

void CMeterDlgBase::BindButtonAndMenu(int buttonId, int menuId, std::function<void()> action) {
    if (buttonId != wxID_NONE)
        Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); }, buttonId);
    Bind(wxEVT_MENU, [action](wxCommandEvent&) { action(); }, menuId);
}

void CMeterDlgBase::BindTopRangeSpins(int topSpinId, int rangeSpinId, std::function<void(int)> stepTop,
                                      std::function<void(int)> stepRange) {
    Bind(wxEVT_SPIN_UP, [stepTop](wxSpinEvent&) { stepTop(GetTopMagnSpinMoveGraph() ? 1 : -1); }, topSpinId);
    Bind(wxEVT_SPIN_DOWN, [stepTop](wxSpinEvent&) { stepTop(GetTopMagnSpinMoveGraph() ? -1 : 1); }, topSpinId);
    Bind(wxEVT_SPIN_UP, [stepRange](wxSpinEvent&) { stepRange(1); }, rangeSpinId);
    Bind(wxEVT_SPIN_DOWN, [stepRange](wxSpinEvent&) { stepRange(-1); }, rangeSpinId);
}

void CMeterDlgBase::CopyGraphWithNote(const std::function<void(const GraphCopyRequest&)>& copy) {
    CUserInpStr dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    copy(dialog.Request());
}

std::string CMeterDlgBase::AskFile(bool save, const std::string& name, const char* filter, const char* extension) {
    wxFileDialog dialog(this, save ? "Save As" : "Open", "", wxString::FromUTF8(name), filter,
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    std::string path = dialog.GetPath().utf8_string();
    if (save && path.find('.', path.find_last_of('/') + 1) == std::string::npos)
        path += std::string(".") + extension;
    return path;
}
