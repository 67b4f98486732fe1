// ui/PeakSnapCursor.h — where a click puts a spectrum cursor: on the highest bin among
// those that share the clicked pixel's neighbourhood, so that a click on a peak's flank
// lands on the peak however many bins a pixel column holds (no wx).
#pragma once

#include <functional>

// The bins nearest to fFrom, fAt and fTo (each held within 1 .. binCount - 1, bin i at
// i * df). With more than one bin from the first to the last, the one with the highest
// level (the first on ties); otherwise the bin of fAt.
int SnapToPeakBin(double fFrom, double fAt, double fTo, double df, int binCount,
                  const std::function<double(int)>& level);
