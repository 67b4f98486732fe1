// fr/DftFrPar.h — the DFT graph's "Graph setup" dialog.
#pragma once

#include "fr/DftFrParValues.h"

#include "fr/FrDialogControls.h"

#include <wx/dialog.h>

#include <functional>

class CDftFrView;
class wxCheckBox;
class wxTextCtrl;

class CDftFrPar : public CGraphSetupDialog {
public:
    enum : int {
        kDialogId = 220,
        IDC_MAGN_TOP = 1045,
        IDC_MAGN_RANGE = 1043,
        IDC_HIGH_FREQ = 1049,
        IDC_LOW_FREQ = 1047,
        IDC_PHASE_TOP = 1269,
        IDC_PHASE_RANGE = 1270,
        IDC_GD_TOP = 1266,
        IDC_GD_RANGE = 1267,
        IDC_TIME_BANDWIDTH = 1290,
        IDC_THICK_LINES = 1320,
        IDC_THICK_GRID = 1629,
        IDC_VIEW_ALL = 1052,
        IDC_UPDATE = 1079,
        IDC_DEFAULT = 1300,
    };
    // `taken` runs after the values went to the settings and the graph ("Update" and OK):
    // the window's thick-line checks and a redraw.
    CDftFrPar(wxWindow* parent, CDftFrView* graph, std::function<void()> taken);

    const DftFrParValues& Values() const { return values_; }

private:
    void Show(const DftFrParValues& values);
    void ShowValues() override { Show(values_); }
    bool ReadEdits() override;
    void FitValuesToGraph() override;
    void TakeDefaults() override;
    void ApplyValues() override;

    CDftFrView* graph_;
    DftFrParValues values_;
    wxTextCtrl* edits_[8] = {};
    wxCheckBox* checks_[3] = {};
};
