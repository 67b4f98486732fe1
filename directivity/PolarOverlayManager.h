// directivity/PolarOverlayManager.h — the "Polar Overlay Manager": the modeless member of the
// overlay-manager family over the process-wide polar overlays and the plot window's view.
#pragma once

#include "directivity/PolarOverlayList.h"
#include "ui/DialogHelpers.h"
#include "ui/OverlayManagerDlg.h"

class CDirectivityView;

// Holds the list so that it exists before the dialog that uses it.
struct PolarOverlayListHolder {
    explicit PolarOverlayListHolder(CDirectivityView* view);
    PolarOverlayList overlays;
};

// At most one manager exists; it registers here while it is open. The tracker lives as long
// as the process, so a manager that goes after its plot window still has one to tell.
ModelessDialogTracker& PolarOverlayManagerTracker();

class CPolarOvrMng : private PolarOverlayListHolder, public COverlayManagerDlg, private ModelessDialogHelper {
public:
    enum : int { kDialogId = 237 };
    CPolarOvrMng(wxWindow* parent, CDirectivityView* view);
};

// Destroys the open manager at once (its plot window is going).
void ClosePolarOverlayManager();
