// fr/FrPar.h — the smoothed response's "Graph Setup" dialog and its "Scale Magnitude" dialog.
#pragma once

#include "fr/FrParValues.h"

#include "fr/FrDialogControls.h"

#include <wx/dialog.h>

#include <functional>

class CFrView;
class wxCheckBox;
class wxTextCtrl;

class CFrPar : public CGraphSetupDialog {
public:
    enum : int {
        kDialogId = 1077,
        IDC_MAGN_TOP = 1045,
        IDC_MAGN_RANGE = 1043,
        IDC_PHASE_TOP = 1269,
        IDC_PHASE_RANGE = 1270,
        IDC_GD_TOP = 1266,
        IDC_GD_RANGE = 1267,
        IDC_HIGH_FREQ = 1049,
        IDC_LOW_FREQ = 1047,
        IDC_IMPEDANCE_MAX = 1548,
        IDC_IMPEDANCE_MIN = 1549,
        IDC_TIME_BANDWIDTH = 1290,
        IDC_THICK_LINES = 1320,
        IDC_THICK_GRID = 1629,
        IDC_VIEW_ALL = 1052,
        IDC_UPDATE = 1079,
        IDC_DEFAULT = 1300,
    };
    // `taken` runs after the values went to the settings and the graph ("Update" and OK):
    // the window's thick-line checks and a redraw.
    CFrPar(wxWindow* parent, CFrView* graph, std::function<void()> taken);

    const FrParValues& Values() const { return values_; }

private:
    void Show(const FrParValues& values);
    void ShowValues() override { Show(values_); }
    bool ReadEdits() override;
    void FitValuesToGraph() override;
    void TakeDefaults() override;
    void ApplyValues() override;

    CFrView* graph_;
    FrParValues values_;
    wxTextCtrl* edits_[10] = {};
    wxCheckBox* checks_[3] = {};
};

// "Scale Magnitude": each "Apply" hands the value (dB) to `apply`, which adds it to a
// graph's level offset and repaints.
class CScaleMagnitudeDlg : public wxDialog {
public:
    enum : int { kDialogId = 199, IDC_VALUE = 1196, IDC_APPLY = 1499 };
    CScaleMagnitudeDlg(wxWindow* parent, std::function<void(float db)> apply);

private:
    bool Take();
    void OnApply(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);

    std::function<void(float db)> apply_;
    wxTextCtrl* value_ = nullptr;
    float db_ = 0;
};

// The scaling dialog of the smoothed response's graph.
class FrMScaleDlg : public CScaleMagnitudeDlg {
public:
    FrMScaleDlg(wxWindow* parent, CFrView* graph);
};
