// ui/ColorDialogModel.h — what the "Graph Colors and Grid Setup" dialog edits, apart from
// its controls: working copies of one colour set and the grid options, applied on OK only.
#pragma once

#include "core/GraphColors.h"

#include <array>

class ColorDialogModel {
public:
    // The ten basic swatches in dialog order and the colour-set entry each edits.
    static constexpr std::array<int, 10> kBasicEntries = {8, 5, 0, 1, 2, 3, 4, 6, 7, 14};
    static constexpr int kFirstOverlayEntry = 15;

    explicit ColorDialogModel(bool bw);

    // Swatch colours as shown: with "all overlays with same color" every overlay swatch
    // shows overlay 1 of the live set and cannot be edited.
    ColorRef Basic(int swatch) const { return basic_[static_cast<std::size_t>(swatch)]; }
    ColorRef Overlay(int swatch) const { return overlay_[static_cast<std::size_t>(swatch)]; }
    bool SetBasic(int swatch, ColorRef color);
    bool SetOverlay(int swatch, ColorRef color); // false while all overlays share one colour

    bool AllOverlaysSame() const { return allSame_; }
    void SetAllOverlaysSame(bool on);
    bool DottedGrid() const { return dottedGrid_; }
    bool SubGrid() const { return subGrid_; }
    bool TickMarks() const { return tickMarks_; }
    bool TopSpinMovesGraph() const { return topSpin_; }
    // The dotted grid and the vertical sub-grid exclude each other.
    void SetDottedGrid(bool on);
    void SetSubGrid(bool on);
    void SetTickMarks(bool on) { tickMarks_ = on; }
    void SetTopSpinMovesGraph(bool on) { topSpin_ = on; }

    // The default set's colours and every option cleared, in the dialog only.
    void Default();
    // OK: writes the swatches (the overlays only when each has its own colour), the
    // overlay flag, the grid style and the three options.
    void Apply() const;

private:
    void ShowOverlays(const GraphColors& from);

    bool bw_;
    std::array<ColorRef, 10> basic_{};
    std::array<ColorRef, kOverlayColorCount> overlay_{};
    bool allSame_ = false;
    bool dottedGrid_ = false;
    bool subGrid_ = false;
    bool tickMarks_ = false;
    bool topSpin_ = false;
};
