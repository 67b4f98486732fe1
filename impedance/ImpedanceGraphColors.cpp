// impedance/ImpedanceGraphColors.cpp — Dunx's fifteen colours onto the shared set's fields.
#include "impedance/ImpedanceGraphColors.h"

#include "core/GraphColors.h"
#include "impedance/DunxSettings.h"

namespace dunx {

namespace {

// The five system-derived colours of Dunx's set are the margin, the label text, the title
// text, an accent and a spare: the order the shared set keeps them in.
void Mirror(const GraphColors& from, ::GraphColors& to) {
    to.plot1 = from.plot1;
    to.plot2 = from.plot2;
    to.plot3 = from.plot2;
    to.grid = from.grid;
    to.subGrid = from.subGrid;
    to.tick = from.tick;
    to.cursor = from.cursor;
    to.marker = from.marker;
    to.graphBkg = from.graphBkg;
    to.marginBkg = from.extra1;
    to.labelText = from.extra2;
    to.titleText = from.extra3;
    to.accentText = from.extra4;
    to.mapColor = from.extra5;
    to.target = from.target;
    for (ColorRef& overlay : to.overlay)
        overlay = from.merge;
    to.individualOverlayColors = 0;
}

}  // namespace

void ShareColorsWithGraphFamily() {
    Mirror(*GetGraphColors(), *::GetGraphColors());
    Mirror(*GetBwGraphColors(), *::GetBwGraphColors());
    ::SetGridStyle(GetGridStyle());
    ::SetPirViewThickPen(GetUseThickPen());
    ::SetPirViewThickGrid(GetUseThickGrid());
    ::SetIsBWBkgColor(GetIsBwBkgColor());
}

}  // namespace dunx
