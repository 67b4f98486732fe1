// ir/SweepPage.h — the sweep page of the measurement sheet (dialog 1307): a linear or
// logarithmic sweep played and recorded in full duplex, and the response for the opener.
#pragma once

#include "ir/PirMeasSheet.h"
#include "ir/PirPageControls.h"
#include "ir/SweepMeasurement.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

// Control ids of dialog 1307.
enum SweepPageId {
    IDD_SWEEP_PAGE = 1307,
    IDC_SWEEP_LENGTH = 1117,
    IDC_SWEEP_RATE = 1000,
    IDC_SWEEP_VOLUME = 1118,
    IDC_SWEEP_TIME_CONSTANT = IDC_PIR_TIME_CONSTANT,
    IDC_SWEEP_CHANNEL = IDC_PIR_CHANNEL,
    IDC_SWEEP_DUAL = IDC_PIR_SECOND_CHANNEL,
    IDC_SWEEP_INVERT = IDC_PIR_INVERT,
    IDC_SWEEP_AVERAGES = IDC_PIR_AVERAGES,
    IDC_SWEEP_RECORD = 1120,
    IDC_SWEEP_DEFAULT = IDC_PIR_DEFAULT,
    IDC_SWEEP_PEAK_METER = IDC_PIR_PEAK_METER,
    IDC_SWEEP_CENTRE_PEAK = 1121,
    IDC_SWEEP_LOG = 1314,
    IDC_SWEEP_FILTER = 1126,
    IDC_SWEEP_VOICE = 1197,
    IDC_SWEEP_CLOSE_AFTER = IDC_PIR_CLOSE_AFTER,
};

class CSweepPage : public CPirMeasPage {
public:
    // `parent` is the sheet's book control.
    explicit CSweepPage(wxWindow* parent);
    ~CSweepPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    // Stops a running measurement, so that nothing plays on behind a closed sheet.
    void OnCancel() override;

    // The engine's messages.
    void OnBlockReady();
    void OnMeasurementDone();
    void OnPeakLevel();

    int BlockCount() const { return recorder_.BlockCount; }
    int FirstRecordWait() const { return recorder_.FirstRecordWait; }
    bool Measuring() const { return measuring_; }

private:
    void ReadControls();
    void SetControls(const PirMeasurementSettings& settings);
    void EnableControls(bool enable);
    void EnableCentrePeak();
    void ShowTimeConstant();

    void OnRecord(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnDualClicked(wxCommandEvent& event);
    void OnLengthChanged(wxCommandEvent& event);
    void OnRateChanged(wxCommandEvent& event);

    SweepRecorder recorder_;
    bool measuring_ = false;  // between a started measurement and its finish

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* dual_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxButton* default_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    wxCheckBox* centrePeak_ = nullptr;
    wxCheckBox* log_ = nullptr;
    wxCheckBox* filter_ = nullptr;
    wxCheckBox* voice_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};
