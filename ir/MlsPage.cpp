// ir/MlsPage.cpp — the MLS page of the measurement sheet.
#include "ir/MlsPage.h"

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

namespace {

// Builds the window page for an MLS measurement and keeps its controls and the recorder's settings
// in step. The constructor hands a steps object to the base page, creates the controls, fills them
// from the recorder's settings and binds the generator lists. ShowSettings carries settings to the
// controls and ReadControls carries them back. A choice in a generator list runs ReadControls and
// then the flow's Replay, so the order is always controls, settings, excitation.
constexpr int kMlsLengthCount = 6;

wxArrayString MlsLengthTexts() {
    wxArrayString texts;
    for (int i = 0; i < kMlsLengthCount; ++i) texts.Add(wxString::Format("%d", GetMlsLengthByIndex(i)));
    return texts;
}

}  // namespace

CMlsPage::CMlsPage(wxWindow* parent) {
    auto steps = std::make_unique<MlsPageSteps>(*this, GetRightRecordBuffer(), this);
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    steps_ = steps.get();
    SetSteps(std::move(steps));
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
    auto* generate = new wxToggleButton(gb, IDC_MLS_GENERATE, "&Generate MLS");
    timeRow->Add(generate, 0, wxALL, 4);
    top->Add(generatorBox, 0, wxEXPAND | wxALL, 6);

    PirRecorderGroup recorder;
    recorder.Begin(this);
    twoChannels_ = recorder.AddCheck(IDC_MLS_TWO_CHANNELS, "Use second channel as reference");
    invert_ = recorder.AddCheck(IDC_MLS_INVERT, "Invert Phase of input channel");
    recorder.End(top, "Number of averages ", IDC_MLS_RECORD, "Peak Input Level");
    channel_ = recorder.channel;
    averages_ = recorder.averages;

    closeAfter_ = AddCloseAfterCheck(this, top);
    SetSizerAndFit(top);

    // ShowSettings dereferences the controls, so it has to follow the creation of the last one.
    ShowSettings(steps_->Recorder.Settings);  // the live settings, as the recorder took them

    UseControls({recorder.record, generate, recorder.meter, closeAfter_,
                 {length_, rate_, volume_, channel_, twoChannels_, invert_, averages_, generate, closeAfter_}});
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(true); }, IDC_MLS_LENGTH);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        // Set before OnListChanged, so that the replay already finds the flag raised for the new
        // rate.
        steps_->Recorder.FirstRecordWait = 1;
        OnListChanged(true);
    }, IDC_MLS_RATE);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChanged(false); }, IDC_MLS_VOLUME);
}

void CMlsPage::ShowSettings(const PirMeasurementSettings& s) {
    // The index is held to 0..5, so a stored length outside the table still selects an entry.
    length_->SetSelection(ClampIndex(GetMlsLengthIndex(s.MlsLength), 0, kMlsLengthCount - 1));
    rate_->SetSelection(ClampIndex(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    // The list counts downwards in level: a volume of -12 selects entry 12, and a positive volume
    // is held to entry 0.
    volume_->SetSelection(ClampIndex(int(-s.OutVolume), 0, kVolumeSteps - 1));
    channel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    twoChannels_->SetValue(s.DualChannel != 0);
    invert_->SetValue(s.InvertPhase != 0);
    // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look like
    // typing.
    averages_->ChangeValue(wxString::Format("%d", s.NumAverages));
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    // Computed from the selected entries and not from s, so the label agrees with the lists even
    // where an index was clamped.
    timeConstant_->SetLabel(PirTimeConstantText(GetMlsLengthByIndex(length_->GetSelection()),
                                                GetSampleRateByIndex(rate_->GetSelection())));
}

void CMlsPage::ReadControls() {
    PirMeasurementSettings& s = steps_->Recorder.Settings;
    const int lengthIndex = length_->GetSelection();
    // One list position sets both MlsLength and Length, which keeps the two a matching pair.
    s.MlsLength = GetMlsLengthByIndex(lengthIndex);
    s.Length = GetPirLengthByIndex(lengthIndex);
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.OutVolume = float(-volume_->GetSelection());
    s.InputChannel = channel_->GetSelection() == 1 ? 1 : 0;
    s.DualChannel = twoChannels_->GetValue() ? 1 : 0;
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    const std::string text = averages_->GetValue().ToStdString();
    s.NumAverages = ParseAverages(text);
    // strtol returns 0 for text without a leading number, so "abc", "0" and "-3" are each replaced
    // by 1 in the edit.
    if (std::strtol(text.c_str(), nullptr, 10) < 1) averages_->ChangeValue("1");
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
}

void CMlsPage::ShowTimeConstant() {
    const PirMeasurementSettings& s = steps_->Recorder.Settings;
    timeConstant_->SetLabel(PirTimeConstantText(s.MlsLength, s.SampleRate));
}

void CMlsPage::LoadSettings() {
    CPirFlowPage::LoadSettings();
    steps_->Recorder.FirstRecordWait = 1;
}

void CMlsPage::OnListChanged(bool lengthOrRate) {
    // The settings must be read first: the time constant and the excitation take their values from
    // them, not from the controls.
    ReadControls();
    if (lengthOrRate) ShowTimeConstant();
    Flow().Replay();
}
