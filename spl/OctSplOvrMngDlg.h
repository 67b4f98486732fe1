// spl/OctSplOvrMngDlg.h — "Acoustic parameters overlays manager" (dialog 266) over the octave
// SPL overlays: the overlay-manager dialog on the process-wide set, adding and replacing
// from the record its graph shows.
#pragma once

#include "spl/OctaveSplData.h"
#include "ui/OverlayManagerDlg.h"

class COctaveSplView;

// Holds the list so that it exists before the dialog that shows it.
struct OctSplOverlayListHolder {
    explicit OctSplOverlayListHolder(COctaveSplView* graph);
    COverlaySetList<COctaveSplData> overlays;
};

class COctSplOvrMngDlg : private OctSplOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 266 };
    COctSplOvrMngDlg(wxWindow* parent, COctaveSplView* graph);
};
