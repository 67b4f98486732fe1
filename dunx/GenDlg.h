// dunx/GenDlg.h — "Generator and Input Monitor Setup": chooses the excitation and its
// level, plays it while both inputs are monitored (peak meter, RMS voltages), and sets an
// input's full scale from a voltmeter reading. The numbers live in GenMonitorModel.
#pragma once

#include "impedance/GenMonitor.h"

#include <wx/dialog.h>

class CPeakMeter;
class CStaticFontColor;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxThreadEvent;
class wxToggleButton;

namespace dunx {

class CGenDlg : public wxDialog {
public:
    enum {
        IDD = 144,
        kLeftVoltage = 1003,
        kRightVoltage = 1004,
        kFullScaleLeft = 1011,
        kFullScaleRight = 1013,
        kCalibrateLeft = 1019,
        kCalibrateRight = 1020,
        kSignalType = 1032,
        kPinkCutOff = 1056,
        kMultitoneLevel = 1057,
        kPeakMeter = 1069,
        kStartStop = 1072,
        kSineFrequency = 1114,
        kDbDisplay = 1118,
        kSineLevel = 1134,
    };
    explicit CGenDlg(wxWindow* parent);
    ~CGenDlg() override;

    // The controls' actions, also for tests that press them.
    void SetStartStop(bool on);
    void SetSignalType(int type);
    void SetLevelIndex(int control, int index);
    void SetDbDisplay(bool on);
    void OnCalibrate(int channel);

    const GenMonitorModel& Model() const { return model_; }
    wxString VoltageText(int channel) const;
    const CPeakMeter& Meter() const { return *meter_; }

private:
    bool ReadFields();
    void ShowFields();
    void ShowRmsVoltages();
    void EnableEdits(bool enable);
    void CloseStreams();
    void StartGenerator();
    void OnEngineMessage(wxThreadEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    GenMonitorModel model_;
    bool db_ = false;
    wxChoice* signal_;
    wxChoice* multitoneLevel_;
    wxChoice* sineLevel_;
    wxTextCtrl* pinkCutOff_;
    wxTextCtrl* sineFrequency_;
    wxTextCtrl* fullScaleLeft_;
    wxTextCtrl* fullScaleRight_;
    wxCheckBox* dbDisplay_;
    wxToggleButton* startStop_;
    CPeakMeter* meter_;
    CStaticFontColor* leftVoltage_;
    CStaticFontColor* rightVoltage_;
};

// "Voltage calibration": the voltage a voltmeter reads across the input of one channel.
class CDlgGenCal : public wxDialog {
public:
    enum { IDD = 195, kVoltage = 1119 };
    CDlgGenCal(wxWindow* parent, int channel);
    double Millivolts() const { return millivolts_; }

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* voltage_;
    double millivolts_ = 0;
};

// Runs the dialog modally; after OK `chosen` holds what the user chose.
int RunGenDialog(wxWindow* parent, GenMonitorFields* chosen);

}  // namespace dunx
