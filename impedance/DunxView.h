// impedance/DunxView.h — Dunx's view: the measured impedance with its overlay and targets,
// magnitude on a logarithmic frequency axis and, when chosen, the phase; the cursor moves by
// mouse and arrow keys, the limits step by keys and wheel.
#pragma once

#include "impedance/FftImpedance.h"
#include "impedance/ImpedanceGraphModel.h"

#include <wx/docview.h>

#include <memory>

class CImpedanceCanvas;
class wxKeyEvent;
class wxMouseEvent;

namespace dunx {
enum DunxViewCommand : int {
    ID_VIEW_MAGNITUDE = 32813,
    ID_VIEW_MAGNITUDE_PHASE = 32814,
    ID_FIT_GRAPH_RANGE = 32823,
};
}  // namespace dunx

class CDunxView : public wxView {
public:
    CDunxView();

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    // Turns new spectra into the measured curve, then redraws.
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;
    // The frame reads "<document> - Dunx".
    void OnChangeFilename() override;

    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    dunx::ImpedanceGraphModel& Graph() { return graph_; }

    void OnViewMagnitude(wxCommandEvent& event);
    void OnViewMagnitudePhase(wxCommandEvent& event);
    void OnUpdateViewMagnitude(wxUpdateUIEvent& event);
    void OnUpdateViewMagnitudePhase(wxUpdateUIEvent& event);
    void OnFitGraphRange(wxCommandEvent& event);

private:
    CImpedanceCanvas* canvas_ = nullptr;
    dunx::ImpedanceGraphModel graph_;
    dunx::FftImpedance impedance_;
    int cursorStep_ = 1;
    wxRect plot_;  // of the last paint, for the mouse

    wxDECLARE_DYNAMIC_CLASS(CDunxView);
    wxDECLARE_EVENT_TABLE();
};
