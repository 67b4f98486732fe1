// ir/SigRecDlg.cpp — the signal generation and recording dialog.
#include "ir/SigRecDlg.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "audio/PeakMeter.h"
#include "audio/SetupDialogs.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "core/SampleBuffers.h"
#include "dsp/SignalGenerator.h"
#include "ir/PirView.h"
#include "platform/UserMessages.h"
#include "ui/GraphHostDialog.h"
#include "ui/GraphImage.h"
#include "ui/OkButton.h"

namespace {

constexpr int kSampleRateCount = 10;
// Must equal the number of texts in the length choice ("16k" to "512k"), since LengthIndex limits
// the selection to 0..5 with it.
constexpr int kLengthCount = 6;
// Lower bound for the levels passed on by OnPeakLevels, so silence never arrives there as 0. 1e-5
// lies 100 dB below 1.0.
constexpr float kPeakFloor = 1e-5f;

wxArrayString Texts(std::initializer_list<const char*> items) {
    wxArrayString texts;
    for (const char* text : items) texts.Add(text);
    return texts;
}

wxArrayString SampleRateTexts() {
    wxArrayString texts;
    for (int i = 0; i < kSampleRateCount; ++i) texts.Add(wxString::Format("%d", GetSampleRateByIndex(i)));
    return texts;
}

// Offers the powers of two from 16384 up to and including the generator's limit: 16384, 32768,
// 65536 and so on. They are suggestions only, as the combo box also takes typed text.
wxArrayString RepetitionTexts() {
    wxArrayString texts;
    for (int length = 16384; length <= kSigRecMaxGeneratorLength; length *= 2) texts.Add(wxString::Format("%d", length));
    return texts;
}

// Also turns the -1 that wx reports for "nothing selected" into the low end when low is 0.
int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// The steady clock does not jump when the system time is set, so differences between two calls are
// true elapsed times. The absolute value has no meaning of its own.
double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int LengthIndex(int length) { return Clamp(GetPirLengthIndex(length), 0, kLengthCount - 1); }

void AddRow(wxSizer* sizer, wxWindow* parent, const char* label, wxWindow* control, wxWindow* extra = nullptr) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    row->Add(control, 0, wxALL, 3);
    if (extra) row->Add(extra, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    sizer->Add(row, 0, wxEXPAND);
}

// The first refusal among the checks, shown at its edit.
bool Refuse(bool showRefusal, wxTextCtrl* edit, const EditCheck& check) {
    // True means refused, so callers chain the checks with || and stop at the first failure: the
    // user sees one message, not one for each bad edit. With showRefusal false the answer is the
    // same but nothing is shown.
    if (check.ok) return false;
    if (showRefusal) {
        ShowMessage(check.message, MessageKind::Warning);
        edit->SetFocus();
        edit->SelectAll();
    }
    return true;
}

}  // namespace

// Both arguments may be null: without a parent the view's frame is used, and without a view the
// dialog has no owner and a finished record is not passed on. The recorder works in the shared
// record and analysis buffers given here.
CSigRecDlg::CSigRecDlg(CPirView* view, wxWindow* parent)
    : wxDialog(parent ? parent : (view ? view->GetFrame() : nullptr), IDD_SIGREC, "Signal Generation and Recording"),
      view_(view),
      recorder_(GetLeftRecordBuffer(), GetRightRecordBuffer(), GetAnalysisWindowBuffer()) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    // Recording.
    auto* recBox = new wxStaticBoxSizer(wxVERTICAL, this, "Signal recording");
    // Controls inside a static box are made children of the box window, not of the dialog, as wx
    // recommends for wxStaticBoxSizer. The event bindings on the dialog still work because command
    // events travel up through the parents.
    wxWindow* rb = recBox->GetStaticBox();
    inputChannel_ = new wxChoice(rb, IDC_SR_INPUT_CHANNEL, wxDefaultPosition, wxDefaultSize, Texts({"Left", "Right"}));
    AddRow(recBox, rb, "Input channel", inputChannel_);
    rate_ = new wxChoice(rb, IDC_SR_RATE, wxDefaultPosition, wxDefaultSize, SampleRateTexts());
    AddRow(recBox, rb, "Sampling rate (Hz)", rate_);
    // The selected index goes straight to GetPirLengthByIndex, so these texts must keep the order
    // of its table.
    length_ = new wxChoice(rb, IDC_SR_LENGTH, wxDefaultPosition, wxDefaultSize,
                           Texts({"16k", "32k", "64k", "128k", "256k", "512k"}));
    AddRow(recBox, rb, "Length (samples)", length_);
    timeConstant_ = new wxStaticText(rb, IDC_SR_TIME_CONSTANT, "", wxDefaultPosition, wxSize(110, -1));
    AddRow(recBox, rb, "Time constant:", timeConstant_);
    invert_ = new wxCheckBox(rb, IDC_SR_INVERT, "Invert Phase of input channel");
    recBox->Add(invert_, 0, wxALL, 3);
    averages_ = new wxTextCtrl(rb, IDC_SR_AVERAGES, "1");
    AddRow(recBox, rb, "Number of averages", averages_);
    waitForTrigger_ = new wxCheckBox(rb, IDC_SR_WAIT_FOR_TRIGGER, "Wait for trigger");
    recBox->Add(waitForTrigger_, 0, wxALL, 3);
    triggerChannel_ = new wxChoice(rb, IDC_SR_TRIGGER_CHANNEL, wxDefaultPosition, wxDefaultSize, Texts({"Left", "Right"}));
    AddRow(recBox, rb, "Trigger channel", triggerChannel_);
    slope_ = new wxChoice(rb, IDC_SR_TRIGGER_SLOPE, wxDefaultPosition, wxDefaultSize, Texts({"Plus", "Minus"}));
    AddRow(recBox, rb, "Trigger slope", slope_);
    triggerValue_ = new wxTextCtrl(rb, IDC_SR_TRIGGER_VALUE, "");
    AddRow(recBox, rb, "Trigger value / full scale", triggerValue_);
    preDelay_ = new wxTextCtrl(rb, IDC_SR_PREDELAY, "");
    AddRow(recBox, rb, "Predelay (samples)", preDelay_);
    waitTime_ = new wxTextCtrl(rb, IDC_SR_WAIT_TIME, "");
    AddRow(recBox, rb, "Time waiting trigger (s)", waitTime_);
    closeAfter_ = new wxCheckBox(rb, IDC_SR_CLOSE_AFTER, "Close after recording");
    recBox->Add(closeAfter_, 0, wxALL, 3);
    columns->Add(recBox, 1, wxEXPAND | wxALL, 5);

    // Generator.
    auto* genBox = new wxStaticBoxSizer(wxVERTICAL, this, "Generator");
    wxWindow* gb = genBox->GetStaticBox();
    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new group which the next two buttons join, so choosing one of the three
    // clears the others.
    continuous_ = new wxRadioButton(gb, IDC_SR_CONTINUOUS, "Continuous", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    pulse_ = new wxRadioButton(gb, IDC_SR_PULSE, "Pulse");
    burst_ = new wxRadioButton(gb, IDC_SR_BURST, "Sine Burst");
    for (wxWindow* w : {static_cast<wxWindow*>(continuous_), static_cast<wxWindow*>(pulse_), static_cast<wxWindow*>(burst_)})
        kinds->Add(w, 0, wxALL, 3);
    genBox->Add(kinds);
    // The index of an entry is what gets stored as SpectrumGenType. An added entry also needs the
    // limit 11 raised wherever the selection is clamped, or it would be stored and shown as the
    // one before it.
    signalType_ = new wxChoice(gb, IDC_SR_SIGNAL_TYPE, wxDefaultPosition, wxDefaultSize,
                               Texts({"None", "White noise", "Pink noise", "PN white", "PN pink", "PN speech", "Sine",
                                      "Two Sine", "Multitone", "Square", "Triangle", "Jitter test"}));
    auto* setup = new wxButton(gb, IDC_SR_SETUP, "Set");
    AddRow(genBox, gb, "Signal", signalType_, setup);
    info_ = new wxStaticText(gb, IDC_SR_INFO, "", wxDefaultPosition, wxSize(160, 36));
    genBox->Add(info_, 0, wxALL, 3);
    pulseWidth_ = new wxTextCtrl(gb, IDC_SR_PULSE_WIDTH, "");
    AddRow(genBox, gb, "Width", pulseWidth_);
    burstShape_ = new wxChoice(gb, IDC_SR_BURST_SHAPE, wxDefaultPosition, wxDefaultSize,
                               Texts({"Uniform", "Triangle win", "Gauss win", "Blackman win"}));
    AddRow(genBox, gb, "Window", burstShape_);
    burstFrequency_ = new wxTextCtrl(gb, IDC_SR_BURST_FREQUENCY, "");
    AddRow(genBox, gb, "Frequency (Hz)", burstFrequency_);
    periods_ = new wxTextCtrl(gb, IDC_SR_PERIODS, "");
    auto* periodsSpin = new wxSpinButton(gb, IDC_SR_PERIODS_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    AddRow(genBox, gb, "Periods", periods_, periodsSpin);
    addHalf_ = new wxCheckBox(gb, IDC_SR_ADD_HALF, "Add half sine period");
    genBox->Add(addHalf_, 0, wxALL, 3);
    level_ = new wxTextCtrl(gb, IDC_SR_LEVEL, "");
    auto* levelSpin = new wxSpinButton(gb, IDC_SR_LEVEL_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    AddRow(genBox, gb, "Level (dBFS)", level_, levelSpin);
    repetition_ = new wxComboBox(gb, IDC_SR_REPETITION, "", wxDefaultPosition, wxDefaultSize, RepetitionTexts());
    AddRow(genBox, gb, "Repetition\n(samples)", repetition_);
    invertOutput_ = new wxCheckBox(gb, IDC_SR_INVERT_OUTPUT, "Invert output signal");
    genBox->Add(invertOutput_, 0, wxALL, 3);
    triggerRight_ = new wxCheckBox(gb, IDC_SR_TRIGGER_RIGHT, "Generate trigger on right ch.");
    genBox->Add(triggerRight_, 0, wxALL, 3);
    link_ = new wxCheckBox(gb, IDC_SR_LINK, "Link");
    genBox->Add(link_, 0, wxALL, 3);
    columns->Add(genBox, 1, wxEXPAND | wxALL, 5);
    top->Add(columns, 0, wxEXPAND);

    meter_ = new CPeakMeter(this, IDC_SR_PEAK_METER, wxDefaultPosition, wxSize(320, 30));
    meter_->SetLabel("Peak");
    top->Add(meter_, 0, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    record_ = new wxToggleButton(this, IDC_SR_RECORD, "&Record");
    generate_ = new wxToggleButton(this, IDC_SR_GENERATE, "&Generate");
    auto* defaults = new wxButton(this, IDC_SR_DEFAULT, "&Default");
    auto* ok = NewOkButton(this);
    for (wxWindow* w : std::initializer_list<wxWindow*>{record_, generate_, defaults, ok}) buttons->Add(w, 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(top);

    const wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'P', kCmdCopyDialogWindow},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'P', kCmdSaveDialogWindow},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopyImage(); }, kCmdCopyDialogWindow);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopyAndSaveImage(); }, kCmdSaveDialogWindow);

    Bind(wxEVT_TOGGLEBUTTON, &CSigRecDlg::OnRecord, this, IDC_SR_RECORD);
    Bind(wxEVT_TOGGLEBUTTON, &CSigRecDlg::OnGenerate, this, IDC_SR_GENERATE);
    Bind(wxEVT_BUTTON, &CSigRecDlg::OnDefault, this, IDC_SR_DEFAULT);
    Bind(wxEVT_BUTTON, &CSigRecDlg::OnGeneratorSetup, this, IDC_SR_SETUP);
    Bind(wxEVT_BUTTON, &CSigRecDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSigRecDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CSigRecDlg::OnClose, this);
    Bind(wxEVT_CHOICE, &CSigRecDlg::OnSelectLength, this, IDC_SR_LENGTH);
    Bind(wxEVT_CHOICE, &CSigRecDlg::OnSelectRate, this, IDC_SR_RATE);
    Bind(wxEVT_CHOICE, &CSigRecDlg::OnSelectSignalType, this, IDC_SR_SIGNAL_TYPE);
    // The veto stops the spin button from moving its own position, so it never runs into an end of
    // its range. The number lives only in the text edit, which the handler steps. Up is passed as
    // -1 and down as 1.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnPeriodsSpin(-1); e.Veto(); }, IDC_SR_PERIODS_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnPeriodsSpin(1); e.Veto(); }, IDC_SR_PERIODS_SPIN);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnLevelSpin(-1); e.Veto(); }, IDC_SR_LEVEL_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnLevelSpin(1); e.Veto(); }, IDC_SR_LEVEL_SPIN);
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnBlockReady(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevels(); });
    // A server gone under a recording ends it as releasing Record does: the records completed
    // are kept. Samples lost spoil the record they fell in: the recording ends with none.
    Bind(wxEVT_SOUND_SERVER_LOST, [this](wxThreadEvent&) {
        StopOnServerLost([this] {
            // OnRecord reads the button to tell a press from a release, so the button must be up
            // before the call. SetValue sends no event, hence the direct call.
            record_->SetValue(false);
            wxCommandEvent release(wxEVT_TOGGLEBUTTON, record_->GetId());
            OnRecord(release);
            // OnRecord lifts Generate only for a linked generator; here it is lifted in any case.
            generate_->SetValue(false);
        });
    });
    Bind(wxEVT_SOUND_OVERRUN, [this](wxThreadEvent&) {
        StopOnSamplesLost(recording_, [this] {
            // FinishRecording is bypassed on purpose of the result: neither the recorder's Finish
            // nor the view's SetDocumentRecord runs, so the view keeps the record it had.
            SoundCloseInputIfOpen();
            recording_ = false;
            record_->SetValue(false);
            generate_->SetValue(false);
            EnableRecordingControls(true);
        });
    });

    // Must come last, since it writes into the controls created above.
    InitControls();
}

CSigRecDlg::~CSigRecDlg() {
    // The engine writes into this dialog's rings while it records for it.
    if (recording_) SoundCloseInputIfOpen();
    // Not tied to recording_: the engine was handed this window when a recording started, and that
    // recording may have ended long before the dialog goes.
    SoundUnregisterWindow(this);
}

void CSigRecDlg::InitControls() {
    // The recording column works on this copy, and the shared record is written only in OnOk. The
    // generator column has no such copy: its handlers change the record behind
    // GetTranGeneratorSettings directly, so those changes remain after Cancel.
    recorder_.Settings = *GetPirMeasurementSettings();
    SetRecordingControls(recorder_.Settings);
    // These two are set here and not in SetRecordingControls because OnDefault calls that method
    // too and must leave them alone.
    waitForTrigger_->SetValue(recorder_.Settings.TriggeredAcq != 0);
    waitTime_->ChangeValue(NumberEditText(recorder_.Settings.TriggerWaitTime));
    SetGeneratorControls(*GetTranGeneratorSettings());
    record_->SetValue(false);
    meter_->Setup(0, 90, 0);
    UpdateInfoText();
}

void CSigRecDlg::SetRecordingControls(const PirMeasurementSettings& s) {
    // A stored length or rate whose index falls outside the list is shown as the nearest end of
    // it. Reading the controls later then stores that shown entry.
    length_->SetSelection(LengthIndex(s.TrAcqLen));
    rate_->SetSelection(Clamp(GetSampleRateIndex(s.SampleRate), 0, kSampleRateCount - 1));
    inputChannel_->SetSelection(s.InputChannel == 0 ? 0 : 1);
    invert_->SetValue(s.InvertPhase != 0);
    averages_->ChangeValue(wxString::Format("%d", s.NumAverages));
    triggerChannel_->SetSelection(s.TriggerChannel == 0 ? 0 : 1);
    slope_->SetSelection(s.TriggerSlope == 0 ? 0 : 1);
    triggerValue_->ChangeValue(NumberEditText(s.TriggerValFS));
    preDelay_->ChangeValue(wxString::Format("%d", s.TriggerPreDelaySamples));
    closeAfter_->SetValue(s.CloseOnRecording != 0);
    ShowTimeConstant();
}

void CSigRecDlg::SetGeneratorControls(const GeneratorSettings& g) {
    // Continuous is the fallback for a kind that is neither pulse nor burst, so exactly one button
    // is on whatever the record holds.
    continuous_->SetValue(g.GenKind != kSigRecPulse && g.GenKind != kSigRecBurst);
    pulse_->SetValue(g.GenKind == kSigRecPulse);
    burst_->SetValue(g.GenKind == kSigRecBurst);
    signalType_->SetSelection(Clamp(g.SpectrumGenType, 0, 11));
    pulseWidth_->ChangeValue(wxString::Format("%d", g.PulseSamples));
    burstShape_->SetSelection(Clamp(g.BurstShape, 0, 3));
    burstFrequency_->ChangeValue(NumberEditText(g.BurstSineFr));
    periods_->ChangeValue(wxString::Format("%d", g.BurstCycles));
    addHalf_->SetValue(g.AddHalfSine != 0);
    level_->ChangeValue(NumberEditText(g.PulseLevel));
    repetition_->ChangeValue(wxString::Format("%d", g.TotalLength));
    invertOutput_->SetValue(g.InvertPulse != 0);
    triggerRight_->SetValue(g.TriggerInRightCh != 0);
    link_->SetValue(g.LinkGenAndRec != 0);
}

// Numbers are first read into locals and stored only after all four checks pass, so a refusal
// leaves recorder_.Settings as it was. OnRecord and OnOk both rely on this to stop before anything
// has changed.
bool CSigRecDlg::ReadRecordingControls(bool showRefusal) {
    PirMeasurementSettings& s = recorder_.Settings;
    int averages = s.NumAverages, preDelay = s.TriggerPreDelaySamples;
    float triggerValue = s.TriggerValFS, waitTime = s.TriggerWaitTime;
    if (Refuse(showRefusal, averages_,
               CheckIntegerEdit(averages_->GetValue().ToStdString(), kMinExtAverages, kMaxExtAverages, averages)) ||
        Refuse(showRefusal, triggerValue_,
               CheckNumberEdit(triggerValue_->GetValue().ToStdString(), kMinTriggerValue, kMaxTriggerValue,
                               triggerValue)) ||
        Refuse(showRefusal, preDelay_,
               CheckIntegerEdit(preDelay_->GetValue().ToStdString(), kMinPreDelay, kMaxPreDelay, preDelay)) ||
        Refuse(showRefusal, waitTime_,
               CheckNumberEdit(waitTime_->GetValue().ToStdString(), kMinTriggerWait, kMaxTriggerWait, waitTime)))
        return false;
    s.InputChannel = inputChannel_->GetSelection() == 1 ? 1 : 0;
    s.SampleRate = GetSampleRateByIndex(rate_->GetSelection());
    s.TrAcqLen = GetPirLengthByIndex(length_->GetSelection());
    s.InvertPhase = invert_->GetValue() ? 1 : 0;
    s.NumAverages = averages;
    s.TriggeredAcq = waitForTrigger_->GetValue() ? 1 : 0;
    s.TriggerChannel = triggerChannel_->GetSelection() == 1 ? 1 : 0;
    s.TriggerSlope = slope_->GetSelection() == 1 ? 1 : 0;
    s.TriggerValFS = triggerValue;
    s.TriggerPreDelaySamples = preDelay;
    s.TriggerWaitTime = waitTime;
    s.CloseOnRecording = closeAfter_->GetValue() ? 1 : 0;
    return true;
}

// Works like ReadRecordingControls, but the target is the shared generator record. The four number
// checks come before ReadSigRecGenerator, so a refused edit leaves that record unchanged.
bool CSigRecDlg::ReadGeneratorControls(bool showRefusal) {
    GeneratorSettings& g = *GetTranGeneratorSettings();
    int width = g.PulseSamples, periods = g.BurstCycles;
    float frequency = g.BurstSineFr, level = g.PulseLevel;
    if (Refuse(showRefusal, pulseWidth_,
               CheckIntegerEdit(pulseWidth_->GetValue().ToStdString(), kMinPulseWidth, kMaxPulseWidth, width)) ||
        Refuse(showRefusal, burstFrequency_,
               CheckNumberEdit(burstFrequency_->GetValue().ToStdString(), kMinBurstFrequency, kMaxBurstFrequency,
                               frequency)) ||
        Refuse(showRefusal, periods_, CheckIntegerEdit(periods_->GetValue().ToStdString(), 0, kMaxBurstPeriods, periods)) ||
        Refuse(showRefusal, level_,
               CheckNumberEdit(level_->GetValue().ToStdString(), kMinSigRecLevel, kMaxSigRecLevel, level)))
        return false;
    SigRecGeneratorControls c;
    c.kind = pulse_->GetValue() ? kSigRecPulse : burst_->GetValue() ? kSigRecBurst : kSigRecContinuous;
    c.signalType = Clamp(signalType_->GetSelection(), 0, 11);
    // Rate and record length come from the recording column: the generator has no controls of its
    // own for them, so changing them there also affects what is generated.
    c.sampleRate = GetSampleRateByIndex(rate_->GetSelection());
    c.recordLength = GetPirLengthByIndex(length_->GetSelection());
    c.burstShape = Clamp(burstShape_->GetSelection(), 0, 3);
    c.periods = periods;
    c.addHalfPeriod = addHalf_->GetValue() ? 1 : 0;
    c.burstFrequency = frequency;
    c.level = level;
    c.pulseWidth = width;
    c.invert = invertOutput_->GetValue() ? 1 : 0;
    c.triggerInRight = triggerRight_->GetValue() ? 1 : 0;
    c.link = link_->GetValue() ? 1 : 0;
    // Passed on as text and not checked here, because the combo box accepts free typing. The
    // length that results is read back from TotalLength and shown below.
    c.repetition = repetition_->GetValue().ToStdString();
    ReadSigRecGenerator(g, c);
    // The edits show what the generator will play.
    pulseWidth_->ChangeValue(wxString::Format("%d", g.PulseSamples));
    repetition_->ChangeValue(wxString::Format("%d", g.TotalLength));
    return true;
}

// Locks what must stay put while recording. Link and "Close after recording" are read again when
// the recording ends, so a change midway would alter how it ends. The number edits stay open: what
// is typed there is not read until the next Record or OK.
void CSigRecDlg::EnableRecordingControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{length_, rate_, inputChannel_, invert_, triggerChannel_, slope_,
                                                        closeAfter_, link_})
        w->Enable(enable);
}

void CSigRecDlg::UpdateInfoText() { info_->SetLabel(SigRecInfoText(*GetTranGeneratorSettings())); }

void CSigRecDlg::ShowTimeConstant() {
    timeConstant_->SetLabel(
        SigRecTimeText(GetPirLengthByIndex(length_->GetSelection()), GetSampleRateByIndex(rate_->GetSelection())));
}

// Reading the controls comes first because GenerateSignal works from the record they are stored
// in. False covers both a refused edit and a generator that did not start; callers then lift the
// Generate button.
bool CSigRecDlg::StartGenerator() {
    if (!ReadGeneratorControls(true)) return false;
    GeneratorSettings* g = GetTranGeneratorSettings();
    return GenerateSignal(g, GetGeneratorWorkBuffer(), SigRecGeneratorType(*g), g->TriggerInRightCh) != 0;
}

void CSigRecDlg::OnGenerate(wxCommandEvent&) {
    // The toggle has already changed when its event arrives, so an unpressed button here means the
    // user has just released it.
    if (!generate_->GetValue()) {
        SoundCloseOutputIfOpen();
        return;
    }
    // The output can be open although the button was up. It is closed first and given 50 ms before
    // the new signal is started.
    if (SoundIsOutputOpen()) {
        SoundCloseOutput();
        wxMilliSleep(50);
    }
    if (!StartGenerator()) generate_->SetValue(false);
}

void CSigRecDlg::OnRecord(wxCommandEvent&) {
    if (!record_->GetValue()) {
        // Releasing Record early keeps what is done: after three completed records,
        // FinishRecording(3) delivers a result from those. With none completed, the input is just
        // closed and the view is not touched.
        if (recording_ && recorder_.RecordsCompleted() > 0) {
            FinishRecording(recorder_.RecordsCompleted());
        } else {
            SoundCloseInputIfOpen();
            recording_ = false;
            // Without a result FinishRecording does not run, so a linked generator has to be
            // stopped here.
            if (link_->GetValue() && SoundIsOutputOpen()) {
                SoundCloseOutput();
                generate_->SetValue(false);
            }
        }
        EnableRecordingControls(true);
        return;
    }
    if (SoundIsInputOpen()) {
        SoundCloseInputIfOpen();
        wxMilliSleep(60);
    }
    if (!ReadRecordingControls(true)) {
        record_->SetValue(false);
        return;
    }
    const DeviceSettings& device = *GetDeviceSettings();
    // The recorder is prepared before the engine starts, so its settings and start time are in
    // place when the first block is reported.
    recorder_.Start(device, SecondsNow());
    meter_->ResetPeakHold();
    const PirMeasurementSettings& s = recorder_.Settings;
    // Both channels are recorded whichever input channel is selected. The engine gets the
    // addresses of the dialog's own rings, so the input must be closed before the dialog is
    // destroyed. Only a return of 1 counts as started.
    if (SoundStartRingRecording(2, s.SampleRate, device.PcmFormat, this, &leftRing_, &rightRing_, s.InvertPhase) != 1) {
        // The engine has said why.
        record_->SetValue(false);
        return;
    }
    recording_ = true;
    EnableRecordingControls(false);
    // An output that is already playing is left as it is. If the linked generator fails to start,
    // only its button is lifted and the recording goes on.
    if (link_->GetValue() && !SoundIsOutputOpen()) {
        generate_->SetValue(true);
        if (!StartGenerator()) generate_->SetValue(false);
    }
}

// The meter shows the newest block; the record keeps the largest peak of every block, also of
// a pulse whose block was followed by others before its message came.
void CSigRecDlg::OnPeakLevels() {
    float heldLeft = SoundGetHeldLeftPeak(), heldRight = SoundGetHeldRightPeak();
    recorder_.RaisePeaks(heldLeft, heldRight, kPeakFloor);
    meter_->SetLevels(std::max(SoundGetLeftPeak(), kPeakFloor), std::max(SoundGetRightPeak(), kPeakFloor));
}

void CSigRecDlg::OnBlockReady() {
    if (!recording_) return;  // a late message of a recording already closed
    float heldLeft = SoundGetHeldLeftPeak(), heldRight = SoundGetHeldRightPeak();
    // The floor here is far lower than in OnPeakLevels: 1e-12 lies 240 dB below 1.0, so it does
    // little more than keep zero out.
    recorder_.RaisePeaks(heldLeft, heldRight, 1e-12f);
    meter_->SetLevels(std::max(SoundGetLeftPeak(), 1e-12f), std::max(SoundGetRightPeak(), 1e-12f));
    const TransientBlockOutcome outcome = recorder_.OnBlock(leftRing_, rightRing_, SecondsNow());
    // The test asks whether a finish was reported, not how many records it holds, so a finish with
    // a count of 0 also ends the recording. Otherwise the recorder simply waits for the next
    // block.
    if (outcome.finish) FinishRecording(*outcome.finish);
}

// Common end for a recording that ran to its finish and for one released early with records
// completed. The input is closed before the recorder computes its result, and with recording_
// cleared, block messages still queued are dropped by OnBlockReady.
void CSigRecDlg::FinishRecording(int count) {
    SoundCloseInputIfOpen();
    recording_ = false;
    recorder_.Finish(count, *GetDeviceSettings());
    record_->SetValue(false);
    EnableRecordingControls(true);
    // Counts finished recordings, including those made without a view to receive them.
    ++deliveries_;
    if (view_)
        view_->SetDocumentRecord(recorder_.Header(), recorder_.Result(), recorder_.MaxLeftPeak(),
                                 recorder_.MaxRightPeak());
    if (closeAfter_->GetValue()) {
        SoundCloseOutputIfOpen();
        // OK is queued, not called, so that the handler now running can return before the dialog
        // ends; OnRecord still enables controls after this call. wxQueueEvent takes ownership of
        // the event, which is why it is allocated and not deleted here. OnOk may still refuse an
        // edit and keep the dialog open.
        auto* ok = new wxCommandEvent(wxEVT_BUTTON, wxID_OK);
        ok->SetEventObject(this);
        wxQueueEvent(this, ok);
    } else if (link_->GetValue() && SoundIsOutputOpen()) {
        SoundCloseOutput();
        generate_->SetValue(false);
    }
}

// The defaults go into the dialog's copy, so Cancel still discards them. Fields are copied one by
// one because the record holds others that must survive, and the generator column is not reset.
void CSigRecDlg::OnDefault(wxCommandEvent&) {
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
    s.NumAverages = d.NumAverages;
    s.TriggerValFS = d.TriggerValFS;
    SetRecordingControls(s);  // "Wait for trigger" and the wait time keep what they show
}

void CSigRecDlg::OnSelectLength(wxCommandEvent&) { ShowTimeConstant(); }

void CSigRecDlg::OnSelectRate(wxCommandEvent&) { ShowTimeConstant(); }

void CSigRecDlg::OnSelectSignalType(wxCommandEvent&) {
    // Stored at once because UpdateInfoText describes the record, not the control; the other way
    // round the text would show the previous signal.
    GetTranGeneratorSettings()->SpectrumGenType = Clamp(signalType_->GetSelection(), 0, 11);
    UpdateInfoText();
}

void CSigRecDlg::OnGeneratorSetup(wxCommandEvent&) {
    GeneratorSettings* g = GetTranGeneratorSettings();
    if (!OpenGeneratorSetup(this, g)) return;
    // The setup works on the same record and may have changed the signal type, so the choice is
    // brought back in line with it.
    signalType_->SetSelection(Clamp(g->SpectrumGenType, 0, 11));
    UpdateInfoText();
}

void CSigRecDlg::OnPeriodsSpin(int delta) {
    long periods = 0;
    // Text that is not a whole number is replaced by the stored count before stepping. The result
    // is only shown; it reaches the record when the generator controls are next read.
    if (!periods_->GetValue().ToLong(&periods)) periods = GetTranGeneratorSettings()->BurstCycles;
    periods_->ChangeValue(wxString::Format("%d", SigRecPeriodsStep(int(periods), delta)));
}

void CSigRecDlg::OnLevelSpin(int delta) {
    double level = 0;
    // ToCDouble expects a decimal point whatever the user's locale is. Unreadable text falls back
    // to the stored level.
    if (!level_->GetValue().ToCDouble(&level)) level = GetTranGeneratorSettings()->PulseLevel;
    level_->ChangeValue(NumberEditText(SigRecLevelStep(float(level), delta)));
}

void CSigRecDlg::OnCopyImage() { CopyWindowToClipboard(this); }

void CSigRecDlg::OnCopyAndSaveImage() {
    // Saving works from the clipboard, so it is skipped when the copy failed.
    if (CopyWindowToClipboard(this)) SaveClipboardImage(this);
}

void CSigRecDlg::OnOk(wxCommandEvent&) {
    // Sound is stopped before the edits are checked, so after a refusal the dialog stays open with
    // nothing running. That is why both buttons are lifted and the controls enabled again on that
    // path.
    SoundCloseInputIfOpen();
    recording_ = false;
    SoundCloseOutputIfOpen();
    if (!ReadRecordingControls(true) || !ReadGeneratorControls(true)) {
        record_->SetValue(false);
        generate_->SetValue(false);
        EnableRecordingControls(true);
        return;
    }
    // The measurement record takes back what this dialog edits; its last field stays.
    PirMeasurementSettings& live = *GetPirMeasurementSettings();
    // The whole record is assigned below, which would overwrite this field with the value copied
    // when the dialog opened. It is saved first and put back afterwards.
    const int last = live.LastField;
    live = recorder_.Settings;
    live.LastField = last;
    EndModal(wxID_OK);
}

void CSigRecDlg::OnCancel(wxCommandEvent&) {
    // The dialog's copy of the measurement settings is dropped with it, but records already handed
    // to the view stay there.
    SoundCloseInputIfOpen();
    recording_ = false;
    SoundCloseOutputIfOpen();
    EndModal(wxID_CANCEL);
}

// Closing from the title bar takes the same path as Cancel, so sound is stopped and the modal run
// ends with wxID_CANCEL. The event itself is not used, and the window is not destroyed here, as
// its caller owns it.
void CSigRecDlg::OnClose(wxCloseEvent&) {
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    OnCancel(cancel);
}

bool OpenSignalRecorder(CPirView* view) {
    // The dialog lives on the stack, so its destructor releases the engine as soon as this
    // function returns. The caller gets true only when OK was accepted, also when "Close after
    // recording" triggered it.
    CSigRecDlg dialog(view);
    return dialog.ShowModal() == wxID_OK;
}
