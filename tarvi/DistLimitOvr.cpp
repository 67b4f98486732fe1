// tarvi/DistLimitOvr.cpp
#include "tarvi/DistLimitOvr.h"

#include "tarvi/DistLimitView.h"

// Connects the common overlay dialog to the distortion-limited record, its overlay list and the
// graph view.
CDistLimitOvr::CDistLimitOvr(wxWindow* parent, CDistLimitView* view)
    : CVoltageStepOverlayDlg(parent, kDialogId, "Distortion Limit Overlay", GetSplDistLimitData(),
                             GetSplDistLimitOverlays(), view) {}
