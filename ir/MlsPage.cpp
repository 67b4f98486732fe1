// ir/MlsPage.cpp — the MLS page of the measurement sheet.
#include "ir/MlsPage.h"

#include <cstdlib>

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

namespace {

constexpr int kMlsLengthCount = 6;

wxArrayString MlsLengthTexts() {
    wxArrayString texts;
    for (int i = 0; i < kMlsLengthCount; ++i) texts.Add(wxString::Format("%d", GetMlsLengthByIndex(i)));
    return texts;
}

}  // namespace

CMlsPage::CMlsPage(wxWindow* parent) : recorder_(*this, GetRightRecordBuffer()) {
    Create(parent, IDD_MLS_PAGE);
    ResetResult(GetGeneratorWorkBuffer());

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* generatorBox = new wxStaticBoxSizer(wxVERTICAL, this, "MLS generator");
    wxWindow* gb = generatorBox->GetStaticBox();
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    length_ = new wxChoice(gb, IDC_MLS_LENGTH, wxDefaultPosition, wxDefaultSize, MlsLengthTexts());
    rate_ = new wxChoice(gb, IDC_MLS_RATE, wxDefaultPosition, wxDefaultSize, SampleRateTexts());
    volume_ = new wxChoice(gb, IDC_MLS_VOLUME, wxDefaultPosition, wxDefaultSize, VolumeTexts());
    lists->Add(length_, 0, wxALL, 4);
    lists->Add(rate_, 0, wxALL, 4);
    lists->Add(volume_, 0, wxALL, 4);
    generatorBox->Add(lists);
    auto* timeRow = AddTimeConstantRow(gb, generatorBox, IDC_MLS_TIME_CONSTANT, &timeConstant_);
    generate_ = new wxToggleButton(gb, IDC_MLS_GENERATE, "&Generate MLS");
    timeRow->Add(generate_, 0, wxALL, 4);
    top->Add(generatorBox, 0, wxEXPAND | wxALL, 6);

    PirRecorderGroup recorder;
    recorder.Begin(this);
    twoChannels_ = recorder.AddCheck(IDC_MLS_TWO_CHANNELS, "Use second channel as reference");
    invert_ = recorder.AddCheck(IDC_MLS_INVERT, "Invert Phase of input channel");
    recorder.End(top, "Number of averages ", IDC_MLS_RECORD, "Peak Input Level");
    channel_ = recorder.channel;
    averages_ = recorder.averages;
    record_ = recorder.record;
    default_ = recorder.defaultButton;
    meter_ = recorder.meter;

    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    recorder_.Settings = *GetPirMeasurementSettings();
    SetControls(recorder_.Settings);

    Bind(wxEVT_TOGGLEBUTTON, &CMlsPage::OnGenerate, this, IDC_MLS_GENERATE);
    Bind(wxEVT_TOGGLEBUTTON, &CMlsPage::OnRecord, this, IDC_MLS_RECORD);
    Bind(wxEVT_BUTTON, &CMlsPage::OnDefault, this, IDC_MLS_DEFAULT);
    Bind(wxEVT_CHOICE, &CMlsPage::OnLengthChanged, this, IDC_MLS_LENGTH);
    Bind(wxEVT_CHOICE, &CMlsPage::OnRateChanged, this, IDC_MLS_RATE);
    Bind(wxEVT_CHOICE, &CMlsPage::OnVolumeChanged, this, IDC_MLS_VOLUME);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_FINISHED, [this](wxThreadEvent&) { OnMeasurementDone(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevel(); });
}

CMlsPage::~CMlsPage() { SoundUnregisterWindow(this); }

void CMlsPage::SetControls(const PirMeasurementSettings& s) {
    length_->SetSelection(ClampIndex(GetMlsLengthIndex(s.MlsLength), 0, kMlsLengthCount - 1));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    volume_->SetSelection(ClampIndex(int(-s.OutVolume), 0, kVolumeSteps - 1));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    twoChannels_->SetValue(s.DualChannel != 0);
    invert_->SetValue(s.InvertPhase != 0);
    averages_->ChangeValue(wxString::Format("%d", s.NumAverages));
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    timeConstant_->SetLabel(PirTimeConstantText(GetMlsLengthByIndex(length_->GetSelection()),
                                                GetSampleRateByIndex(rate_->GetSelection())));
}

void CMlsPage::ReadControls() {
    PirMeasurementSettings& s = recorder_.Settings;
    const int lengthIndex = length_->GetSelection();
    s.MlsLength = GetMlsLengthByIndex(lengthIndex);
    s.Length = GetPirLengthByIndex(lengthIndex);
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.OutVolume = float(-volume_->GetSelection());
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.DualChannel = twoChannels_->GetValue() ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    const std::string text = averages_->GetValue().ToStdString();
    s.NumAverages = ParseAverages(text);
    if (std::strtol(text.c_str(), nullptr, 10) < 1) averages_->ChangeValue("1");
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
}

void CMlsPage::ShowTimeConstant() {
    timeConstant_->SetLabel(PirTimeConstantText(recorder_.Settings.MlsLength, recorder_.Settings.SampleRate));
}

void CMlsPage::EnableControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{length_, rate_, volume_, channel_, twoChannels_, invert_,
                                                        averages_, generate_, closeAfter_})
        w->Enable(enable);
}

bool CMlsPage::OnSetActive() {
    recorder_.Settings = *GetPirMeasurementSettings();
    SetControls(recorder_.Settings);
    generate_->SetValue(false);
    record_->SetValue(false);
    meter_->Setup(0, 90, 0);
    ResultReady = 0;
    recorder_.FirstRecordWait = 1;
    return true;
}

bool CMlsPage::OnKillActive() {
    ReadControls();
    *GetPirMeasurementSettings() = recorder_.Settings;
    if (SoundIsInputOpen()) {
        // Only a measurement that is already summing periods holds the page; the level
        // monitor of Generate MLS, or an averaging still in its discarded first period,
        // is simply closed.
        if (averaging_ && recorder_.BlockCount > 0) {
            SoundRequestStop();
            return false;
        }
        SoundCloseInputIfOpen();
    }
    averaging_ = false;
    SoundCloseOutputIfOpen();
    generate_->SetValue(false);
    record_->SetValue(false);
    EnableControls(true);
    return true;
}

void CMlsPage::OnCancel() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    averaging_ = false;
}

void CMlsPage::OnGenerate(wxCommandEvent&) {
    if (generate_->GetValue()) {
        ReadControls();
        PlayMlsExcitation(&recorder_.Settings);
        meter_->ResetPeakHold();
        SoundStartLevelMonitor(GetDeviceSettings()->PcmFormat, recorder_.Settings.SampleRate, this);
    } else {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        meter_->SetLevels(0, 0);
    }
}

void CMlsPage::OnListChanged(bool lengthOrRate) {
    const bool playing = SoundIsOutputOpen();
    ReadControls();
    if (lengthOrRate) ShowTimeConstant();
    if (playing) {
        meter_->ResetPeakHold();
        SoundCloseOutputIfOpen();
        PlayMlsExcitation(&recorder_.Settings);
    }
}

void CMlsPage::OnLengthChanged(wxCommandEvent&) { OnListChanged(true); }

void CMlsPage::OnRateChanged(wxCommandEvent&) {
    recorder_.FirstRecordWait = 1;
    OnListChanged(true);
}

void CMlsPage::OnVolumeChanged(wxCommandEvent&) { OnListChanged(false); }

void CMlsPage::OnRecord(wxCommandEvent&) {
    if (!record_->GetValue()) {
        if (SoundIsInputOpen()) SoundRequestStop();  // ends after at least two summed periods
        return;
    }
    const bool playing = SoundIsOutputOpen();
    ReadControls();
    const DeviceSettings& device = *GetDeviceSettings();
    meter_->ResetPeakHold();
    const int wait = recorder_.StartRecord(playing, device);
    if (wait < 0) {
        // The MLS does not play, so there is nothing to measure: Record stops at once.
        record_->SetValue(false);
        generate_->SetValue(false);
        return;
    }
    // The converters settle while the MLS plays; the engine's messages queue meanwhile.
    wxMilliSleep(unsigned(wait));
    if (recorder_.BeginAveraging(device, this) == 1) {
        averaging_ = true;
        EnableControls(false);
    }
}

void CMlsPage::OnDefault(wxCommandEvent&) { SetControls(*GetDefaultPirMeasurementSettings()); }

void CMlsPage::OnBlockReady() {
    if (averaging_) recorder_.OnBlockReady();
}

void CMlsPage::OnPeakLevel() {
    float left = SoundGetLeftPeak(), right = SoundGetRightPeak();
    recorder_.OnPeakLevel(left, right);
    meter_->SetLevels(left, right);
}

void CMlsPage::OnMeasurementDone() {
    if (!averaging_) return;  // a late message of a measurement already closed
    averaging_ = false;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    meter_->SetLevels(0, 0);
    generate_->SetValue(false);
    record_->SetValue(false);
    EnableControls(true);

    recorder_.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetLeftRecordBuffer(), *GetDeviceSettings());

    if (closeAfter_->GetValue()) CloseSheetAsOk();
}
