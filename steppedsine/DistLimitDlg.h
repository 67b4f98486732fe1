// steppedsine/DistLimitDlg.h — "Distortion Limited Levels": the settings of a run of the
// distortion-limited level search, its graph, the push-like Record that starts and stops the
// run, and the File and Edit menus (open, save, export, info, copies, colours, pens and the
// level scaling).
#pragma once

#include "steppedsine/DistLimitRun.h"
#include "ui/DialogHelpers.h"

#include <functional>
#include <string>

class wxCheckBox;
class wxChoice;
class wxMenu;
class wxTextCtrl;
class wxThreadEvent;
class wxToggleButton;
class CDistLimitView;

class CDlgDistLimitInput : public CResizingDialog {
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
        IDC_RECORD = 1094,
        IDC_SETUP = 1045,
        IDC_OVERLAY = 1191,
        IDC_COPY = 1132,
        IDC_BW = 1136,
        IDC_THICK_PEN = 1068,
        IDC_THICK_GRID = 1071,
        IDC_GRAPH = 1284,
        ID_OPEN = 57601,
        ID_SAVE_AS = 57604,
        ID_EXPORT_TEXT = 32795,
        ID_EXPORT_CSV = 32869,
        ID_INFO = 32871,
        ID_COPY = 57634,
        ID_BW = 32860,
        ID_THICK_PEN = 32825,
        ID_THICK_GRID = 32882,
        ID_SCALE_LEVEL = 32877,
        ID_COPY_WINDOW = 32849,
        ID_SAVE_WINDOW = 32878,
    };
    explicit CDlgDistLimitInput(wxWindow* parent);
    ~CDlgDistLimitInput() override;

    // The fields into the settings (the transient in seconds, the combos by their items);
    // false after the range message of the first refused field, the settings then unchanged.
    bool SaveToSettings();
    // Record pressed: takes the fields and starts the first step. False (Record released,
    // the record as it was) when nothing started.
    bool StartRun();
    // Record released (with the short wait after the fade), or OK, Cancel and close (without).
    void StopRun(bool waitAfter);
    // "Scale level": the dialog's value added to every stored level.
    void ScaleLevel();

    CDistLimitView* Graph() const { return graph_; }
    wxToggleButton* RecordButton() const { return record_; }
    tarvi::DistLimitRun& Run() { return run_; }

    // Stand-ins for the file dialogs and the scale dialog (tests answer them).
    std::function<std::string(bool save, const std::string& extension, const std::string& filter,
                              const std::string& initialName)>
        AskPath;
    std::function<bool(float* db)> AskScale;

private:
    void ShowSettings();
    void SetTitleFor(const char* caption);
    void OnRecord();
    void OnEngineMessage(wxThreadEvent& event);
    void OnOpen();
    void OnSaveAs();
    void OnExport(bool csv);
    void OnCopy();
    void ToggleBw();
    void SetThickPen(bool on);
    void SetThickGrid(bool on);
    void OnSetup();
    void OnOverlay();
    void OnEraseBackground(wxEraseEvent& event);
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    std::string ChoosePath(bool save, const std::string& extension, const std::string& filter,
                           const std::string& initialName);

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
    wxToggleButton* record_ = nullptr;
    wxCheckBox* thickPen_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};
