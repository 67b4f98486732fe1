// room/SpatialMeasureDlg.cpp — the spatial measurement's window.
#include "room/SpatialMeasureDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/Random.h"
#include "platform/CLocaleText.h"
#include "room/SpatialMeasurement.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace {

// Runs a spatial measurement from a dialog: it plays a looped pink sequence, sums the captured
// periods of two inputs, then turns the sums into a response pair and tabulates the parameters
// estimated from it. SetGenerate and SetRecord start the streams from settings_, which
// ReadControls fills from the controls. The engine answers with events posted to this window:
// OnBlockReady counts periods, OnPeaks feeds the meter and OnFinished does the calculation.
// recording_ ties these together, as OnFinished does nothing once it has been cleared. The
// excitation buffer is both what is played and what the captures are divided by.
constexpr float kPeakFloor = 1e-5f;

// A typed number as the dialog reads it: what is no number counts as 0.
double TypedNumber(const wxTextCtrl* edit) {
    // Text that fails to parse, and an infinity or NaN, both end as 0, which the clamps in
    // ReadControls then turn into a legal value: "abc" gives 1 average or a 20 Hz cutoff.
    double value = 0;
    if (!ParseNumberEdit(edit->GetValue().utf8_string(), &value) || !std::isfinite(value))
        value = 0;
    return value;
}

}  // namespace

CSpatialMeasureDlg::CSpatialMeasureDlg(wxWindow* parent)
    : CSpatialTableDlg(parent, IDD_SPATIAL_MEASURE, "Measurement of Spatial Acoustical Parameters"),
      settings_(*GetSpatialMeasureSettings()) {
    // The lists are filled in the order of the constant arrays, because ReadControls uses the
    // selected position directly as an index into them.
    rate_ = new wxChoice(this, IDC_SM_RATE);
    for (int rate : kSpatialRates)
        rate_->Append(wxString::Format("%d", rate));
    volume_ = new wxChoice(this, IDC_SM_VOLUME);
    // Position k stands for -k dB, so the list runs from 0 to -20 and ReadControls only has to
    // negate the position.
    volume_->Append(" 0");
    for (int step = 1; step < kSpatialVolumeSteps; ++step)
        volume_->Append(wxString::Format("-%d", step));
    sequence_ = new wxChoice(this, IDC_SM_SEQUENCE);
    for (const char* label : kSpatialSequenceLabels)
        sequence_->Append(label);
    averages_ = new wxTextCtrl(this, IDC_SM_AVERAGES);
    cutoff_ = new wxTextCtrl(this, IDC_SM_CUTOFF);
    channelDifference_ = new wxTextCtrl(this, IDC_SM_CHANNEL_DIFFERENCE);
    period_ = new wxStaticText(this, IDC_SM_PERIOD, "", wxDefaultPosition, wxSize(90, -1));
    generate_ = new wxToggleButton(this, IDC_SM_GENERATE, "&Generate");
    record_ = new wxToggleButton(this, IDC_SM_RECORD, "&Record");
    auto* defaults = new wxButton(this, IDC_SM_DEFAULT, "&Default");
    meter_ = new CPeakMeter(this, IDC_SM_PEAK, wxDefaultPosition, wxSize(180, 40));
    meter_->Setup(0, 90, 0);

    auto* setup = new wxFlexGridSizer(2, 4, 6);
    auto add = [&](const char* label, wxWindow* control) {
        setup->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        setup->Add(control, 0, wxEXPAND);
    };
    add("Sampling rate (Hz)", rate_);
    add("Output volume (dBFS)", volume_);
    add("Sequence length", sequence_);
    add("Time constant:", period_);
    add("Number of averages ", averages_);
    add("Pink cutoff (Hz)", cutoff_);
    add("Channel difference (dB)", channelDifference_);

    auto* run = new wxBoxSizer(wxVERTICAL);
    run->Add(generate_, 0, wxEXPAND | wxBOTTOM, 4);
    run->Add(record_, 0, wxEXPAND | wxBOTTOM, 4);
    run->Add(defaults, 0, wxEXPAND | wxBOTTOM, 8);
    run->Add(new wxStaticText(this, wxID_ANY, "Peak"), 0);
    run->Add(meter_, 0, wxEXPAND);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(setup, 0, wxALL, 6);
    upper->Add(run, 0, wxALL, 6);

    wxSizer* table = CreateTableControls(
        "Estimate IACC - Left and right inputs have to be recorded with omnidirectional microphones in binaural "
        "positions.",
        "Estimate LF (LFC) - Right channel has to be recorded with bidirectional (figure-of-eight) microphone while "
        "left channel has to be recorded with omnidirectional microphone.",
        nullptr);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(upper, 0, wxALL, 4);
    top->Add(table, 1, wxEXPAND | wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    // ShowControls leaves the channel difference out, so it is filled in separately here.
    ShowControls(settings_);
    channelDifference_->ChangeValue(CFormat("%.2f", settings_.ChannelDifference));

    generate_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { SetGenerate(generate_->GetValue()); });
    record_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { SetRecord(record_->GetValue()); });
    defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaults(); });
    for (int list : {IDC_SM_RATE, IDC_SM_VOLUME, IDC_SM_SEQUENCE})
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { OnListChanged(event.GetId()); }, list);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (CloseBox() || !event.CanVeto())
            Finish(wxID_CANCEL);
        else
            event.Veto();
    });
    // These three events reach the dialog because it passes itself to the engine when it starts
    // the level monitor or the averaging.
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeaks(); });
    Bind(wxEVT_SOUND_FINISHED, [this](wxThreadEvent&) { OnFinished(); });
    // A server gone or samples lost under a recording end it with nothing estimated; the
    // table of the last recording stays.
    StopRunsOnStreamTrouble(*this, [this] { return recording_; }, [this] {
        recording_ = false;
        CloseStreams();
        generate_->SetValue(false);
        record_->SetValue(false);
        EnableSetup(true);
    });
}

CSpatialMeasureDlg::~CSpatialMeasureDlg() {
    // A recording may run without Generate being pressed, so both states are checked. The child
    // controls still exist here, since the base class destroys them after this body.
    if (recording_ || generate_->GetValue())
        CloseStreams();
}

// Fills the controls without touching settings_, so the defaults can be shown without being
// adopted until the next ReadControls. The channel difference is not set, which lets
// RestoreDefaults keep the user's own value.
void CSpatialMeasureDlg::ShowControls(const SpatialMeasureSettings& settings) {
    rate_->SetSelection(SpatialRateIndex(settings.SampleRate));
    // The stored volume is negative dB and the list position its magnitude: -6 selects position 6,
    // and -35 is held at the last position, 20.
    volume_->SetSelection(std::clamp(static_cast<int>(std::lround(-settings.OutputVolume)), 0, kSpatialVolumeSteps - 1));
    sequence_->SetSelection(SpatialSequenceIndex(settings.SequenceLength));
    period_->SetLabel(SpatialPeriodText(settings.SequenceLength, settings.SampleRate));
    averages_->ChangeValue(CFormat("%d", settings.NumAverages));
    cutoff_->ChangeValue(CFormat("%5.0f", settings.PinkCutoff));
}

void CSpatialMeasureDlg::ReadControls() {
    // A list without a selection reports -1, which is raised to 0 so that the array index stays
    // valid.
    settings_.SequenceLength = kSpatialSequenceLengths[std::max(0, sequence_->GetSelection())];
    settings_.SampleRate = kSpatialRates[std::max(0, rate_->GetSelection())];
    settings_.OutputVolume = -static_cast<float>(std::max(0, volume_->GetSelection()));

    const double averages = TypedNumber(averages_);
    // The cap comes before the conversion because a double too large for an int has no defined
    // result when cast.
    const int typedAverages = averages > 1e9 ? 1000000000 : static_cast<int>(averages);
    settings_.NumAverages = ClampSpatialAverages(typedAverages);
    // The field is rewritten only when the clamp changed the number, so an accepted entry keeps
    // the text as typed. An entry of 0 becomes 1 here, and a cutoff of 5 below becomes 20.
    if (settings_.NumAverages != typedAverages)
        averages_->ChangeValue(CFormat("%d", settings_.NumAverages));

    const float cutoff = static_cast<float>(TypedNumber(cutoff_));
    settings_.PinkCutoff = ClampPinkCutoff(cutoff);
    if (settings_.PinkCutoff != cutoff)
        cutoff_->ChangeValue(CFormat("%5.0f", settings_.PinkCutoff));

    const float difference = static_cast<float>(TypedNumber(channelDifference_));
    settings_.ChannelDifference = ClampChannelDifference(difference);
    if (settings_.ChannelDifference != difference)
        channelDifference_->ChangeValue(CFormat("%f", settings_.ChannelDifference));
}

bool CSpatialMeasureDlg::StartGenerator() {
    // Level and cutoff are set before the sequence is generated into the shared excitation buffer.
    // OnFinished later divides by this same buffer, so it must hold the sequence that was played.
    SetGenAmplitude(settings_.AmplitudeScale, settings_.OutputVolume);
    SetPinkCutoff(settings_.PinkCutoff);
    float* excitation = GetExcitationBuffer();
    GeneratePinkPn(settings_.SequenceLength, excitation, static_cast<float>(settings_.SampleRate),
                   GetGeneratorWorkBuffer());
    return SoundPlayLoop(2, GetDeviceSettings()->PcmFormat, excitation, settings_.SequenceLength,
                         settings_.SampleRate) == 1;
}

void CSpatialMeasureDlg::CloseStreams() {
    // Either stream may be closed already, as failed starts also come through here. The meter is
    // zeroed because no further peaks will arrive to bring it down.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    meter_->SetLevels(0, 0);
}

void CSpatialMeasureDlg::EnableSetup(bool enable) {
    // The list type is spelled out because the controls have different pointer types. The Record
    // button is left out, so that it can still stop a running recording.
    for (wxWindow* control : std::initializer_list<wxWindow*>{sequence_, rate_, volume_, averages_, cutoff_,
                                                              channelDifference_, generate_})
        control->Enable(enable);
}

void CSpatialMeasureDlg::SetGenerate(bool on) {
    // Setting the button from code raises no toggle event, so direct calls keep it in step without
    // entering this method again.
    generate_->SetValue(on);
    if (!on) {
        CloseStreams();
        return;
    }
    ReadControls();
    // A rate the device cannot play (on the sound server: any rate but its own) fails with
    // the engine's text, already shown; the dialog stays idle.
    if (!StartGenerator() || !SoundStartLevelMonitor(GetDeviceSettings()->PcmFormat, settings_.SampleRate, this)) {
        CloseStreams();
        generate_->SetValue(false);
        return;
    }
    meter_->ResetPeakHold();
}

void CSpatialMeasureDlg::SetRecord(bool on) {
    record_->SetValue(on);
    if (!on) {
        // Only asks the engine to stop. recording_ stays true until OnFinished, which needs it to
        // accept the periods captured so far.
        if (SoundIsInputOpen() && recording_)
            SoundRequestStop();
        return;
    }
    // Noted before anything is opened: a sequence already playing is reused, and a failed start
    // below then leaves it playing.
    const bool outputWasOpen = SoundIsOutputOpen() != 0;
    // The level monitor started by SetGenerate may hold the input, which the averaging needs.
    SoundCloseInputIfOpen();
    ReadControls();
    // Built after ReadControls and kept in a member, since the engine is given its address and
    // OnFinished uses it for the sequence length and the estimate.
    header_ = SpatialMeasureHeader(settings_);
    if (!outputWasOpen) {
        if (!StartGenerator()) {
            CloseStreams();
            record_->SetValue(false);
            return;
        }
        // Lets the newly started output run for 25 ms before capture begins, 1200 samples at 48
        // kHz.
        wxMilliSleep(25);
    }
    meter_->ResetPeakHold();
    leftPeak_ = rightPeak_ = kPeakFloor;
    // A count left from the previous recording would make OnFinished divide the sums by too many
    // periods.
    periods_ = 0;
    if (!SoundBeginAveraging(GetDeviceSettings()->PcmFormat, &header_, this)) {
        if (!outputWasOpen)
            SoundCloseOutputIfOpen();
        record_->SetValue(false);
        return;
    }
    recording_ = true;
    EnableSetup(false);
}

// The count is the divisor that turns the capture sums into averages, so it must rise once per
// summed period. CloseBox also reads it to see whether there is anything to evaluate.
void CSpatialMeasureDlg::OnBlockReady() { ++periods_; }

void CSpatialMeasureDlg::OnPeaks() {
    const float left = std::max(SoundGetLeftPeak(), kPeakFloor);
    const float right = std::max(SoundGetRightPeak(), kPeakFloor);
    // The largest of every block, also of one followed by others before this message came.
    leftPeak_ = std::max(leftPeak_, std::max(SoundGetHeldLeftPeak(), kPeakFloor));
    rightPeak_ = std::max(rightPeak_, std::max(SoundGetHeldRightPeak(), kPeakFloor));
    meter_->SetLevels(left, right);
}

void CSpatialMeasureDlg::OnFinished() {
    // Cancel, OK and stream trouble clear recording_, so a finish message still queued from such a
    // run is dropped.
    if (!recording_)
        return;
    recording_ = false;
    // The streams are closed first because the deconvolution transforms the excitation and capture
    // buffers in place.
    CloseStreams();
    // The length comes from the header made at the start of the recording, so it matches the
    // captured data whatever the controls show now.
    const int n = header_.NumSamples;
    float* left = GetLeftRecordBuffer();
    float* right = GetRightRecordBuffer();
    DeconvolveSpatialPair(GetExcitationBuffer(), GetLeftCaptureBuffer(), GetRightCaptureBuffer(), n, periods_, left,
                          right, *GetDeviceSettings(), settings_.ChannelDifference);
    generate_->SetValue(false);
    record_->SetValue(false);
    dataPresent_ = true;
    // Left input first: the left ear, or the omnidirectional microphone.
    if (Results().Estimate(left, header_, right, header_))
        ShowTable();
    EnableSetup(true);
}

void CSpatialMeasureDlg::RestoreDefaults() {
    const SpatialMeasureSettings& defaults = *GetDefaultSpatialMeasureSettings();
    ShowControls(defaults);
    // The typed channel difference survives the defaults and is only reformatted; text that is no
    // number becomes 0.
    channelDifference_->ChangeValue(CFormat("%f", TypedNumber(channelDifference_)));
}

void CSpatialMeasureDlg::OnListChanged(int control) {
    // Rate and length determine the period shown: 65536 samples at 48000 Hz give 1365.33 ms. A
    // volume change does not affect it.
    if (control != IDC_SM_VOLUME) {
        ReadControls();
        period_->SetLabel(SpatialPeriodText(settings_.SequenceLength, settings_.SampleRate));
    }
    if (!SoundIsOutputOpen())
        return;
    if (control == IDC_SM_VOLUME)
        ReadControls();
    meter_->ResetPeakHold();
    // Volume, rate and length take effect only when the sequence is generated and started, so a
    // playing output is closed and started again.
    SoundCloseOutput();
    if (!StartGenerator()) {
        CloseStreams();
        generate_->SetValue(false);
    }
}

void CSpatialMeasureDlg::Finish(int code) {
    // EndModal is valid only while the dialog runs modally; otherwise just the return code is
    // recorded.
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

void CSpatialMeasureDlg::Ok() {
    // Stores the settings for the next use. A recording still running is dropped without an
    // estimate.
    ReadControls();
    *GetSpatialMeasureSettings() = settings_;
    CloseStreams();
    recording_ = false;
    Finish(wxID_OK);
}

// Unlike Ok and CloseBox, this leaves the stored settings as they were.
void CSpatialMeasureDlg::Cancel() {
    CloseStreams();
    recording_ = false;
    Finish(wxID_CANCEL);
}

bool CSpatialMeasureDlg::CloseBox() {
    ReadControls();
    *GetSpatialMeasureSettings() = settings_;
    // With at least one complete period the first close only stops the recording and refuses to
    // close, so OnFinished can still show its table. With recording_ cleared by then, a second
    // close goes through.
    if (SoundIsInputOpen() && recording_ && periods_ >= 1) {
        SoundRequestStop();
        return false;
    }
    CloseStreams();
    recording_ = false;
    generate_->SetValue(false);
    record_->SetValue(false);
    EnableSetup(true);
    return true;
}
