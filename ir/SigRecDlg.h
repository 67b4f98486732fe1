// ir/SigRecDlg.h — the "Signal Generation and Recording" dialog (291): records one input
// channel, optionally on a level trigger and averaged, into the document's signal record,
// while the generator plays a continuous signal, a pulse or a sine burst.
#pragma once

#include <wx/dialog.h>

#include "audio/SampleRing.h"
#include "ir/SignalRecording.h"

class CPeakMeter;
class CPirView;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

// Control ids of dialog 291.
enum SigRecDlgId {
    IDD_SIGREC = 291,
    IDC_SR_INPUT_CHANNEL = 1069,
    IDC_SR_RATE = 1000,
    IDC_SR_LENGTH = 1459,
    IDC_SR_TIME_CONSTANT = 1105,
    IDC_SR_INVERT = 1090,
    IDC_SR_AVERAGES = 1017,
    IDC_SR_WAIT_FOR_TRIGGER = 1463,
    IDC_SR_TRIGGER_CHANNEL = 1149,
    IDC_SR_TRIGGER_SLOPE = 1261,
    IDC_SR_TRIGGER_VALUE = 1461,
    IDC_SR_PREDELAY = 1509,
    IDC_SR_WAIT_TIME = 1462,
    IDC_SR_CLOSE_AFTER = 1528,
    IDC_SR_CONTINUOUS = 1535,
    IDC_SR_PULSE = 1536,
    IDC_SR_BURST = 1540,
    IDC_SR_SIGNAL_TYPE = 1544,
    IDC_SR_PULSE_WIDTH = 1546,
    IDC_SR_BURST_SHAPE = 1047,
    IDC_SR_BURST_FREQUENCY = 1545,
    IDC_SR_PERIODS = 1048,
    IDC_SR_PERIODS_SPIN = 1292,
    IDC_SR_ADD_HALF = 1657,
    IDC_SR_LEVEL = 1016,
    IDC_SR_LEVEL_SPIN = 1018,
    IDC_SR_REPETITION = 1547,
    IDC_SR_INVERT_OUTPUT = 1541,
    IDC_SR_TRIGGER_RIGHT = 1543,
    IDC_SR_LINK = 1550,
    IDC_SR_INFO = 1417,
    IDC_SR_PEAK_METER = 1115,
    IDC_SR_RECORD = 1460,
    IDC_SR_GENERATE = 1533,
    IDC_SR_DEFAULT = 1111,
    IDC_SR_SETUP = 1499,
};

class CSigRecDlg : public wxDialog {
public:
    // `view` receives the record; its frame is the dialog's parent.
    explicit CSigRecDlg(CPirView* view, wxWindow* parent = nullptr);
    ~CSigRecDlg() override;

    // Fills the controls from the records (also done at construction).
    void InitControls();

    // The engine's messages.
    void OnBlockReady();
    void OnPeakLevels();
    // The record of `count` records is complete: volts, delivered to the view.
    void FinishRecording(int count);

    // One step of the spins: a negative delta raises the value.
    void OnPeriodsSpin(int delta);
    void OnLevelSpin(int delta);

    void OnCopyImage();
    void OnCopyAndSaveImage();

    bool Recording() const { return recording_; }
    const SignalRecorder& Recorder() const { return recorder_; }
    // The dialog's copy of the measurement record.
    const PirMeasurementSettings& RecordingSettings() const { return recorder_.Settings; }
    int Deliveries() const { return deliveries_; }

private:
    bool ReadRecordingControls(bool showRefusal);
    bool ReadGeneratorControls(bool showRefusal);
    void SetRecordingControls(const PirMeasurementSettings& s);
    void SetGeneratorControls(const GeneratorSettings& g);
    void EnableRecordingControls(bool enable);
    void UpdateInfoText();
    void ShowTimeConstant();
    // Starts the generator as "&Generate" does; false when it did not start.
    bool StartGenerator();

    void OnRecord(wxCommandEvent& event);
    void OnGenerate(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnSelectLength(wxCommandEvent& event);
    void OnSelectRate(wxCommandEvent& event);
    void OnSelectSignalType(wxCommandEvent& event);
    void OnGeneratorSetup(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CPirView* view_;
    CSampleRing leftRing_;
    CSampleRing rightRing_;
    SignalRecorder recorder_;
    bool recording_ = false;  // the ring recording runs for this dialog
    int deliveries_ = 0;

    wxChoice* inputChannel_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* length_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxCheckBox* waitForTrigger_ = nullptr;
    wxChoice* triggerChannel_ = nullptr;
    wxChoice* slope_ = nullptr;
    wxTextCtrl* triggerValue_ = nullptr;
    wxTextCtrl* preDelay_ = nullptr;
    wxTextCtrl* waitTime_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
    wxRadioButton* continuous_ = nullptr;
    wxRadioButton* pulse_ = nullptr;
    wxRadioButton* burst_ = nullptr;
    wxChoice* signalType_ = nullptr;
    wxTextCtrl* pulseWidth_ = nullptr;
    wxChoice* burstShape_ = nullptr;
    wxTextCtrl* burstFrequency_ = nullptr;
    wxTextCtrl* periods_ = nullptr;
    wxCheckBox* addHalf_ = nullptr;
    wxTextCtrl* level_ = nullptr;
    wxComboBox* repetition_ = nullptr;
    wxCheckBox* invertOutput_ = nullptr;
    wxCheckBox* triggerRight_ = nullptr;
    wxCheckBox* link_ = nullptr;
    wxStaticText* info_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxToggleButton* generate_ = nullptr;
};

// The view's "&Signal time record" command: the dialog, modal; true when it closed with OK.
bool OpenSignalRecorder(CPirView* view);
