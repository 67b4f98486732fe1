// fr/FrDlg.h — the "Smoothed Frequency Response" window: the graph with its step controls,
// plot kinds and smoothing, and the commands of its menus (exports, overlays, targets,
// impedance overlays, edits, units, phase options, a repeated measurement, saving).
#pragma once

#include "fr/FrView.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>

class CRtaDoc;
class IResponseHost;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxRadioButton;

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
    IDC_FR_TOP_LABEL = 1211,
    IDC_FR_TOP_SPIN = 1104,
    IDC_FR_RANGE_LABEL = 1210,
    IDC_FR_RANGE_SPIN = 1207,
    IDC_FR_FIT = 1214,
    IDC_FR_SET = 1215,
    IDC_FR_SMOOTHING_LABEL = 1219,
    IDC_FR_SMOOTHING = 1023,
    IDC_FR_HIGH_LABEL = 1213,
    IDC_FR_HIGH_SPIN = 1209,
    IDC_FR_LOW_LABEL = 1212,
    IDC_FR_LOW_SPIN = 1208,
    IDC_FR_MAG = 1244,
    IDC_FR_MAG_PHASE = 1245,
    IDC_FR_PHASE = 1246,
    IDC_FR_GROUP_DELAY = 1247,
    IDC_FR_RECORD = 1287,
    IDC_FR_COPY = 1148,
    IDC_FR_OVERLAY = 1243,
    IDC_FR_BW = 1218,
    IDC_FR_THICK_LINE = 1320,
    IDC_FR_THICK_GRID = 1629,

    ID_FR_EXPORT_TEXT = 37544,
    ID_FR_EXPORT_CSV = 37758,
    ID_FR_REPEAT = 37718,
    ID_FR_SAVE_PIR = 37719,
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
    ID_FR_COPY = 57634,
    ID_FR_COLORS = 37690,
    ID_FR_BW = 37545,
    ID_FR_THICK_LINES = 37689,
    ID_FR_THICK_GRID = 37878,
    ID_FR_CUT_BELOW = 196,
    ID_FR_CUT_ABOVE = 197,
    ID_FR_SCALE_LEVEL = 198,
    ID_FR_BOX_DIFFRACTION = 37715,
    ID_FR_SUBTRACT_OVERLAY = 37670,
    ID_FR_SUBTRACT_FROM_OVERLAY = 210,
    ID_FR_POWER_AVERAGE = 37691,
    ID_FR_MERGE_BELOW = 37700,
    ID_FR_MERGE_ABOVE = 37701,
    ID_FR_PHASE_DELAY = 37808,
    ID_FR_MAGNITUDE = 37549,
    ID_FR_MAGN_PHASE = 37551,
    ID_FR_PHASE_VIEW = 37552,
    ID_FR_GROUP_DELAY_VIEW = 37553,
    ID_FR_UNWRAP = 37548,
    ID_FR_MINIMUM_PHASE = 37547,
    ID_FR_EXCESS_PHASE = 37740,
    ID_FR_EXCESS_GROUP_DELAY = 37741,
    ID_FR_PHASE_INTERCEPT = 37860,
    ID_FR_UNIT_20UPA = 37562,
    ID_FR_UNIT_283V = 37563,
    ID_FR_UNIT_1PA = 37564,
    ID_FR_TIME_BANDWIDTH = 37710,
    ID_FR_OCTAVE_1 = 37534, // 1/1, 1/2, 1/3, 1/6, 1/9, 1/12: 37534 .. 37539
    ID_FR_OCTAVE_24 = 37541,
};

class CFrDlg : public CGraphHostDialog {
public:
    // Over the response the host's view has gated into the generator work buffer.
    CFrDlg(wxWindow* parent, IResponseHost* host);

    bool OnInitDialog() override;
    CFrView* View() const { return view_; }
    FrGraphModel& Fr() { return view_->Fr(); }

    // The window's menus, shown from its menu buttons.
    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateViewMenu();
    wxMenu* CreateSmoothingMenu();

    void UpdatePlotKindChecks(int kind);
    void UpdateThickChecks();
    void SetSmoothing(int b);
    // Gates the document's response again (after a repeated measurement) and hands it to
    // the graph.
    bool RegateSingle();
    bool RegateDual();
    // The repeated measurement: the measurement sheet, a new record into the document,
    // then the gating again.
    void RepeatMeasurement();

    // Stand-ins for the file dialogs (tests answer them): the chosen path, or empty.
    std::function<std::string(const wxString& message, const wxString& name, const wxString& filter, bool save)> AskPath;
    std::function<std::string()> AskFolder;

private:
    void RunCommand(int id);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSmoothingChoice(wxCommandEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnThickLines(wxCommandEvent& event) override;
    void OnThickGrid(wxCommandEvent& event) override;
    void OnBwBackground(wxCommandEvent& event) override;
    void OnCopy(wxCommandEvent& event) override;
    void SetPlotKind(int kind);
    void SetCaption();
    std::string ChoosePath(const wxString& message, const wxString& name, const wxString& filter, bool save);
    void SavePir();
    void LoadImpedanceOverlay();
    void LoadTargetResponse();
    void GenerateTargetResponse();
    void ExportOverlaysToText();
    void Redraw();

    IResponseHost* host_;
    CRtaDoc* document_;
    CFrView* view_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxCheckBox* thickLine_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxRadioButton* kinds_[4] = {};
};

// Opens the window modally over the host's view.
void RunSmoothedFrWindow(wxWindow* parent, IResponseHost* host);
