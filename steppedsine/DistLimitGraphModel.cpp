// steppedsine/DistLimitGraphModel.cpp — axes, curves, readout and cursor of the
// distortion-limited level graph.
#include "steppedsine/DistLimitGraphModel.h"

#include "platform/CLocaleText.h"
#include "steppedsine/VoltageStepGraphModel.h"

#include <algorithm>
#include <cmath>

// Turns a record of distortion-limited levels into what its graph draws, and changes that record
// for the cursor and level commands. Both curves use log10 of the frequency as x and the left axis
// as y, so they must be given the same axes to line up. Each lower limit is derived as top minus
// range: a top of 140 with a range of 100 starts the axis at 40.
DistLimitAxes DistLimitAxesFromSettings(const tarvi::DLimitViewSettings& s) {
    DistLimitAxes a;
    a.frequencyLow = s.DLimitViewFrLow;
    a.frequencyHigh = s.DLimitViewFrHigh;
    a.levelHigh = s.DLimitViewSplTop;
    a.levelLow = s.DLimitViewSplTop - s.DLimitViewSplRange;
    a.showExcitation = s.DLimitViewShowExcitation != 0;
    a.excitationHigh = s.DLimitViewDBVTop;
    a.excitationLow = s.DLimitViewDBVTop - s.DLimitViewDBVRange;
    return a;
}

std::string DistLimitLevelTitle(bool useMic) {
    return useMic ? "Distortion limited SPL (dB)" : "Distortion limited level (dBV)";
}

namespace {

// log10 of a frequency the axis can show; a point at 0 Hz or below has no place on it.
bool LogFrequency(float f, double* x) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(f > 0))
        return false;
    *x = std::log10(static_cast<double>(f));
    return true;
}

}  // namespace

DistLimitCurve DistLimitLevelCurve(const SplDistLimitData& r, const DistLimitAxes& axes) {
    DistLimitCurve c;
    for (int i = 0; i < r.count; ++i) {
        double x = 0;
        // The curve ends at the first frequency without a logarithm, even if valid points follow
        // it.
        if (!LogFrequency(r.frequency[i], &x))
            break;
        c.x.push_back(x);
        c.y.push_back(r.level[i]);
    }
    if (c.x.size() == 1) {
        c.x.insert(c.x.begin(), c.x.front());
        c.y.insert(c.y.begin(), axes.levelLow);
    }
    return c;
}

DistLimitCurve DistLimitExcitationCurve(const SplDistLimitData& r, const DistLimitAxes& axes) {
    DistLimitCurve c;
    const double range = axes.excitationHigh - axes.excitationLow;
    // The range is a divisor below, so a zero, negative or NaN range gives an empty curve.
    if (!axes.showExcitation || r.excitationMeasured == 0 || !(range > 0))
        return c;
    // With left limits 40 to 140 and right limits -10 to 40 the scale is 100 / 50 = 2, so 15 dBV
    // lands at 40 + 25 * 2 = 90, halfway up both axes.
    const double scale = (axes.levelHigh - axes.levelLow) / range;
    for (int i = 0; i < r.count; ++i) {
        double x = 0;
        if (!LogFrequency(r.frequency[i], &x))
            break;
        c.x.push_back(x);
        c.y.push_back(axes.levelLow + (r.excitation[i] - axes.excitationLow) * scale);
    }
    return c;
}

std::string DistLimitCursorReadout(const SplDistLimitData& r, bool showExcitation) {
    if (r.count <= 0)
        return {};
    // Clamped for reading only; the cursor stored in the record keeps its value.
    const int i = std::clamp(r.cursor, 0, r.count - 1);
    if (showExcitation && r.excitationMeasured != 0)
        return CFormat("Crsr:%.1fHz, %.2fdB, %.2fdBV, %.1f%cTHD", r.frequency[i], r.level[i], r.excitation[i], r.thd[i],
                       '%');
    return CFormat("Crsr:%.1f Hz, %.2fdB, %.1f%cTHD", r.frequency[i], r.level[i], r.thd[i], '%');
}

bool SetDistLimitCursorFromWorldX(SplDistLimitData& r, double worldX) {
    const int before = r.cursor;
    r.SetCursorAtFrequency(static_cast<float>(std::pow(10.0, worldX)));
    return r.cursor != before;
}

bool MoveDistLimitCursor(SplDistLimitData& r, int direction) { return MoveSweepCursor(r.cursor, r.count, direction); }

void ScaleDistLimitLevels(SplDistLimitData& r, float db) {
    // Also bounded by kSweepMaxPoints, whatever the count says. The excitation levels are not
    // shifted.
    for (int i = 0; i < std::min<int>(r.count, kSweepMaxPoints); ++i)
        r.level[i] += db;
}
