// tarvi/LinearityOverlay.cpp
#include "tarvi/LinearityOverlay.h"

#include "tarvi/LinearityView.h"

// Binds the shared overlay manager to the linearity record, its overlay list and the given graph.
CLinearityOverlay::CLinearityOverlay(wxWindow* parent, CLinearityView* view)
    : CVoltageStepOverlayDlg(parent, kDialogId, "Linearity Overlay", GetLinearityTarviData(), GetLinearityOverlays(), view) {}
