// spl/OctaveSplDlg.h — "Octave SPL and Noise Rating" (dialog 267): the live octave-band
// levels of the microphone input with their noise rating, the graph, the `.oc1` files, the
// exports, the overlays and pink noise.
#pragma once

#include "spl/BandMeterDlg.h"
#include "spl/OctaveSplMeter.h"

// Declares the meter dialog, its command numbers and the hooks through which the band meter base
// class drives it. The base is instantiated with OctaveSplMeter, which supplies the meter_ member
// the dialog works on. The public commands can be called without a click, and they update the
// controls, settings and graph just as the menus do. The widgets are held by pointer only, so
// forward declarations are enough here.
class CStaticFontColor;
class COctaveSplView;
class wxChoice;

// The IDC_ values number the controls and the ID_ values the menu commands. An action offered in
// both places has one of each, such as IDC_OCT_BW (1218) and ID_OCT_BW (37545), bound to one
// handler.
enum OctaveSplDlgId : int {
    IDD_OCTAVE_SPL = 267,
    IDC_OCT_WEIGHTING = 1149,
    IDC_OCT_TIME_WEIGHTING = 1261,
    IDC_OCT_RATE = 1000,
    IDC_OCT_USER_TIME = 1490,
    IDC_OCT_RATING_TYPE = 1492,
    IDC_OCT_RECORD = 1287,
    IDC_OCT_STOP = 1257,
    IDC_OCT_PINK_NOISE = 1499,
    IDC_OCT_FIT = 1214,
    IDC_OCT_SET = 1215,
    IDC_OCT_TOP_SPIN = 1104,
    IDC_OCT_RANGE_SPIN = 1207,
    IDC_OCT_COPY = 1148,
    IDC_OCT_BW = 1218,
    IDC_OCT_OVERLAY = 1243,
    IDC_OCT_PEAK = 1115,
    IDC_OCT_SPL_TEXT = 1427,
    IDC_OCT_RATING_TEXT = 1428,
    IDC_OCT_GRAPH = 1489,
    ID_OCT_OPEN = 37833,
    ID_OCT_SAVE = 37834,
    ID_OCT_EXPORT_TEXT = 37790,
    ID_OCT_EXPORT_CSV = 37820,
    ID_OCT_FILE_INFO = 37751,
    ID_OCT_SET_OVERLAY = 37542,
    ID_OCT_MANAGE_OVERLAYS = 37721,
    ID_OCT_DELETE_ALL_OVERLAYS = 37543,
    ID_OCT_DELETE_LAST_OVERLAY = 37692,
    ID_OCT_LOAD_OVERLAY = 37783,
    ID_OCT_COPY = 57634,
    ID_OCT_BW = 37545,
    ID_OCT_THICK_GRID = 37878,
    ID_OCT_AVERAGE_OVERLAYS = 37838,
    ID_OCT_AUDIO_DEVICES = 37792,
    ID_OCT_CALIBRATE = 37791,
    ID_OCT_COPY_WINDOW = 37736,
    ID_OCT_SAVE_WINDOW = 37866,
};

class COctaveSplDlg : public CSplBandMeterDlg<OctaveSplMeter> {
public:
    explicit COctaveSplDlg(wxWindow* parent);
    ~COctaveSplDlg() override;

    // The pointers returned here stay owned by the window; callers must not delete them or keep
    // them beyond the dialog's life.
    COctaveSplView* View() const { return view_; }
    CStaticFontColor* SplText() const { return splText_; }
    CStaticFontColor* RatingText() const { return ratingText_; }

    // The commands of its own, also called directly by tests.
    bool LoadOverlay(const std::string& path) override;
    // Returns false and changes nothing when no overlay is visible.
    bool AverageWithOverlays();
    // Values outside 0..5 are moved to the nearer end.
    void SetScheme(int scheme);
    void ToggleThickGrid();

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateSetupMenu();

protected:
    std::string OverrunMessage() const override { return kOctaveMeterOverrunMessage; }
    // False means the sound engine did not start.
    bool StartRun() override;
    void ShowTexts() override;
    void RedrawGraph() override;
    void StoreSettings(Kept what) override;
    void ReadOwnControls() override;
    void SetGraphFileName(const std::string& name) override;

private:
    void CopyGraph();

    // Child windows, created in the constructor and destroyed by wxWidgets together with the
    // dialog.
    COctaveSplView* view_ = nullptr;
    CStaticFontColor* splText_ = nullptr;
    CStaticFontColor* ratingText_ = nullptr;
    wxChoice* ratingType_ = nullptr;
};
