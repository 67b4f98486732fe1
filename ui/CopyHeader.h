// ui/CopyHeader.h — the list of shown overlays that a graph's captioned copy writes under its
// file line: each name with a short bar in its curve's colour, wrapped at the plot's right
// edge (no wx).
#pragma once

#include "core/GraphColors.h"

#include <string>
#include <vector>

// A name of the list and the colour of the bar drawn after it.
struct CopyHeaderName {
    std::string text;
    ColorRef colour = 0;
    bool operator==(const CopyHeaderName&) const = default;
};

// The bar: 12 x 3 pixels, 2 pixels after its name; a name with its bar and the gap to the
// next takes the name's width plus kCopyHeaderNameExtra.
inline constexpr int kCopyHeaderBarGap = 2;
inline constexpr int kCopyHeaderBarWidth = 12;
inline constexpr int kCopyHeaderBarHeight = 3;
inline constexpr int kCopyHeaderNameExtra = 22;

// Where a name goes: its line (0 the line of the label) and its left edge.
struct CopyHeaderPlace {
    int line = 0;
    int x = 0;
    bool operator==(const CopyHeaderPlace&) const = default;
};

// Places names of the given text widths one after another from `firstX` on line 0. A name
// whose text and bar would pass `right` starts the next line at `left`; one that is first on
// its line stays there even when it is wider, so every name has a place.
std::vector<CopyHeaderPlace> PlaceCopyHeaderNames(const std::vector<int>& textWidths, int left, int firstX, int right);

// The left edge of the date on the file line: right-aligned at `right`, at least
// kCopyHeaderDateGap after the file name and overlay ending at `textEnd`; -1 when it does not
// fit there, and the date is then left out.
inline constexpr int kCopyHeaderDateGap = 10;
int PlaceCopyHeaderDate(int textEnd, int dateWidth, int right);

// Lines the list takes: 0 without names, else the last name's line + 1.
int CopyHeaderLineCount(const std::vector<CopyHeaderPlace>& places);

// The colour of an overlay's bar and pen: the set's colour of its index when the set gives
// every overlay its own colour, else the first overlay colour.
ColorRef OverlayColorOf(const GraphColors& colors, int colorIndex);
