// fr/FrDistDlg.h — the "Frequency Response and Distortions" window: the distortion graph with
// its step controls and smoothing list, the menus it carries on its buttons (exports, copy,
// scaling, units, percentage mode, setup, colours, smoothing), its setup dialog and its
// magnitude scaling dialog.
#pragma once

#include "fr/FrDistSetup.h"
#include "fr/FrDistView.h"
#include "fr/FrPar.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>

class CRtaDoc;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxTextCtrl;

enum FrDistDlgId : int {
    IDD_FR_DIST = 1311,
    IDC_FRD_GRAPH = 1299,
    IDC_FRD_TOP_LABEL = 1211,
    IDC_FRD_TOP_SPIN = 1104,
    IDC_FRD_RANGE_LABEL = 1210,
    IDC_FRD_RANGE_SPIN = 1207,
    IDC_FRD_FIT = 1214,
    IDC_FRD_SET = 1215,
    IDC_FRD_SMOOTHING_LABEL = 1219,
    IDC_FRD_SMOOTHING = 1023,
    IDC_FRD_PERCENT = 1583,
    IDC_FRD_HIGH_LABEL = 1213,
    IDC_FRD_HIGH_SPIN = 1209,
    IDC_FRD_LOW_LABEL = 1212,
    IDC_FRD_LOW_SPIN = 1208,
    IDC_FRD_COPY = 1148,
    IDC_FRD_BW = 1218,
    IDC_FRD_THICK_LINE = 1320,
    IDC_FRD_THICK_GRID = 1629,

    ID_FRD_EXPORT_TEXT = 37544,
    ID_FRD_EXPORT_CSV = 37764,
    ID_FRD_COLORS = 37690,
    ID_FRD_SCALE_LEVEL = 198,
    ID_FRD_UNIT_20UPA = 37562,
    ID_FRD_UNIT_283V = 37563,
    ID_FRD_UNIT_1PA = 37564,
    ID_FRD_PERCENT = 37870,
    ID_FRD_SETUP = 37555,
    ID_FRD_TIME_BANDWIDTH = 37710,
    ID_FRD_OCTAVE_1 = 37534, // 1/1, 1/2, 1/3, 1/6, 1/9, 1/12: 37534 .. 37539
    ID_FRD_OCTAVE_24 = 37541,
};

class CFrDistDlg : public CGraphHostDialog {
public:
    // Over the document's response, at the gate positions of the process-wide FrDistParams.
    CFrDistDlg(wxWindow* parent, CRtaDoc* document);

    bool OnInitDialog() override;
    CFrDistView* View() const { return view_; }
    FrDistGraphModel& Dist() { return view_->Dist(); }

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateViewMenu();
    wxMenu* CreateSmoothingMenu();

    void RunCommand(int id);
    void SetSmoothing(int ns);
    // Menu checks, check boxes and pens from the thick-line, thick-grid and percentage states.
    void UpdateStateChecks();

    // Stand-in for the save dialog (tests answer it): the chosen path, or empty.
    std::function<std::string(const wxString& name, const wxString& filter)> AskPath;

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSmoothingChoice(wxCommandEvent& event);
    void OnThickLines(wxCommandEvent& event) override;
    void OnThickGrid(wxCommandEvent& event) override;
    void OnBwBackground(wxCommandEvent& event) override;
    void OnResize(wxSizeEvent& event);
    void Export(bool csv);
    void Redraw();

    CRtaDoc* document_;
    CFrDistView* view_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxCheckBox* percent_ = nullptr;
    wxCheckBox* thickLine_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};

// "Magnitude/Distortion Graph Setup". `taken` runs after "Update" and OK applied the values,
// and after Cancel: the window re-reads its states and repaints.
class CFrDistParamsDlg : public wxDialog {
public:
    enum : int {
        kDialogId = 1312,
        IDC_HIGH_FREQ = 1049,
        IDC_LOW_FREQ = 1047,
        IDC_MAGN_TOP = 1045,
        IDC_MAGN_RANGE = 1043,
        IDC_TIME_BANDWIDTH = 1290,
        IDC_THICK_LINES = 1320,
        IDC_SHOW_2 = 1382,
        IDC_SHOW_3 = 1383,
        IDC_SHOW_4 = 1384,
        IDC_PERCENT = 1580,
        IDC_LOWEST = 1581,
        IDC_VIEW_ALL = 1052,
        IDC_DEFAULT = 1300,
        IDC_UPDATE = 1079,
    };
    CFrDistParamsDlg(wxWindow* parent, CFrDistView* graph, std::function<void()> taken);

    const FrDistSetupValues& Values() const { return values_; }

private:
    void Show(const FrDistSetupValues& values);
    bool ReadFields();
    bool Apply();

    CFrDistView* graph_;
    std::function<void()> taken_;
    FrDistSetupValues values_;
    wxTextCtrl* edits_[5] = {};
    wxCheckBox* checks_[6] = {};
};

// "Scale Magnitude" bound to the distortion graph.
class FrDScaleDlg : public CScaleMagnitudeDlg {
public:
    FrDScaleDlg(wxWindow* parent, CFrDistView* graph);
};

// Opens the window modally over the document.
void RunFrDistortionWindow(wxWindow* parent, CRtaDoc* document);
