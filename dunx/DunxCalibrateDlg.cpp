// dunx/DunxCalibrateDlg.cpp — the calibration dialog's controls and its run.
#include "dunx/DunxCalibrateDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundMessagesWx.h"
#include "impedance/ChannelCalibrationMath.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpGenerators.h"
#include "platform/UserMessages.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace dunx {

namespace {

// Measures the level difference between the two input channels while a pink noise sequence plays,
// and stores it as the channel calibration. SetGenerate plays the sequence with a level meter;
// SetCalibrate averages captured frames, which the sound engine reports through OnEngineMessage.
// When it finishes, OnAveragingDone computes the difference and leaves the ratio behind the
// excitation in the shared generator buffer. StoreCalibration picks it up from there on OK, so
// that part of the buffer must survive in between. The ways out of the dialog close both streams.
constexpr float kPeakFloor = 1e-5f;

wxStaticBoxSizer* Group(wxWindow* parent, const char* label) {
    return new wxStaticBoxSizer(wxVERTICAL, parent, label);
}

}  // namespace

CCalibrateDlg::CCalibrateDlg(wxWindow* parent)
    : wxDialog(parent, IDD, "Calibrate Measurement System", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    const ChannelCalibration& c = *GetChannelCalibration();
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    // The dialog opens showing the calibration already in force; an fftSize of 0 there means there
    // is none.
    calibratedFftSize_ = c.fftSize;
    calibratedRate_ = c.sampleRate;
    difference_ = c.scale;
    // The floor of 1e-30 keeps the logarithm finite for a scale of 0. The result is a size without
    // sign: scales of 2 and 0.5 both give 6.02 dB.
    differenceDb_ = std::fabs(20 * std::log10(std::max<double>(difference_, 1e-30)));
    valid_ = c.fftSize != 0;
    // Length and rate are copied once and stay fixed for the dialog's life, so the signal, the
    // capture and the result all refer to the same pair.
    fftSize_ = s.FFTLength;
    sampleRate_ = s.SampleRate;
    sampleFormat_ = GetImpDeviceSettings()->WDMSampleFormat;
    volumeDb_ = static_cast<int>(GetImpGeneratorSettings()->GenLevel);

    auto* generateGroup = Group(this, "Generate Pink PN");
    generate_ = new wxToggleButton(this, kGenerate, "Generate");
    volume_ = new wxChoice(this, kVolume);
    // The item index is the level with its sign turned: index 3 is -3 dB. SetVolumeIndex relies on
    // this.
    for (int db = 0; db >= -12; --db)
        volume_->Append(wxString::Format("%d dB", db));
    // A stored level outside 0 to -12 dB selects the nearest end of the list.
    volume_->SetSelection(std::clamp(-volumeDb_, 0, 12));
    auto* sizes = new wxFlexGridSizer(2, 4, 4);
    sizes->Add(new wxStaticText(this, wxID_ANY, "Seq.length"), 0, wxALIGN_CENTER_VERTICAL);
    auto* fft = new wxTextCtrl(this, kFftSize, wxString::Format("%d", fftSize_), wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);
    fft->Disable();
    sizes->Add(fft);
    sizes->Add(new wxStaticText(this, wxID_ANY, "Fs (Hz)"), 0, wxALIGN_CENTER_VERTICAL);
    auto* rate = new wxTextCtrl(this, kSampleRate, wxString::Format("%d", sampleRate_), wxDefaultPosition,
                                wxDefaultSize, wxTE_READONLY);
    rate->Disable();
    sizes->Add(rate);
    sizes->Add(new wxStaticText(this, wxID_ANY, "Volume"), 0, wxALIGN_CENTER_VERTICAL);
    sizes->Add(volume_);
    generateGroup->Add(generate_, 0, wxALL, 4);
    generateGroup->Add(sizes, 0, wxALL, 4);

    auto* calibrateGroup = Group(this, "Calibrate");
    calibrate_ = new wxToggleButton(this, kCalibrate, "Calibrate");
    auto* averagesRow = new wxBoxSizer(wxHORIZONTAL);
    averagesText_ = new wxTextCtrl(this, kAverages, "1", wxDefaultPosition, wxSize(60, -1));
    auto* spin = new wxSpinButton(this, kAveragesSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The button only supplies up and down events. Its handlers veto them, so its own position
    // does not move, and the wide range leaves room on both sides of it. The real count is
    // averages_.
    spin->SetRange(-100000, 100000);
    averagesRow->Add(new wxStaticText(this, wxID_ANY, "Averages"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    averagesRow->Add(averagesText_);
    averagesRow->Add(spin);
    calibrateGroup->Add(calibrate_, 0, wxALL, 4);
    calibrateGroup->Add(averagesRow, 0, wxALL, 4);
    calibrateGroup->Add(new wxButton(this, kUncalibrate, "Uncalibrate"), 0, wxALL, 4);
    calibrateGroup->Add(new wxStaticText(this, kDisconnectNote, "During calibration disconnect measured impedance!"),
                        0, wxALL, 4);

    auto* statusGroup = Group(this, "Status");
    status_ = new wxTextCtrl(this, kStatus, "", wxDefaultPosition, wxSize(220, 130), wxTE_MULTILINE | wxTE_READONLY);
    statusGroup->Add(status_, 1, wxEXPAND | wxALL, 4);

    auto* meterGroup = Group(this, "Input Peak Level Monitor (dBFS)");
    meter_ = new CPeakMeter(this, kPeakMeter, wxDefaultPosition, wxSize(260, 50));
    meter_->DrawStyleOneVertically();  // Dunx's meters
    meter_->Setup(0.01, 90, 0);
    meterGroup->Add(meter_, 1, wxEXPAND | wxALL, 4);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(generateGroup, 0, wxEXPAND | wxALL, 4);
    left->Add(calibrateGroup, 0, wxEXPAND | wxALL, 4);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(statusGroup, 1, wxEXPAND | wxALL, 4);
    right->Add(meterGroup, 0, wxEXPAND | wxALL, 4);
    columns->Add(left);
    columns->Add(right, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns, 1, wxEXPAND);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    generate_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) { SetGenerate(e.IsChecked()); });
    calibrate_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) { SetCalibrate(e.IsChecked()); });
    volume_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SetVolumeIndex(e.GetSelection()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Uncalibrate(); }, kUncalibrate);
    spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { SetAverages(averages_ + 1); e.Veto(); });
    spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { SetAverages(averages_ - 1); e.Veto(); });
    // Typed text is not rewritten: 0 counts as 1 and 5000 as 1000, while text that is no number,
    // such as an empty field, keeps the last count.
    averagesText_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        long value = 0;
        if (averagesText_->GetValue().ToLong(&value))
            averages_ = static_cast<int>(std::clamp(value, 1L, 1000L));
    });
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CCalibrateDlg::OnEngineMessage, this);
    // A server gone under the generator or the averaging, or samples lost under the averaging,
    // stop both; the calibration made before stays.
    StopRunsOnStreamTrouble(*this, [this] { return calibrate_->GetValue(); }, [this] {
        CloseStreams();
        generate_->SetValue(false);
        calibrate_->SetValue(false);
        // BeginAveraging disables the volume, so a run stopped this way has to give it back.
        volume_->Enable();
    });
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CCalibrateDlg::OnClose, this);
    ShowStatus();
}

// The engine was given this dialog as the receiver of its messages, so the streams must not
// outlive it.
CCalibrateDlg::~CCalibrateDlg() { CloseStreams(); }

// Called on every way out whether or not a stream is running, so it depends on both calls
// accepting a closed stream.
void CCalibrateDlg::CloseStreams() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

// ChangeValue sends no text event, so the handler of the edit does not run for a count set here.
void CCalibrateDlg::SetAverages(int averages) {
    averages_ = std::clamp(averages, 1, 1000);
    averagesText_->ChangeValue(wxString::Format("%d", averages_));
}

// An index of -1, meaning no selection, is taken as 0 dB. The level is applied only when the
// generator starts, so a sequence that is already playing is restarted with the new one.
void CCalibrateDlg::SetVolumeIndex(int index) {
    volumeDb_ = -std::clamp(index, 0, 12);
    volume_->SetSelection(-volumeDb_);
    if (SoundIsOutputOpen()) {
        SoundCloseOutputIfOpen();
        StartPinkGenerator();
    }
}

// Overwrites the first fftSize_ samples of the shared generator buffer. The output is closed first
// because that same buffer is what the loop was started with. The pause of 50 ms blocks the
// caller.
void CCalibrateDlg::StartPinkGenerator() {
    SoundCloseOutputIfOpen();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetOutputRms(float(volumeDb_));
    std::vector<float> work(static_cast<size_t>(fftSize_));
    GeneratePinkPnSignal(fftSize_, GetGeneratorBuffer(), float(sampleRate_), GetImpGeneratorSettings()->PinkCutOff,
                         work.data());
    // The loop is as long as the frames that BeginAveraging asks for, and at the same rate, so a
    // frame covers one whole repeat of the sequence wherever it starts.
    SoundPlayLoop(2, sampleFormat_, GetGeneratorBuffer(), fftSize_, sampleRate_);
}

// The volume is locked only when the averaging has really started: a level change would restart
// the generator in the middle of the average.
void CCalibrateDlg::BeginAveraging() {
    if (SoundBeginAveraging(sampleFormat_, sampleRate_, fftSize_, averages_, this))
        volume_->Disable();
    else
        ShowMessage("Bad Recording", MessageKind::Error);
    leftMax_ = rightMax_ = kPeakFloor;
    meter_->ResetPeakHold();
    meter_->SetLevels(0, 0);
}

// Also called from code, so it sets the button itself; SetValue sends no toggle event and cannot
// call back into here. Switching off closes the input too, which ends a running average as well as
// the level meter.
void CCalibrateDlg::SetGenerate(bool on) {
    generate_->SetValue(on);
    if (on) {
        StartPinkGenerator();
        dunx::SoundStartLevelMonitor(sampleFormat_, sampleRate_, this);
        leftMax_ = rightMax_ = kPeakFloor;
        meter_->ResetPeakHold();
        meter_->SetLevels(0, 0);
    } else {
        CloseStreams();
    }
}

void CCalibrateDlg::SetCalibrate(bool on) {
    calibrate_->SetValue(on);
    if (!on) {
        // Averaging ends after the current frame once more than one is summed.
        if (SoundIsInputOpen())
            SoundRequestStop();
        return;
    }
    // The generator may already be playing from SetGenerate, and then it is left running without a
    // break. The input is closed in either case, because the level monitor may hold it and the
    // averaging needs to open its own.
    const bool outputWasOpen = SoundIsOutputOpen();
    SoundCloseInputIfOpen();
    if (!outputWasOpen)
        StartPinkGenerator();
    // Must be zero before the first block message arrives, as the count is later passed to
    // MeasureChannelDifference.
    framesReceived_ = 0;
    BeginAveraging();
}

// Only the dialog's own state changes here; the calibration in force is not touched before OK.
void CCalibrateDlg::Uncalibrate() {
    calibratedFftSize_ = 0;
    ShowStatus();
}

void CCalibrateDlg::OnEngineMessage(wxThreadEvent& event) {
    switch (event.GetInt()) {
    case WM_SOUND_BLOCK_READY: ++framesReceived_; break;
    case WM_SOUND_FINISHED: OnAveragingDone(); break;
    case WM_SOUND_PEAKS: {
        // The floor of 1e-5 is -100 dB, so a silent input still gives a level with a finite
        // logarithm.
        const float left = std::max(SoundGetLeftPeak(), kPeakFloor), right = std::max(SoundGetRightPeak(), kPeakFloor);
        leftMax_ = std::max(leftMax_, left);
        rightMax_ = std::max(rightMax_, right);
        meter_->SetLevels(left, right);
        break;
    }
    default: break;
    }
}

// Closes the streams before the capture buffers are read, so no new frame can arrive during the
// calculation.
void CCalibrateDlg::OnAveragingDone() {
    CloseStreams();
    // The ratio's work array lies directly behind the first N samples of the excitation buffer.
    float* ratio = GetGeneratorBuffer() + fftSize_;
    const ChannelDifference d =
        MeasureChannelDifference(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), fftSize_, framesReceived_, ratio);
    difference_ = d.difference;
    differenceDb_ = d.differenceDb;
    generate_->SetValue(false);
    calibrate_->SetValue(false);
    volume_->Enable();
    // Only an accepted measurement marks the dialog as calibrated for the current length and rate.
    if (d.accepted) {
        calibratedFftSize_ = fftSize_;
        calibratedRate_ = sampleRate_;
        valid_ = true;
    }
    ShowStatus();
}

// A length of 0 stands for no calibration. The difference is shown with its sign, unlike
// differenceDb_ as the constructor sets it: a ratio of 0.5 reads -6.02dB.
wxString CCalibrateDlg::StatusText() const {
    if (calibratedFftSize_ == 0)
        return "Not calibrated!";
    return wxString::Format("Calibrated for:\r\n\r\nSeq.length: %d\r\n\r\nFs: %d Hz\r\n\r\nChannel diff: %.2fdB",
                            calibratedFftSize_, calibratedRate_, 20 * std::log10(std::max(difference_, 1e-30)));
}

void CCalibrateDlg::ShowStatus() { status_->ChangeValue(StatusText()); }

void CCalibrateDlg::OnOk(wxCommandEvent&) {
    StoreCalibration();
    EndModal(wxID_OK);
}

void CCalibrateDlg::StoreCalibration() {
    if (Valid()) {
        // Reads the ratio from where OnAveragingDone put it, directly behind the excitation.
        // calibratedFftSize_ equals fftSize_ after an accepted run, so both arrive at the same
        // address. The smoothed result goes to a separate buffer, whose pointer is then handed
        // over with the scale, rate and length.
        SmoothCalibration(GetGeneratorBuffer() + calibratedFftSize_, GetCalibrationSpectrumBuffer(), calibratedFftSize_);
        SetChannelCalibration({GetCalibrationSpectrumBuffer(), float(difference_), calibratedRate_, calibratedFftSize_});
    } else {
        // Starts from a copy so that the spectrum pointer and the rate are kept. Length 0 marks
        // the calibration as absent, and scale 1 is a difference of 0 dB.
        ChannelCalibration cleared = *GetChannelCalibration();
        cleared.fftSize = 0;
        cleared.scale = 1.0f;
        SetChannelCalibration(cleared);
    }
    CloseStreams();
}

// Leaves without StoreCalibration, so the calibration in force stays, even after a successful run.
void CCalibrateDlg::OnCancel(wxCommandEvent&) {
    CloseStreams();
    EndModal(wxID_CANCEL);
}

// The window's close box counts as Cancel.
void CCalibrateDlg::OnClose(wxCloseEvent&) {
    CloseStreams();
    EndModal(wxID_CANCEL);
}

// Blocks until the dialog ends and returns wxID_OK or wxID_CANCEL. The dialog lives on the stack,
// so its destructor closes the streams before this returns.
int RunCalibrateDialog(wxWindow* parent) {
    CCalibrateDlg dialog(parent);
    return dialog.ShowModal();
}

}  // namespace dunx
