// spl/ThirdOctSplOvrMngDlg.cpp — the third-octave SPL overlay manager.
#include "spl/ThirdOctSplOvrMngDlg.h"

#include "core/GraphColors.h"
#include "ui/GraphWindow.h"

// Sets up the shared overlay manager for the third-octave overlays and one live record. The list
// reaches the record and the graph through callbacks that hold plain pointers, so both must
// outlive the dialog. Colours are looked up on request, following the graph's black-and-white
// state.
ThirdOctSplOverlayListHolder::ThirdOctSplOverlayListHolder(CGraphWindow* graph, const CThirdOctSplData* record)
    : overlays(GetThirdOctSplOverlays(), [record] { return record; }, [graph] { graph->Redraw(); }) {}

CThirdOctSplOvrMngDlg::CThirdOctSplOvrMngDlg(wxWindow* parent, CGraphWindow* graph, const CThirdOctSplData* record)
    : ThirdOctSplOverlayListHolder(graph, record),
      COverlayManagerDlg(parent, kDialogId, "Acoustic parameters overlays manager", overlays, "Acoustical Parameters",
                         [graph]() -> const GraphColors& { return graph->IsBw() ? *GetBwGraphColors() : *GetGraphColors(); }) {}
