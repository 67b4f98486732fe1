// ir/SweepPage.cpp — the sweep page of the measurement sheet.
#include "ir/SweepPage.h"

#include <cstdlib>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasCommon.h"

// Builds the page's controls and moves values between them and the recorder's Settings, the page's
// own copy of the measurement parameters. ShowSettings fills the controls from a record and
// ReadControls writes them back into Settings, while the measuring itself is left to the
// SweepPageSteps object created here. The base owns that object, and steps_ stays as a plain
// pointer to it. A new length or rate is read back at once, because the time constant is worked
// out from Settings, and a new rate also makes the next Record settle on silence again.
CSweepPage::CSweepPage(wxWindow* parent) {
    auto steps = std::make_unique<SweepPageSteps>(*this, this);
    // The pointer is taken before the move below empties the unique_ptr; Settings() and the rest
    // of the page reach the recorder through it.
    steps_ = steps.get();
    SetSteps(std::move(steps));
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

    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    const PirMeasurementSettings& s = steps_->Recorder.Settings;
    ShowSettings(s);
    // ShowSettings leaves this box alone so that Default does not change it, so its first state is
    // set here, as LoadSettings does later.
    filter_->SetValue(s.FilterDualChannel != 0);

    // centrePeak_ is not in this list because its state also depends on dual_; EnableControls
    // handles it separately.
    UseControls({recorder.record, nullptr, recorder.meter, closeAfter_,
                 {length_, rate_, volume_, channel_, dual_, invert_, log_, filter_, averages_, closeAfter_}});
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableCentrePeak(); }, IDC_SWEEP_DUAL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnLengthOrRateChanged(false); }, IDC_SWEEP_LENGTH);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnLengthOrRateChanged(true); }, IDC_SWEEP_RATE);
}

void CSweepPage::ShowSettings(const PirMeasurementSettings& s) {
    length_->SetSelection(ClampIndex(GetPirLengthIndex(s.Length), 0, kPirLengthCount - 1));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    // Entry i stands for a volume of -i, so -6 selects entry 6. The cast drops fractions: -6.5
    // also selects entry 6, and ReadControls then stores -6. A positive volume clamps to entry 0.
    volume_->SetSelection(ClampIndex(int(-s.OutVolume), 0, kVolumeSteps - 1));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    log_->SetValue(s.LogFrSweep != 0);
    dual_->SetValue(s.DualChannel != 0);
    invert_->SetValue(s.InvertPhase != 0);
    centrePeak_->SetValue(s.CentrePeak != 0);
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    // ChangeValue, unlike SetValue, sends no text event.
    averages_->ChangeValue(wxString::Format("%d", s.SweepAverages));
    voice_->SetValue(s.SpeechActivation != 0);
    // Uses the list selections rather than the record, so the text agrees with what the lists show
    // even when an index was clamped.
    timeConstant_->SetLabel(PirTimeConstantText(GetPirLengthByIndex(length_->GetSelection()),
                                                GetSampleRateByIndex(rate_->GetSelection())));
    // Setting a check box from code sends no event, so the handler bound to dual_ does not run and
    // the dependent box is updated here.
    EnableCentrePeak();
}

void CSweepPage::ReadControls() {
    PirMeasurementSettings& s = steps_->Recorder.Settings;
    const int lengthIndex = length_->GetSelection();
    // One list index selects both lengths, which keeps Length and MlsLength a matching pair.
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
    // Empty or non-numeric text converts to 0, so it is replaced by 1 in the box just as 0 or -3
    // is; 12x converts to 12 and stays as typed.
    if (std::strtol(text.c_str(), nullptr, 10) < 1) averages_->ChangeValue("1");
}

// Reads Settings, not the lists, so ReadControls has to run first after a change of selection.
void CSweepPage::ShowTimeConstant() {
    const PirMeasurementSettings& s = steps_->Recorder.Settings;
    timeConstant_->SetLabel(PirTimeConstantText(s.Length, s.SampleRate));
}

// Centring the peak is a single-channel placement.
void CSweepPage::EnableCentrePeak() { centrePeak_->Enable(!dual_->GetValue()); }

void CSweepPage::EnableControls(bool enable) {
    CPirFlowPage::EnableControls(enable);
    if (enable)
        EnableCentrePeak();
    else
        centrePeak_->Enable(false);
}

void CSweepPage::LoadSettings() {
    CPirFlowPage::LoadSettings();
    filter_->SetValue(Settings().FilterDualChannel != 0);
    // Puts the maxima back to the floor that OnPeakLevel applies to new peaks; they are only
    // raised there, so old maxima would otherwise persist.
    MaxLeftPeak = MaxRightPeak = 1e-5f;
}

void CSweepPage::OnLengthOrRateChanged(bool rateChanged) {
    ReadControls();
    ShowTimeConstant();
    // RecordSteps adds the silence steps while this is 1 and clears it once silence and monitoring
    // have started. A change of length alone leaves it as it is.
    if (rateChanged) steps_->Recorder.FirstRecordWait = 1;
}
