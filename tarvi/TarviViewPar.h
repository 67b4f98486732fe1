// tarvi/TarviViewPar.h — dialog 135 "Graph Setup" of Tarvi's view: ranges, plot type,
// pressure units, distortion curves and impedance axis typed in, with Update, Default and Fit.
#pragma once

#include "steppedsine/TarviGraphSetup.h"

#include <wx/dialog.h>

#include <functional>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace tarvi {

enum TarviViewParControl : int {
    IDC_GRAPH_RANGE = 1035,
    IDC_GRAPH_TOP = 1037,
    IDC_FR_LOW = 1038,
    IDC_FR_HIGH = 1039,
    IDC_PLOT_TYPE = 1020,
    IDC_DEFAULT = 1046,
    IDC_UPDATE = 1048,
    IDC_SHOW_THD = 1069,
    IDC_SHOW_D2 = 1074,
    IDC_SHOW_D3 = 1080,
    IDC_SHOW_D4 = 1081,
    IDC_SHOW_D5 = 1093,
    IDC_SHOW_D6 = 1101,
    IDC_FIT_TOP = 1135,
    IDC_PRESSURE_UNITS = 1203,
    IDC_IMPEDANCE_MAX = 1548,
    IDC_IMPEDANCE_MIN = 1549,
};

class CTarviViewPar : public wxDialog {
public:
    // Opens with the view's values; Update repaints through `redraw`.
    CTarviViewPar(wxWindow* parent, TarviGraphModel& view, std::function<void()> redraw);

    // The handlers, reachable for tests without the buttons.
    void OnFitTop(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnUpdateView(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* Edit(TarviSetupField field) const;
    wxChoice* Units() const { return units_; }
    wxChoice* PlotType() const { return plotType_; }
    wxCheckBox* Show(int curve) const { return show_[curve]; }

private:
    void ShowValues(const TarviGraphSetupValues& values);
    // The controls read and checked; a refusal is shown on its edit and gives false.
    bool Read(TarviGraphSetupValues* values);

    TarviGraphModel& view_;
    std::function<void()> redraw_;
    wxTextCtrl* top_ = nullptr;
    wxTextCtrl* range_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxTextCtrl* max_ = nullptr;
    wxTextCtrl* min_ = nullptr;
    wxChoice* units_ = nullptr;
    wxChoice* plotType_ = nullptr;
    wxCheckBox* show_[kCurveCount] = {};
};

}  // namespace tarvi
