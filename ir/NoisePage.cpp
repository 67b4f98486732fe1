// ir/NoisePage.cpp — the periodic noise page of the measurement sheet.
#include "ir/NoisePage.h"

#include <cstdlib>
#include <initializer_list>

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

namespace {

// Builds the window page for a periodic-noise measurement and carries its settings between the
// controls and the recorder. The constructor hands the steps to the base page, creates the
// controls, shows the recorder's settings and binds the lists. A list choice goes through
// OnListChanged, which reads the controls, refreshes what depends on them and calls the flow's
// Replay. Frequency-domain averaging depends on dual-channel mode, so its check box is enabled
// apart from the others. LoadSettings and StoreSettings extend the base versions to handle the
// settling flag and a running measurement.
constexpr int kSpectrumCount = 5;

wxArrayString Texts(std::initializer_list<const char*> items) {
    wxArrayString texts;
    for (const char* item : items) texts.Add(item);
    return texts;
}

}  // namespace

CNoisePage::CNoisePage(wxWindow* parent) {
    auto steps = std::make_unique<NoisePageSteps>(*this, this);
    // Taken before the move empties the unique_ptr; the page goes on using the recorder through
    // this pointer.
    steps_ = steps.get();
    SetSteps(std::move(steps));
    Create(parent, IDD_NOISE_PAGE);
    // The response lives in the buffer that the noise builders use as work space, so generating
    // new noise destroys a finished response.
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
    // The position in this list is stored as NoiseSpectrum, so the order carries meaning: 0 is
    // white, 1 is pink, and 2 to 4 become speech variants 0 to 2. The number of texts must match
    // kSpectrumCount, which limits the index.
    spectrum_ = new wxChoice(gb, IDC_NOISE_SPECTRUM, wxDefaultPosition, wxDefaultSize,
                             Texts({"White PN", "Pink PN", "Male PN[2011]", "Female PN[2011]", "Male PN[2020]"}));
    spectrumRow->Add(spectrum_, 0, wxALL, 4);
    spectrumRow->Add(new wxStaticText(gb, wxID_ANY, "Pink cutoff (Hz)"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    pinkCutoff_ = new wxTextCtrl(gb, IDC_NOISE_PINK_CUTOFF, "");
    spectrumRow->Add(pinkCutoff_, 0, wxALL, 4);
    generatorBox->Add(spectrumRow);
    auto* timeRow = AddTimeConstantRow(gb, generatorBox, IDC_NOISE_TIME_CONSTANT, &timeConstant_);
    auto* generate = new wxToggleButton(gb, IDC_NOISE_GENERATE, "&Generate");
    timeRow->Add(generate, 0, wxALL, 4);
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

    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    // Needs the controls in place, because ShowSettings writes to them and reads the length and
    // rate selections back for the label.
    ShowSettings(steps_->Recorder.Settings);  // the live settings, as the recorder took them

    // The frequency-averaging check is left out of this list because its state also depends on the
    // dual-channel check; EnableControls sets it.
    UseControls({recorder.record, generate, recorder.meter, closeAfter_,
                 {length_, rate_, spectrum_, volume_, channel_, dual_, invert_, averages_, pinkCutoff_, filter_,
                  generate}});
    // Only the enabled state changes here and the tick stays. A tick left behind has no effect in
    // single-channel mode, since the recorder asks for both flags before it works in the frequency
    // domain.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { frAveraging_->Enable(dual_->GetValue()); }, IDC_NOISE_DUAL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(true, false); }, IDC_NOISE_LENGTH);
    // Length and rate both enter the time constant, but only a new rate calls for the first-record
    // wait again. Volume and spectrum touch neither.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(true, true); }, IDC_NOISE_RATE);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(false, false); }, IDC_NOISE_VOLUME);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(false, false); }, IDC_NOISE_SPECTRUM);
}

void CNoisePage::ShowSettings(const PirMeasurementSettings& s) {
    length_->SetSelection(ClampIndex(GetPirLengthIndex(s.Length), 0, kPirLengthCount - 1));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    spectrum_->SetSelection(ClampIndex(s.NoiseSpectrum, 0, kSpectrumCount - 1));
    // A volume of -6 selects entry 6; the clamp keeps a value beyond the list on its nearest end.
    volume_->SetSelection(ClampIndex(int(-s.OutVolume), 0, kVolumeSteps - 1));
    pinkCutoff_->ChangeValue(PinkCutoffText(s.PinkCutOff));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    dual_->SetValue(s.DualChannel != 0);
    invert_->SetValue(s.InvertPhase != 0);
    averages_->ChangeValue(wxString::Format("%d", s.NumAverages));
    frAveraging_->SetValue(s.FrAveraging != 0);
    // SetValue sends no check box event, so the handler bound to the dual-channel check does not
    // run and the state is set here.
    frAveraging_->Enable(s.DualChannel != 0);
    filter_->SetValue(s.FilterDualChannel != 0);
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    // Uses the selections just made, so the label describes the lists as shown even if a stored
    // value was clamped.
    timeConstant_->SetLabel(PirTimeConstantText(GetPirLengthByIndex(length_->GetSelection()),
                                                GetSampleRateByIndex(rate_->GetSelection())));
}

void CNoisePage::ReadControls() {
    PirMeasurementSettings& s = steps_->Recorder.Settings;
    const int lengthIndex = length_->GetSelection();
    s.Length = GetPirLengthByIndex(lengthIndex);
    // Both lengths come from the same list position, as on the MLS page, so neither is left behind
    // from an earlier choice.
    s.MlsLength = GetMlsLengthByIndex(lengthIndex);
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    // With nothing selected wxChoice returns -1, which the clamp turns into 0, white noise.
    s.NoiseSpectrum = ClampIndex(spectrum_->GetSelection(), 0, kSpectrumCount - 1);
    s.OutVolume = float(-volume_->GetSelection());
    bool limited = false;
    s.PinkCutOff = ParsePinkCutoff(pinkCutoff_->GetValue().ToStdString(), &limited);
    // The edit is rewritten only when the value was changed: "5000" is replaced by 2000, while
    // "500" stays as typed.
    if (limited) pinkCutoff_->ChangeValue(PinkCutoffText(s.PinkCutOff));
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.DualChannel = dual_->GetValue() ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    const std::string text = averages_->GetValue().ToStdString();
    s.NumAverages = ParseAverages(text);
    // An empty edit, a word or a number below 1 shows as 1 from here on.
    if (std::strtol(text.c_str(), nullptr, 10) < 1) averages_->ChangeValue("1");
    s.FrAveraging = frAveraging_->GetValue() ? 1 : 0;
    s.FilterDualChannel = filter_->GetValue() ? 1 : 0;
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
}

void CNoisePage::ShowTimeConstant() {
    // Reads the settings and not the lists, so ReadControls must have run since the last choice.
    const PirMeasurementSettings& s = steps_->Recorder.Settings;
    timeConstant_->SetLabel(PirTimeConstantText(s.Length, s.SampleRate));
}

// Frequency-domain averaging is a dual-channel mode.
void CNoisePage::EnableControls(bool enable) {
    CPirFlowPage::EnableControls(enable);
    // Follows the base call and combines both conditions: enabling the page with dual channel
    // unticked leaves this check disabled.
    frAveraging_->Enable(enable && dual_->GetValue());
}

void CNoisePage::LoadSettings() {
    CPirFlowPage::LoadSettings();
    // Raised after every load, so the first recording that follows takes the first-record wait.
    steps_->Recorder.FirstRecordWait = 1;
}

// The controls go to the live record; a running measurement keeps the settings it
// started with (Default may have changed the controls meanwhile).
void CNoisePage::StoreSettings() {
    // Copied before the base call, which overwrites the recorder's settings with the controls.
    const PirMeasurementSettings running = Settings();
    CPirFlowPage::StoreSettings();
    // SumBlock and Finish still consult these settings. If a run began with 4 averages and the
    // edit now says 8, the run must end at 4, and a changed input channel must not swap primary
    // and reference between blocks.
    if (Measuring()) Settings() = running;
}

void CNoisePage::OnListChanged(bool updateTime, bool rateChanged) {
    ReadControls();
    if (updateTime) ShowTimeConstant();
    // Comes before Replay so that the flag is already set when the flow acts on the new rate.
    if (rateChanged) steps_->Recorder.FirstRecordWait = 1;
    Flow().Replay();
}
