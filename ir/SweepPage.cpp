// ir/SweepPage.cpp — the sweep page of the measurement sheet.
#include "ir/SweepPage.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasCommon.h"

CSweepPage::CSweepPage(wxWindow* parent) : recorder_(*this) {
    Create(parent, IDD_SWEEP_PAGE);
    ResetResult(GetExcitationBuffer());

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* generatorBox = new wxStaticBoxSizer(wxVERTICAL, this, "Sweep generator");
    wxWindow* gb = generatorBox->GetStaticBox();
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(new wxStaticText(gb, wxID_ANY, "Sequence length"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    length_ = new wxChoice(gb, IDC_SWEEP_LENGTH, wxDefaultPosition, wxDefaultSize, PirLengthTexts());
    rate_ = new wxChoice(gb, IDC_SWEEP_RATE, wxDefaultPosition, wxDefaultSize, SampleRateTexts());
    volume_ = new wxChoice(gb, IDC_SWEEP_VOLUME, wxDefaultPosition, wxDefaultSize, VolumeTexts());
    lists->Add(length_, 0, wxALL, 4);
    lists->Add(rate_, 0, wxALL, 4);
    lists->Add(volume_, 0, wxALL, 4);
    generatorBox->Add(lists);
    AddTimeConstantRow(gb, generatorBox, IDC_SWEEP_TIME_CONSTANT, &timeConstant_);
    log_ = new wxCheckBox(gb, IDC_SWEEP_LOG, "Log-frequency sweep");
    generatorBox->Add(log_, 0, wxALL, 4);
    voice_ = new wxCheckBox(gb, IDC_SWEEP_VOICE, "Generate voice activation");
    generatorBox->Add(voice_, 0, wxALL, 4);
    top->Add(generatorBox, 0, wxEXPAND | wxALL, 6);

    PirRecorderGroup recorder;
    recorder.Begin(this);
    dual_ = recorder.AddCheck(IDC_SWEEP_DUAL, "Dual channel measurement mode");
    filter_ = recorder.AddCheck(IDC_SWEEP_FILTER, "Filter dual channel impulse response");
    invert_ = recorder.AddCheck(IDC_SWEEP_INVERT, "Invert phase of input channel");
    centrePeak_ = recorder.AddCheck(IDC_SWEEP_CENTRE_PEAK, "Center peak of impulse response");
    recorder.End(top, "Number of averages ", IDC_SWEEP_RECORD, "Peak Input Level");
    channel_ = recorder.channel;
    averages_ = recorder.averages;
    record_ = recorder.record;
    default_ = recorder.defaultButton;
    meter_ = recorder.meter;

    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    SetControls(recorder_.Settings);
    filter_->SetValue(recorder_.Settings.FilterDualChannel != 0);
    EnableCentrePeak();

    Bind(wxEVT_TOGGLEBUTTON, &CSweepPage::OnRecord, this, IDC_SWEEP_RECORD);
    Bind(wxEVT_BUTTON, &CSweepPage::OnDefault, this, IDC_SWEEP_DEFAULT);
    Bind(wxEVT_CHECKBOX, &CSweepPage::OnDualClicked, this, IDC_SWEEP_DUAL);
    Bind(wxEVT_CHOICE, &CSweepPage::OnLengthChanged, this, IDC_SWEEP_LENGTH);
    Bind(wxEVT_CHOICE, &CSweepPage::OnRateChanged, this, IDC_SWEEP_RATE);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_FINISHED, [this](wxThreadEvent&) { OnMeasurementDone(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevel(); });
}

CSweepPage::~CSweepPage() { SoundUnregisterWindow(this); }

// Every control Default sets; the dual-channel filter is left as it is.
void CSweepPage::SetControls(const PirMeasurementSettings& s) {
    length_->SetSelection(ClampIndex(GetPirLengthIndex(s.Length), 0, kPirLengthCount - 1));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    volume_->SetSelection(ClampIndex(int(-s.OutVolume), 0, kVolumeSteps - 1));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    log_->SetValue(s.LogFrSweep != 0);
    dual_->SetValue(s.DualChannel != 0);
    invert_->SetValue(s.InvertPhase != 0);
    centrePeak_->SetValue(s.CentrePeak != 0);
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    averages_->ChangeValue(wxString::Format("%d", s.SweepAverages));
    voice_->SetValue(s.SpeechActivation != 0);
    timeConstant_->SetLabel(PirTimeConstantText(GetPirLengthByIndex(length_->GetSelection()),
                                                GetSampleRateByIndex(rate_->GetSelection())));
}

void CSweepPage::ReadControls() {
    PirMeasurementSettings& s = recorder_.Settings;
    const int lengthIndex = length_->GetSelection();
    s.Length = GetPirLengthByIndex(lengthIndex);
    s.MlsLength = GetMlsLengthByIndex(lengthIndex);
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.OutVolume = float(-volume_->GetSelection());
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.DualChannel = dual_->GetValue() ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    s.CentrePeak = centrePeak_->GetValue() ? 1 : 0;
    s.LogFrSweep = log_->GetValue() ? 1 : 0;
    s.FilterDualChannel = filter_->GetValue() ? 1 : 0;
    s.SpeechActivation = voice_->GetValue() ? 1 : 0;
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
    const std::string text = averages_->GetValue().ToStdString();
    s.SweepAverages = ParseAverages(text);
    if (std::strtol(text.c_str(), nullptr, 10) < 1) averages_->ChangeValue("1");
}

void CSweepPage::ShowTimeConstant() {
    timeConstant_->SetLabel(PirTimeConstantText(recorder_.Settings.Length, recorder_.Settings.SampleRate));
}

// Centring the peak is a single-channel placement.
void CSweepPage::EnableCentrePeak() { centrePeak_->Enable(!dual_->GetValue()); }

void CSweepPage::EnableControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{length_, rate_, volume_, channel_, dual_, invert_, log_,
                                                        filter_, averages_, closeAfter_})
        w->Enable(enable);
    if (enable)
        EnableCentrePeak();
    else
        centrePeak_->Enable(false);
}

bool CSweepPage::OnSetActive() {
    recorder_.Settings = *GetPirMeasurementSettings();
    SetControls(recorder_.Settings);
    filter_->SetValue(recorder_.Settings.FilterDualChannel != 0);
    record_->SetValue(false);
    meter_->Setup(0, 90, 0);
    EnableCentrePeak();
    MaxLeftPeak = MaxRightPeak = 1e-5f;
    ResultReady = 0;
    return true;
}

bool CSweepPage::OnKillActive() {
    ReadControls();
    *GetPirMeasurementSettings() = recorder_.Settings;
    if (SoundIsInputOpen()) {
        if (measuring_ && recorder_.BlockCount > 0) {
            SoundRequestStop();  // ends after at least two summed periods
            return false;
        }
        SoundCloseInputIfOpen();
    }
    SoundCloseOutputIfOpen();
    record_->SetValue(false);
    EnableControls(true);
    return true;
}

void CSweepPage::OnCancel() {
    if (!measuring_) return;
    measuring_ = false;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

void CSweepPage::OnDualClicked(wxCommandEvent&) { EnableCentrePeak(); }

void CSweepPage::OnLengthChanged(wxCommandEvent&) {
    ReadControls();
    ShowTimeConstant();
}

void CSweepPage::OnRateChanged(wxCommandEvent&) {
    ReadControls();
    ShowTimeConstant();
    recorder_.FirstRecordWait = 1;
}

void CSweepPage::OnRecord(wxCommandEvent&) {
    if (!record_->GetValue()) {
        if (SoundIsInputOpen()) SoundRequestStop();  // ends after at least two summed periods
        return;
    }
    const bool playing = SoundIsOutputOpen();
    meter_->ResetPeakHold();
    ReadControls();
    // Before the first sweep the converters settle on silence; the engine's messages
    // queue meanwhile.
    if (recorder_.StartRecord(playing, *GetDeviceSettings(), this) == 1) {
        measuring_ = true;
        EnableControls(false);
    } else {
        // The engine has said why; nothing runs, so Record does not stay pressed.
        record_->SetValue(false);
    }
}

void CSweepPage::OnDefault(wxCommandEvent&) {
    SetControls(*GetDefaultPirMeasurementSettings());
    EnableCentrePeak();
}

void CSweepPage::OnBlockReady() {
    if (measuring_) recorder_.OnBlockReady();
}

void CSweepPage::OnPeakLevel() {
    float left = SoundGetLeftPeak(), right = SoundGetRightPeak();
    recorder_.OnPeakLevel(left, right);
    meter_->SetLevels(left, right);
}

void CSweepPage::OnMeasurementDone() {
    if (!measuring_) return;  // a late message of a measurement already closed
    measuring_ = false;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    meter_->SetLevels(0, 0);
    record_->SetValue(false);
    EnableControls(true);

    recorder_.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetExcitationBuffer(), *GetDeviceSettings());

    if (closeAfter_->GetValue()) CloseSheetAsOk();
}
