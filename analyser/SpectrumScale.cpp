// analyser/SpectrumScale.cpp — axis levels, overlay levels and axis steps of the spectrum views.
#include "analyser/SpectrumScale.h"

#include "fr/FrCompData.h"
#include "ui/AxisHelpers.h"
#include "ui/FrequencyGraphModel.h"
#include "analyser/GraphLimits.h"

#include <algorithm>
#include <cmath>

namespace {


}  // namespace

// Turns bin powers into axis levels and moves or fits the limits of the level and frequency axes.
// ComputeOverlayLevels swaps the stored overlay's calibration into a copy of the view's and, for
// axis types 2 and 3, ends in ComputeAxisLevels. The step functions work on limits owned by the
// caller and leave them untouched when they return false, so a caller can redraw on true alone.
double ComputeAxisLevels(CLogFreqAxis& axis, const SpectrumAxisOptions& options, const float* power, float fs, int n,
                         double offset, CFrCompData* compensation) {
    axis.LogAxis = options.AxisType == 2;
    axis.BandShapeWeighting = options.FilteredSmoothing;
    axis.Averaging = options.Density;
    axis.Init(options.BandsPerOctave, fs, n);
    axis.Smooth(power, float(offset));
    if (compensation)
        compensation->ApplyToCurve(axis.Frequencies(), axis.Values(), axis.Count());
    // max_element over an empty range returns its end, which must not be read, hence the fixed
    // level without points.
    return axis.Count() > 0 ? *std::max_element(axis.Values(), axis.Values() + axis.Count()) : -200.0;
}

void ComputeOverlayLevels(CSpectrumOverlay& overlay, const RtaCalibration& viewCalibration,
                          const SpectrumAxisOptions& options, CLogFreqAxis& overlayAxis) {
    if (!overlay.Exists())
        return;
    // Works on a copy, so the view's calibration stays as it is; fields not replaced below keep
    // the view's values.
    RtaCalibration c = viewCalibration;
    c.WindowType = 0;
    c.FullScale = overlay.FullScale;
    c.MicInUse = overlay.MicInUse;
    c.MicSensitivity = overlay.MicSensitivity;
    c.Df = overlay.Df;
    const double offset = RtaLevelOffset(c);
    const float* power = overlay.Power();
    if (options.AxisType == 2 || options.AxisType == 3) {
        ComputeAxisLevels(overlayAxis, options, power, overlay.Fs, overlay.N, offset, nullptr);
        return;
    }
    float* levels = overlay.Levels();
    levels[0] = -200;
    // Bin 0 is left out and holds the -200 set above. The 1e-30 floor keeps log10 away from zero:
    // an empty bin becomes -300 dB plus the offset.
    for (int i = 1; i < overlay.N / 2; ++i)
        levels[i] = float(offset + 10.0 * std::log10(std::max(double(power[i]), 1e-30)));
}

bool StepSpectrumTop(float* top, float range, int dir) {
    // The lower bound on the step guarantees that a permitted move changes the top.
    const float s = std::max(MakeLevelGrid(*top, range).step, 0.1f);
    const float old = *top;
    float moved;
    if (dir > 0 && old < kMaxTop) {
        moved = RoundUpToStep(old + s, s);
        // Rounding can land on the old top again; one more step then makes sure that true means a
        // changed value.
        if (!(moved > old))
            moved += s;
        moved = std::min(moved, kMaxTop);
    } else if (dir <= 0 && old - range > -kMaxTop) {
        moved = RoundUpToStep(old - s, s);
        if (!(moved < old))
            moved -= s;
        moved = std::max(moved, -kMaxTop);
    } else {
        return false;
    }
    *top = moved;
    return true;
}

// Both limits are written only once the new range has passed the check. The top is rounded with
// the step that belongs to the new range, not the old one.
bool StepSpectrumRange(float* top, float* range, int dir) {
    float step = 0;
    const float next = dir >= 0 ? GetPrevMagnitudeRange(*range, &step) : GetNextMagnitudeRange(*range, &step);
    // The lists' ends give back the end entry itself: nothing smaller than 0.1 dB or
    // larger than 200 dB exists.
    if (next < kMinRange || next > kMaxRange || next == *range)
        return false;
    *range = next;
    *top = std::min(RoundUpToStep(*top, step), kMaxTop);
    return true;
}

float FittedSpectrumTop(float top, float range, double maxLevel, float bottomFloor) {
    const float s = MakeLevelGrid(top, range).step;
    // With top 100 and step 10, a maximum of 93 keeps the top, while 87 gives ceil(8.7) * 10 = 90.
    if (!(top > maxLevel && maxLevel >= top - s))
        top = float(std::ceil(maxLevel / s) * s) + 0.0f; // a negative zero becomes 0
    top = std::min(top, kMaxTop);
    // Comes last, so the floor wins over the 200 dB cap. With range 100 and floor -20, a top of 70
    // is raised to 80.
    if (top - range < bottomFloor)
        top = bottomFloor + range;
    return top;
}

bool StepLogLowFrequency(float* low, float high, int dir) {
    const float next = dir > 0 ? GetPrevFrequencyLimit(*low) : GetNextFrequencyLimit(*low);
    // With high at 100, a low limit of 50 passes and 60 is refused.
    if (next > high / 2 || next == *low)
        return false;
    *low = next;
    return true;
}

bool StepLogHighFrequency(float low, float* high, int dir) {
    const float next = dir > 0 ? GetPrevFrequencyLimit(*high) : GetNextFrequencyLimit(*high);
    // The mirror of the rule for the low limit: with low at 20, a high limit of 40 passes and 30
    // is refused.
    if (next < 2 * low || next == *high)
        return false;
    *high = next;
    return true;
}
