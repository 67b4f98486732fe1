// dunx/DunxViewPar.h — dialog 131 "Graph  Setup": the impedance graph's limits and the
// phase choice typed as numbers.
#pragma once

#include "impedance/DunxGraphSetup.h"

#include <wx/dialog.h>

#include <functional>

class CImpCurve;
class wxCheckBox;
class wxTextCtrl;

namespace dunx {

class ImpedanceGraphModel;

enum DunxViewParControl : int {
    IDC_ZPLOT_FR_LOW = 1033,
    IDC_ZPLOT_FR_HIGH = 1034,
    IDC_ZPLOT_VIEW_ALL = 1036,
    IDC_ZPLOT_UPDATE = 1038,
    IDC_ZPLOT_VIEW_PHASE = 1074,
    IDC_ZPLOT_MIN = 1136,
    IDC_ZPLOT_MAX = 1137,
};

class CDunxViewPar : public wxDialog {
public:
    // Opens with the graph's limits; Update and OK apply to the graph and call `redraw`.
    CDunxViewPar(wxWindow* parent, ImpedanceGraphModel& graph, const CImpCurve& measured,
                 std::function<void()> redraw);

    // The handlers, reachable for tests without the buttons.
    void OnViewAll(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* Edit(GraphSetupField field) const;
    wxCheckBox* PhaseBox() const { return phase_; }

private:
    // The edits read and checked; a refusal is shown on its edit and gives false.
    bool Read(GraphSetupValues* values);

    ImpedanceGraphModel& graph_;
    const CImpCurve& measured_;
    std::function<void()> redraw_;
    wxTextCtrl* max_ = nullptr;
    wxTextCtrl* min_ = nullptr;
    wxTextCtrl* high_ = nullptr;
    wxTextCtrl* low_ = nullptr;
    wxCheckBox* phase_ = nullptr;
};

}  // namespace dunx
