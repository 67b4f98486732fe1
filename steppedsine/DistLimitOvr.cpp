// steppedsine/DistLimitOvr.cpp
#include "steppedsine/DistLimitOvr.h"

#include "steppedsine/DistLimitView.h"

// Gives the shared overlay dialog the distortion-limit record, its overlays and the view it works
// with.
CDistLimitOvr::CDistLimitOvr(wxWindow* parent, CDistLimitView* view)
    : CVoltageStepOverlayDlg(parent, kDialogId, "Distortion Limit Overlay", GetSplDistLimitData(),
                             GetSplDistLimitOverlays(), view) {}
