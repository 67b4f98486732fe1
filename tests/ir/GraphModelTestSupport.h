// tests/ir/GraphModelTestSupport.h — lays a graph model out without a display.
#pragma once

#include "ui/GraphModel.h"

// Gives the model a plot of `width` x `height` pixels, as a normal font whose "01234567"
// measures 56 x 14 pixels would.
inline void LayOut(GraphModel& m, int width, int height) {
    const int cx = 56, cy = 14;
    const int top = 2 * cy + (3 * cy) / 4;
    m.ComputeMargins({0, 0, cx + 3 + width + (3 * cx) / 8, top + height + 3 * cy}, cx, cy);
}
