// fr/FrDistDlg.h — the "Frequency Response and Distortions" window: the distortion graph with
// its step controls and smoothing list, the menus it carries on its buttons (exports, copy,
// scaling, units, percentage mode, setup, colours, smoothing), its setup dialog and its
// magnitude scaling dialog.
#pragma once

#include "fr/FrDistSetup.h"
#include "fr/FrDistView.h"
#include "fr/FrPar.h"
#include "fr/GatedFrDlg.h"

#include <functional>
#include <string>

class CRtaDoc;
class wxCheckBox;
class wxMenu;
class wxTextCtrl;

enum FrDistDlgId : int {
    IDD_FR_DIST = 1311,
    IDC_FRD_GRAPH = 1299,
    IDC_FRD_TOP_LABEL = IDC_GATED_TOP_LABEL,
    IDC_FRD_TOP_SPIN = IDC_GATED_TOP_SPIN,
    IDC_FRD_RANGE_LABEL = IDC_GATED_RANGE_LABEL,
    IDC_FRD_RANGE_SPIN = IDC_GATED_RANGE_SPIN,
    IDC_FRD_FIT = IDC_GATED_FIT,
    IDC_FRD_SET = IDC_GATED_SET,
    IDC_FRD_SMOOTHING_LABEL = IDC_GATED_SMOOTHING_LABEL,
    IDC_FRD_SMOOTHING = IDC_GATED_SMOOTHING,
    IDC_FRD_PERCENT = 1583,
    IDC_FRD_HIGH_LABEL = IDC_GATED_HIGH_LABEL,
    IDC_FRD_HIGH_SPIN = IDC_GATED_HIGH_SPIN,
    IDC_FRD_LOW_LABEL = IDC_GATED_LOW_LABEL,
    IDC_FRD_LOW_SPIN = IDC_GATED_LOW_SPIN,
    IDC_FRD_COPY = IDC_GATED_COPY,
    IDC_FRD_BW = IDC_GATED_BW,
    IDC_FRD_THICK_LINE = IDC_GATED_THICK_LINE,
    IDC_FRD_THICK_GRID = IDC_GATED_THICK_GRID,

    ID_FRD_EXPORT_TEXT = ID_GATED_EXPORT_TEXT,
    ID_FRD_EXPORT_CSV = 37764,
    ID_FRD_COLORS = ID_GATED_COLORS,
    ID_FRD_SCALE_LEVEL = ID_GATED_SCALE_LEVEL,
    ID_FRD_UNIT_20UPA = ID_GATED_UNIT_20UPA,
    ID_FRD_UNIT_283V = ID_GATED_UNIT_283V,
    ID_FRD_UNIT_1PA = ID_GATED_UNIT_1PA,
    ID_FRD_PERCENT = 37870,
    ID_FRD_SETUP = ID_GATED_SETUP,
    ID_FRD_TIME_BANDWIDTH = ID_GATED_TIME_BANDWIDTH,
    ID_FRD_OCTAVE_1 = 37534, // 1/1, 1/2, 1/3, 1/6, 1/9, 1/12: 37534 .. 37539
    ID_FRD_OCTAVE_24 = 37541,
};

class CFrDistDlg : public CGatedFrDlg {
public:
    // Over the document's response, at the gate positions of the process-wide FrDistParams.
    CFrDistDlg(wxWindow* parent, CRtaDoc* document);

    CFrDistView* View() const { return view_; }
    FrDistGraphModel& Dist() { return view_->Dist(); }

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateViewMenu();
    wxMenu* CreateSmoothingMenu();

    void RunCommand(int id) override;
    void SetSmoothing(int ns) override;
    // Menu checks, check boxes and pens from the thick-line, thick-grid and percentage states.
    void UpdateStateChecks() override;

    // Stand-in for the save dialog (tests answer it): the chosen path, or empty.
    std::function<std::string(const wxString& name, const wxString& filter)> AskPath;

protected:
    void TakeDocument() override;
    int ShownSmoothing() const override { return view_->Dist().Analysis().Smoothing(); }
    void UpdateOwnCommand(wxUpdateUIEvent& event) override;
    std::optional<std::string> AnsweredPath(const wxString& message, const wxString& name, const wxString& filter,
                                            bool save) override;

private:
    void OnResize(wxSizeEvent& event);
    void Export(bool csv);

    CFrDistView* view_ = nullptr;
    wxCheckBox* percent_ = nullptr;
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
