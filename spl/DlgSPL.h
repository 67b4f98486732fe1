// spl/DlgSPL.h — the "Integrating SPL meter" (dialog 249): Fast, Slow or Impulse level of a
// chosen weighting, Leq of its own weighting, LIeq, the C-weighted peak and the run's
// extremes from one input, the level history with its graph, files, statistics and logs.
#pragma once

#include "audio/MeterDlgBase.h"
#include "spl/SplLogs.h"
#include "spl/SplMeterSession.h"

class CStaticFontColor;
class CSplView;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

enum DlgSplId : int {
    IDD_SPL_METER = 249,
    IDC_SPL_HOURS = 1402, IDC_SPL_MINUTES = 1404, IDC_SPL_SECONDS = 1407,
    IDC_SPL_HOURS_SPIN = 1405, IDC_SPL_MINUTES_SPIN = 1403, IDC_SPL_SECONDS_SPIN = 1406,
    IDC_SPL_PEAK = 1115,
    IDC_SPL_LEQ_TEXT = 1419, IDC_SPL_PEAK1S_TEXT = 1420, IDC_SPL_LEVEL_TEXT = 1427, IDC_SPL_MAX_TEXT = 1428,
    IDC_SPL_MIN_TEXT = 1429, IDC_SPL_PEAKMAX_TEXT = 1436, IDC_SPL_TIME_TEXT = 1426,
    IDC_SPL_WEIGHTING = 1149, IDC_SPL_TIME_WEIGHTING = 1261, IDC_SPL_LEQ_WEIGHTING = 1438, IDC_SPL_RATE = 1000,
    IDC_SPL_RECORD_HISTORY = 1439, IDC_SPL_STOP_ON_LOGGED = 1458,
    IDC_SPL_RECORD = 1287, IDC_SPL_STOP = 1257, IDC_SPL_GRAPH = 1437,
    IDC_SPL_TOP_SPIN = 1104, IDC_SPL_RANGE_SPIN = 1207, IDC_SPL_SCROLL_SPIN = 1441, IDC_SPL_ZOOM_SPIN = 1450,
    IDC_SPL_FIT = 1214, IDC_SPL_ALL = 1452, IDC_SPL_MAX = 1451, IDC_SPL_SET = 1215,
    ID_SPL_OPEN = 37789, ID_SPL_SAVE = 37788,
    ID_SPL_EXPORT_100MS = 37798, ID_SPL_EXPORT_1S = 37790, ID_SPL_EXPORT_10S = 37807,
    ID_SPL_EXPORT_100MS_CSV = 37800, ID_SPL_EXPORT_1S_CSV = 37801, ID_SPL_EXPORT_10S_CSV = 37805,
    ID_SPL_STATISTICS = 37796,
    ID_SPL_COPY = 57634, ID_SPL_BW = 37545, ID_SPL_THICK_LINES = 37689, ID_SPL_THICK_GRID = 37878,
    ID_SPL_AUDIO_DEVICES = 37792, ID_SPL_CALIBRATE = 37791,
    ID_SPL_COPY_WINDOW = 37736, ID_SPL_SAVE_WINDOW = 37866,
};

class CDlgSPL : public CMeterDlgBase {
public:
    explicit CDlgSPL(wxWindow* parent);

    CSplMeterSession& Session() { return session_; }
    CSplView* View() const { return view_; }
    CStaticFontColor* LevelText(int id) const;

    // The commands, also called directly by tests; the file ones take the chosen path.
    void RecordReset();
    void Stop();
    void CloseAndStore();  // the title bar's close: the choices go back to the settings
    void Cancel();         // Escape: closes without storing the choices
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    bool Export(SplLog log, const std::string& path);
    void ApplyGraphSettings();
    // Reads the controls; false (with the refusal shown) when the logging time is out of range.
    bool ReadControls();

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateSetupMenu();

protected:
    void OnMeterBlock(bool shortRead) override;
    std::string OverrunMessage() const override { return kSplOverrunMessage; }
    void OnIdle() override;

private:
    LevelMeterConfig EngineConfig() const;
    void ShowLevels();
    void ShowMinMax();
    void ShowElapsed();
    void SetTitleWith(const char* format);
    void StoreChoices();
    void StepLoggingTime(int field, int delta);
    void CopyGraph();
    void ToggleThick(bool grid);

    CLevelMeterEngine engine_;
    CSplMeterSession session_;
    CSplView* view_ = nullptr;
    CStaticFontColor* texts_[7] = {};
    wxTextCtrl* hms_[3] = {};
    wxChoice* weighting_ = nullptr;
    wxChoice* timeWeighting_ = nullptr;
    wxChoice* leqWeighting_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxCheckBox* recordHistory_ = nullptr;
    wxCheckBox* stopOnLogged_ = nullptr;
    int hours_ = 0, minutes_ = 10, seconds_ = 30;
};
