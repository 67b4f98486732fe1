// spl/OctSplOvrMngDlg.cpp — the octave SPL overlay manager.
#include "spl/OctSplOvrMngDlg.h"

#include "spl/OctaveSplView.h"

// Ties the overlay manager to one graph through callbacks that fetch its current record and redraw
// it, so the graph must outlive the dialog.
OctSplOverlayListHolder::OctSplOverlayListHolder(COctaveSplView* graph)
    : overlays(
          GetOctSplOverlayArray(), [graph]() -> const COctaveSplData* { return graph->Octaves().Record(); },
          [graph] { graph->Redraw(); }) {}

// The colours are looked up at each call, so they follow the graph's black-and-white state.
COctSplOvrMngDlg::COctSplOvrMngDlg(wxWindow* parent, COctaveSplView* graph)
    : OctSplOverlayListHolder(graph),
      COverlayManagerDlg(parent, kDialogId, "Acoustic parameters overlays manager", overlays, "Acoustical Parameters",
                         [graph]() -> const GraphColors& { return graph->IsBw() ? *GetBwGraphColors() : *GetGraphColors(); }) {}
