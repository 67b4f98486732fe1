// steppedsine/SweepOverlayList.h — the overlays of the graphs against voltage or level as the
// overlay-manager family sees them, for any of their records (each has a path, a name, a
// visible flag and a colour index): copies of the current record, named by its file title,
// coloured by their place in the array (no wx).
#pragma once

#include "steppedsine/TarviFormat.h"
#include "ui/OverlayManagerModel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The title a record shows in legends and overlay names: its file name without extension.
inline std::string SweepFileTitle(const std::string& path) {
    return std::filesystem::path(tarvi::FileNameFromPath(path)).stem().string();
}

template <class Record>
Record SweepOverlayCopy(const Record& current, int colorIndex) {
    Record copy = current;
    copy.name = SweepFileTitle(current.path);
    copy.visible = 1;
    copy.path.clear();
    copy.colorIndex = colorIndex;
    return copy;
}

// Appends a visible copy of `current` named by its file title, with an empty path and the
// colour index (overlays before the add) mod 15.
template <class Record>
void AddSweepOverlay(const Record& current, std::vector<Record>& overlays) {
    overlays.push_back(SweepOverlayCopy(current, static_cast<int>(overlays.size()) % 15));
}

// Overlay `index` becomes a visible copy of `current` under its file title, keeping its
// colour index. False for an index outside the array.
template <class Record>
bool ReplaceSweepOverlay(const Record& current, std::vector<Record>& overlays, int index) {
    if (index < 0 || index >= static_cast<int>(overlays.size()))
        return false;
    overlays[index] = SweepOverlayCopy(current, overlays[index].colorIndex);
    return true;
}

template <class Record>
class SweepOverlayListAdapter : public OverlayListAdapter {
public:
    SweepOverlayListAdapter(const Record& current, std::vector<Record>& overlays, std::function<void()> repaint)
        : current_(current), overlays_(overlays), repaint_(std::move(repaint)) {}
    int Count() const override { return static_cast<int>(overlays_.size()); }
    std::string Name(int i) const override { return overlays_[i].name; }
    void SetName(int i, const std::string& name) override { overlays_[i].name = name; }
    bool Visible(int i) const override { return overlays_[i].visible != 0; }
    void SetVisible(int i, bool visible) override { overlays_[i].visible = visible ? 1 : 0; }
    int ColorSlot(int i) const override { return overlays_[i].colorIndex; }
    void SetColorSlot(int i, int slot) override { overlays_[i].colorIndex = slot; }
    void Delete(int i) override {
        if (i >= 0 && i < Count())
            overlays_.erase(overlays_.begin() + i);
    }
    void DeleteAll() override { overlays_.clear(); }
    bool AddWhole() override {
        AddSweepOverlay(current_, overlays_);
        return true;
    }
    bool AddAboveCursor() override { return false; }  // these graphs have no cursor adds
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override { return ReplaceSweepOverlay(current_, overlays_, i); }
    void Repaint() override {
        if (repaint_)
            repaint_();
    }

private:
    const Record& current_;
    std::vector<Record>& overlays_;
    std::function<void()> repaint_;
};
