// tarvi/TarviView.h — Tarvi's view: the current record (magnitude, phase, both, or
// magnitude with harmonic distortion) with the visible overlays, a cursor moved by mouse and
// arrow keys, limits stepped by keys, wheel and the graph bar; the view commands, Graph Setup,
// copies and printing.
#pragma once

#include "steppedsine/TarviGraphModel.h"

#include <wx/docview.h>

class CTarviDoc;
class CTarviGraphWindow;
class wxContextMenuEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace tarvi {
enum TarviViewCommand : int {
    ID_COLORS = 32780,
    ID_BW_BACKGROUND = 32782,
    ID_GRAPH_SETUP = 32783,
    ID_FIT_GRAPH_TOP = 32794,
    ID_VIEW_MAGNITUDE = 32811,
    ID_VIEW_PHASE = 32812,
    ID_VIEW_MAGNITUDE_PHASE = 32815,
    ID_VIEW_MAGNITUDE_DISTORTION = 32816,
    ID_UNITS_20UPA_V = 32818,
    ID_UNITS_20UPA_283V = 32819,
    ID_UNITS_1PA_V = 32820,
    ID_THICK_PEN = 32825,
    ID_THICK_GRID = 32882,
    ID_EDIT_COPY = 57634,
};
// The hint a file load passes to the views: the graph fits its top once.
wxObject* FileLoadedHint();
}  // namespace tarvi

class CTarviView : public wxView {
public:
    CTarviView();

    bool OnCreate(wxDocument* doc, long flags) override;
    // Printing and print preview: the graph at the window's client size.
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;
    // The frame reads "<document> - Tarvi".
    void OnChangeFilename() override;

    tarvi::TarviGraphModel& Graph() { return graph_; }
    CTarviGraphWindow* Canvas() const { return canvas_; }

    // The graph bar's spins; each repaints.
    void StepFrequencyHigh(int direction);
    void StepFrequencyLow(int direction);
    void StepRange(int direction);
    void StepTop(int direction);

    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    void OnPlotType(wxCommandEvent& event);
    void OnUpdatePlotType(wxUpdateUIEvent& event);
    void OnPressureUnits(wxCommandEvent& event);
    void OnUpdatePressureUnits(wxUpdateUIEvent& event);
    void OnColors(wxCommandEvent& event);
    void OnBwBackground(wxCommandEvent& event);
    void OnThickPen(wxCommandEvent& event);
    void OnThickGrid(wxCommandEvent& event);
    void OnUpdateThickPen(wxUpdateUIEvent& event);
    void OnUpdateThickGrid(wxUpdateUIEvent& event);
    void OnFitGraphTop(wxCommandEvent& event);
    void OnUpdateFitGraphTop(wxUpdateUIEvent& event);
    void OnGraphSetup(wxCommandEvent& event);
    void OnEditCopy(wxCommandEvent& event);
    void OnPrintCommand(wxCommandEvent& event);

private:
    CTarviDoc* Doc() const;
    void Redraw();

    CTarviGraphWindow* canvas_ = nullptr;
    tarvi::TarviGraphModel graph_;
    bool dragging_ = false;

    wxDECLARE_DYNAMIC_CLASS(CTarviView);
    wxDECLARE_EVENT_TABLE();
};
