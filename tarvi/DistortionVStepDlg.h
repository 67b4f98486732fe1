// tarvi/DistortionVStepDlg.h — "Distortion vs. amplitude": the settings of a run of
// distortion against level, with its graph, Record and menus on the shape that the
// measurements against voltage share.
#pragma once

#include "steppedsine/DistortionVStepRun.h"
#include "tarvi/VoltageStepDlg.h"

// Declares the dialog that sets up, runs and shows the distortion measurement over voltage. The
// base class drives it through the overrides: they start and stop run_, pass on finished steps,
// and handle files, export, setup and overlays. Settings go between the controls and the store in
// ShowSettings and SaveToSettings.
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class CDistVStepView;

class CDistortionVStepDlg : public CVoltageStepDlg {
public:
    // Ids of the dialog and its controls; events are bound by them, so each has to stay distinct
    // within the dialog.
    enum : int {
        kDialogId = 170,
        IDC_MODE = 1160,
        IDC_RESPONSE_CHANNEL = 1171,
        IDC_SAMPLE_RATE = 1012,
        IDC_FREQUENCY = 1130,
        IDC_START = 1121,
        IDC_STOP = 1123,
        IDC_STOP_LABEL = 1128,
        IDC_LOG_STEPS = 1137,
        IDC_NUM_STEPS = 1141,
        IDC_INTG_TIME = 1014,
        IDC_TRANS_TIME = 1026,
        IDC_GRAPH = 1187,
    };
    explicit CDistortionVStepDlg(wxWindow* parent);
    ~CDistortionVStepDlg() override;

    // Times in seconds, the rate from its index.
    bool SaveToSettings() override;
    bool StartRun() override;
    // Crest factor of the mode selected in the combo, saved or not; it sets the voltage limit in
    // the stop label.
    float GetCrestFactor() const;

    CDistVStepView* Graph() const { return graph_; }
    const tarvi::DistortionVStepRun& Run() const { return run_; }

private:
    void ShowSettings();
    // Call after the mode or the device settings change, since the limit comes from both.
    void ShowStopLabel();
    void OnModeChange();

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

    // Held by value, so it dies with the dialog; the destructor stops it first if a measurement is
    // running.
    tarvi::DistortionVStepRun run_;
    // The graph and the controls below are child windows, which wxWidgets deletes with the dialog;
    // these pointers do not own them.
    CDistVStepView* graph_ = nullptr;
    wxChoice* mode_ = nullptr;
    wxChoice* responseChannel_ = nullptr;
    wxChoice* sampleRate_ = nullptr;
    wxTextCtrl* frequency_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxStaticText* stopLabel_ = nullptr;
    wxCheckBox* logSteps_ = nullptr;
    wxTextCtrl* numSteps_ = nullptr;
    wxTextCtrl* intgTime_ = nullptr;
    wxTextCtrl* transTime_ = nullptr;
};
