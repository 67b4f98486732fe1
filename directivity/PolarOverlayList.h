// directivity/PolarOverlayList.h — the polar overlays as the overlay-manager family sees
// them: rows follow the process-wide array, adds and replaces take the view's current band
// (no wx).
#pragma once

#include "directivity/PolarOverlay.h"
#include "ui/OverlayManagerModel.h"

#include <functional>

class PolarOverlayList : public OverlayListAdapter {
public:
    // `band` gives the view's current band; `repaint` redraws the view.
    PolarOverlayList(PolarCurveArray& overlays, const CDirectivityData& data, std::function<int()> band,
                     std::function<void()> repaint);

    int Count() const override;
    std::string Name(int i) const override;
    void SetName(int i, const std::string& name) override;
    bool Visible(int i) const override;
    void SetVisible(int i, bool visible) override;
    int ColorSlot(int i) const override;
    void SetColorSlot(int i, int slot) override;
    void Delete(int i) override;
    void DeleteAll() override;
    bool AddWhole() override;
    bool AddAboveCursor() override { return false; }
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override;
    void Repaint() override;

private:
    CPolarCurve& At(int i) const { return *overlays_[static_cast<std::size_t>(i)]; }

    PolarCurveArray& overlays_;
    const CDirectivityData& data_;
    std::function<int()> band_;
    std::function<void()> repaint_;
};
