// directivity/PolarOverlayList.cpp — the polar overlays behind the manager's rows.
#include "directivity/PolarOverlayList.h"

// Presents the overlay array as manager rows: row i is element i, and edits go straight into the
// curve. Adding and replacing ask the band callback at the time of the call. The list keeps
// references, so the array and the data set must outlive it.
PolarOverlayList::PolarOverlayList(PolarCurveArray& overlays, const CDirectivityData& data, std::function<int()> band,
                                   std::function<void()> repaint)
    : overlays_(overlays), data_(data), band_(std::move(band)), repaint_(std::move(repaint)) {}

int PolarOverlayList::Count() const { return static_cast<int>(overlays_.size()); }
std::string PolarOverlayList::Name(int i) const { return At(i).Label; }
void PolarOverlayList::SetName(int i, const std::string& name) { At(i).Label = name; }
bool PolarOverlayList::Visible(int i) const { return At(i).Checked != 0; }
void PolarOverlayList::SetVisible(int i, bool visible) { At(i).Checked = visible ? 1 : 0; }
int PolarOverlayList::ColorSlot(int i) const { return At(i).ColorIndex; }
void PolarOverlayList::SetColorSlot(int i, int slot) { At(i).ColorIndex = slot; }

// Later rows move up by one, so an index kept across the call then names another curve.
void PolarOverlayList::Delete(int i) {
    if (i >= 0 && i < Count())
        overlays_.erase(overlays_.begin() + i);
}

void PolarOverlayList::DeleteAll() { overlays_.clear(); }

// Without a band callback the band is -1, which MakePolarCurve refuses.
bool PolarOverlayList::AddWhole() { return AddPolarOverlay(overlays_, data_, band_ ? band_() : -1); }

bool PolarOverlayList::Replace(int i) { return ReplacePolarOverlay(overlays_, i, data_, band_ ? band_() : -1); }

void PolarOverlayList::Repaint() {
    if (repaint_)
        repaint_();
}
