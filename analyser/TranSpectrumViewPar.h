// analyser/TranSpectrumViewPar.h — "Transient Record Spectrum", the set-up dialog of a signal
// record's spectrum graph: axis limits, RMS weighting, show RMS, filtered smoothing and thick
// pens, with "Fit to graph top", "View all", "Default" and "Update".
#pragma once

#include "analyser/TranSpectrumModel.h"

#include <wx/dialog.h>

#include <functional>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

enum TranSetupId : int {
    IDD_TRAN_SETUP = 286,
    IDC_TRAN_SETUP_TOP = 1045,
    IDC_TRAN_SETUP_RANGE = 1043,
    IDC_TRAN_SETUP_HIGH = 1049,
    IDC_TRAN_SETUP_LOW = 1047,
    IDC_TRAN_SETUP_WEIGHTING = 1025,
    IDC_TRAN_SETUP_SHOW_RMS = 1276,
    IDC_TRAN_SETUP_FILTERED = 1068,
    IDC_TRAN_SETUP_THICK_LINES = 1320,
    IDC_TRAN_SETUP_THICK_GRID = 1335,
    IDC_TRAN_SETUP_FIT = 1097,
    IDC_TRAN_SETUP_VIEW_ALL = 1052,
    IDC_TRAN_SETUP_DEFAULT = 1054,
    IDC_TRAN_SETUP_UPDATE = 1057,
};

class CTranSpectrumViewPar : public wxDialog {
public:
    // Edits `model`'s set-up; `applied` runs after "Update" has applied the values (the
    // graph takes its pens and redraws).
    CTranSpectrumViewPar(wxWindow* parent, TranSpectrumModel* model, std::function<void()> applied);

    const TranSetupValues& Values() const { return values_; }

private:
    void Show(const TranSetupValues& v);
    // Reads the fields; a refused text is shown and the dialog stays open.
    bool Take();
    void OnOk(wxCommandEvent& event);

    TranSpectrumModel* model_;
    std::function<void()> applied_;
    TranSetupValues values_;
    wxTextCtrl* top_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxChoice* weighting_ = nullptr;
    wxCheckBox* showRms_ = nullptr;
    wxCheckBox* filtered_ = nullptr;
    wxCheckBox* thickLines_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};
