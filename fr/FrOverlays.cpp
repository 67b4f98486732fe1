// fr/FrOverlays.cpp — the process-wide overlay, target and impedance arrays.
#include "fr/FrOverlays.h"

namespace {
// Keeps the saved curves in arrays of static lifetime and hands out pointers to them by plot kind.
// Kinds 1 and 3 share the magnitude arrays, so a curve saved under one is listed under the other.
FrOverlayArray magnitudeOverlays;
FrOverlayArray phaseOverlays;
FrOverlayArray groupDelayOverlays;
FrTargetArray magnitudeTargets;
FrTargetArray phaseTargets;
ImpedanceOverlayArray impedanceOverlays;
}  // namespace

FrOverlayArray* GetFrOverlayArray(int plotKind) {
    switch (plotKind) {
    case 1:
    case 3: return &magnitudeOverlays;
    case 2: return &phaseOverlays;
    case 4: return &groupDelayOverlays;
    default: return nullptr;
    }
}

FrTargetArray* GetFrTargetArray(int plotKind) {
    switch (plotKind) {
    case 1:
    case 3: return &magnitudeTargets;
    case 2: return &phaseTargets;
    // Kind 4 has overlays but no targets, so callers must check for null.
    default: return nullptr;
    }
}

ImpedanceOverlayArray& GetImpedanceOverlayArray() { return impedanceOverlays; }

// The array keeps ownership: the pointer dies when its entry is erased.
CSavedFr* GetFirstVisibleFrOverlay(int plotKind) {
    if (FrOverlayArray* overlays = GetFrOverlayArray(plotKind))
        for (auto& overlay : *overlays)
            if (overlay->Visible)
                return overlay.get();
    return nullptr;
}

void DeleteImpedanceOverlays() { impedanceOverlays.clear(); }
