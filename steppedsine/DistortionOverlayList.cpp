// steppedsine/DistortionOverlayList.cpp
#include "steppedsine/DistortionOverlayList.h"

// Forwards title, add and replace to the shared sweep overlay helpers, so distortion records have
// no overlay rules of their own here; the caller owns the overlay array.
std::string DistortionFileTitle(const DistortionTarviData& r) { return SweepFileTitle(r.path); }

void AddDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays) {
    AddSweepOverlay(current, overlays);
}

bool ReplaceDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays,
                              int index) {
    return ReplaceSweepOverlay(current, overlays, index);
}
