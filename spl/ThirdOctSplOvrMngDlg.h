// spl/ThirdOctSplOvrMngDlg.h — "Acoustic parameters overlays manager" (dialog 266) over the
// third-octave SPL overlays: the overlay-manager dialog on the process-wide set, adding and
// replacing from the live record that the graph shows, redrawing the graph after each change.
#pragma once

#include "spl/ThirdOctSplData.h"
#include "ui/OverlayManagerDlg.h"

class CGraphWindow;

// Holds the list so that it exists before the dialog that shows it.
struct ThirdOctSplOverlayListHolder {
    ThirdOctSplOverlayListHolder(CGraphWindow* graph, const CThirdOctSplData* record);
    COverlaySetList<CThirdOctSplData> overlays;
};

class CThirdOctSplOvrMngDlg : private ThirdOctSplOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 266 };
    // `record` is the meter's live record, which the graph draws beside the overlays.
    CThirdOctSplOvrMngDlg(wxWindow* parent, CGraphWindow* graph, const CThirdOctSplData* record);
};
