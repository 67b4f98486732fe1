// tarvi/LinearityDlg.h — "Linearity Function": the settings of a run of the response
// against the excitation voltage at one frequency, with its graph, Record and menus on the
// shape that the measurements against voltage share.
#pragma once

#include "steppedsine/LinearityRun.h"
#include "tarvi/VoltageStepDlg.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class CLinearityView;

class CLinearityDlg : public CVoltageStepDlg {
public:
    enum : int {
        kDialogId = 167,
        IDC_Y_CHANNEL = 1167,
        IDC_X_CHANNEL = 1165,
        IDC_SAMPLE_RATE = 1012,
        IDC_FREQUENCY = 1130,
        IDC_START = 1121,
        IDC_STOP = 1123,
        IDC_STOP_LABEL = 1128,
        IDC_LOG_STEPS = 1137,
        IDC_NUM_STEPS = 1141,
        IDC_POWER_REDUCTION = 1292,
        IDC_INTG_TIME = 1014,
        IDC_TRANS_TIME = 1026,
        IDC_GRAPH = 1185,
    };
    explicit CLinearityDlg(wxWindow* parent);
    ~CLinearityDlg() override;

    // Times in seconds, the rate from its index, X the channel Y is not.
    bool SaveToSettings() override;
    bool StartRun() override;

    CLinearityView* Graph() const { return graph_; }
    const tarvi::LinearityRun& Run() const { return run_; }

private:
    void ShowSettings();
    // A channel chosen in one combo: the other combo shows the other channel.
    void OnChannelChosen(bool yChosen);

    void UpdateTitle() override;
    void OnOpen() override;
    void OnSaveAs() override;
    void OnExport(bool csv) override;
    void OnInfo() override;
    void OnSetup() override;
    void OnOverlay() override;
    void StopMeasurement() override { run_.Stop(); }
    bool OnStepReady() override;
    int& ThickLinesSetting() override;
    int& ThickGridSetting() override;
    void ApplyGraphSettings() override;

    tarvi::LinearityRun run_;
    CLinearityView* graph_ = nullptr;
    wxChoice* yChannel_ = nullptr;
    wxChoice* xChannel_ = nullptr;
    wxChoice* sampleRate_ = nullptr;
    wxTextCtrl* frequency_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxStaticText* stopLabel_ = nullptr;
    wxCheckBox* logSteps_ = nullptr;
    wxTextCtrl* numSteps_ = nullptr;
    wxTextCtrl* powerReduction_ = nullptr;
    wxTextCtrl* intgTime_ = nullptr;
    wxTextCtrl* transTime_ = nullptr;
};
