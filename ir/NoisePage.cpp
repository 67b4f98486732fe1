// ir/NoisePage.cpp — the periodic noise page of the measurement sheet.
#include "ir/NoisePage.h"

#include <cstdlib>
#include <initializer_list>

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
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasCommon.h"

namespace {

constexpr int kSpectrumCount = 5;

wxArrayString Texts(std::initializer_list<const char*> items) {
    wxArrayString texts;
    for (const char* item : items) texts.Add(item);
    return texts;
}

}  // namespace

CNoisePage::CNoisePage(wxWindow* parent) : recorder_(*this) {
    Create(parent, IDD_NOISE_PAGE);
    ResetResult(GetGeneratorWorkBuffer());

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* generatorBox = new wxStaticBoxSizer(wxVERTICAL, this, "Periodic noise generator");
    wxWindow* gb = generatorBox->GetStaticBox();
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(new wxStaticText(gb, wxID_ANY, "Sequence length"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    length_ = new wxChoice(gb, IDC_NOISE_LENGTH, wxDefaultPosition, wxDefaultSize, PirLengthTexts());
    listRow->Add(length_, 0, wxALL, 4);
    rate_ = new wxChoice(gb, IDC_NOISE_RATE, wxDefaultPosition, wxDefaultSize, SampleRateTexts());
    listRow->Add(rate_, 0, wxALL, 4);
    volume_ = new wxChoice(gb, IDC_NOISE_VOLUME, wxDefaultPosition, wxDefaultSize, VolumeTexts());
    listRow->Add(volume_, 0, wxALL, 4);
    generatorBox->Add(listRow);
    auto* spectrumRow = new wxBoxSizer(wxHORIZONTAL);
    spectrumRow->Add(new wxStaticText(gb, wxID_ANY, "Spectrum"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    spectrum_ = new wxChoice(gb, IDC_NOISE_SPECTRUM, wxDefaultPosition, wxDefaultSize,
                             Texts({"White PN", "Pink PN", "Male PN[2011]", "Female PN[2011]", "Male PN[2020]"}));
    spectrumRow->Add(spectrum_, 0, wxALL, 4);
    spectrumRow->Add(new wxStaticText(gb, wxID_ANY, "Pink cutoff (Hz)"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    pinkCutoff_ = new wxTextCtrl(gb, IDC_NOISE_PINK_CUTOFF, "");
    spectrumRow->Add(pinkCutoff_, 0, wxALL, 4);
    generatorBox->Add(spectrumRow);
    auto* timeRow = AddTimeConstantRow(gb, generatorBox, IDC_NOISE_TIME_CONSTANT, &timeConstant_);
    generate_ = new wxToggleButton(gb, IDC_NOISE_GENERATE, "&Generate");
    timeRow->Add(generate_, 0, wxALL, 4);
    top->Add(generatorBox, 0, wxEXPAND | wxALL, 6);

    PirRecorderGroup recorder;
    recorder.Begin(this);
    dual_ = recorder.AddCheck(IDC_NOISE_DUAL, "Dual channel measurement mode");
    invert_ = recorder.AddCheck(IDC_NOISE_INVERT, "Invert Phase of input channel");
    frAveraging_ = recorder.AddCheck(IDC_NOISE_FR_AVERAGING, "Frequency domain 2Ch averaging");
    filter_ = recorder.AddCheck(IDC_NOISE_FILTER, "Filter dual channel impulse response");
    recorder.End(top, "Number of averages", IDC_NOISE_RECORD, "Peak");
    channel_ = recorder.channel;
    averages_ = recorder.averages;
    record_ = recorder.record;
    default_ = recorder.defaultButton;
    meter_ = recorder.meter;

    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    recorder_.Settings = *GetPirMeasurementSettings();
    SetControls(recorder_.Settings);

    Bind(wxEVT_TOGGLEBUTTON, &CNoisePage::OnGenerate, this, IDC_NOISE_GENERATE);
    Bind(wxEVT_TOGGLEBUTTON, &CNoisePage::OnRecord, this, IDC_NOISE_RECORD);
    Bind(wxEVT_BUTTON, &CNoisePage::OnDefault, this, IDC_NOISE_DEFAULT);
    Bind(wxEVT_CHECKBOX, &CNoisePage::OnDualClicked, this, IDC_NOISE_DUAL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(true, false); }, IDC_NOISE_LENGTH);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(true, true); }, IDC_NOISE_RATE);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(false, false); }, IDC_NOISE_VOLUME);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(false, false); }, IDC_NOISE_SPECTRUM);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_FINISHED, [this](wxThreadEvent&) { OnMeasurementDone(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevel(); });
}

CNoisePage::~CNoisePage() { SoundUnregisterWindow(this); }

void CNoisePage::SetControls(const PirMeasurementSettings& s) {
    length_->SetSelection(ClampIndex(GetPirLengthIndex(s.Length), 0, kPirLengthCount - 1));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    spectrum_->SetSelection(ClampIndex(s.NoiseSpectrum, 0, kSpectrumCount - 1));
    volume_->SetSelection(ClampIndex(int(-s.OutVolume), 0, kVolumeSteps - 1));
    pinkCutoff_->ChangeValue(PinkCutoffText(s.PinkCutOff));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    dual_->SetValue(s.DualChannel != 0);
    invert_->SetValue(s.InvertPhase != 0);
    averages_->ChangeValue(wxString::Format("%d", s.NumAverages));
    frAveraging_->SetValue(s.FrAveraging != 0);
    frAveraging_->Enable(s.DualChannel != 0);
    filter_->SetValue(s.FilterDualChannel != 0);
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    timeConstant_->SetLabel(PirTimeConstantText(GetPirLengthByIndex(length_->GetSelection()),
                                                GetSampleRateByIndex(rate_->GetSelection())));
}

void CNoisePage::ReadControls() {
    PirMeasurementSettings& s = recorder_.Settings;
    const int lengthIndex = length_->GetSelection();
    s.Length = GetPirLengthByIndex(lengthIndex);
    s.MlsLength = GetMlsLengthByIndex(lengthIndex);
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.NoiseSpectrum = ClampIndex(spectrum_->GetSelection(), 0, kSpectrumCount - 1);
    s.OutVolume = float(-volume_->GetSelection());
    bool limited = false;
    s.PinkCutOff = ParsePinkCutoff(pinkCutoff_->GetValue().ToStdString(), &limited);
    if (limited) pinkCutoff_->ChangeValue(PinkCutoffText(s.PinkCutOff));
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.DualChannel = dual_->GetValue() ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    const std::string text = averages_->GetValue().ToStdString();
    s.NumAverages = ParseAverages(text);
    if (std::strtol(text.c_str(), nullptr, 10) < 1) averages_->ChangeValue("1");
    s.FrAveraging = frAveraging_->GetValue() ? 1 : 0;
    s.FilterDualChannel = filter_->GetValue() ? 1 : 0;
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
}

void CNoisePage::ShowTimeConstant() {
    timeConstant_->SetLabel(PirTimeConstantText(recorder_.Settings.Length, recorder_.Settings.SampleRate));
}

void CNoisePage::EnableControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{length_, rate_, spectrum_, volume_, channel_, dual_, invert_,
                                                        averages_, pinkCutoff_, filter_, generate_})
        w->Enable(enable);
    frAveraging_->Enable(enable && dual_->GetValue());
}

bool CNoisePage::OnSetActive() {
    recorder_.Settings = *GetPirMeasurementSettings();
    SetControls(recorder_.Settings);
    generate_->SetValue(false);
    record_->SetValue(false);
    ResultReady = 0;
    meter_->Setup(0, 90, 0);
    recorder_.FirstRecordWait = 1;
    return true;
}

bool CNoisePage::OnKillActive() {
    // The controls go to the live record; a running measurement keeps the settings it
    // started with (Default may have changed the controls meanwhile).
    const PirMeasurementSettings running = recorder_.Settings;
    ReadControls();
    *GetPirMeasurementSettings() = recorder_.Settings;
    if (measuring_) recorder_.Settings = running;
    if (SoundIsInputOpen()) {
        // Only a measurement that already holds blocks keeps the page: it is asked to
        // stop (in the frequency domain after the block in progress) and the next OK
        // takes its result. The level monitor, or a recording still in its first block,
        // is simply closed.
        if (measuring_ && recorder_.BlockCount > 0) {
            SoundRequestStop();
            recorder_.StopRequested = true;
            return false;
        }
        SoundCloseInputIfOpen();
    }
    measuring_ = false;
    SoundCloseOutputIfOpen();
    generate_->SetValue(false);
    record_->SetValue(false);
    EnableControls(true);
    return true;
}

void CNoisePage::OnCancel() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    measuring_ = false;
}

void CNoisePage::OnGenerate(wxCommandEvent&) {
    if (generate_->GetValue()) {
        ReadControls();
        recorder_.PlayNoise();
        SoundStartLevelMonitor(GetDeviceSettings()->PcmFormat, recorder_.Settings.SampleRate, this);
        meter_->ResetPeakHold();
    } else {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        meter_->SetLevels(0, 0);
    }
}

void CNoisePage::OnListChanged(bool updateTime, bool rateChanged) {
    const bool playing = SoundIsOutputOpen();
    ReadControls();
    if (updateTime) ShowTimeConstant();
    if (rateChanged) recorder_.FirstRecordWait = 1;
    if (playing) {
        meter_->ResetPeakHold();
        SoundCloseOutputIfOpen();
        recorder_.PlayNoise();
    }
}

void CNoisePage::OnDualClicked(wxCommandEvent&) { frAveraging_->Enable(dual_->GetValue()); }

void CNoisePage::OnRecord(wxCommandEvent&) {
    if (!record_->GetValue()) {
        if (SoundIsInputOpen()) SoundRequestStop();
        if (recorder_.FrequencyDomain()) {
            if (measuring_ && recorder_.BlockCount > 0) {
                FinishMeasurement();  // from the blocks summed so far
            } else {
                measuring_ = false;
                SoundCloseInputIfOpen();
                SoundCloseOutputIfOpen();
                generate_->SetValue(false);
                EnableControls(true);
            }
        }
        return;
    }
    const bool playing = SoundIsOutputOpen();
    ReadControls();
    const DeviceSettings& device = *GetDeviceSettings();
    const int wait = recorder_.StartRecord(playing, device);
    if (wait < 0) {
        // The noise does not play, so there is nothing to measure: Record stops at once.
        record_->SetValue(false);
        generate_->SetValue(false);
        return;
    }
    // The converters settle while the noise plays; the input is watched without messages.
    SoundMonitorInput(wait, device.PcmFormat, recorder_.Settings.SampleRate, nullptr);
    meter_->ResetPeakHold();
    if (recorder_.StartRecordingPart(device, this) == 1) {
        measuring_ = true;
        EnableControls(false);
    }
}

void CNoisePage::OnDefault(wxCommandEvent&) { SetControls(*GetDefaultPirMeasurementSettings()); }

void CNoisePage::OnBlockReady() {
    if (!measuring_) return;  // the level monitor's or a closed measurement's
    if (recorder_.OnBlockReady(*GetDeviceSettings(), this))
        FinishMeasurement();
    else if (recorder_.FrequencyDomain())
        meter_->ResetPeakHold();  // a new block started
}

void CNoisePage::OnPeakLevel() {
    float left = SoundGetLeftPeak(), right = SoundGetRightPeak();
    recorder_.OnPeakLevel(left, right);
    meter_->SetLevels(left, right);
}

void CNoisePage::OnMeasurementDone() {
    if (!measuring_) return;  // a late message of a measurement already closed
    FinishMeasurement();
}

void CNoisePage::FinishMeasurement() {
    measuring_ = false;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    meter_->SetLevels(0, 0);

    recorder_.Finish(*GetDeviceSettings());

    generate_->SetValue(false);
    record_->SetValue(false);
    EnableControls(true);
    if (closeAfter_->GetValue()) CloseSheetAsOk();
}
