// spl/DlgChLevels.h — "Input channels levels" (dialog 278): both inputs measured as voltmeters
// in dBV, wideband and in 30 third-octave bands, with their graph, files, overlays and a pink
// noise test signal.
#pragma once

#include "spl/BandMeterDlg.h"
#include "spl/MeterInfoDlg.h"
#include "spl/ThirdOct2ChData.h"

#include <string>

// Declares the dialog that measures both inputs, together with the ids of its controls and
// commands. The base class drives the meter through the protected overrides: StartRun sets it
// going, TakeBlock fetches levels, ShowTexts and RedrawGraph present them, and LoadRecord and
// SaveRecord handle files. These steps meet in record_, which holds what is measured, shown and
// saved.
class CStaticFontColor;
class CThirdOct2ChView;
class wxChoice;
class wxMenu;

// IDC_ values are controls in the window and ID_ values are commands. B/W and Copy have one of
// each, joined by BindButtonAndMenu, so the button and the menu entry do the same thing.
enum DlgChLevelsId : int {
    IDD_CH_LEVELS = 278,
    IDC_CHL_RECORD = 1287,
    IDC_CHL_STOP = 1257,
    IDC_CHL_PINK = 1499,
    IDC_CHL_WEIGHTING = 1149,
    IDC_CHL_TIME_WEIGHTING = 1261,
    IDC_CHL_USER_TIME = 1490,
    IDC_CHL_RATE = 1000,
    IDC_CHL_DISPLAY = 1512,
    IDC_CHL_LEFT_LEVEL = 1510,
    IDC_CHL_RIGHT_LEVEL = 1511,
    IDC_CHL_PEAK = 1115,
    IDC_CHL_GRAPH = 1513,
    IDC_CHL_TOP_SPIN = 1104,
    IDC_CHL_RANGE_SPIN = 1207,
    IDC_CHL_FIT = 1214,
    IDC_CHL_SET = 1215,
    IDC_CHL_BW = 1218,
    IDC_CHL_COPY = 1148,
    ID_CHL_OPEN = 37833,
    ID_CHL_SAVE = 37834,
    ID_CHL_EXPORT_TEXT = 37790,
    ID_CHL_EXPORT_CSV = 37820,
    ID_CHL_INFO = 37751,
    ID_CHL_SET_OVERLAY = 37542,
    ID_CHL_DELETE_ALL_OVERLAYS = 37543,
    ID_CHL_DELETE_LAST_OVERLAY = 37692,
    ID_CHL_LOAD_OVERLAY = 37783,
    ID_CHL_COPY = 57634,
    ID_CHL_BW = 37545,
    ID_CHL_THICK_GRID = 37878,
    ID_CHL_AUDIO_DEVICES = 37792,
    ID_CHL_CALIBRATE = 37791,
    ID_CHL_COPY_WINDOW = 37736,
    ID_CHL_SAVE_WINDOW = 37866,
};

class CDlgChLevels : public CBandMeterDlg {
public:
    explicit CDlgChLevels(wxWindow* parent);
    ~CDlgChLevels() override;

    CThirdOct2ChData& Record() { return record_; }
    CThirdOct2ChView* View() const { return view_; }
    CStaticFontColor* LeftText() const { return leftText_; }
    CStaticFontColor* RightText() const { return rightText_; }

    // The commands of its own, also called directly by tests.
    bool LoadOverlay(const std::string& path) override;
    void SetDisplayMode(int mode);
    void ToggleThickGrid();
    void ShowInfo();

    wxMenu* CreateFileMenu();
    wxMenu* CreateExportMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateSetupMenu();

protected:
    std::string OverrunMessage() const override { return "This computer is too slow for realtime 1/3-octave filtering"; }
    bool StartRun() override;
    void TakeBlock() override;
    void ShowTexts() override;
    void RedrawGraph() override;
    void StoreSettings(Kept what) override;
    bool LoadRecord(const std::string& path) override { return record_.Load(path); }
    bool SaveRecord(const std::string& path) override { return record_.Save(path); }
    std::string RecordPath() const override { return record_.fileName; }
    void SetGraphFileName(const std::string& name) override;

private:
    void CopyGraph();

    // The view and the info dialog are given this object's address, so new data has to be written
    // into it.
    CThirdOct2ChData record_;
    CLevelMeterEngine engine_;
    // Kept as a letter, not as a combo index. The base class receives the addresses of this field
    // and the next three.
    int weighting_ = 'A';
    // A ChannelLevelsTimeWeighting value; 0 is slow.
    int timeWeighting_ = 0;
    // Stored as the integration time only with kChUser; 0 means a Leq without end.
    double userIntgTime_ = 10;
    int rate_ = 48000;
    // This and the other control pointers refer to child windows, which wxWidgets destroys with
    // the dialog.
    CThirdOct2ChView* view_ = nullptr;
    CStaticFontColor* leftText_ = nullptr;
    CStaticFontColor* rightText_ = nullptr;
    wxChoice* display_ = nullptr;
};

// "File and User Info" of the live two-channel record: its summary and the user's note.
class CThirdOct2ChInfo : public CMeterInfoDlg {
public:
    CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData* record);
};
