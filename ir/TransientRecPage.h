// ir/TransientRecPage.h — the external excitation page of the measurement sheet (dialog
// 257): records a signal time record from the input while nothing plays, optionally on a
// level trigger and averaged over several triggered records.
#pragma once

#include "audio/SampleRing.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirPageControls.h"
#include "ir/TransientRecording.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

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

class CTransientRecPage : public CPirMeasPage {
public:
    // `parent` is the sheet's book control.
    explicit CTransientRecPage(wxWindow* parent);
    ~CTransientRecPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    // The engine's messages.
    void OnBlockReady();
    void OnPeakLevel();

    // The measurement is complete after `averages` records.
    void FinishRecord(int averages);

    bool Recording() const { return recording_; }
    int AveragesDone() const { return recorder_.AveragesDone(); }
    int TriggerState() const { return recorder_.State(); }

private:
    // Reads the edits with the framework's checks; shows the first refusal and returns
    // false, storing nothing more, when one fails.
    bool ExchangeEdits(bool showRefusal);
    void ReadControls();
    // All controls but "Wait for trigger" and the wait time, which Default keeps.
    void SetControls(const PirMeasurementSettings& settings);
    void SetTriggerWaitControls(const PirMeasurementSettings& settings);
    void EnableControls(bool enable);
    void ShowTimeConstant();
    void StopRecording();

    void OnRecord(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnLengthOrRateChanged(wxCommandEvent& event);

    CSampleRing leftRing_;
    CSampleRing rightRing_;
    TransientRecorder recorder_;
    bool recording_ = false;  // the ring recording runs for this page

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
    wxToggleButton* record_ = nullptr;
    wxButton* default_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};
