// directivity/PolarOverlayManager.cpp — the polar overlay manager on the overlay-manager family.
#include "directivity/PolarOverlayManager.h"

#include "directivity/DirectivityView.h"

#include <wx/app.h>

// Ties the process-wide overlay list to a modeless manager dialog for one plot view. The list's
// callbacks read the band from the view and refresh it through a captured raw pointer, so they
// must not run once the view is gone; ClosePolarOverlayManager deletes an open manager for that
// reason.
PolarOverlayListHolder::PolarOverlayListHolder(CDirectivityView* view)
    : overlays(GetPolarCurves(), GetDirectivityData(), [view] { return view->State.BandIndex; },
               [view] { view->Refresh(false); }) {}

namespace {
OverlayManagerOptions PolarOptions() {
    OverlayManagerOptions options;
    options.cursorAdds = false;
    options.checkAllButton = false;
    options.modeless = true;
    options.okLabel = "Update";
    return options;
}
}  // namespace

ModelessDialogTracker& PolarOverlayManagerTracker() {
    static ModelessDialogTracker tracker;
    return tracker;
}

void ClosePolarOverlayManager() {
    wxWindow* manager = PolarOverlayManagerTracker().GetDialog();
    // One that is already on its way out is deleted by the toolkit.
    if (manager && !wxTheApp->IsScheduledForDestruction(manager))
        delete manager;
}

// The colour callback asks the view at each call, so a switch between black-and-white and colour
// takes effect without a new dialog.
CPolarOvrMng::CPolarOvrMng(wxWindow* parent, CDirectivityView* view)
    : PolarOverlayListHolder(view),
      COverlayManagerDlg(parent, kDialogId, "Polar Overlay Manager", overlays, "F(Hz)",
                         [view]() -> const GraphColors& { return view->IsBw() ? *GetBwGraphColors() : *GetGraphColors(); },
                         PolarOptions()),
      ModelessDialogHelper(&PolarOverlayManagerTracker(), this) {}
