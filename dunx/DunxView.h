// dunx/DunxView.h — Dunx's view: the measured impedance with its overlay and targets,
// magnitude on a logarithmic frequency axis and, when chosen, the phase; the cursor moves by
// mouse and arrow keys, the limits step by keys and wheel; Graph Setup, copies and printing.
#pragma once

#include "impedance/FftImpedance.h"
#include "impedance/ImpedanceGraphModel.h"

#include <wx/docview.h>

class CImpedanceGraphWindow;
class CDunxDoc;
class wxContextMenuEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace dunx {
enum DunxViewCommand : int {
    ID_RESET_AVERAGING = 1047,
    ID_GRAPH_SETUP = 32776,
    ID_BW_BACKGROUND = 32801,
    ID_VIEW_MAGNITUDE = 32813,
    ID_VIEW_MAGNITUDE_PHASE = 32814,
    ID_THICK_PEN = 32817,
    ID_FIT_GRAPH_RANGE = 32823,
    ID_CSV_FORMAT = 40004,
    ID_THICK_GRID = 40018,
    ID_EDIT_COPY = 57634,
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
    CImpedanceGraphWindow* Canvas() const { return canvas_; }

    // The main frame's range bar and commands; each redraws.
    void StepHighFrequency(int direction);
    void StepLowFrequency(int direction);
    void StepMagnitudeMax(int direction);
    void StepMagnitudeMin(int direction);
    void FitGraphRange();
    void UseBwColors();
    void UseNormalColors();

    void OnViewMagnitude(wxCommandEvent& event);
    void OnViewMagnitudePhase(wxCommandEvent& event);
    void OnUpdateViewMagnitude(wxUpdateUIEvent& event);
    void OnUpdateViewMagnitudePhase(wxUpdateUIEvent& event);
    void OnFitGraphRange(wxCommandEvent& event);
    void OnGraphSetup(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnEditCopy(wxCommandEvent& event);
    void OnBwBackground(wxCommandEvent& event);
    void OnThickPen(wxCommandEvent& event);
    void OnThickGrid(wxCommandEvent& event);
    void OnUpdateThickPen(wxUpdateUIEvent& event);
    void OnUpdateThickGrid(wxUpdateUIEvent& event);
    void OnResetAveraging(wxCommandEvent& event);
    void OnCsvFormat(wxCommandEvent& event);
    void OnPrintCommand(wxCommandEvent& event);

private:
    CDunxDoc* Doc() const;
    void Redraw();
    // After a colour or line option changed: the graph family's pens from Dunx's options.
    void RebuildPens();

    CImpedanceGraphWindow* canvas_ = nullptr;
    dunx::ImpedanceGraphModel graph_;
    dunx::FftImpedance impedance_;
    int cursorStep_ = 1;
    bool tracking_ = false;

    wxDECLARE_DYNAMIC_CLASS(CDunxView);
    wxDECLARE_EVENT_TABLE();
};
