// tests/ui/PeakSnapCursorTest.cpp — a click on a spectrum lands on the highest bin of its
// pixel neighbourhood, held within the usable bins, and stays put where the neighbourhood
// holds a single bin.
#include "ui/PeakSnapCursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PeakSnapCursor, ClickLandsOnThePeakOfItsNeighbourhood) {
    // 64 bins of 10 Hz; a peak at bin 20 with a lower one at 23 and a tie at 40/41.
    std::vector<double> level(64, -60.0);
    level[20] = 0;
    level[19] = level[21] = -6;
    level[23] = -3;
    level[40] = level[41] = -10;
    auto at = [&](int i) { return level[i]; };
    struct Case { double from, at, to; int bin; const char* what; };
    const Case cases[] = {
        {175, 185, 195, 20, "flank below the peak"},
        {195, 215, 235, 20, "flank above it; the lower peak at 23 loses"},
        {225, 230, 240, 23, "a span without the main peak finds its own"},
        {395, 400, 415, 40, "ties keep the first bin"},
        {181, 182, 184, 18, "a single-bin span keeps the clicked bin"},
        {-50, 0, 5, 1, "below the axis: held at bin 1"},
        {700, 900, 1e12, 63, "beyond the last bin: held at the last"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToPeakBin(c.from, c.at, c.to, 10.0, 64, at), c.bin) << c.what;
}

TEST(PeakSnapCursor, NonFiniteFrequenciesStayOnTheAxis) {
    std::vector<double> level(16, 0.0);
    auto at = [&](int i) { return level[i]; };
    const double inf = INFINITY;
    EXPECT_EQ(SnapToPeakBin(inf, inf, inf, 1.0, 16, at), 15);
    EXPECT_EQ(SnapToPeakBin(-inf, -inf, -inf, 1.0, 16, at), 1);
}

} // namespace
