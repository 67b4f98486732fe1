// impedance/GraphFontChoice.cpp — the graph font table.
#include "impedance/GraphFontChoice.h"

#include <algorithm>

namespace dunx {

// Picks a font step from the first pair of limits that either side falls under; the step then
// selects the point sizes. At 144 dpi the limits grow by half, so 700 by 600 gives 0.
int GraphFontIndex(int width, int height, int dpi) {
    dpi = std::max(dpi, 96);
    const int widths[] = {500, 800, 1200}, heights[] = {350, 500, 820};
    for (int i = 0; i < 3; ++i)
        if (width < widths[i] * dpi / 96 || height < heights[i] * dpi / 96)
            return i;
    return 3;
}

int NormalFontPoints(int index) {
    static const int points[] = {8, 9, 11, 13};
    return points[std::clamp(index, 0, 3)];
}

int LargeFontPoints(int index) {
    static const int points[] = {9, 10, 12, 15};
    return points[std::clamp(index, 0, 3)];
}

}  // namespace dunx
