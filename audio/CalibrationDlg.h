// audio/CalibrationDlg.h — "Soundcard and Microphone Calibration": full-scale output,
// full-scale inputs and microphone sensitivity measured with the sound device itself.
#pragma once

#include "audio/CalibrationDlgModel.h"

#include <wx/dialog.h>

class CPeakMeter;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

// What the dialog asks of the program it serves: its device and calibration records, and
// the engine it plays the sine and records the inputs through. The records are seen in the
// application core's shapes, whatever the program keeps.
class CalibrationHost {
public:
    virtual ~CalibrationHost() = default;
    virtual DeviceSettings Devices() const = 0;
    virtual CalibrationSettings Calibration() const = 0;
    // OK: the model's current values into the program's records.
    virtual void Store(const CalibrationModel& model) = 0;

    // Samples of one capture.
    virtual int CaptureLength() const = 0;
    // The program's calibration tone, a whole number of periods that loops without a seam,
    // into its excitation buffer (and never past its end); returns the loop's length.
    virtual int GenerateSine(float frequency, float amplitude, int sampleRate) = 0;
    virtual float* ExcitationBuffer() = 0;
    virtual const float* CaptureBuffer(int channel) = 0; // 0 left, 1 right
    virtual float* WorkBuffer() = 0;
    // Both play and capture show the engine's error text themselves when they fail.
    virtual bool PlayLoop(const float* samples, int length, int sampleRate) = 0;
    virtual bool StartCapture(int length, int sampleRate, wxWindow* window) = 0;
    virtual void CloseInput() = 0;  // each only when open
    virtual void CloseOutput() = 0;
    virtual float LeftPeak() = 0;
    virtual float RightPeak() = 0;
    // The engine's message numbers for a complete capture and for new input peaks.
    virtual int BlockReadyMessage() const = 0;
    virtual int PeaksMessage() const = 0;
};

// The application core's records and engine.
CalibrationHost& CoreCalibrationHost();

class CCalibrateDlg : public wxDialog {
public:
    enum : int {
        kDialogId = 187,
        ID_RATE = 1149,
        ID_CALIBRATOR_LEVEL = 1174,
        ID_INPUT_CHANNEL = 1166,
        ID_INPUT_UNITS = 1321,
        ID_KNOWN_INPUT = 1165,
        ID_READING_UNITS = 1170,
        ID_VOLTMETER = 1169,
        ID_LEVEL = 1195,
        ID_MIC_CHANNEL = 1173,
        ID_MIC_GAIN = 1171,
        ID_EST_OUTPUT = 1179,
        ID_CUR_OUTPUT = 1180,
        ID_EST_LEFT = 1183,
        ID_CUR_LEFT = 1184,
        ID_EST_RIGHT = 1185,
        ID_CUR_RIGHT = 1186,
        ID_EST_DIFF = 1187,
        ID_CUR_DIFF = 1188,
        ID_EST_MIC = 1182,
        ID_CUR_MIC = 1181,
        ID_METER = 1115,
        ID_GENERATE_SINE = 1191,
        ID_ESTIMATE_INPUT = 1189,
        ID_ESTIMATE_MIC = 1316,
        ID_ESTIMATE_OUTPUT = 1175,
        ID_ACCEPT_OUTPUT = 1176,
        ID_ACCEPT_INPUT = 1177,
        ID_ACCEPT_MIC = 1178,
    };
    explicit CCalibrateDlg(wxWindow* parent, CalibrationHost& host = CoreCalibrationHost());
    ~CCalibrateDlg() override;

    CalibrationModel Model;

    void OnGenerateSine();
    void OnEstimateOutput();
    void OnEstimateInput();
    void OnEstimateMicSensitivity();
    void OnAcceptOutput();
    void OnAcceptInput();
    void OnAcceptMicSensitivity();
    void OnCaptureReady();
    void OnPeakLevels();

private:
    // Reads the controls into the model; false (with the refusal shown) when one fails.
    bool ReadControls(bool showRefusal);
    void ShowMembers();
    void ShowResults();
    bool StartSine();
    // Each measurement that runs released as its own button releases it.
    void StopMeasurements();
    void EnableMeasurements(bool input, bool generator, bool mic);
    void OnOK(wxCommandEvent& event);
    void OnEngineMessage(wxThreadEvent& event);

    CalibrationHost& host_;

    wxChoice* rate_ = nullptr;
    wxTextCtrl* calibratorLevel_ = nullptr;
    wxChoice* inputChannel_ = nullptr;
    wxChoice* inputUnits_ = nullptr;
    wxTextCtrl* knownInput_ = nullptr;
    wxChoice* readingUnits_ = nullptr;
    wxTextCtrl* voltmeter_ = nullptr;
    wxChoice* level_ = nullptr;
    wxChoice* micChannel_ = nullptr;
    wxTextCtrl* micGain_ = nullptr;
    wxCheckBox* generate_ = nullptr;
    wxCheckBox* estimateInput_ = nullptr;
    wxCheckBox* estimateMic_ = nullptr;
    CPeakMeter* meter_ = nullptr;
};

// Modal calibration dialog; true after OK (the settings then hold the new values).
bool OpenCalibrateDlg(wxWindow* parent);
