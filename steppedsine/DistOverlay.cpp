// steppedsine/DistOverlay.cpp
#include "steppedsine/DistOverlay.h"

#include "steppedsine/DistVStepView.h"

// Wires the current distortion record, its overlay array and the graph into the shared
// voltage-step overlay dialog.
CDistOverlay::CDistOverlay(wxWindow* parent, CDistVStepView* view)
    : CVoltageStepOverlayDlg(parent, kDialogId, "Distortion Overlays", GetDistortionTarviData(), GetDistortionOverlays(), view) {}
