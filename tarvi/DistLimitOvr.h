// tarvi/DistLimitOvr.h — "Distortion Limit Overlay": the overlay-manager dialog over the
// overlays of the distortion-limited level graph, in the colours the graph draws with.
#pragma once

#include "tarvi/VoltageStepOverlayDlg.h"
#include "steppedsine/VoltageSweepRecords.h"

class CDistLimitView;

class CDistLimitOvr : public CVoltageStepOverlayDlg<SplDistLimitData> {
public:
    enum : int { kDialogId = 183 };
    CDistLimitOvr(wxWindow* parent, CDistLimitView* view);
};
