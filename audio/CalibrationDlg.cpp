// audio/CalibrationDlg.cpp — dialog 187 (sound card and microphone calibration).
#include "audio/CalibrationDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SetupDlgControls.h"
#include "audio/SetupDlgModel.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "core/SampleBuffers.h"
#include "dsp/SignalGenerator.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace setupdlg;

namespace {

// Builds the calibration dialog and runs its three jobs: playing a sine for a voltmeter reading,
// estimating the input full scale from that sine, and estimating microphone sensitivity. The
// controls are read into the model before a job starts. The engine then plays or records through
// the host, and its capture message leads to OnCaptureReady, which hands the samples to the model
// and shows the results. The check boxes are the run state: the start and stop halves of a job
// share one handler that branches on its box. Estimates go into the model first, Accept takes them
// over, and OK stores the model through the host.
const char* const kGenerateText = "Generate sine (400 Hz)";
const char* const kEstimateInputText = "Estimate Max Input mV";
const char* const kEstimateMicText = "Estimate Mic. Sensitivity";

// Formats into a fixed buffer, so 1234.567 becomes "1234.57"; snprintf cuts text longer than 63
// characters instead of overrunning. A caller's own format must take exactly one double.
wxString Number(double value, const char* format = "%.2f")
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Finds the label by its id. An id that is missing, or that belongs to another kind of control, is
// silently ignored because the cast gives null.
void SetValueText(wxWindow* dialog, int id, const wxString& value)
{
    if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(id))) text->SetLabel(value);
}

void SetNumber(wxWindow* dialog, int id, double value) { SetValueText(dialog, id, Number(value)); }

// The fixed width and wxST_NO_AUTORESIZE keep the column in place when a longer or shorter number
// is set later, since the dialog is laid out once, in the constructor.
wxStaticText* Value(wxWindow* parent, int id)
{
    return new wxStaticText(parent, id, "", wxDefaultPosition, wxSize(90, -1), wxST_NO_AUTORESIZE);
}

// Connects the dialog to the application core's settings and sound engine. The settings getters
// return copies, so the dialog edits its own model and the core's records stay as they are until
// Store.
class CoreHost : public CalibrationHost {
public:
    DeviceSettings Devices() const override { return *GetDeviceSettings(); }
    CalibrationSettings Calibration() const override { return *GetCalibrationSettings(); }
    // Passes the live records by pointer, unlike the two getters above, so the model writes into
    // them directly.
    void Store(const CalibrationModel& model) override { model.Store(GetDeviceSettings(), GetCalibrationSettings()); }
    int CaptureLength() const override { return kCalibrationCaptureLength; }
    int GenerateSine(float frequency, float amplitude, int sampleRate) override
    {
        // Filled by the global GenerateSine, which needs the leading :: because this member has
        // the same name and would hide it. The capture length is passed along as well, while the
        // loop length comes back through this variable.
        int length = 0;
        ::GenerateSine(frequency, amplitude, &length, GetExcitationBuffer(), sampleRate, kCalibrationCaptureLength);
        return length;
    }
    float* ExcitationBuffer() override { return GetExcitationBuffer(); }
    const float* CaptureBuffer(int channel) override
    {
        // Any channel number other than 1 gives the left buffer.
        return channel == 1 ? GetRightCaptureBuffer() : GetLeftCaptureBuffer();
    }
    // Borrows the left record buffer as scratch space, so a finished measurement overwrites
    // whatever that buffer held.
    float* WorkBuffer() override { return GetLeftRecordBuffer(); }
    bool PlayLoop(const float* samples, int length, int sampleRate) override
    {
        return SoundPlayLoop(2, GetDeviceSettings()->PcmFormat, samples, length, sampleRate) != 0;
    }
    bool StartCapture(int length, int sampleRate, wxWindow* window) override
    {
        return SoundStartCapture(length, 2, sampleRate, 2, window, 0, 0, 0.0) != 0;
    }
    void CloseInput() override
    {
        if (SoundIsInputOpen()) SoundCloseInput();
    }
    void CloseOutput() override { SoundCloseOutputIfOpen(); }
    float LeftPeak() override { return SoundGetLeftPeak(); }
    float RightPeak() override { return SoundGetRightPeak(); }
    int BlockReadyMessage() const override { return WM_SOUND_BLOCK_READY; }
    int PeaksMessage() const override { return WM_SOUND_PEAKS; }
};

}  // namespace

// The host is created on the first call and lives until the program ends, so a dialog may hold a
// reference to it for its whole life.
CalibrationHost& CoreCalibrationHost()
{
    static CoreHost host;
    return host;
}

// Model is declared before host_ and is therefore initialised first, which is why it is built from
// the parameter and not from the member. The controls are created next, then filled from the
// model, and the handlers are bound last.
CCalibrateDlg::CCalibrateDlg(wxWindow* parent, CalibrationHost& host)
    : wxDialog(parent, kDialogId, "Soundcard and Microphone Calibration"),
      Model(host.Devices(), host.Calibration()),
      host_(host)
{
    auto* general = Grid();
    // The order of the entries is the meaning of Model.RateIndex, because the selection index is
    // stored as it is. The same holds for the other choices below, so reordering a list changes
    // what a stored index selects.
    rate_ = MakeChoice(this, ID_RATE, {"44100", "48000"});
    Row(this, general, "Sampling rate (Hz)", rate_);
    level_ = MakeChoice(this, ID_LEVEL, {"-3 dB", "-6 dB", "-9 dB", "-12 dB", "-20 dB"});
    Row(this, general, "Output level", level_);

    // Output.
    auto* output = new wxStaticBoxSizer(wxVERTICAL, this, "Full-scale output");
    wxWindow* ob = output->GetStaticBox();
    generate_ = new wxCheckBox(ob, ID_GENERATE_SINE, kGenerateText);
    output->Add(generate_, 0, wxALL, 4);
    auto* og = Grid();
    voltmeter_ = new wxTextCtrl(ob, ID_VOLTMETER);
    Row(ob, og, "Voltmeter reading (mV)", voltmeter_);
    readingUnits_ = MakeChoice(ob, ID_READING_UNITS, {"mV rms", "mV peak"});
    Row(ob, og, "Units", readingUnits_);
    output->Add(og, 0, wxEXPAND);
    output->Add(new wxButton(ob, ID_ESTIMATE_OUTPUT, "Estimate Peak Output mV"), 0, wxALL, 4);
    auto* ov = Grid();
    Row(ob, ov, "Estimated (mV)", Value(ob, ID_EST_OUTPUT));
    Row(ob, ov, "Current (mV)", Value(ob, ID_CUR_OUTPUT));
    output->Add(ov, 0, wxEXPAND);
    output->Add(new wxButton(ob, ID_ACCEPT_OUTPUT, "Accept"), 0, wxALL, 4);

    // Inputs.
    auto* input = new wxStaticBoxSizer(wxVERTICAL, this, "Full-scale input");
    wxWindow* ib = input->GetStaticBox();
    estimateInput_ = new wxCheckBox(ib, ID_ESTIMATE_INPUT, "Estimate Peak Input mV");
    input->Add(estimateInput_, 0, wxALL, 4);
    auto* ig = Grid();
    // Left is 0 and Right is 1, the numbering CaptureBuffer expects.
    inputChannel_ = MakeChoice(ib, ID_INPUT_CHANNEL, {"Left", "Right"});
    Row(ib, ig, "Input channel", inputChannel_);
    knownInput_ = new wxTextCtrl(ib, ID_KNOWN_INPUT);
    Row(ib, ig, "Known sine voltage (mV)", knownInput_);
    inputUnits_ = MakeChoice(ib, ID_INPUT_UNITS, {"mV rms", "mV peak"});
    Row(ib, ig, "Units", inputUnits_);
    input->Add(ig, 0, wxEXPAND);
    auto* iv = new wxFlexGridSizer(3, wxSize(6, 2));
    iv->Add(new wxStaticText(ib, wxID_ANY, ""));
    iv->Add(new wxStaticText(ib, wxID_ANY, "Estimated"));
    iv->Add(new wxStaticText(ib, wxID_ANY, "Current"));
    const struct { const char* label; int est, cur; } rows[] = {
        {"Left (mV)", ID_EST_LEFT, ID_CUR_LEFT},
        {"Right (mV)", ID_EST_RIGHT, ID_CUR_RIGHT},
        {"L-R difference (dB)", ID_EST_DIFF, ID_CUR_DIFF},
    };
    for (const auto& r : rows) {
        iv->Add(new wxStaticText(ib, wxID_ANY, r.label));
        iv->Add(Value(ib, r.est));
        iv->Add(Value(ib, r.cur));
    }
    input->Add(iv, 0, wxALL, 4);
    input->Add(new wxButton(ib, ID_ACCEPT_INPUT, "Accept"), 0, wxALL, 4);

    // Microphone.
    auto* mic = new wxStaticBoxSizer(wxVERTICAL, this, "Microphone sensitivity");
    wxWindow* mb = mic->GetStaticBox();
    estimateMic_ = new wxCheckBox(mb, ID_ESTIMATE_MIC, kEstimateMicText);
    mic->Add(estimateMic_, 0, wxALL, 4);
    auto* mg = Grid();
    calibratorLevel_ = new wxTextCtrl(mb, ID_CALIBRATOR_LEVEL);
    Row(mb, mg, "Calibrator level (dB SPL)", calibratorLevel_);
    micChannel_ = MakeChoice(mb, ID_MIC_CHANNEL, {"Left", "Right"});
    Row(mb, mg, "Microphone channel", micChannel_);
    micGain_ = new wxTextCtrl(mb, ID_MIC_GAIN);
    Row(mb, mg, "Preamplifier gain", micGain_);
    Row(mb, mg, "Estimated (mV/Pa)", Value(mb, ID_EST_MIC));
    Row(mb, mg, "Current (mV/Pa)", Value(mb, ID_CUR_MIC));
    mic->Add(mg, 0, wxEXPAND);
    mic->Add(new wxButton(mb, ID_ACCEPT_MIC, "Accept"), 0, wxALL, 4);

    meter_ = new CPeakMeter(this, ID_METER, wxDefaultPosition, wxSize(320, 30));

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(general, 0, wxEXPAND | wxBOTTOM, 6);
    left->Add(output, 0, wxEXPAND);
    columns->Add(left, 0, wxEXPAND | wxRIGHT, 8);
    columns->Add(input, 0, wxEXPAND | wxRIGHT, 8);
    columns->Add(mic, 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(meter_, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    bottom->Add(OkCancel(this), 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns, 1, wxEXPAND | wxALL, 10);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    // Dialog set-up: nothing to accept yet, the output estimate needs a playing sine.
    for (int id : {ID_ACCEPT_OUTPUT, ID_ACCEPT_INPUT, ID_ACCEPT_MIC, ID_ESTIMATE_OUTPUT}) FindWindow(id)->Enable(false);
    generate_->SetLabel(kGenerateText);
    meter_->Setup(0, 90, 0);
    ShowMembers();

    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnGenerateSine(); }, ID_GENERATE_SINE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnEstimateInput(); }, ID_ESTIMATE_INPUT);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnEstimateMicSensitivity(); }, ID_ESTIMATE_MIC);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEstimateOutput(); }, ID_ESTIMATE_OUTPUT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAcceptOutput(); }, ID_ACCEPT_OUTPUT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAcceptInput(); }, ID_ACCEPT_INPUT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAcceptMicSensitivity(); }, ID_ACCEPT_MIC);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnOK, this, wxID_OK);
    // Completed captures and new peaks can arrive in two ways: as these dedicated events, or as a
    // general engine message whose number OnEngineMessage compares with the host's. Both ways end
    // in the same two handlers.
    Bind(wxEVT_SOUND_BLOCK_READY, [this](wxThreadEvent&) { OnCaptureReady(); });
    Bind(wxEVT_SOUND_PEAKS, [this](wxThreadEvent&) { OnPeakLevels(); });
    // Another program's engine posts its own message numbers.
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CCalibrateDlg::OnEngineMessage, this);
    // A server gone or samples lost under a measurement end it as its own button would; the
    // estimates made before stay.
    StopRunsOnStreamTrouble(
        *this, [this] { return estimateInput_->GetValue() || estimateMic_->GetValue(); },
        [this] { StopMeasurements(); });
}

// Ends whatever is running through the stop half of its own handler, so labels, enabled states and
// streams are restored just as when the user clears the box.
void CCalibrateDlg::StopMeasurements()
{
    const std::pair<wxCheckBox*, void (CCalibrateDlg::*)()> running[] = {
        {estimateInput_, &CCalibrateDlg::OnEstimateInput},
        {estimateMic_, &CCalibrateDlg::OnEstimateMicSensitivity},
        {generate_, &CCalibrateDlg::OnGenerateSine},
    };
    for (const auto& [box, release] : running) {
        if (!box->GetValue()) continue;
        // The box must be cleared before the call, because the handler chooses its stop half from
        // the box's state. SetValue raises no check box event, so the handler has to be called
        // explicitly.
        box->SetValue(false);
        (this->*release)();
    }
}

void CCalibrateDlg::OnEngineMessage(wxThreadEvent& event)
{
    if (event.GetInt() == host_.BlockReadyMessage())
        OnCaptureReady();
    else if (event.GetInt() == host_.PeaksMessage())
        OnPeakLevels();
}

// The child controls still exist here, as the wxWindow base destroys them later, so the boxes can
// still tell whether something runs. Both streams are closed whichever job it was; the host closes
// each one only when it is open.
CCalibrateDlg::~CCalibrateDlg()
{
    // Whatever was left running stops with the dialog.
    if (generate_->GetValue() || estimateInput_->GetValue() || estimateMic_->GetValue()) {
        host_.CloseInput();
        host_.CloseOutput();
    }
}

// ChangeValue is used for the edits because, unlike SetValue, it sends no text event.
void CCalibrateDlg::ShowMembers()
{
    SelectIndex(rate_, Model.RateIndex);
    calibratorLevel_->ChangeValue(FormatEditValue(Model.CalibratorLevel));
    SelectIndex(inputChannel_, Model.InputChannel);
    SelectIndex(inputUnits_, Model.InputUnits);
    knownInput_->ChangeValue(FormatEditValue(Model.KnownInputMv));
    SelectIndex(readingUnits_, Model.ReadingUnits);
    voltmeter_->ChangeValue(FormatEditValue(Model.VoltmeterMv));
    SelectIndex(level_, Model.LevelIndex);
    SelectIndex(micChannel_, Model.MicChannel);
    micGain_->ChangeValue(FormatEditValue(Model.MicGain));
    ShowResults();
}

void CCalibrateDlg::ShowResults()
{
    SetNumber(this, ID_EST_OUTPUT, Model.EstimatedOutput);
    SetNumber(this, ID_CUR_OUTPUT, Model.CurrentOutput);
    SetNumber(this, ID_EST_LEFT, Model.EstimatedLeft);
    SetNumber(this, ID_CUR_LEFT, Model.CurrentLeft);
    SetNumber(this, ID_EST_RIGHT, Model.EstimatedRight);
    SetNumber(this, ID_CUR_RIGHT, Model.CurrentRight);
    SetNumber(this, ID_EST_DIFF, Model.EstimatedDiff);
    SetNumber(this, ID_CUR_DIFF, Model.CurrentDiff);
    SetValueText(this, ID_EST_MIC, MicSensitivityText(Model.EstimatedMic));
    SetValueText(this, ID_CUR_MIC, MicSensitivityText(Model.CurrentMic));
}

// Works in two passes: the four edits are parsed into local values, and the model is written only
// after they have all passed. If the calibrator level reads 94 but the known voltage reads 0.5,
// below its minimum of 1, the call returns false and the new 94 is not taken either.
bool CCalibrateDlg::ReadControls(bool showRefusal)
{
    struct Edit {
        wxTextCtrl* edit;
        int id;
        double low, high;
        float* member;
    };
    double values[4];
    // The order here is the order of checking, so the first failing edit is the one reported. The
    // FLT_MAX bounds keep the calibrator level within what the later cast to float can hold, and
    // the lower bound on the gain keeps it above zero.
    const Edit edits[] = {
        {calibratorLevel_, ID_CALIBRATOR_LEVEL, -FLT_MAX, FLT_MAX, &Model.CalibratorLevel},
        {knownInput_, ID_KNOWN_INPUT, 1, 10000, &Model.KnownInputMv},
        {voltmeter_, ID_VOLTMETER, 1, 10000, &Model.VoltmeterMv},
        {micGain_, ID_MIC_GAIN, 0.0001, 100000, &Model.MicGain},
    };
    std::string message;
    for (int i = 0; i < 4; ++i) {
        if (!ReadNumberEdit(Text(edits[i].edit), edits[i].low, edits[i].high, &values[i], &message)) {
            if (showRefusal) RefuseEdit(this, edits[i].id, message);
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) *edits[i].member = static_cast<float>(values[i]);
    // GetSelection gives wxNOT_FOUND, which is -1, when nothing is selected; max turns that into
    // the first entry so that the model never gets a negative index.
    Model.RateIndex = std::max(0, rate_->GetSelection());
    Model.InputChannel = std::max(0, inputChannel_->GetSelection());
    Model.InputUnits = std::max(0, inputUnits_->GetSelection());
    Model.ReadingUnits = std::max(0, readingUnits_->GetSelection());
    Model.LevelIndex = std::max(0, level_->GetSelection());
    Model.MicChannel = std::max(0, micChannel_->GetSelection());
    return true;
}

// A running job leaves its own box enabled and disables the other two, so one job runs at a time
// and can still be stopped.
void CCalibrateDlg::EnableMeasurements(bool input, bool generator, bool mic)
{
    estimateInput_->Enable(input);
    generate_->Enable(generator);
    estimateMic_->Enable(mic);
}

// Shared by the generator and the input estimate. It closes earlier output first, then fills the
// excitation buffer and loops it. The caller must have read the controls, since level and rate
// come from the model.
bool CCalibrateDlg::StartSine()
{
    host_.CloseOutput();
    // The sine alone records nothing, yet the loss of its server must reach this dialog, not
    // the window that last recorded (which may be gone).
    SoundRegisterWindow(this);
    SoundSetStreamWindow(this);
    // The loop must use the returned length: at 44100 Hz one 400 Hz period is 110.25 samples, so a
    // seamless loop needs a multiple of 441 samples, four periods. Tone and playback must share
    // one rate too; a 400 Hz tone made for 44100 Hz would sound at about 435 Hz when played at
    // 48000 Hz.
    const int length = host_.GenerateSine(kCalibrationSineFrequency, static_cast<float>(Model.OutputFactor()),
                                          Model.WorkingRate());
    return host_.PlayLoop(host_.ExcitationBuffer(), length, Model.WorkingRate());
}

// The box has already changed when this runs, so a checked box means start. A refused value or a
// failed start clears it again before any other control has been touched.
void CCalibrateDlg::OnGenerateSine()
{
    if (generate_->GetValue()) {
        if (!ReadControls(true)) {
            generate_->SetValue(false);
            return;
        }
        if (!StartSine()) {  // the engine has said why
            generate_->SetValue(false);
            return;
        }
        EnableMeasurements(false, true, false);
        FindWindow(ID_ESTIMATE_OUTPUT)->Enable(false);
        Model.Mode = CalibrationModel::kGenerator;
        generate_->SetLabel("Stop Generator");
    } else {
        host_.CloseOutput();
        generate_->SetLabel(kGenerateText);
        // The estimate becomes available once the tone has been stopped, and is disabled again
        // while another one plays.
        FindWindow(ID_ESTIMATE_OUTPUT)->Enable(true);
        EnableMeasurements(true, true, true);
    }
}

// Reads the controls again because the voltmeter reading is typed in after the tone was started.
void CCalibrateDlg::OnEstimateOutput()
{
    if (!ReadControls(true)) return;
    Model.EstimateOutput();
    ShowResults();
    FindWindow(ID_ACCEPT_OUTPUT)->Enable(true);
}

// Starts the sine and then the capture, so that the tone is already playing when recording begins.
// The run ends in OnCaptureReady, or here when the user clears the box early.
void CCalibrateDlg::OnEstimateInput()
{
    if (estimateInput_->GetValue()) {
        if (!ReadControls(true)) {
            estimateInput_->SetValue(false);
            return;
        }
        // A device that does not start (the engine has said why) ends the measurement
        // at once instead of leaving it waiting for a capture that never comes.
        if (!StartSine()) {
            estimateInput_->SetValue(false);
            return;
        }
        EnableMeasurements(true, false, false);
        // Set before the capture starts, because OnCaptureReady decides from Mode which estimate
        // the samples belong to.
        Model.Mode = CalibrationModel::kInputEstimate;
        wxMilliSleep(10);
        estimateInput_->SetLabel("Wait");
        if (!host_.StartCapture(host_.CaptureLength(), Model.WorkingRate(), this)) {
            estimateInput_->SetValue(false);
            // With the box cleared, this call takes the stop half below: it closes the sine that
            // is already playing and restores the label and the other boxes. It cannot recurse
            // further.
            OnEstimateInput();
            return;
        }
        meter_->ResetPeakHold();
    } else {
        host_.CloseInput();
        host_.CloseOutput();
        estimateInput_->SetLabel(kEstimateInputText);
        EnableMeasurements(true, true, true);
        meter_->SetLevels(0, 0);
    }
}

// Follows the input estimate but plays no sine, so the stop half closes just the input. The sound
// is expected from a calibrator whose level is entered in the dialog.
void CCalibrateDlg::OnEstimateMicSensitivity()
{
    if (estimateMic_->GetValue()) {
        if (!ReadControls(true)) {
            estimateMic_->SetValue(false);
            return;
        }
        EnableMeasurements(false, false, true);
        Model.Mode = CalibrationModel::kMicEstimate;
        estimateMic_->SetLabel("Wait");
        if (!host_.StartCapture(host_.CaptureLength(), Model.WorkingRate(), this)) {
            estimateMic_->SetValue(false);
            OnEstimateMicSensitivity();
            return;
        }
        meter_->ResetPeakHold();
    } else {
        host_.CloseInput();
        estimateMic_->SetLabel(kEstimateMicText);
        EnableMeasurements(true, true, true);
        meter_->SetLevels(0, 0);
    }
}

// The message carries no levels, so the current peaks are fetched from the host.
void CCalibrateDlg::OnPeakLevels() { meter_->SetLevels(host_.LeftPeak(), host_.RightPeak()); }

void CCalibrateDlg::OnCaptureReady()
{
    // Channel, level and the other entries can still be edited during a capture, and the latest
    // ones count. If an edit is unusable now, no refusal is shown and the model keeps the values
    // read at the start.
    ReadControls(false);
    const bool mic = Model.Mode == CalibrationModel::kMicEstimate;
    const int channel = mic ? Model.MicChannel : Model.InputChannel;
    const int length = host_.CaptureLength();
    float* work = host_.WorkBuffer();
    // The samples are copied before the input is closed, and the model works on the copy. The work
    // buffer must hold a full capture and must not overlap the capture buffers, as memcpy
    // requires.
    std::memcpy(work, host_.CaptureBuffer(channel), sizeof(float) * length);
    host_.CloseInput();
    host_.CloseOutput();

    Model.HandleCapture(work, length);
    ShowResults();
    if (mic) {
        // Clearing the box from code raises no event, so the handler's stop half does not run; the
        // label, the enabled states and the meter are reset here instead.
        estimateMic_->SetValue(false);
        estimateMic_->SetLabel(kEstimateMicText);
        FindWindow(ID_ACCEPT_MIC)->Enable(true);
    } else {
        estimateInput_->SetValue(false);
        estimateInput_->SetLabel(kEstimateInputText);
        FindWindow(ID_ACCEPT_INPUT)->Enable(true);
    }
    EnableMeasurements(true, true, true);
    meter_->SetLevels(0, 0);
}

void CCalibrateDlg::OnAcceptOutput()
{
    Model.AcceptOutput();
    // Shows the model's known voltage in its edit. Without this, the next ReadControls would copy
    // the old text back over the value in the model.
    knownInput_->ChangeValue(FormatEditValue(Model.KnownInputMv));
    ShowResults();
}

// Works on the model as it stands, without reading the controls again. The button is enabled from
// the first finished input capture onwards.
void CCalibrateDlg::OnAcceptInput()
{
    Model.AcceptInput();
    ShowResults();
}

void CCalibrateDlg::OnAcceptMicSensitivity()
{
    Model.AcceptMicSensitivity();
    ShowResults();
}

// A refused edit keeps the dialog open with nothing stored. A job still running does not block OK;
// the destructor stops it.
void CCalibrateDlg::OnOK(wxCommandEvent&)
{
    if (!ReadControls(true)) return;
    host_.Store(Model);
    EndDialog(wxID_OK);
}

bool OpenCalibrateDlg(wxWindow* parent)
{
    // The dialog lives on the stack, so its destructor closes running streams before this function
    // returns, after Cancel as well as after OK.
    CCalibrateDlg dialog(parent);
    return dialog.ShowModal() == wxID_OK;
}
