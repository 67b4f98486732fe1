// audio/MeterDlgBase.cpp — the live level meters' dialog base.
#include "audio/MeterDlgBase.h"

#include "audio/AudioDevicesDlg.h"
#include "audio/CalibrationDlg.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"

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
