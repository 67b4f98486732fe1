// steppedsine/DistortionOverlayList.h — the overlays of the distortion-against-level graph as
// the overlay-manager family sees them: copies of the current record, named by its file
// title, coloured by their place in the array (no wx).
#pragma once

#include "steppedsine/VoltageSweepRecords.h"
#include "ui/OverlayManagerModel.h"

#include <functional>
#include <string>
#include <vector>

// The title a record shows in legends and overlay names: its file name without extension.
std::string DistortionFileTitle(const DistortionTarviData& r);

// Appends a visible copy of `current` named by its file title, with an empty path and the
// colour index (overlays before the add) mod 15.
void AddDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays);
// Overlay `index` becomes a visible copy of `current` under its file title, keeping its
// colour index. False for an index outside the array.
bool ReplaceDistortionOverlay(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays,
                              int index);

class DistortionOverlayListAdapter : public OverlayListAdapter {
public:
    DistortionOverlayListAdapter(const DistortionTarviData& current, std::vector<DistortionTarviData>& overlays,
                                 std::function<void()> repaint);
    int Count() const override { return static_cast<int>(overlays_.size()); }
    std::string Name(int i) const override { return overlays_[i].name; }
    void SetName(int i, const std::string& name) override { overlays_[i].name = name; }
    bool Visible(int i) const override { return overlays_[i].visible != 0; }
    void SetVisible(int i, bool visible) override { overlays_[i].visible = visible ? 1 : 0; }
    int ColorSlot(int i) const override { return overlays_[i].colorIndex; }
    void SetColorSlot(int i, int slot) override { overlays_[i].colorIndex = slot; }
    void Delete(int i) override;
    void DeleteAll() override { overlays_.clear(); }
    bool AddWhole() override;
    bool AddAboveCursor() override { return false; }  // this graph has no cursor adds
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override { return ReplaceDistortionOverlay(current_, overlays_, i); }
    void Repaint() override;

private:
    const DistortionTarviData& current_;
    std::vector<DistortionTarviData>& overlays_;
    std::function<void()> repaint_;
};
