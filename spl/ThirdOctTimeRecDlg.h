// spl/ThirdOctTimeRecDlg.h — "Third Octave and Loudness Time Record" (dialog 298): the live
// third-octave spectrum and loudness recorded at a fixed step into a ring of 25 .. 100
// records, shown as a waterfall, sonogram or 2-D plot, with the `.otr` files, the exports and
// the file-information dialog.
#pragma once

#include "audio/MeterDlgBase.h"
#include "spl/MeterInfoDlg.h"
#include "spl/ThirdOctTimeRecorder.h"

class CStaticFontColor;
class CThirdOctTimeRecView;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

enum ThirdOctTimeRecDlgId : int {
    IDD_THIRD_OCT_TIME_REC = 298,
    IDC_TR_PEAK = 1115,
    IDC_TR_WEIGHTING = 1149,
    IDC_TR_TIME_WEIGHTING = 1261,
    IDC_TR_LEVEL_TEXT = 1427,
    IDC_TR_RATE = 1000,
    IDC_TR_USER_TIME = 1490,
    IDC_TR_LOUDNESS_TEXT = 1500,
    IDC_TR_DIFFUSE = 1501,
    IDC_TR_SHOW_LOUDNESS = 1503,
    IDC_TR_VIEW = 1572,
    IDC_TR_STEP = 1575,
    IDC_TR_STEPS = 1577,
    IDC_TR_GRAPH = 1489,
    IDC_TR_RECORD = 1287,
    IDC_TR_STOP = 1257,
    IDC_TR_COPY = 1148,
    IDC_TR_BW = 1218,
    IDC_TR_FIT = 1214,
    IDC_TR_SET = 1215,
    IDC_TR_TOP_SPIN = 1104,
    IDC_TR_RANGE_SPIN = 1207,
    ID_TR_OPEN = 37833,
    ID_TR_SAVE = 37834,
    ID_TR_EXPORT_TEXT = 37790,
    ID_TR_EXPORT_CSV = 37820,
    ID_TR_FILE_INFO = 37751,
    ID_TR_COPY = 57634,
    ID_TR_BW = 37545,
    ID_TR_GRAPH_PARAMS = 37864,
    ID_TR_THICK_GRID = 37878,
    ID_TR_AUDIO_DEVICES = 37792,
    ID_TR_CALIBRATE = 37791,
    ID_TR_COPY_WINDOW = 37736,
    ID_TR_SAVE_WINDOW = 37866,
};

// "File and User Info" over a time record set: count, integration time and step, and the
// set's own text.
class CThirdOctTimeRecInfo : public CMeterInfoDlg {
public:
    CThirdOctTimeRecInfo(wxWindow* parent, CThirdOctTimeRecData* set);
};

class CThirdOctTimeRecDlg : public CMeterDlgBase {
public:
    explicit CThirdOctTimeRecDlg(wxWindow* parent);
    ~CThirdOctTimeRecDlg() override;

    ThirdOctTimeRecorder& Recorder() { return recorder_; }
    CThirdOctTimeRecView* View() const { return view_; }
    CStaticFontColor* LevelText() const { return levelText_; }
    CStaticFontColor* LoudnessText() const { return loudnessText_; }

    // The commands, also called directly by tests; the file ones take the path chosen.
    bool RecordReset();
    void Stop();
    // Stop, the choices to the settings (with `all` the step and steps choices too), close.
    void CloseAndStore(bool all);
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    bool ExportText(const std::string& path);
    bool ExportCsv(const std::string& path);
    void SetViewMode(int mode);
    void SetStepsIndex(int index);
    void SetShowLoudness(bool on);
    void ToggleThickGrid();

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateSetupMenu();

protected:
    void OnMeterBlock(bool shortRead) override;
    std::string OverrunMessage() const override;
    void OnIdle() override;

private:
    // The choices into the recorder; false when the user time is refused (shown when asked).
    bool ReadControls(bool reportRefusal);
    void FillControls();
    void ShowTexts();
    void UpdateTitle();
    void OpenGraphParams();

    ThirdOctTimeRecorder recorder_;
    CThirdOctTimeRecView* view_ = nullptr;
    CStaticFontColor* levelText_ = nullptr;
    CStaticFontColor* loudnessText_ = nullptr;
    wxChoice* weighting_ = nullptr;
    wxChoice* timeWeighting_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxTextCtrl* userTime_ = nullptr;
    wxCheckBox* diffuse_ = nullptr;
    wxCheckBox* showLoudness_ = nullptr;
    wxChoice* viewMode_ = nullptr;
    wxChoice* step_ = nullptr;
    wxChoice* steps_ = nullptr;
};
