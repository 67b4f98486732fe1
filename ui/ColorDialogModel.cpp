// ui/ColorDialogModel.cpp — working copies of the colour dialog.
#include "ui/ColorDialogModel.h"

namespace {
// Keeps working copies of one colour set, chosen by the black-and-white flag, and of the grid
// options, so the global settings stay unchanged until Apply. The constructor loads the copies
// from the live settings, the setters edit only the copies, and Default refills them from the
// default set. ShowOverlays reads allSame_, so that flag must be set before it is called.
GraphColors& Live(bool bw) { return bw ? *GetBwGraphColors() : *GetGraphColors(); }
GraphColors& Defaults(bool bw) { return bw ? *GetDefaultBwGraphColors() : *GetDefaultGraphColors(); }
}  // namespace

ColorDialogModel::ColorDialogModel(bool bw) : bw_(bw) {
    const GraphColors& live = Live(bw);
    for (std::size_t i = 0; i < kBasicEntries.size(); ++i)
        basic_[i] = live.Entry(kBasicEntries[i]);
    allSame_ = live.individualOverlayColors == 0;
    ShowOverlays(live);
    dottedGrid_ = GetGridStyle() == kGridStyleDot;
    tickMarks_ = GetGraphTickMarks() != 0;
    subGrid_ = GetGraphVertSubGrid() != 0;
    topSpin_ = GetTopMagnSpinMoveGraph() != 0;
    // The stored settings may have both grids on; the sub-grid then wins, so the model starts with
    // at most one of them.
    if (dottedGrid_ && subGrid_)
        dottedGrid_ = false;
}

void ColorDialogModel::ShowOverlays(const GraphColors& from) {
    // With one shared colour each swatch reads entry 15; otherwise swatch 3 reads entry 18.
    for (int i = 0; i < kOverlayColorCount; ++i)
        overlay_[static_cast<std::size_t>(i)] = from.Entry(kFirstOverlayEntry + (allSame_ ? 0 : i));
}

bool ColorDialogModel::SetBasic(int swatch, ColorRef color) {
    if (swatch < 0 || swatch >= static_cast<int>(basic_.size()))
        return false;
    basic_[static_cast<std::size_t>(swatch)] = color;
    return true;
}

bool ColorDialogModel::SetOverlay(int swatch, ColorRef color) {
    if (allSame_ || swatch < 0 || swatch >= kOverlayColorCount)
        return false;
    overlay_[static_cast<std::size_t>(swatch)] = color;
    return true;
}

void ColorDialogModel::SetAllOverlaysSame(bool on) {
    allSame_ = on;
    // Reloads from the live set, so overlay colours picked in the dialog but not yet applied are
    // dropped whichever way the flag is switched.
    ShowOverlays(Live(bw_));
}

void ColorDialogModel::SetDottedGrid(bool on) {
    dottedGrid_ = on;
    if (on)
        subGrid_ = false;
}

void ColorDialogModel::SetSubGrid(bool on) {
    subGrid_ = on;
    if (on)
        dottedGrid_ = false;
}

void ColorDialogModel::Default() {
    const GraphColors& defaults = Defaults(bw_);
    for (std::size_t i = 0; i < kBasicEntries.size(); ++i)
        basic_[i] = defaults.Entry(kBasicEntries[i]);
    // allSame_ keeps its value here, so while it is on all overlay swatches show the default set's
    // first overlay colour.
    ShowOverlays(defaults);
    dottedGrid_ = false;
    tickMarks_ = false;
    subGrid_ = false;
    topSpin_ = false;
}

void ColorDialogModel::Apply() const {
    GraphColors& live = Live(bw_);
    for (std::size_t i = 0; i < kBasicEntries.size(); ++i)
        live.Entry(kBasicEntries[i]) = basic_[i];
    // While one colour is shared, the individual colours in the live set stay untouched and show
    // again once the flag is switched off.
    if (!allSame_)
        for (int i = 0; i < kOverlayColorCount; ++i)
            live.Entry(kFirstOverlayEntry + i) = overlay_[static_cast<std::size_t>(i)];
    live.individualOverlayColors = allSame_ ? 0 : 1;
    SetGridStyle(dottedGrid_ ? kGridStyleDot : kGridStyleSolid);
    SetGraphTickMarks(tickMarks_ ? 1 : 0);
    SetGraphVertSubGrid(subGrid_ ? 1 : 0);
    SetTopMagnSpinMoveGraph(topSpin_ ? 1 : 0);
}
