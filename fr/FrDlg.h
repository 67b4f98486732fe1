// fr/FrDlg.h — the "Smoothed Frequency Response" window: the graph with its step controls,
// plot kinds and smoothing, and the commands of its menus (exports, overlays, targets,
// impedance overlays, edits, units, phase options, a repeated measurement, saving).
#pragma once

#include "fr/FrView.h"
#include "fr/GatedFrDlg.h"

#include <functional>
#include <string>

class IResponseHost;
class wxMenu;

// The analysis parameter dialogs the window opens; the program installs them.
struct FrWindowDialogs {
    // "LF Box Diffraction": true on OK, with the equivalent baffle size in metres and the
    // box form.
    std::function<bool(wxWindow* parent, float* widthMetres, int* boxForm)> BoxDiffraction;
    // "Delay for phase estimation": edits the stored delay and repaints `graph` as it
    // changes; true on OK.
    std::function<bool(wxWindow* parent, wxWindow* graph)> PhaseDelay;
};
FrWindowDialogs& GetFrWindowDialogs();

// Command and control ids of the window.
enum FrDlgId : int {
    IDD_FR = 156,
    IDC_FR_TOP_LABEL = IDC_GATED_TOP_LABEL,
    IDC_FR_TOP_SPIN = IDC_GATED_TOP_SPIN,
    IDC_FR_RANGE_LABEL = IDC_GATED_RANGE_LABEL,
    IDC_FR_RANGE_SPIN = IDC_GATED_RANGE_SPIN,
    IDC_FR_FIT = IDC_GATED_FIT,
    IDC_FR_SET = IDC_GATED_SET,
    IDC_FR_SMOOTHING_LABEL = IDC_GATED_SMOOTHING_LABEL,
    IDC_FR_SMOOTHING = IDC_GATED_SMOOTHING,
    IDC_FR_HIGH_LABEL = IDC_GATED_HIGH_LABEL,
    IDC_FR_HIGH_SPIN = IDC_GATED_HIGH_SPIN,
    IDC_FR_LOW_LABEL = IDC_GATED_LOW_LABEL,
    IDC_FR_LOW_SPIN = IDC_GATED_LOW_SPIN,
    IDC_FR_MAG = IDC_GATED_MAG,
    IDC_FR_MAG_PHASE = IDC_GATED_MAG_PHASE,
    IDC_FR_PHASE = IDC_GATED_PHASE,
    IDC_FR_GROUP_DELAY = IDC_GATED_GROUP_DELAY,
    IDC_FR_RECORD = IDC_GATED_RECORD,
    IDC_FR_COPY = IDC_GATED_COPY,
    IDC_FR_OVERLAY = 1243,
    IDC_FR_BW = IDC_GATED_BW,
    IDC_FR_THICK_LINE = IDC_GATED_THICK_LINE,
    IDC_FR_THICK_GRID = IDC_GATED_THICK_GRID,

    ID_FR_EXPORT_TEXT = ID_GATED_EXPORT_TEXT,
    ID_FR_EXPORT_CSV = 37758,
    ID_FR_REPEAT = ID_GATED_REPEAT,
    ID_FR_SAVE_PIR = ID_GATED_SAVE_PIR,
    ID_FR_SET_OVERLAY = 37542,
    ID_FR_OVERLAY_BELOW = 191,
    ID_FR_OVERLAY_ABOVE = 192,
    ID_FR_LOAD_OVERLAYS = 37840,
    ID_FR_SAVE_OVERLAYS = 37841,
    ID_FR_EXPORT_OVERLAYS = 37917,
    ID_FR_MANAGE_OVERLAYS = 37721,
    ID_FR_DELETE_LAST_OVERLAY = 37692,
    ID_FR_DELETE_ALL_OVERLAYS = 37543,
    ID_FR_GENERATE_TARGET = 37693,
    ID_FR_LOAD_TARGET = 37752,
    ID_FR_DELETE_TARGET = 37694,
    ID_FR_LOAD_IMPEDANCE = 37853,
    ID_FR_DELETE_IMPEDANCE = 37855,
    ID_FR_COPY = kCmdCopy,
    ID_FR_COLORS = ID_GATED_COLORS,
    ID_FR_BW = kCmdBwBackground,
    ID_FR_THICK_LINES = kCmdThickLines,
    ID_FR_THICK_GRID = kCmdThickGrid,
    ID_FR_CUT_BELOW = 196,
    ID_FR_CUT_ABOVE = 197,
    ID_FR_SCALE_LEVEL = ID_GATED_SCALE_LEVEL,
    ID_FR_BOX_DIFFRACTION = 37715,
    ID_FR_SUBTRACT_OVERLAY = 37670,
    ID_FR_SUBTRACT_FROM_OVERLAY = 210,
    ID_FR_POWER_AVERAGE = 37691,
    ID_FR_MERGE_BELOW = 37700,
    ID_FR_MERGE_ABOVE = 37701,
    ID_FR_PHASE_DELAY = ID_GATED_PHASE_DELAY,
    ID_FR_MAGNITUDE = ID_GATED_MAGNITUDE,
    ID_FR_MAGN_PHASE = ID_GATED_MAGN_PHASE,
    ID_FR_PHASE_VIEW = ID_GATED_PHASE_VIEW,
    ID_FR_GROUP_DELAY_VIEW = ID_GATED_GROUP_DELAY_VIEW,
    ID_FR_UNWRAP = 37548,
    ID_FR_MINIMUM_PHASE = 37547,
    ID_FR_EXCESS_PHASE = 37740,
    ID_FR_EXCESS_GROUP_DELAY = 37741,
    ID_FR_PHASE_INTERCEPT = 37860,
    ID_FR_UNIT_20UPA = ID_GATED_UNIT_20UPA,
    ID_FR_UNIT_283V = ID_GATED_UNIT_283V,
    ID_FR_UNIT_1PA = ID_GATED_UNIT_1PA,
    ID_FR_TIME_BANDWIDTH = ID_GATED_TIME_BANDWIDTH,
    ID_FR_OCTAVE_1 = 37534, // 1/1, 1/2, 1/3, 1/6, 1/9, 1/12: 37534 .. 37539
    ID_FR_OCTAVE_24 = 37541,
};

class CFrDlg : public CGatedFrDlg {
public:
    // Over the response the host's view has gated into the generator work buffer.
    CFrDlg(wxWindow* parent, IResponseHost* host);

    CFrView* View() const { return view_; }
    FrGraphModel& Fr() { return view_->Fr(); }

    // The window's menus, shown from its menu buttons.
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateViewMenu();
    wxMenu* CreateSmoothingMenu();

    void RunCommand(int id) override;
    void SetSmoothing(int b) override;

    // Stand-ins for the file dialogs (tests answer them): the chosen path, or empty.
    std::function<std::string(const wxString& message, const wxString& name, const wxString& filter, bool save)> AskPath;
    std::function<std::string()> AskFolder;

protected:
    PlotKindGraphModel* KindModel() override { return &Fr(); }
    void TakeDocument() override;
    int ShownSmoothing() const override { return view_->Fr().Response().Smoothing; }
    void UpdateOwnCommand(wxUpdateUIEvent& event) override;
    std::optional<std::string> AnsweredPath(const wxString& message, const wxString& name, const wxString& filter,
                                            bool save) override;
    bool RegatesDual() const override;
    // The phase options come from the record with the plot kind.
    void ShowPlotKind(int kind) override;

private:
    void OnCopy(wxCommandEvent& event) override;
    void LoadImpedanceOverlay();
    void LoadTargetResponse();
    void GenerateTargetResponse();
    void ExportOverlaysToText();

    CFrView* view_ = nullptr;
};

// Opens the window modally over the host's view.
void RunSmoothedFrWindow(wxWindow* parent, IResponseHost* host);
