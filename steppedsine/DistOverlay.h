// steppedsine/DistOverlay.h — "Distortion Overlays": the overlay-manager dialog over the
// overlays of the distortion-against-level graph, in the colours the graph draws with.
#pragma once

#include "steppedsine/DistortionOverlayList.h"
#include "ui/OverlayManagerDlg.h"

class CDistVStepView;

// Holds the adapter and the colours so that they exist before the dialog that uses them.
struct DistOverlayListHolder {
    explicit DistOverlayListHolder(CDistVStepView* view);
    DistortionOverlayListAdapter overlays;
    GraphColors colors{};
};

class CDistOverlay : private DistOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 176 };
    CDistOverlay(wxWindow* parent, CDistVStepView* view);
};
