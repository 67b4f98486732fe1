// dunx/DunxCalibrateDlg.h — "Calibrate Measurement System": plays pink pseudo-noise into
// both inputs, averages periods synchronously and keeps the smoothed left/right ratio per
// FFT bin as the channel calibration until the program ends.
#pragma once

#include <wx/dialog.h>

class CPeakMeter;
class wxChoice;
class wxTextCtrl;
class wxThreadEvent;
class wxToggleButton;

namespace dunx {

class CCalibrateDlg : public wxDialog {
public:
    enum {
        IDD = 146,
        kVolume = 1055,
        kSampleRate = 1062,
        kFftSize = 1063,
        kAverages = 1067,
        kPeakMeter = 1069,
        kDisconnectNote = 1071,
        kGenerate = 1072,
        kCalibrate = 1073,
        kUncalibrate = 1099,
        kStatus = 1100,
        kAveragesSpin = 1116,
    };
    explicit CCalibrateDlg(wxWindow* parent);
    ~CCalibrateDlg() override;

    // The toggles' actions, also for tests that press them.
    void SetGenerate(bool on);
    void SetCalibrate(bool on);
    void Uncalibrate();
    void SetAverages(int averages);
    void SetVolumeIndex(int index);
    // OK's work without closing the dialog: a present calibration, smoothed, becomes the
    // program's channel calibration; otherwise the program's is cleared.
    void StoreCalibration();
    bool Valid() const { return valid_ && calibratedFftSize_ != 0; }
    double ChannelDifferenceDb() const { return differenceDb_; }
    int FramesReceived() const { return framesReceived_; }
    wxString StatusText() const;

private:
    void StartPinkGenerator();
    void BeginAveraging();
    void OnAveragingDone();
    void ShowStatus();
    void CloseStreams();
    void OnEngineMessage(wxThreadEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    int calibratedFftSize_ = 0;
    int calibratedRate_ = 0;
    double difference_ = 1.0;
    double differenceDb_ = 0;
    bool valid_ = false;
    int fftSize_ = 0;
    int sampleRate_ = 0;
    int sampleFormat_ = 2;
    int volumeDb_ = 0;
    int averages_ = 1;
    int framesReceived_ = 0;
    float leftMax_ = 1e-5f, rightMax_ = 1e-5f;

    wxToggleButton* generate_;
    wxToggleButton* calibrate_;
    wxChoice* volume_;
    wxTextCtrl* averagesText_;
    wxTextCtrl* status_;
    CPeakMeter* meter_;
};

// Opens the dialog modally; the channel calibration changes only on OK.
int RunCalibrateDialog(wxWindow* parent);

}  // namespace dunx
