// ir/SweepPage.h — the sweep page of the measurement sheet (dialog 1307): a linear or
// logarithmic sweep played and recorded in full duplex, and the response for the opener.
#pragma once

#include "ir/PirFlowPage.h"
#include "ir/PirPageControls.h"
#include "ir/SweepPageSteps.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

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

class CSweepPage : public CPirFlowPage {
public:
    // `parent` is the sheet's book control.
    explicit CSweepPage(wxWindow* parent);

    int BlockCount() const { return steps_->Recorder.BlockCount; }
    int FirstRecordWait() const { return steps_->Recorder.FirstRecordWait; }

private:
    PirMeasurementSettings& Settings() override { return steps_->Recorder.Settings; }
    void ReadControls() override;
    // Every control Default sets; the dual-channel filter is left as it is.
    void ShowSettings(const PirMeasurementSettings& settings) override;
    void EnableControls(bool enable) override;
    void LoadSettings() override;

    void EnableCentrePeak();
    void ShowTimeConstant();
    void OnLengthOrRateChanged(bool rateChanged);

    SweepPageSteps* steps_ = nullptr;  // owned by the base

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* dual_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxCheckBox* centrePeak_ = nullptr;
    wxCheckBox* log_ = nullptr;
    wxCheckBox* filter_ = nullptr;
    wxCheckBox* voice_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};
