// tarvi/DistOverlay.h — "Distortion Overlays": the overlay-manager dialog over the
// overlays of the distortion-against-level graph, in the colours the graph draws with.
#pragma once

#include "steppedsine/DistortionOverlayList.h"
#include "tarvi/VoltageStepOverlayDlg.h"
#include "steppedsine/VoltageSweepRecords.h"

class CDistVStepView;

class CDistOverlay : public CVoltageStepOverlayDlg<DistortionTarviData> {
public:
    enum : int { kDialogId = 176 };
    CDistOverlay(wxWindow* parent, CDistVStepView* view);
};
