// fr/FrOvrMngDlg.cpp — the smoothed response's overlay manager.
#include "fr/FrOvrMngDlg.h"

#include "fr/FrView.h"

namespace {

// Presents the saved overlays of one plot kind to the manager dialog as a list addressed by index.
// Reading, renaming, showing and deleting act directly on the process-wide array, while adding and
// replacing go through the graph model, which holds the curve and the cursor.
const char* NameColumn(int plotKind) {
    switch (plotKind) {
    case kFrPhase: return "Phase response";
    case kFrGroupDelay: return "Group delay";
    default: return "Magnitude response";
    }
}

}  // namespace

// The plot kind is fixed here for the adapter's life. It must be 1 to 4, because the accessors
// dereference the array pointer, which is null for other kinds.
FrOverlayListAdapter::FrOverlayListAdapter(CFrView* graph) : graph_(graph), plotKind_(graph->Fr().PlotKind()) {}

int FrOverlayListAdapter::Count() const { return static_cast<int>(GetFrOverlayArray(plotKind_)->size()); }
std::string FrOverlayListAdapter::Name(int i) const { return (*GetFrOverlayArray(plotKind_))[i]->Name; }
void FrOverlayListAdapter::SetName(int i, const std::string& name) { (*GetFrOverlayArray(plotKind_))[i]->Name = name; }
bool FrOverlayListAdapter::Visible(int i) const { return (*GetFrOverlayArray(plotKind_))[i]->Visible != 0; }
void FrOverlayListAdapter::SetVisible(int i, bool visible) { (*GetFrOverlayArray(plotKind_))[i]->Visible = visible ? 1 : 0; }
int FrOverlayListAdapter::ColorSlot(int i) const { return (*GetFrOverlayArray(plotKind_))[i]->ColorSlot; }
void FrOverlayListAdapter::SetColorSlot(int i, int slot) { (*GetFrOverlayArray(plotKind_))[i]->ColorSlot = slot; }

void FrOverlayListAdapter::Delete(int i) {
    FrOverlayArray& overlays = *GetFrOverlayArray(plotKind_);
    // Frees the overlay and moves the later ones down by one, so indices above i go stale.
    overlays.erase(overlays.begin() + i);
}

void FrOverlayListAdapter::DeleteAll() { GetFrOverlayArray(plotKind_)->clear(); }
bool FrOverlayListAdapter::AddWhole() { return graph_->Fr().AddOverlayWhole(); }
bool FrOverlayListAdapter::AddAboveCursor() { return graph_->Fr().AddOverlayFromCursor(); }
bool FrOverlayListAdapter::AddBelowCursor() { return graph_->Fr().AddOverlayToCursor(); }
bool FrOverlayListAdapter::Replace(int i) { return graph_->Fr().ReplaceOverlay(i); }
void FrOverlayListAdapter::Repaint() { graph_->Redraw(); }

// The palette is passed as a function, so each call asks the graph again whether it is in black
// and white.
CFrOvrMngDlg::CFrOvrMngDlg(wxWindow* parent, CFrView* graph)
    : FrOverlayListHolder(graph),
      COverlayManagerDlg(parent, kDialogId, "FR Overlay Manager", overlays, NameColumn(graph->Fr().PlotKind()),
                         [graph]() -> const GraphColors& { return graph->IsBw() ? *GetBwGraphColors() : *GetGraphColors(); }) {}
