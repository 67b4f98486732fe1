// ir/PirFlowPage.cpp — the window every page of the measurement sheet builds on.
#include "ir/PirFlowPage.h"

#include <wx/checkbox.h>
#include <wx/tglbtn.h>

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "ir/PirFlowSamplesLost.h"
#include "ir/PirPageControls.h"

CPirFlowPage::~CPirFlowPage() {
    waitTimer_.Stop();
    // The engine writes into the page's buffers and rings while it measures for it.
    if (flow_ && flow_->Measuring()) steps_->CloseStreams();
    SoundUnregisterWindow(this);
}

void CPirFlowPage::SetSteps(std::unique_ptr<PirPageSteps> steps) {
    steps_ = std::move(steps);
    flow_ = std::make_unique<PirPageFlow>(*steps_, static_cast<PirPageView&>(*this));
    waitTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { flow_->OnWaitOver(); }, waitTimer_.GetId());
}

void CPirFlowPage::UseControls(SharedControls controls) {
    controls_ = std::move(controls);
    Bind(wxEVT_TOGGLEBUTTON, &CPirFlowPage::OnRecord, this, controls_.record->GetId());
    if (controls_.generate) Bind(wxEVT_TOGGLEBUTTON, &CPirFlowPage::OnGenerate, this, controls_.generate->GetId());
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDefaults(); }, IDC_PIR_DEFAULT);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_FINISHED, [this](wxThreadEvent&) { OnMeasurementDone(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevel(); });
    Bind(wxEVT_SOUND_SERVER_LOST, [this](wxThreadEvent&) { StopOnServerLost([this] { flow_->OnStreamLost(); }); });
    // Samples lost spoil the run: a page that averages its excitation's periods measures it
    // once more, saying nothing; a second loss in a row, or one under any other page, ends it
    // with the word.
    Bind(wxEVT_SOUND_OVERRUN, [this](wxThreadEvent&) {
        if (MeasureAgainIfSpoiled(flow_.get())) return;
        StopOnSamplesLost(flow_->Measuring(), [this] { flow_->OnSamplesLost(); });
    });
}

bool CPirFlowPage::OnSetActive() {
    LoadSettings();
    controls_.record->SetValue(false);
    if (controls_.generate) controls_.generate->SetValue(false);
    controls_.meter->Setup(0, 90, 0);
    ResultReady = 0;
    return true;
}

bool CPirFlowPage::OnKillActive() {
    StoreSettings();
    return flow_->Leave();
}

void CPirFlowPage::OnCancel() {
    flow_->Cancel();
    // A server that stopped answering is found as the streams close; its notice would come to
    // this page, which goes now: the loss is said here, once.
    StopOnServerLost([] {});
}

void CPirFlowPage::LoadSettings() {
    Settings() = *GetPirMeasurementSettings();
    ShowSettings(Settings());
}

void CPirFlowPage::StoreSettings() {
    ReadControls();
    *GetPirMeasurementSettings() = Settings();
}

bool CPirFlowPage::ReadForRecord() {
    ReadControls();
    return true;
}

void CPirFlowPage::ShowDefaults() { ShowSettings(*GetDefaultPirMeasurementSettings()); }

void CPirFlowPage::OnBlockReady() { flow_->OnBlock(); }

void CPirFlowPage::OnMeasurementDone() { flow_->OnFinished(); }

void CPirFlowPage::OnPeakLevel() {
    flow_->OnPeaks(SoundGetLeftPeak(), SoundGetRightPeak(), SoundGetHeldLeftPeak(), SoundGetHeldRightPeak());
}

void CPirFlowPage::OnRecord(wxCommandEvent&) {
    if (!controls_.record->GetValue()) {
        flow_->Stop();
        return;
    }
    if (!ReadForRecord()) {
        controls_.record->SetValue(false);
        return;
    }
    flow_->Record();
}

void CPirFlowPage::OnGenerate(wxCommandEvent&) {
    const bool on = controls_.generate->GetValue();
    if (on) ReadControls();
    flow_->Generate(on);
}

void CPirFlowPage::EnableControls(bool enable) {
    for (wxWindow* w : controls_.locked) w->Enable(enable);
}

void CPirFlowPage::CallBackAfter(int ms) { waitTimer_.StartOnce(ms); }

void CPirFlowPage::CancelCallBack() { waitTimer_.Stop(); }

void CPirFlowPage::ShowMeasuring(bool measuring) {
    EnableControls(!measuring);
    if (measuring) return;
    controls_.record->SetValue(false);
    if (controls_.generate) controls_.generate->SetValue(false);
}

void CPirFlowPage::ShowLevels(float left, float right) { controls_.meter->SetLevels(left, right); }

void CPirFlowPage::ResetPeakHold() { controls_.meter->ResetPeakHold(); }

void CPirFlowPage::ResultDelivered() {
    if (controls_.closeAfter->GetValue()) CloseSheetAsOk();
}
