// steppedsine/LinearityViewModel.cpp — axes, curve, readout and cursor of the linearity graph.
#include "steppedsine/LinearityViewModel.h"

#include "platform/CLocaleText.h"
#include "steppedsine/DistortionMeasures.h"
#include "steppedsine/SteppedRunCore.h"

#include <algorithm>
#include <cmath>

namespace {

// Amplitude decibels relative to 1 V: 0 gives 1 V and -20 gives 0.1 V.
double VoltsOfDb(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

// The settings keep the limits in decibels. Log-log axes need volts, so -40 becomes 0.01;
// otherwise the limits stay in decibels, and a reader of the axes must look at logLog first.
LinearityAxes LinearityAxesFromSettings(const tarvi::LinearityGraphSettings& s) {
    LinearityAxes a;
    a.logLog = s.LinearityLogLog != 0;
    a.relative = s.LinearityRelResp != 0;
    a.xLow = s.LinearityDBxmin;
    a.xHigh = s.LinearityDBxmax;
    a.yLow = s.LinearityDBymin;
    a.yHigh = s.LinearityDBymax;
    if (a.logLog) {
        a.xLow = VoltsOfDb(a.xLow);
        a.xHigh = VoltsOfDb(a.xHigh);
        a.yLow = VoltsOfDb(a.yLow);
        a.yHigh = VoltsOfDb(a.yHigh);
    }
    return a;
}

// Relative divides the response by the excitation of the same point, hence the "/V" in the
// readout.
double LinearityYValue(const LinearityTarviData& r, int i, bool relative) {
    return relative ? DistortionRatio(r.response[i], r.excitation[i]) : r.response[i];
}

std::vector<VoltageStepPoint> LinearityCurve(const LinearityTarviData& r, const LinearityAxes& axes) {
    std::vector<VoltageStepPoint> points;
    const int count = std::clamp(r.count, 0, kSweepMaxPoints);
    for (int i = 0; i < count; ++i) {
        const double x = r.excitation[i], y = LinearityYValue(r, i, axes.relative);
        if (axes.logLog) {
            // A logarithm needs a positive value. The curve ends at the first point without one,
            // so point k of the curve is still point k of the record.
            if (x <= 0 || y <= 0)
                break;
            points.push_back({std::log10(x), std::log10(y)});
        } else {
            points.push_back({SweepAmplitudeDb(static_cast<float>(x)), SweepAmplitudeDb(static_cast<float>(y))});
        }
    }
    return points;
}

std::string LinearityCursorReadout(const LinearityTarviData& r, const LinearityAxes& axes) {
    if (r.count <= 0)
        return {};
    // The record is not empty here, so the upper bound is at least 0. With 5 points, a cursor of 9
    // reads point 4.
    const int i = std::clamp(r.cursor, 0, std::min(r.count, kSweepMaxPoints) - 1);
    const float x = r.excitation[i];
    const float y = static_cast<float>(LinearityYValue(r, i, axes.relative));
    const char* ratio = axes.relative ? "/V" : "";
    if (axes.logLog)
        return CFormat("Crsr:%f V, %f V", x, y) + ratio;
    return CFormat("Crsr:%.2f dBV, %.2f dBV", SweepAmplitudeDb(x), SweepAmplitudeDb(y)) + ratio;
}

int SetLinearityCursorFromWorldX(LinearityTarviData& r, double worldX, const LinearityAxes& axes) {
    const double volts = axes.logLog ? std::pow(10.0, worldX) : VoltsOfDb(worldX);
    return r.SetCursorAtVoltage(static_cast<float>(volts));
}

// Returns true only when it changed the settings. The first and last points stand for the ends of
// the range, which relies on rising excitation. With limits -40 to 0 and points from -50 to -10,
// both limits are replaced, giving -50 to -10.
bool FitLinearityExcitationRange(const LinearityTarviData& r, tarvi::LinearityGraphSettings& s) {
    if (r.count <= 0)
        return false;
    const float first = SweepAmplitudeDb(r.excitation[0]);
    const float last = SweepAmplitudeDb(r.excitation[std::min(r.count, kSweepMaxPoints) - 1]);
    if (first >= s.LinearityDBxmin && last <= s.LinearityDBxmax)
        return false;
    s.LinearityDBxmin = first;
    s.LinearityDBxmax = last;
    return true;
}
