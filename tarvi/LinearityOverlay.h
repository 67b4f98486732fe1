// tarvi/LinearityOverlay.h — "Linearity Overlay": the overlay-manager dialog over the
// overlays of the linearity graph, in the colours the graph draws with.
#pragma once

#include "tarvi/VoltageStepOverlayDlg.h"
#include "steppedsine/VoltageSweepRecords.h"

class CLinearityView;

class CLinearityOverlay : public CVoltageStepOverlayDlg<LinearityTarviData> {
public:
    enum : int { kDialogId = 177 };
    CLinearityOverlay(wxWindow* parent, CLinearityView* view);
};
