// steppedsine/TarviGraphColors.cpp — Tarvi's 33 colour words onto the shared set's fields.
#include "steppedsine/TarviGraphColors.h"

#include "core/GraphColors.h"
#include "steppedsine/TarviSettings.h"

namespace tarvi {

namespace {

// Tarvi's four window colours are the margin, the label text, the title text and an accent;
// its graph text stands in the map colour's place, which no Tarvi graph uses.
void Mirror(const TarviColors& from, ::GraphColors& to) {
    // Curves and window colours are runs of adjacent words reached by offset from their first
    // index; the fourth curve word goes to the target colour.
    const ColorRef* w = from.word;
    to.plot1 = w[TarviColors::kCurve];
    to.plot2 = w[TarviColors::kCurve + 1];
    to.plot3 = w[TarviColors::kCurve + 2];
    to.target = w[TarviColors::kCurve + 3];
    to.grid = w[TarviColors::kGrid];
    to.subGrid = w[TarviColors::kSubGrid];
    to.tick = w[TarviColors::kTick];
    to.cursor = w[TarviColors::kCursor];
    to.marker = w[TarviColors::kMarker];
    to.graphBkg = w[TarviColors::kGraphBkg];
    to.marginBkg = w[TarviColors::kWindowBkg];
    to.labelText = w[TarviColors::kWindowBkg + 1];
    to.titleText = w[TarviColors::kWindowBkg + 2];
    to.accentText = w[TarviColors::kWindowBkg + 3];
    to.mapColor = w[TarviColors::kGraphText];
    for (int i = 0; i < kOverlayColorCount; ++i)
        to.overlay[i] = w[TarviColors::kOverlay + i];
    to.individualOverlayColors = w[TarviColors::kIndividualOverlays];
}

// The reverse of Mirror except for five words: the four window colours and the graph text are not
// written, so Tarvi keeps its own values for them. A field added to one function usually needs its
// partner in the other.
void MirrorBack(const ::GraphColors& from, TarviColors& to) {
    ColorRef* w = to.word;
    w[TarviColors::kCurve] = from.plot1;
    w[TarviColors::kCurve + 1] = from.plot2;
    w[TarviColors::kCurve + 2] = from.plot3;
    w[TarviColors::kCurve + 3] = from.target;
    w[TarviColors::kGrid] = from.grid;
    w[TarviColors::kSubGrid] = from.subGrid;
    w[TarviColors::kTick] = from.tick;
    w[TarviColors::kCursor] = from.cursor;
    w[TarviColors::kMarker] = from.marker;
    w[TarviColors::kGraphBkg] = from.graphBkg;
    for (int i = 0; i < kOverlayColorCount; ++i)
        w[TarviColors::kOverlay + i] = from.overlay[i];
    w[TarviColors::kIndividualOverlays] = from.individualOverlayColors;
}

}  // namespace

// Copies values and keeps no link, so a later change to Tarvi's colours or graph settings reaches
// the shared set only through another call.
void ShareColorsWithGraphFamily() {
    // Unqualified getters are Tarvi's own and those with :: belong to the shared set; the argument
    // order, source first, sets the direction of the copy.
    Mirror(*GetGraphColors(), *::GetGraphColors());
    Mirror(*GetBwGraphColors(), *::GetBwGraphColors());
    Mirror(*GetDefaultGraphColors(), *::GetDefaultGraphColors());
    Mirror(*GetDefaultBwGraphColors(), *::GetDefaultBwGraphColors());
    ::SetGridStyle(GetGridStyle());
    ::SetPirViewThickPen(GetUseThickPen());
    ::SetPirViewThickGrid(GetUseThickGrid());
    ::SetIsBWBkgColor(GetIsBWBkgColor());
    ::SetGraphTickMarks(GetGraphTickMarks());
    ::SetGraphVertSubGrid(GetGraphVertSubGrid());
    ::SetTopMagnSpinMoveGraph(GetTopMagnSpinMoveGraph());
}

// Takes back only the set that bw selects, leaving the other one and both default sets alone. Of
// the settings shared above, thick pen, thick grid and the black-and-white background flag are not
// read back.
void TakeColorsFromGraphFamily(bool bw) {
    // The same flag picks both source and destination, so colour and black-and-white sets cannot
    // mix.
    MirrorBack(bw ? *::GetBwGraphColors() : *::GetGraphColors(), bw ? *GetBwGraphColors() : *GetGraphColors());
    SetGridStyle(::GetGridStyle());
    SetGraphTickMarks(::GetGraphTickMarks());
    SetGraphVertSubGrid(::GetGraphVertSubGrid());
    SetTopMagnSpinMoveGraph(::GetTopMagnSpinMoveGraph());
}

}  // namespace tarvi
