// tarvi/DistLimitDlg.h — "Distortion Limited Levels": the settings of a run of the
// distortion-limited level search, its graph, the push-like Record that starts and stops the
// run, and the File and Edit menus (open, save, export, info, copies, colours, pens and the
// level scaling).
#pragma once

#include "steppedsine/DistLimitRun.h"
#include "tarvi/VoltageStepDlg.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class CDistLimitView;

class CDlgDistLimitInput : public CVoltageStepDlg {
public:
    enum : int {
        kDialogId = 180,
        IDC_SPL_CHANNEL = 1167,
        IDC_MEASURE_EXCITATION = 1070,
        IDC_SAMPLE_RATE = 1012,
        IDC_THD_LIMIT = 1281,
        IDC_START = 1278,
        IDC_STOP = 1279,
        IDC_RESOLUTION = 1276,
        IDC_LEVEL_STEP = 1283,
        IDC_DYNAMIC_RANGE = 1293,
        IDC_POWER_REDUCTION = 1292,
        IDC_TRANS_TIME = 1026,
        IDC_THICK_GRID = 1071,  // 1070 is the excitation check here
        IDC_GRAPH = 1284,
        ID_SCALE_LEVEL = 32877,
    };
    explicit CDlgDistLimitInput(wxWindow* parent);
    ~CDlgDistLimitInput() override;

    // The fields into the settings (the transient in seconds, the combos by their items);
    // false after the range message of the first refused field, the settings then unchanged.
    bool SaveToSettings() override;
    // Record pressed: takes the fields and starts the first step. False (Record released,
    // the record as it was) when nothing started.
    bool StartRun() override;
    // "Scale level": the dialog's value added to every stored level.
    void ScaleLevel();

    CDistLimitView* Graph() const { return graph_; }
    tarvi::DistLimitRun& Run() { return run_; }

private:
    void ShowSettings();
    void SetTitleFor(const char* caption);

    void UpdateTitle() override { SetTitleFor("Distortion Limited Levels"); }
    void OnOpen() override;
    void OnSaveAs() override;
    void OnExport(bool csv) override;
    void OnInfo() override;
    void OnSetup() override;
    void OnOverlay() override;
    void StopMeasurement() override;
    bool OnStepReady() override;
    int& ThickLinesSetting() override;
    int& ThickGridSetting() override;
    void ApplyGraphSettings() override;
    void AppendEditItems(wxMenu* edit) override;
    void AfterRecordReleased() override;

    tarvi::DistLimitRun run_;
    CDistLimitView* graph_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* measureExcitation_ = nullptr;
    wxChoice* sampleRate_ = nullptr;
    wxTextCtrl* thdLimit_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxChoice* resolution_ = nullptr;
    wxChoice* levelStep_ = nullptr;
    wxChoice* dynamicRange_ = nullptr;
    wxTextCtrl* powerReduction_ = nullptr;
    wxTextCtrl* transTime_ = nullptr;
};
