// ir/TransientRecPage.cpp — the external excitation page of the measurement sheet.
#include "ir/TransientRecPage.h"

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/PeakMeter.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"

namespace {

// Builds the page's controls and carries values between them and the recorder's Settings, while
// the recorder inside the steps object does the recording. Lists and check boxes are read by
// ReadControls, the four number edits by ExchangeEdits, which can refuse. ShowSettings runs the
// other way but leaves out the trigger wait controls, which SetTriggerWaitControls fills. Settings
// is the page's working copy, and StoreSettings writes it to the shared record. The steps object
// must exist first, because the other methods reach the settings through it.
wxArrayString Texts(const char* first, const char* second) {
    wxArrayString texts;
    texts.Add(first);
    texts.Add(second);
    return texts;
}

// A label and its control on one row.
void AddRow(wxSizer* sizer, wxWindow* parent, const char* label, wxWindow* control) {
    // The label takes the spare width, which pushes the controls to the right edge of the box.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    row->Add(control, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND);
}

}  // namespace

CTransientRecPage::CTransientRecPage(wxWindow* parent) {
    // The page itself is the result that the recorder fills. The excitation buffer holds the
    // record being assembled and the left record buffer the history before the trigger. The raw
    // pointer is taken before the move, which leaves `steps` empty.
    auto steps = std::make_unique<TransientPageSteps>(*this, GetExcitationBuffer(), GetLeftRecordBuffer(), this);
    steps_ = steps.get();
    SetSteps(std::move(steps));
    Create(parent, IDD_TRANSIENT_REC_PAGE);
    ResetResult(GetGeneratorWorkBuffer());

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* recordingBox = new wxStaticBoxSizer(wxVERTICAL, this, "Signal recording");
    // The controls become children of the static box rather than of the page, as wxWidgets advises
    // for a wxStaticBoxSizer.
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
    // The label is still empty when the sizer fits the page, so the fixed width of 110 reserves
    // room for the time or the record count.
    timeConstant_ = new wxStaticText(rb, IDC_TR_TIME_CONSTANT, "", wxDefaultPosition, wxSize(110, -1));
    timeRow->Add(timeConstant_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    recordingBox->Add(timeRow, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* record = new wxToggleButton(rb, IDC_TR_RECORD, "&Record");
    buttons->Add(record, 0, wxALL, 4);
    buttons->Add(new wxButton(rb, IDC_TR_DEFAULT, "&Default"), 0, wxALL, 4);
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

    auto* meter = new CPeakMeter(this, IDC_TR_PEAK_METER, wxDefaultPosition, wxSize(320, 30));
    meter->SetLabel("Peak");
    top->Add(meter, 0, wxEXPAND | wxALL, 8);
    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    // These two calls touch the edits, lists and check boxes of both boxes and closeAfter_, so
    // they must follow the creation of all of them.
    ShowSettings(steps_->Recorder.Settings);
    SetTriggerWaitControls(steps_->Recorder.Settings);

    UseControls({record, nullptr, meter, closeAfter_,
                 {length_, rate_, channel_, triggerChannel_, slope_, invert_, closeAfter_}});
    auto lengthOrRate = [this](wxCommandEvent&) {
        ReadControls();
        ShowTimeConstant();
    };
    Bind(wxEVT_CHOICE, lengthOrRate, IDC_TR_LENGTH);
    Bind(wxEVT_CHOICE, lengthOrRate, IDC_TR_RATE);
}

// ShowTimeConstant comes last because it reads the length and rate lists, not `s`. A length that
// is not offered selects the next shorter one, so 50000 shows as 32768. ChangeValue sets an edit
// without sending a text event.
void CTransientRecPage::ShowSettings(const PirMeasurementSettings& s) {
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

// The constructor and LoadSettings call this themselves, since ShowSettings does not touch these
// two controls.
void CTransientRecPage::SetTriggerWaitControls(const PirMeasurementSettings& s) {
    waitForTrigger_->SetValue(s.TriggeredAcq != 0);
    waitTime_->ChangeValue(NumberEditText(s.TriggerWaitTime));
}

// A list without a selection returns -1, which ends up as the first choice: the length index is
// clamped to 0, giving 16384 samples, and a channel or slope other than 1 is stored as 0.
void CTransientRecPage::ReadControls() {
    PirMeasurementSettings& s = steps_->Recorder.Settings;
    s.TrAcqLen = TransientLengthByIndex(length_->GetSelection());
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    s.TriggeredAcq = waitForTrigger_->GetValue() ? 1 : 0;
    s.TriggerChannel = triggerChannel_->GetSelection() == 1 ? 1 : 0;
    s.TriggerSlope = slope_->GetSelection() == 1 ? 1 : 0;
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
}

// The checks work on local copies, so a refusal returns before the recorder changes. With
// showRefusal false a bad edit is passed over: "abc" as the trigger value keeps the old value, a
// good predelay of 100 is still stored, and the result is true.
bool CTransientRecPage::ExchangeEdits(bool showRefusal) {
    TransientRecorder& recorder = steps_->Recorder;
    int averages = recorder.AveragesWanted, preDelay = recorder.Settings.TriggerPreDelaySamples;
    float triggerValue = recorder.Settings.TriggerValFS, waitTime = recorder.Settings.TriggerWaitTime;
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
    // All four edits have been checked by now; only the first failure in table order is shown,
    // with its text selected for retyping.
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
    PirMeasurementSettings& s = recorder.Settings;
    // Start counts records against AveragesWanted while the stored settings hold ExtAverages, so
    // both must be set together.
    recorder.AveragesWanted = s.ExtAverages = averages;
    s.TriggerValFS = triggerValue;
    s.TriggerPreDelaySamples = preDelay;
    s.TriggerWaitTime = waitTime;
    return true;
}

// Calling this also brings the time back after ShowProgress has put the record count into the same
// label.
void CTransientRecPage::ShowTimeConstant() {
    timeConstant_->SetLabel(TransientTimeText(TransientLengthByIndex(length_->GetSelection()),
                                              GetSampleRateByIndex(rate_->GetSelection())));
}

// AveragesWanted lives outside Settings and has to be copied over separately.
void CTransientRecPage::LoadSettings() {
    CPirFlowPage::LoadSettings();
    steps_->Recorder.AveragesWanted = Settings().ExtAverages;
    SetTriggerWaitControls(Settings());
}

// Runs without messages: an edit that fails its check does not stop the others from being stored.
void CTransientRecPage::StoreSettings() {
    ReadControls();
    ExchangeEdits(false);
    *GetPirMeasurementSettings() = Settings();
}

// The edits go first because they can refuse; the lists and check boxes are then not read either,
// and Settings stays as it was.
bool CTransientRecPage::ReadForRecord() {
    if (!ExchangeEdits(true)) return false;
    ReadControls();
    return true;
}

void CTransientRecPage::ShowProgress(const std::string& text) { timeConstant_->SetLabel(text); }

// Copied field by field, because assigning the whole default record would also reset TriggeredAcq
// and TriggerWaitTime. A further setting that Default is to reset needs its own line here.
void CTransientRecPage::ShowDefaults() {
    const PirMeasurementSettings& d = *GetDefaultPirMeasurementSettings();
    PirMeasurementSettings& s = steps_->Recorder.Settings;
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
    steps_->Recorder.AveragesWanted = d.ExtAverages;
    ShowSettings(s);  // "Wait for trigger" and the wait time keep what they show
}
