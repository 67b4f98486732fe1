// impedance/GraphFontChoice.h — which of the four graph font sizes a graph rectangle takes, so
// that labels grow with the graph and with the screen's dots per inch.
#pragma once

namespace dunx {

// 0 .. 3: 0 when the rectangle is narrower than 500 or lower than 350 pixels, 1 below 800 or
// 500, 2 below 1200 or 820, else 3; every threshold scaled by dpi/96 (dpi at least 96).
int GraphFontIndex(int width, int height, int dpi);
// Point sizes of the label ("normal") and title ("large") fonts of each index.
int NormalFontPoints(int index);  // 8, 9, 11, 13
int LargeFontPoints(int index);   // 9, 10, 12, 15

}  // namespace dunx
