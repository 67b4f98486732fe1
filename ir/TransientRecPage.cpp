// ir/TransientRecPage.cpp — the external excitation page of the measurement sheet.
#include "ir/TransientRecPage.h"

#include <chrono>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"

namespace {

wxArrayString Texts(const char* first, const char* second) {
    wxArrayString texts;
    texts.Add(first);
    texts.Add(second);
    return texts;
}

double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A label and its control on one row.
void AddRow(wxSizer* sizer, wxWindow* parent, const char* label, wxWindow* control) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    row->Add(control, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND);
}

}  // namespace

CTransientRecPage::CTransientRecPage(wxWindow* parent)
    : recorder_(*this, GetExcitationBuffer(), GetLeftRecordBuffer()) {
    Create(parent, IDD_TRANSIENT_REC_PAGE);
    ResetResult(GetGeneratorWorkBuffer());

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* recordingBox = new wxStaticBoxSizer(wxVERTICAL, this, "Signal recording");
    wxWindow* rb = recordingBox->GetStaticBox();
    length_ = new wxChoice(rb, IDC_TR_LENGTH, wxDefaultPosition, wxDefaultSize, PirLengthTexts());
    AddRow(recordingBox, rb, "Length (samples)", length_);
    rate_ = new wxChoice(rb, IDC_TR_RATE, wxDefaultPosition, wxDefaultSize, SampleRateTexts());
    recordingBox->Add(rate_, 0, wxALL | wxALIGN_RIGHT, 4);
    channel_ = new wxChoice(rb, IDC_TR_CHANNEL, wxDefaultPosition, wxDefaultSize, Texts("Left", "Right"));
    AddRow(recordingBox, rb, "Input channel", channel_);
    invert_ = new wxCheckBox(rb, IDC_TR_INVERT, "Invert Phase of input channel");
    recordingBox->Add(invert_, 0, wxALL, 4);
    averages_ = new wxTextCtrl(rb, IDC_TR_AVERAGES, "1");
    AddRow(recordingBox, rb, "Number of averages", averages_);
    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    timeRow->Add(new wxStaticText(rb, wxID_ANY, "Time constant:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    timeConstant_ = new wxStaticText(rb, IDC_TR_TIME_CONSTANT, "", wxDefaultPosition, wxSize(110, -1));
    timeRow->Add(timeConstant_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    recordingBox->Add(timeRow, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    record_ = new wxToggleButton(rb, IDC_TR_RECORD, "&Record");
    buttons->Add(record_, 0, wxALL, 4);
    default_ = new wxButton(rb, IDC_TR_DEFAULT, "&Default");
    buttons->Add(default_, 0, wxALL, 4);
    recordingBox->Add(buttons);
    columns->Add(recordingBox, 1, wxEXPAND | wxALL, 6);

    auto* triggerBox = new wxStaticBoxSizer(wxVERTICAL, this, "Trigger");
    wxWindow* tb = triggerBox->GetStaticBox();
    waitForTrigger_ = new wxCheckBox(tb, IDC_TR_WAIT_FOR_TRIGGER, "Wait for trigger");
    triggerBox->Add(waitForTrigger_, 0, wxALL, 4);
    triggerChannel_ = new wxChoice(tb, IDC_TR_TRIGGER_CHANNEL, wxDefaultPosition, wxDefaultSize, Texts("Left", "Right"));
    AddRow(triggerBox, tb, "Trigger channel", triggerChannel_);
    slope_ = new wxChoice(tb, IDC_TR_TRIGGER_SLOPE, wxDefaultPosition, wxDefaultSize, Texts("Plus", "Minus"));
    AddRow(triggerBox, tb, "Trigger slope", slope_);
    triggerValue_ = new wxTextCtrl(tb, IDC_TR_TRIGGER_VALUE, "");
    AddRow(triggerBox, tb, "Trigger value / full scale", triggerValue_);
    preDelay_ = new wxTextCtrl(tb, IDC_TR_PREDELAY, "");
    AddRow(triggerBox, tb, "Predelay (samples)", preDelay_);
    waitTime_ = new wxTextCtrl(tb, IDC_TR_WAIT_TIME, "");
    AddRow(triggerBox, tb, "Time waiting trigger (s)", waitTime_);
    columns->Add(triggerBox, 1, wxEXPAND | wxALL, 6);
    top->Add(columns, 0, wxEXPAND);

    meter_ = new CPeakMeter(this, IDC_TR_PEAK_METER, wxDefaultPosition, wxSize(320, 30));
    meter_->SetLabel("Peak");
    top->Add(meter_, 0, wxEXPAND | wxALL, 8);
    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    SetControls(recorder_.Settings);
    SetTriggerWaitControls(recorder_.Settings);

    Bind(wxEVT_TOGGLEBUTTON, &CTransientRecPage::OnRecord, this, IDC_TR_RECORD);
    Bind(wxEVT_BUTTON, &CTransientRecPage::OnDefault, this, IDC_TR_DEFAULT);
    Bind(wxEVT_CHOICE, &CTransientRecPage::OnLengthOrRateChanged, this, IDC_TR_LENGTH);
    Bind(wxEVT_CHOICE, &CTransientRecPage::OnLengthOrRateChanged, this, IDC_TR_RATE);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevel(); });
}

CTransientRecPage::~CTransientRecPage() {
    // The engine writes into this page's rings while it records for it.
    if (recording_) SoundCloseInputIfOpen();
    SoundUnregisterWindow(this);
}

void CTransientRecPage::SetControls(const PirMeasurementSettings& s) {
    length_->SetSelection(TransientLengthIndex(s.TrAcqLen));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    invert_->SetValue(s.InvertPhase != 0);
    averages_->ChangeValue(wxString::Format("%d", s.ExtAverages));
    triggerChannel_->SetSelection(s.TriggerChannel == 0 ? 0 : 1);
    slope_->SetSelection(s.TriggerSlope == 0 ? 0 : 1);
    triggerValue_->ChangeValue(NumberEditText(s.TriggerValFS));
    preDelay_->ChangeValue(wxString::Format("%d", s.TriggerPreDelaySamples));
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    ShowTimeConstant();
}

void CTransientRecPage::SetTriggerWaitControls(const PirMeasurementSettings& s) {
    waitForTrigger_->SetValue(s.TriggeredAcq != 0);
    waitTime_->ChangeValue(NumberEditText(s.TriggerWaitTime));
}

void CTransientRecPage::ReadControls() {
    PirMeasurementSettings& s = recorder_.Settings;
    s.TrAcqLen = TransientLengthByIndex(length_->GetSelection());
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    s.TriggeredAcq = waitForTrigger_->GetValue() ? 1 : 0;
    s.TriggerChannel = triggerChannel_->GetSelection() == 1 ? 1 : 0;
    s.TriggerSlope = slope_->GetSelection() == 1 ? 1 : 0;
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
}

bool CTransientRecPage::ExchangeEdits(bool showRefusal) {
    int averages = recorder_.AveragesWanted, preDelay = recorder_.Settings.TriggerPreDelaySamples;
    float triggerValue = recorder_.Settings.TriggerValFS, waitTime = recorder_.Settings.TriggerWaitTime;
    const struct {
        wxTextCtrl* edit;
        EditCheck check;
    } checks[] = {
        {averages_, CheckIntegerEdit(averages_->GetValue().ToStdString(), kMinExtAverages, kMaxExtAverages, averages)},
        {triggerValue_, CheckNumberEdit(triggerValue_->GetValue().ToStdString(), kMinTriggerValue, kMaxTriggerValue,
                                        triggerValue)},
        {preDelay_, CheckIntegerEdit(preDelay_->GetValue().ToStdString(), kMinPreDelay, kMaxPreDelay, preDelay)},
        {waitTime_, CheckNumberEdit(waitTime_->GetValue().ToStdString(), kMinTriggerWait, kMaxTriggerWait, waitTime)},
    };
    if (showRefusal) {
        for (const auto& c : checks) {
            if (c.check.ok) continue;
            ShowMessage(c.check.message, MessageKind::Warning);
            c.edit->SetFocus();
            c.edit->SelectAll();
            return false;
        }
    }
    // A value that failed its check was left as it was by the check.
    PirMeasurementSettings& s = recorder_.Settings;
    recorder_.AveragesWanted = s.ExtAverages = averages;
    s.TriggerValFS = triggerValue;
    s.TriggerPreDelaySamples = preDelay;
    s.TriggerWaitTime = waitTime;
    return true;
}

void CTransientRecPage::ShowTimeConstant() {
    timeConstant_->SetLabel(TransientTimeText(TransientLengthByIndex(length_->GetSelection()),
                                              GetSampleRateByIndex(rate_->GetSelection())));
}

void CTransientRecPage::EnableControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{length_, rate_, channel_, triggerChannel_, slope_, invert_,
                                                        closeAfter_})
        w->Enable(enable);
}

bool CTransientRecPage::OnSetActive() {
    recorder_.Settings = *GetPirMeasurementSettings();
    recorder_.AveragesWanted = recorder_.Settings.ExtAverages;
    SetControls(recorder_.Settings);
    SetTriggerWaitControls(recorder_.Settings);
    record_->SetValue(false);
    ResultReady = 0;
    meter_->Setup(0, 90, 0);
    return true;
}

bool CTransientRecPage::OnKillActive() {
    ReadControls();
    ExchangeEdits(false);
    *GetPirMeasurementSettings() = recorder_.Settings;
    if (recording_) SoundCloseInputIfOpen();
    recording_ = false;
    record_->SetValue(false);
    EnableControls(true);
    return true;
}

void CTransientRecPage::OnCancel() {
    if (recording_) SoundCloseInputIfOpen();
    recording_ = false;
}

void CTransientRecPage::OnRecord(wxCommandEvent&) {
    if (!record_->GetValue()) {
        StopRecording();
        return;
    }
    if (!ExchangeEdits(true)) {
        record_->SetValue(false);
        return;
    }
    if (SoundIsInputOpen()) {
        SoundCloseInputIfOpen();
        wxMilliSleep(60);
    }
    ReadControls();
    const DeviceSettings& device = *GetDeviceSettings();
    recorder_.Start(device, SecondsNow());
    meter_->ResetPeakHold();
    const PirMeasurementSettings& s = recorder_.Settings;
    if (SoundStartRingRecording(2, s.SampleRate, device.PcmFormat, this, &leftRing_, &rightRing_, s.InvertPhase) != 1) {
        // The engine has said why; there is nothing to wait for.
        record_->SetValue(false);
        return;
    }
    recording_ = true;
    EnableControls(false);
}

// Record unchecked: the records completed so far make the result.
void CTransientRecPage::StopRecording() {
    SoundCloseInputIfOpen();
    const bool wasRecording = recording_;
    recording_ = false;
    if (wasRecording && recorder_.AveragesDone() >= 1) {
        FinishRecord(recorder_.AveragesDone());
        return;
    }
    EnableControls(true);
}

void CTransientRecPage::FinishRecord(int averages) {
    SoundCloseInputIfOpen();
    recording_ = false;
    recorder_.Finish(averages, *GetDeviceSettings());
    record_->SetValue(false);
    EnableControls(true);
    if (closeAfter_->GetValue()) CloseSheetAsOk();
}

void CTransientRecPage::OnDefault(wxCommandEvent&) {
    const PirMeasurementSettings& d = *GetDefaultPirMeasurementSettings();
    PirMeasurementSettings& s = recorder_.Settings;
    s.TrAcqLen = d.TrAcqLen;
    s.SampleRate = d.SampleRate;
    s.InputChannel = d.InputChannel;
    s.InvertPhase = d.InvertPhase;
    s.TriggerPreDelaySamples = d.TriggerPreDelaySamples;
    s.TriggerChannel = d.TriggerChannel;
    s.TriggerSlope = d.TriggerSlope;
    s.CloseOnRecording = d.CloseOnRecording;
    s.ExtAverages = d.ExtAverages;
    s.TriggerValFS = d.TriggerValFS;
    recorder_.AveragesWanted = d.ExtAverages;
    SetControls(s);  // "Wait for trigger" and the wait time keep what they show
}

void CTransientRecPage::OnLengthOrRateChanged(wxCommandEvent&) {
    ReadControls();
    ShowTimeConstant();
}

void CTransientRecPage::OnBlockReady() {
    if (!recording_) return;  // a late message of a recording already closed
    float left = SoundGetLeftPeak(), right = SoundGetRightPeak();
    recorder_.RaisePeaks(left, right, 1e-12f);
    meter_->SetLevels(left, right);
    const TransientBlockOutcome outcome = recorder_.OnBlock(leftRing_, rightRing_, SecondsNow());
    if (outcome.recordCompleted) timeConstant_->SetLabel(TransientAveragesText(recorder_.AveragesDone()));
    if (outcome.finish) FinishRecord(*outcome.finish);
}

void CTransientRecPage::OnPeakLevel() {
    float left = SoundGetLeftPeak(), right = SoundGetRightPeak();
    recorder_.RaisePeaks(left, right, 1e-5f);
    meter_->SetLevels(left, right);
}
