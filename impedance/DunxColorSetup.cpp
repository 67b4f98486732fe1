// impedance/DunxColorSetup.cpp — the colour dialog's swatches over Dunx's colour sets.
#include "impedance/DunxColorSetup.h"

namespace dunx {

namespace {

// Moves ten colours between a graph colour set and a working copy, using one table that ties each
// swatch to a member pointer into GraphColors. The constructor fills the copy from the live set,
// the setters change only the copy, and Apply writes it back. Loading and storing use the same
// table order, so a swatch index names the same field both ways.
void TakeColors(const GraphColors& set, std::array<ColorRef, kColorSwatchCount>& colors) {
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = set.*ColorSwatches()[i].field;
}

}  // namespace

const std::array<ColorSwatch, kColorSwatchCount>& ColorSwatches() {
    // A row too few would still compile and leave a null member pointer for TakeColors to follow.
    static const std::array<ColorSwatch, kColorSwatchCount> swatches = {{
        {1076, "Graph Background", &GraphColors::graphBkg},
        {1088, "Graph border", &GraphColors::tick},
        {1078, "Plot pen color 1", &GraphColors::plot1},
        {1079, "Plot pen color 2", &GraphColors::plot2},
        {1081, "Overlay color", &GraphColors::merge},
        {1084, "Target color", &GraphColors::target},
        {1080, "Grid color", &GraphColors::grid},
        {1087, "SubGridColor", &GraphColors::subGrid},
        {1082, "Cursor color", &GraphColors::cursor},
        {1083, "Marker color", &GraphColors::marker},
    }};
    return swatches;
}

DunxColorSetup::DunxColorSetup(bool bw) : bw_(bw), dotted_(GetGridStyle() == 2) {
    TakeColors(bw_ ? *GetBwGraphColors() : *GetGraphColors(), colors_);
}

void DunxColorSetup::Default() {
    TakeColors(bw_ ? *GetDefaultBwGraphColors() : *GetDefaultGraphColors(), colors_);
    dotted_ = false;
    SetGridStyle(0);
}

void DunxColorSetup::Apply() const {
    GraphColors& set = bw_ ? *GetBwGraphColors() : *GetGraphColors();
    for (std::size_t i = 0; i < colors_.size(); ++i)
        set.*ColorSwatches()[i].field = colors_[i];
    // Only style 2 loads as dotted, so a stored style of 1 would come back from Apply as 0.
    SetGridStyle(dotted_ ? 2 : 0);
}

}  // namespace dunx
