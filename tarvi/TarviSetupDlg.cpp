// tarvi/TarviSetupDlg.cpp — the measurement setup dialog's controls, data exchange and
// test tone.
#include "tarvi/TarviSetupDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundMessagesWx.h"
#include "platform/UserMessages.h"
#include "steppedsine/TarviBarRules.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSignal.h"
#include "ui/EditChecks.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace tarvi {

namespace {

// The dialog works on a Fields value in the units the controls show, filled from the live
// settings, which are written back only in Store. Exchange reads the controls into a copy of
// fields_, so a refused edit leaves the last accepted values in place. Generate closes the
// streams, plays the looped tone and then starts the level monitor, whose messages return through
// OnEngineMessage to the meter. Store, Default, Cancel and the close box stop the streams before
// they do anything further with the settings or the window.
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

wxString Number(float v) { return wxString::FromCDouble(v, 2); }

// Times are seconds in the settings and milliseconds in the dialog, so a stored 0.2 shows as
// 200.00. The start and stop frequencies are not part of Fields; FillFrom and Store handle them on
// their own.
CTarviSetup::Fields FieldsOf(const TarviSettings& s, const TarviFlags& flags) {
    CTarviSetup::Fields f;
    f.mode = s.NumChannels == 2 ? 1 : 0;
    f.responseChannel = s.ResponseChannel == 1 ? 1 : 0;
    f.rateIndex = IndexFromSampleRate(s.SampleRate);
    f.integrationMs = s.TarviIntgTime * 1000;
    f.transientMs = s.TarviTransientTime * 1000;
    f.delayMs = s.TarviIOdelay * 1000;
    f.pauseMs = s.TarviIntraPause * 1000;
    const int step = StepIndexFromResolution(s.TarviResolution);
    // A resolution without a matching entry falls back to index 1, the 1/12 octave step, so that
    // the list has a valid selection.
    f.stepIndex = step >= 0 && step < 5 ? step : 1;
    f.levelDb = s.TarviGenLevel;
    f.testFrequency = s.testToneFrequency;
    f.autoOverlay = s.AutoOvr != 0;
    f.mute = flags.MuteGenSwitchOff != 0;
    return f;
}

// One limited edit as the dialog framework reads it: the range message and the focus on a
// refusal.
bool ReadLimited(wxTextCtrl* edit, double low, double high, float* value) {
    double v = 0;
    std::string message;
    // On a refusal *value keeps what it held, and the focus goes to the edit that has to be
    // corrected.
    if (!ReadNumberEdit(edit->GetValue().utf8_string(), low, high, &v, &message)) {
        ShowMessage(message, MessageKind::Warning);
        edit->SetFocus();
        return false;
    }
    *value = static_cast<float>(v);
    return true;
}

}  // namespace

CTarviSetup::CTarviSetup(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Measurement Setup"), fields_(FieldsOf(*GetTarviSettings(), *GetTarviFlags())) {
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0, wxEXPAND);
    };
    auto edit = [&](int id) { return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1)); };
    mode_ = new wxChoice(this, ID_SETUP_MODE);
    mode_->Append(std::vector<wxString>{"Single channel - Level", "Dual channel - Frequency response"});
    // Its list drops below it: opened over it, the toolkit puts the chosen mode on the control,
    // and with the control near the top of the screen it cut the list down to that one row.
    mode_->SetColumns(1);
    row("Mode", mode_);
    channel_ = new wxChoice(this, ID_SETUP_RESPONSE_CHANNEL);
    channel_->Append(std::vector<wxString>{"Left", "Right"});
    row("Response channel", channel_);
    rate_ = new wxChoice(this, ID_SETUP_SAMPLE_RATE);
    // The position in the list is itself the rate index, so the entries must stay in the order of
    // SampleRateFromIndex.
    for (int i = 0; i < 7; ++i)
        rate_->Append(wxString::Format("%d", SampleRateFromIndex(i)));
    row("Sample rate", rate_);
    row("Min. integration time (ms)", integration_ = edit(ID_SETUP_INTEGRATION));
    row("Transient time (ms)", transient_ = edit(ID_SETUP_TRANSIENT));
    row("I/O delay (ms)", delay_ = edit(ID_SETUP_DELAY));
    row("Intra burst pause (ms)", pause_ = edit(ID_SETUP_PAUSE));
    start_ = new wxComboBox(this, ID_SETUP_START);
    // The entries are suggestions; the box also takes typed text, which is checked when Store
    // parses it.
    start_->Append({"10", "20", "50", "100", "200", "500", "1000", "2000", "5000"});
    row("Start frequency (Hz)", start_);
    stop_ = new wxComboBox(this, ID_SETUP_STOP);
    stop_->Append({"200", "500", "1000", "2000", "5000", "10000", "20000", "30000", "40000", "50000", "60000",
                   "70000", "80000", "90000"});
    row("Stop frequency (Hz)", stop_);
    step_ = new wxChoice(this, ID_SETUP_STEP);
    // The order is the step index that ResolutionFromStepIndex receives, and FieldsOf accepts 0 to
    // 4 for these five entries; a new entry needs that limit raised too.
    step_->Append({"1/6 octave", "1/12 octave", "1/24 octave", "1/36 octave", "1/48 octave"});
    row("Frequency increment", step_);
    auto* levelRow = new wxBoxSizer(wxHORIZONTAL);
    level_ = edit(ID_SETUP_LEVEL);
    levelSpin_ = new wxSpinButton(this, ID_SETUP_LEVEL_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The button's own position carries no level. A range on both sides of zero leaves room for
    // both arrows to send their events.
    levelSpin_->SetRange(-1000, 1000);
    levelRow->Add(level_, 1, wxEXPAND);
    levelRow->Add(levelSpin_, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, "Generator level (dBFS)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(levelRow, 0, wxEXPAND);
    row("Test frequency (Hz)", testFrequency_ = edit(ID_SETUP_TEST_FREQUENCY));

    autoOverlay_ = new wxCheckBox(this, ID_SETUP_AUTO_OVERLAY, "Set current response as overlay");
    mute_ = new wxCheckBox(this, ID_SETUP_MUTE, "Mute generator switch-off transients");
    generate_ = new wxToggleButton(this, ID_SETUP_GENERATE, "Generate");
    meter_ = new CPeakMeter(this, ID_SETUP_PEAK, wxDefaultPosition, wxSize(260, 50));
    meter_->Setup(0.01, 90, 0);

    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxALL, 8);
    body->Add(autoOverlay_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    body->Add(mute_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    auto* tone = new wxBoxSizer(wxHORIZONTAL);
    tone->Add(generate_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    tone->Add(new wxStaticText(this, wxID_ANY, "peak"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    tone->Add(meter_, 1, wxEXPAND);
    body->Add(tone, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_SETUP_DEFAULT, "Default"), 0, wxRIGHT, 24);
    buttons->AddStretchSpacer();
    buttons->Add(NewOkButton(this), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    body->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(body);
    CentreOnParent();
    FillFrom(fields_);

    Bind(wxEVT_BUTTON, &CTarviSetup::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CTarviSetup::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CTarviSetup::OnClose, this);
    Bind(wxEVT_BUTTON, &CTarviSetup::OnDefault, this, ID_SETUP_DEFAULT);
    Bind(wxEVT_TOGGLEBUTTON, &CTarviSetup::OnGenerate, this, ID_SETUP_GENERATE);
    Bind(wxEVT_SPIN_UP, &CTarviSetup::OnLevelSpin, this, ID_SETUP_LEVEL_SPIN);
    Bind(wxEVT_SPIN_DOWN, &CTarviSetup::OnLevelSpin, this, ID_SETUP_LEVEL_SPIN);
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CTarviSetup::OnEngineMessage, this);
    // A server gone under the test tone stops it as Stop does.
    Bind(wxEVT_SOUND_SERVER_LOST, [this](wxThreadEvent&) {
        // StopTestTone resets the label but not the pressed state, so the toggle is released here.
        StopOnServerLost([this] {
            generate_->SetValue(false);
            StopTestTone();
        });
    });
}

// Closing here as well covers a dialog destroyed without passing through its OK, Cancel or close
// handlers.
CTarviSetup::~CTarviSetup() { StopStreams(); }

// The start and stop frequencies come from the live settings and not from f, which is why
// OnDefault sets those two boxes again after this call.
void CTarviSetup::FillFrom(const Fields& f) {
    const TarviSettings& s = *GetTarviSettings();
    mode_->SetSelection(f.mode);
    channel_->SetSelection(f.responseChannel);
    rate_->SetSelection(f.rateIndex);
    integration_->ChangeValue(Number(f.integrationMs));
    transient_->ChangeValue(Number(f.transientMs));
    delay_->ChangeValue(Number(f.delayMs));
    pause_->ChangeValue(Number(f.pauseMs));
    start_->SetValue(wxString::Format("%.2f", s.TarviStartFr));
    stop_->SetValue(wxString::Format("%.2f", s.TarviStopFr));
    step_->SetSelection(f.stepIndex);
    level_->ChangeValue(Number(f.levelDb));
    testFrequency_->ChangeValue(Number(f.testFrequency));
    autoOverlay_->SetValue(f.autoOverlay);
    mute_->SetValue(f.mute);
}

// The choices and check boxes are read first, then the edits in a chain that ends at the first
// refusal, so the user gets one message at a time. After a false return f is partly filled;
// callers therefore pass a copy and keep it only on success.
bool CTarviSetup::Exchange(Fields& f) {
    f.mode = mode_->GetSelection();
    f.responseChannel = channel_->GetSelection();
    f.rateIndex = rate_->GetSelection();
    f.stepIndex = step_->GetSelection();
    f.autoOverlay = autoOverlay_->GetValue();
    f.mute = mute_->GetValue();
    return ReadLimited(integration_, 0, 2000, &f.integrationMs) && ReadLimited(transient_, 0, 2000, &f.transientMs) &&
           ReadLimited(delay_, 0, 1000, &f.delayMs) && ReadLimited(pause_, 0, 2000, &f.pauseMs) &&
           ReadLimited(level_, -99, 0, &f.levelDb) && ReadLimited(testFrequency_, 20, 20000, &f.testFrequency);
}

void CTarviSetup::StopStreams() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

void CTarviSetup::OnOk(wxCommandEvent&) {
    if (Store())
        EndModal(wxID_OK);
}

bool CTarviSetup::Store() {
    Fields f = fields_;
    if (!Exchange(f))
        return false;
    // The streams are closed before the sample rate and the other settings change under them.
    StopStreams();
    SleepMs(100);
    float start = 0, stop = 0;
    // A result other than 0 is a refusal: the focus goes to the box and the dialog stays open.
    if (ParseFloatInRange(start_->GetValue().utf8_string(), 5, 90000, &start) != 0) {
        start_->SetFocus();
        return false;
    }
    if (ParseFloatInRange(stop_->GetValue().utf8_string(), 5, 90000, &stop) != 0) {
        stop_->SetFocus();
        return false;
    }
    const int rate = SampleRateFromIndex(f.rateIndex);
    // The divisor 2.1 keeps the stop frequency a little below half the sample rate. At 48000 the
    // limit is about 22857 Hz, so 20000 passes and 23000 is refused.
    if (stop > rate / 2.1f) {
        ShowMessage("Stop frequency must be lower than samplerate/2.1", MessageKind::Warning);
        return false;
    }
    TarviSettings& s = *GetTarviSettings();
    // The checks are finished by this point, so a refusal leaves the live settings untouched and
    // no half-changed set is stored. Milliseconds go back to seconds here, 200 becoming 0.2.
    s.SampleRate = rate;
    s.TarviStartFr = start;
    s.TarviStopFr = stop;
    s.ResponseChannel = f.responseChannel;
    s.TarviIntraPause = f.pauseMs / 1000;
    s.TarviIntgTime = f.integrationMs / 1000;
    s.TarviTransientTime = f.transientMs / 1000;
    s.TarviGenLevel = f.levelDb;
    s.TarviIOdelay = f.delayMs / 1000;
    s.TarviResolution = ResolutionFromStepIndex(f.stepIndex);
    s.NumChannels = f.mode == 1 ? 2 : 1;
    s.testToneFrequency = f.testFrequency;
    s.AutoOvr = f.autoOverlay ? 1 : 0;
    SetMuteGenSwitchOff(f.mute ? 1 : 0);
    fields_ = f;
    return true;
}

void CTarviSetup::OnCancel(wxCommandEvent&) {
    StopStreams();
    SleepMs(100);
    EndModal(wxID_CANCEL);
}

void CTarviSetup::OnClose(wxCloseEvent&) {
    // This handler takes the place of the toolkit's own close handling, so it has to end the modal
    // loop itself.
    StopStreams();
    SleepMs(100);
    EndModal(wxID_CANCEL);
}

// The defaults of everything but the mode and the mute flag; nothing is stored until OK.
void CTarviSetup::OnDefault(wxCommandEvent&) {
    StopStreams();
    SleepMs(100);
    // Setting the toggle from code sends no event, so OnGenerate does not run and the label must
    // be put back by hand.
    generate_->SetValue(false);
    generate_->SetLabel("Generate");
    // FieldsOf takes the mode from the defaults and the mute flag from the stored flags; both are
    // then overwritten with what the controls show, which keeps the user's unsaved choice.
    Fields f = FieldsOf(*GetDefaultTarviSettings(), *GetTarviFlags());
    f.mode = mode_->GetSelection();
    f.mute = mute_->GetValue();
    FillFrom(f);
    const TarviSettings& d = *GetDefaultTarviSettings();
    // This must follow FillFrom, which has just put the live frequencies into these boxes.
    start_->SetValue(wxString::Format("%.2f", d.TarviStartFr));
    stop_->SetValue(wxString::Format("%.2f", d.TarviStopFr));
}

// Reads the controls again through Exchange, so the tone follows what is on screen and not the
// stored settings. It leaves open streams alone; OnGenerate and StepLevel close the output before
// calling it.
bool CTarviSetup::StartTestTone() {
    Fields f = fields_;
    if (!Exchange(f))
        return false;
    fields_ = f;
    const int fs = SampleRateFromIndex(f.rateIndex);
    // The edit already limits the frequency to 20000, so this matters for rates below 40000. At
    // 32000, for example, half the rate is 16000 and a tone of 18000 is refused.
    if (f.testFrequency > fs / 2) {
        ShowMessage("Error:Test frequency larger than fs/2!", MessageKind::Error);
        generate_->SetValue(false);
        generate_->SetLabel("Generate");
        return false;
    }
    // Default later restores the last test frequency played.
    GetDefaultTarviSettings()->testToneFrequency = f.testFrequency;
    // Converts dB to a linear amplitude: 0 gives 1, -20 gives 0.1 and -6 about 0.5. Because of the
    // absolute value the result cannot exceed 1.
    const float amplitude = std::pow(10.0f, -std::fabs(f.levelDb) / 20);
    // The length is passed by address, and the loop plays the number of samples that GenerateSine
    // leaves in it.
    int loopLength = kTarviBufferLength;
    GenerateSine(f.testFrequency, amplitude, &loopLength, GetExcitationBuffer(), fs, kTarviBufferLength);
    return SoundPlayLoop(2, 2, GetExcitationBuffer(), loopLength, fs) == 1;
}

void CTarviSetup::OnGenerate(wxCommandEvent&) {
    // The toggle has already changed when the event arrives, so true means the user has just asked
    // for the tone. Each failure below must release the button again.
    if (generate_->GetValue()) {
        Fields f = fields_;
        if (!Exchange(f)) {
            generate_->SetValue(false);
            return;
        }
        fields_ = f;
        StopStreams();
        SleepMs(150);
        const int fs = SampleRateFromIndex(f.rateIndex);
        // The buffer size depends on the rate and is set while the streams are closed, before the
        // tone opens the output.
        SetBufferSizeForRate(fs);
        if (!StartTestTone()) {
            generate_->SetValue(false);
            generate_->SetLabel("Generate");
            return;
        }
        SleepMs(50);
        // The monitor starts after the tone and posts its messages to this window, which must
        // therefore close the input before it goes away.
        SoundStartLevelMonitor(2, fs, this);
        meter_->ResetPeakHold();
        generate_->SetLabel("Stop");
    } else {
        StopTestTone();
    }
}

void CTarviSetup::StopTestTone() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    SleepMs(100);
    // With the input closed no more peak messages arrive, so the bars are brought down by hand to
    // a negligible level.
    meter_->SetLevels(1e-12f, 1e-12f);
    generate_->SetLabel("Generate");
}

// Up raises the level by 1 dB to at most 0, down lowers it to at least -50; a playing tone
// restarts at the new level.
void CTarviSetup::OnLevelSpin(wxSpinEvent& event) {
    // The veto keeps the button's position where it is, so it does not run into the end of its
    // range; the direction is taken from the event type instead.
    event.Veto();
    StepLevel(event.GetEventType() == wxEVT_SPIN_UP);
}

// The step starts from the level typed in the edit. Up from -0.4 would be 0.6 and is held at 0;
// down from -49.5 would be -50.5 and is held at -50. A refused edit elsewhere in the dialog also
// stops the step.
void CTarviSetup::StepLevel(bool up) {
    Fields f = fields_;
    if (!Exchange(f))
        return;
    fields_ = f;
    const float level = up ? std::min(f.levelDb + 1, 0.0f) : std::max(f.levelDb - 1, -50.0f);
    fields_.levelDb = level;
    // The edit must show the new level before the restart, because StartTestTone reads it back
    // from there.
    level_->ChangeValue(Number(level));
    // Just the output is restarted; the input stays open, so the meter goes on running through the
    // change.
    if (SoundIsOutputOpen()) {
        SoundCloseOutputIfOpen();
        StartTestTone();
    }
}

void CTarviSetup::OnEngineMessage(wxThreadEvent& event) {
    // The event carries the kind of message, and the peaks themselves are fetched from the sound
    // layer.
    if (event.GetInt() == WM_SOUND_PEAKS)
        meter_->SetLevels(SoundGetLeftPeak(), SoundGetRightPeak());
}

}  // namespace tarvi
