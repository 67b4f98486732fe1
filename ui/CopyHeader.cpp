// ui/CopyHeader.cpp — the wrapped list of overlay names in a copy's header.
#include "ui/CopyHeader.h"

#include <algorithm>

// Works out, without drawing, where the names and the date of a copy's header go and which colour
// a bar gets. Names are placed in order with a running line and x, so line numbers never fall, and
// CopyHeaderLineCount can rely on the last place.
std::vector<CopyHeaderPlace> PlaceCopyHeaderNames(const std::vector<int>& textWidths, int left, int firstX, int right) {
    std::vector<CopyHeaderPlace> places;
    places.reserve(textWidths.size());
    int line = 0;
    int x = firstX;
    bool lineEmpty = firstX <= left;
    for (int width : textWidths) {
        // The gap to the next name does not count towards the fit: a 50-pixel name needs 64 pixels
        // but moves x on by 72.
        const int nameAndBar = width + kCopyHeaderBarGap + kCopyHeaderBarWidth;
        if (!lineEmpty && x + nameAndBar > right) {
            ++line;
            x = left;
        }
        places.push_back({line, x});
        x += width + kCopyHeaderNameExtra;
        lineEmpty = false;
    }
    return places;
}

int PlaceCopyHeaderDate(int textEnd, int dateWidth, int right) {
    const int x = right - dateWidth;
    return x >= textEnd + kCopyHeaderDateGap ? x : -1;
}

int CopyHeaderLineCount(const std::vector<CopyHeaderPlace>& places) {
    return places.empty() ? 0 : places.back().line + 1;
}

ColorRef OverlayColorOf(const GraphColors& colors, int colorIndex) {
    // An index out of range takes the nearest end of the table instead of reading past it.
    return colors.individualOverlayColors ? colors.overlay[std::clamp(colorIndex, 0, kOverlayColorCount - 1)]
                                          : colors.overlay[0];
}
