// The graph font sizes by rectangle and screen density: each threshold, in both directions,
// scaled with the dots per inch.
#include "impedance/GraphFontChoice.h"

#include <gtest/gtest.h>

using namespace dunx;

TEST(GraphFontChoice, ThresholdsScaleWithTheScreen) {
    struct Case { int width, height, dpi, index; };
    for (Case c : {Case{499, 1000, 96, 0}, Case{500, 350, 96, 1}, Case{1000, 349, 96, 0}, Case{799, 900, 96, 1},
                   Case{800, 500, 96, 2}, Case{1199, 900, 96, 2}, Case{1200, 820, 96, 3}, Case{1200, 819, 96, 2},
                   Case{1200, 820, 144, 2}, Case{1800, 1230, 144, 3}, Case{749, 600, 144, 0}, Case{1200, 820, 50, 3}})
        EXPECT_EQ(GraphFontIndex(c.width, c.height, c.dpi), c.index) << c.width << "x" << c.height << " at " << c.dpi;
    EXPECT_EQ(NormalFontPoints(0), 8);
    EXPECT_EQ(NormalFontPoints(3), 13);
    EXPECT_EQ(LargeFontPoints(2), 12);
    EXPECT_EQ(LargeFontPoints(9), 15);
}
