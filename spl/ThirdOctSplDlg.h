// spl/ThirdOctSplDlg.h — "Third Octave SPL and Loudness" (dialog 271): the live third-octave
// band levels of the microphone input, its weighted wideband level and the loudness of the
// bands, the graph of levels or specific loudness, the `.oc3` files, the exports, the
// overlays and pink noise.
#pragma once

#include "spl/BandMeterDlg.h"
#include "spl/ThirdOctMeter.h"

class CStaticFontColor;
class CThirdOctSplView;
class wxCheckBox;

enum ThirdOctSplDlgId : int {
    IDD_THIRD_OCT_SPL = 271,
    IDC_TOS_WEIGHTING = 1149,
    IDC_TOS_TIME_WEIGHTING = 1261,
    IDC_TOS_RATE = 1000,
    IDC_TOS_USER_TIME = 1490,
    IDC_TOS_DIFFUSE = 1501,
    IDC_TOS_SHOW_SPECIFIC = 1503,
    IDC_TOS_SPL_TEXT = 1427,
    IDC_TOS_LOUDNESS_TEXT = 1500,
    IDC_TOS_PEAK = 1115,
    IDC_TOS_GRAPH = 1489,
    IDC_TOS_RECORD = 1287,
    IDC_TOS_STOP = 1257,
    IDC_TOS_PINK_NOISE = 1499,
    IDC_TOS_FIT = 1214,
    IDC_TOS_SET = 1215,
    IDC_TOS_TOP_SPIN = 1104,
    IDC_TOS_RANGE_SPIN = 1207,
    IDC_TOS_COPY = 1148,
    IDC_TOS_BW = 1218,
    IDC_TOS_OVERLAY = 1243,
    ID_TOS_OPEN = 37833,
    ID_TOS_SAVE = 37834,
    ID_TOS_EXPORT_TEXT = 37790,
    ID_TOS_EXPORT_CSV = 37820,
    ID_TOS_FILE_INFO = 37751,
    ID_TOS_SET_OVERLAY = 37542,
    ID_TOS_MANAGE_OVERLAYS = 37721,
    ID_TOS_DELETE_ALL_OVERLAYS = 37543,
    ID_TOS_DELETE_LAST_OVERLAY = 37692,
    ID_TOS_LOAD_OVERLAY = 37783,
    ID_TOS_COPY = 57634,
    ID_TOS_BW = 37545,
    ID_TOS_THICK_GRID = 37878,
    ID_TOS_AVERAGE_OVERLAYS = 37838,
    ID_TOS_AUDIO_DEVICES = 37792,
    ID_TOS_CALIBRATE = 37791,
    ID_TOS_COPY_WINDOW = 37736,
    ID_TOS_SAVE_WINDOW = 37866,
};

class CThirdOctSplDlg : public CSplBandMeterDlg<ThirdOctMeter> {
public:
    explicit CThirdOctSplDlg(wxWindow* parent);
    ~CThirdOctSplDlg() override;

    CThirdOctSplView* View() const { return view_; }
    CStaticFontColor* SplText() const { return splText_; }
    CStaticFontColor* LoudnessText() const { return loudnessText_; }

    // The commands of its own, also called directly by tests.
    bool LoadOverlay(const std::string& path) override;
    bool AverageWithOverlays();
    void SetShowSpecific(bool show);
    void ToggleThickGrid();

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateSetupMenu();

protected:
    std::string OverrunMessage() const override { return kThirdOctMeterOverrunMessage; }
    bool StartRun() override;
    void ShowTexts() override;
    void RedrawGraph() override;
    void StoreSettings(Kept what) override;
    void ReadOwnControls() override;
    void SetGraphFileName(const std::string& name) override;

private:
    void CopyGraph();

    CThirdOctSplView* view_ = nullptr;
    CStaticFontColor* splText_ = nullptr;
    CStaticFontColor* loudnessText_ = nullptr;
    wxCheckBox* diffuse_ = nullptr;
    wxCheckBox* showSpecific_ = nullptr;
};
