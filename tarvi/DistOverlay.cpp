// tarvi/DistOverlay.cpp
#include "tarvi/DistOverlay.h"

#include "tarvi/DistVStepView.h"

// Hands the shared overlay dialog the current distortion record, its overlay list and the view.
CDistOverlay::CDistOverlay(wxWindow* parent, CDistVStepView* view)
    : CVoltageStepOverlayDlg(parent, kDialogId, "Distortion Overlays", GetDistortionTarviData(), GetDistortionOverlays(), view) {}
