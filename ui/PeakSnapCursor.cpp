// ui/PeakSnapCursor.cpp — the peak-snapping cursor placement.
#include "ui/PeakSnapCursor.h"

#include <algorithm>
#include <cmath>

int SnapToPeakBin(double fFrom, double fAt, double fTo, double df, int binCount,
                  const std::function<double(int)>& level) {
    const int lastBin = std::max(binCount - 1, 1);
    auto nearestBin = [&](double f) {
        const double bin = std::floor(f / df + 0.5);
        // Compared as doubles: a frequency far beyond the axis (or none) must not reach int.
        return !(bin > 1) ? 1 : (bin >= lastBin ? lastBin : int(bin)); // NaN too
    };
    const int first = nearestBin(fFrom);
    const int at = nearestBin(fAt);
    const int last = nearestBin(fTo);
    if (first >= last)
        return at;
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (level(i) > level(best))
            best = i;
    return best;
}
