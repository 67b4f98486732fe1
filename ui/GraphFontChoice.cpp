// ui/GraphFontChoice.cpp — graph font tiers.
#include "ui/GraphFontChoice.h"

#include <algorithm>

// Picks a font tier from a graph's size and gives the point sizes for it; the size functions clamp
// the tier, so an out-of-range number takes the nearest end.
int GraphFontTier(int width, int height, int dpi) {
    dpi = std::max(dpi, 96);
    const int w1 = dpi * 500 / 96, w2 = dpi * 800 / 96, w3 = dpi * 1200 / 96;
    const int h1 = dpi * 350 / 96, h2 = dpi * 500 / 96, h3 = dpi * 700 / 96;
    // The tighter side decides: 1300 by 400 pixels at 96 dpi is wide enough for tier 3 but gets
    // tier 1.
    if (width < w1 || height < h1)
        return 0;
    if (width < w2 || height < h2)
        return 1;
    if (width < w3 || height < h3)
        return 2;
    return 3;
}

float GraphSmallFontPoints(int tier) {
    static const float points[4] = {7, 8, 10, 12.5f};
    return points[std::clamp(tier, 0, 3)];
}

float GraphNormalFontPoints(int tier) {
    static const float points[4] = {8, 10, 12.5f, 16};
    return points[std::clamp(tier, 0, 3)];
}

float GraphLargeFontPoints(int tier) {
    static const float points[4] = {9, 11.5f, 14, 18};
    return points[std::clamp(tier, 0, 3)];
}
