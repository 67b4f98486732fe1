// steppedsine/LinearityOverlay.h — "Linearity Overlay": the overlay-manager dialog over the
// overlays of the linearity graph, in the colours the graph draws with.
#pragma once

#include "steppedsine/SweepOverlayList.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "ui/OverlayManagerDlg.h"

class CLinearityView;

// Holds the adapter and the colours so that they exist before the dialog that uses them.
struct LinearityOverlayListHolder {
    explicit LinearityOverlayListHolder(CLinearityView* view);
    SweepOverlayListAdapter<LinearityTarviData> overlays;
    GraphColors colors{};
};

class CLinearityOverlay : private LinearityOverlayListHolder, public COverlayManagerDlg {
public:
    enum : int { kDialogId = 177 };
    CLinearityOverlay(wxWindow* parent, CLinearityView* view);
};
