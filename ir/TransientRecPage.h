// ir/TransientRecPage.h — the external excitation page of the measurement sheet (dialog
// 257): records a signal time record from the input while nothing plays, optionally on a
// level trigger and averaged over several triggered records.
#pragma once

#include "ir/PirFlowPage.h"
#include "ir/PirPageControls.h"
#include "ir/TransientPageSteps.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Control ids of dialog 257.
enum TransientRecPageId {
    IDD_TRANSIENT_REC_PAGE = 257,
    IDC_TR_LENGTH = 1459,
    IDC_TR_RATE = 1000,
    IDC_TR_CHANNEL = IDC_PIR_CHANNEL,
    IDC_TR_INVERT = IDC_PIR_INVERT,
    IDC_TR_AVERAGES = IDC_PIR_AVERAGES,
    IDC_TR_WAIT_FOR_TRIGGER = 1463,
    IDC_TR_TRIGGER_CHANNEL = 1149,
    IDC_TR_TRIGGER_SLOPE = 1261,
    IDC_TR_TRIGGER_VALUE = 1461,
    IDC_TR_PREDELAY = 1509,
    IDC_TR_WAIT_TIME = 1462,
    IDC_TR_RECORD = 1460,
    IDC_TR_DEFAULT = IDC_PIR_DEFAULT,
    IDC_TR_TIME_CONSTANT = IDC_PIR_TIME_CONSTANT,
    IDC_TR_PEAK_METER = IDC_PIR_PEAK_METER,
    IDC_TR_CLOSE_AFTER = IDC_PIR_CLOSE_AFTER,
};

class CTransientRecPage : public CPirFlowPage {
public:
    // `parent` is the sheet's book control.
    explicit CTransientRecPage(wxWindow* parent);

    bool Recording() const { return Measuring(); }
    int AveragesDone() const { return steps_->Recorder.AveragesDone(); }
    int TriggerState() const { return steps_->Recorder.State(); }

private:
    PirMeasurementSettings& Settings() override { return steps_->Recorder.Settings; }
    // The lists and check boxes; the edits go through ExchangeEdits.
    void ReadControls() override;
    // All controls but "Wait for trigger" and the wait time, which Default keeps.
    void ShowSettings(const PirMeasurementSettings& settings) override;
    void LoadSettings() override;
    void StoreSettings() override;
    bool ReadForRecord() override;
    void ShowDefaults() override;
    // The records done replace the time constant while recording.
    void ShowProgress(const std::string& text) override;

    // Reads the edits with the framework's checks; shows the first refusal and returns
    // false, storing nothing more, when one fails.
    bool ExchangeEdits(bool showRefusal);
    void SetTriggerWaitControls(const PirMeasurementSettings& settings);
    void ShowTimeConstant();

    TransientPageSteps* steps_ = nullptr;  // owned by the base

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxCheckBox* waitForTrigger_ = nullptr;
    wxChoice* triggerChannel_ = nullptr;
    wxChoice* slope_ = nullptr;
    wxTextCtrl* triggerValue_ = nullptr;
    wxTextCtrl* preDelay_ = nullptr;
    wxTextCtrl* waitTime_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};
