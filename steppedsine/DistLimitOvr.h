// steppedsine/DistLimitOvr.h — "Distortion Limit Overlay": the overlay-manager dialog over the
// overlays of the distortion-limited level graph, in the colours the graph draws with.
#pragma once

#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "ui/OverlayManagerDlg.h"

class CDistLimitView;

// Holds the adapter and the colours so that they exist before the dialog that uses them.
struct DistLimitOverlayListHolder {
    explicit DistLimitOverlayListHolder(CDistLimitView* view);
    SweepOverlayListAdapter<SplDistLimitData> overlays;
    GraphColors colors{};
};

class CDistLimitOvr : private DistLimitOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 183 };
    CDistLimitOvr(wxWindow* parent, CDistLimitView* view);
};
