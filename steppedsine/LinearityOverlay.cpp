// steppedsine/LinearityOverlay.cpp
#include "steppedsine/LinearityOverlay.h"

#include "steppedsine/LinearityView.h"

// The base dialog does the work, on the linearity record, its overlay list and the graph.
CLinearityOverlay::CLinearityOverlay(wxWindow* parent, CLinearityView* view)
    : CVoltageStepOverlayDlg(parent, kDialogId, "Linearity Overlay", GetLinearityTarviData(), GetLinearityOverlays(), view) {}
