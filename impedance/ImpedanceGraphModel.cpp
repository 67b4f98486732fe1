// impedance/ImpedanceGraphModel.cpp — the graph's limits and texts.
#include "impedance/ImpedanceGraphModel.h"

#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dunx {

namespace {

// The step of a magnitude limit near `v`; 0 means tenths (values below 5).
double MagnitudeStep(double v) {
    if (v < 5) return 0;
    if (v < 10) return 1;
    if (v < 20) return 2;
    if (v < 50) return 5;
    if (v < 100) return 10;
    if (v < 500) return 50;
    if (v < 1000) return 100;
    if (v < 5000) return 500;
    if (v < 10000) return 1000;
    if (v < 50000) return 5000;
    return 10000;
}

// `value` moved by one step of the size `v` calls for, up or down.
double Stepped(double value, double v, bool up) {
    const double step = MagnitudeStep(v);
    // The small addition keeps a value like 0.8 from flooring to 0.7 through rounding.
    if (step == 0)
        return std::floor((value + (up ? 0.5 : -0.5)) * 10 + 1e-6) / 10;
    return std::floor(value + (up ? step : -step) + 1e-6);
}

}  // namespace

ImpedanceGraphModel::ImpedanceGraphModel(ZPlotSettings& stored)
    : stored_(stored), low_(stored.ZPlotFrLow), high_(stored.ZPlotFrHigh), max_(stored.ZPlotImpMax),
      min_(stored.ZPlotImpMin), phaseView_(stored.ZPlotViewPhase != 0) {}

bool ImpedanceGraphModel::StepLowFrequency(int direction) {
    float next;
    if (direction <= 0) {
        next = NextStepFrequencyUp(low_);
        if (next > high_ / 2)
            return false;
    } else {
        next = NextStepFrequencyDown(low_);
    }
    if (next == low_)
        return false;
    low_ = stored_.ZPlotFrLow = next;
    return true;
}

bool ImpedanceGraphModel::StepHighFrequency(int direction) {
    float next;
    if (direction <= 0) {
        next = NextStepFrequencyUp(high_);
    } else {
        next = NextStepFrequencyDown(high_);
        if (next < 2 * low_)
            return false;
    }
    if (next == high_)
        return false;
    high_ = stored_.ZPlotFrHigh = next;
    return true;
}

bool ImpedanceGraphModel::StepMagnitudeMax(int direction) {
    const bool raise = direction < 0;
    const double next = Stepped(max_, max_ - min_, raise);
    if (raise ? next > 1000000 : next < min_ + 0.1)
        return false;
    if (static_cast<float>(next) == max_)
        return false;
    max_ = stored_.ZPlotImpMax = static_cast<float>(next);
    return true;
}

bool ImpedanceGraphModel::StepMagnitudeMin(int direction) {
    const bool raise = direction >= 0;
    const double next = Stepped(min_, min_, raise);
    if (raise ? next > max_ - 0.1 : next < 0)
        return false;
    if (static_cast<float>(next) == min_)
        return false;
    min_ = stored_.ZPlotImpMin = static_cast<float>(next);
    return true;
}

void ImpedanceGraphModel::FitGraphRange(const CImpCurve& curve) {
    const double largest = std::min(1000000.0, curve.MaxMagnitude() * (phaseView_ ? 1.2 : 1.0));
    max_ = stored_.ZPlotImpMax = static_cast<float>(std::floor(largest) + 1);
    const float smallest = std::floor(curve.MinMagnitude());
    if (smallest < min_)
        min_ = stored_.ZPlotImpMin = smallest;
}

std::string ImpedanceGraphModel::CursorReadout(const CImpCurve& curve, std::string& statusText) const {
    char text[160] = "";
    if (curve.count > 0) {
        const int i = std::clamp(curve.cursor, 0, curve.count - 1);
        if (phaseView_)
            std::snprintf(text, sizeof text, "Cursor: %.2f Hz, %.2f Ohm, %.1f deg", curve.frequency[i], curve.magnitude[i],
                          curve.phase[i]);
        else
            std::snprintf(text, sizeof text, "Cursor: %.2f Hz, %.2f Ohm", curve.frequency[i], curve.magnitude[i]);
    }
    std::string readout = text + statusText;
    statusText.clear();
    return readout;
}

std::string ImpedanceGraphModel::AveragingText(int averagingType, int frames) {
    return averagingType == 2 ? "Avg:Exp" : "Avg:" + std::to_string(frames);
}

}  // namespace dunx
