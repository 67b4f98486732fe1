// steppedsine/DistortionOverlayList.cpp
#include "steppedsine/DistortionOverlayList.h"

#include "steppedsine/TarviFormat.h"

#include <filesystem>

std::string DistortionFileTitle(const DistortionTarviData& r) {
    return std::filesystem::path(tarvi::FileNameFromPath(r.path)).stem().string();
}

namespace {

DistortionTarviData OverlayCopy(const DistortionTarviData& current, int colorIndex) {
    DistortionTarviData copy = current;
    copy.name = DistortionFileTitle(current);
    copy.visible = 1;
    copy.path.clear();
    copy.colorIndex = colorIndex;
    return copy;
}

}  // namespace

void AddDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays) {
    overlays.push_back(OverlayCopy(current, static_cast<int>(overlays.size()) % 15));
}

bool ReplaceDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays,
                              int index) {
    if (index < 0 || index >= static_cast<int>(overlays.size()))
        return false;
    overlays[index] = OverlayCopy(current, overlays[index].colorIndex);
    return true;
}

DistortionOverlayListAdapter::DistortionOverlayListAdapter(const DistortionTarviData& current,
                                                           std::vector<DistortionTarviData>& overlays,
                                                           std::function<void()> repaint)
    : current_(current), overlays_(overlays), repaint_(std::move(repaint)) {}

void DistortionOverlayListAdapter::Delete(int i) {
    if (i >= 0 && i < Count())
        overlays_.erase(overlays_.begin() + i);
}

bool DistortionOverlayListAdapter::AddWhole() {
    AddDistortionOverlay(current_, overlays_);
    return true;
}

void DistortionOverlayListAdapter::Repaint() {
    if (repaint_)
        repaint_();
}
