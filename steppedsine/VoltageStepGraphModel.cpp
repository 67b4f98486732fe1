// steppedsine/VoltageStepGraphModel.cpp — axes, curve, readout, cursor and legend of the
// distortion-against-voltage graph.
#include "steppedsine/VoltageStepGraphModel.h"

#include "platform/CLocaleText.h"
#include "steppedsine/TarviFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// The decimals a readout value needs: one above 1, then one more per decade down to 1e-4.
std::string ReadoutNumber(float v, const char* unit) {
    static const char* const formats[] = {"%.1f", "%.2f", "%.3f", "%.4f", "%.5f"};
    double threshold = 1;
    for (const char* format : formats) {
        if (v > threshold)
            return CFormat(format, v) + unit;
        threshold /= 10;
    }
    return CFormat("%f", v) + unit;
}

}  // namespace

VoltageStepRange VoltageStepVoltageRange(double low, double high, bool log) {
    if (log && low <= 0)
        low = 0.001;
    return {low, high};
}

VoltageStepRange VoltageStepValueRange(double top, bool log, int decades) {
    if (!log)
        return {0, top};
    const double high = tarvi::RoundUpToDecade(static_cast<float>(top));
    return {high / std::pow(10.0, decades), high};
}

VoltageStepAxes VoltageStepAxesFromSettings(const tarvi::VStepDistGraphSettings& s) {
    VoltageStepAxes a;
    a.logVoltage = s.VStepDistlogX != 0;
    a.logDistortion = s.VStepDistlogY != 0;
    const VoltageStepRange voltage = VoltageStepVoltageRange(s.VStepDistVlow, s.VStepDistVhigh, a.logVoltage);
    a.voltageLow = voltage.low;
    a.voltageHigh = voltage.high;
    const VoltageStepRange distortion = VoltageStepValueRange(s.VStepDistGrTop, a.logDistortion, s.VStepDistNumDecadesY);
    a.distortionLow = distortion.low;
    a.distortionHigh = distortion.high;
    return a;
}

const float* VoltageStepXValues(const DistortionTarviData& r, bool measuredOnX) {
    return measuredOnX ? r.measuredVoltage : r.setVoltage;
}

std::vector<VoltageStepPoint> VoltageStepCurve(const DistortionTarviData& r, const VoltageStepAxes& axes,
                                               bool measuredOnX) {
    const float* xs = VoltageStepXValues(r, measuredOnX);
    std::vector<VoltageStepPoint> points;
    for (int i = 0; i < r.count; ++i) {
        double x = xs[i], y = r.distortion[i];
        if ((axes.logVoltage && x <= 0) || (axes.logDistortion && y <= 0))
            break;
        points.push_back({axes.logVoltage ? std::log10(x) : x, axes.logDistortion ? std::log10(y) : y});
    }
    return points;
}

std::string DistortionModeReadoutLabel(int mode) {
    static const char* const labels[] = {", THD:", ", DIN IMD:", ", SMPTE IMD:", ", CCIF13 IMD:", ", CCIF19 IMD:"};
    return mode >= 0 && mode <= 4 ? labels[mode] : "";
}

std::string VoltageStepCursorReadout(const DistortionTarviData& r, bool measuredOnX) {
    if (r.count <= 0)
        return {};
    const int i = std::clamp(r.cursor, 0, r.count - 1);
    const float v = VoltageStepXValues(r, measuredOnX)[i];
    const std::string voltage = v == 0 ? "0.0V" : ReadoutNumber(v, "V");
    return "Crsr:" + voltage + DistortionModeReadoutLabel(r.mode) + ReadoutNumber(r.distortion[i], "%");
}

int SetVoltageStepCursorFromWorldX(DistortionTarviData& r, double worldX, bool logVoltage, bool measuredOnX) {
    const float v = static_cast<float>(logVoltage ? std::pow(10.0, worldX) : worldX);
    const int found = SweepCursorAtVoltage(VoltageStepXValues(r, measuredOnX), r.count, v);
    if (found >= 0)
        r.cursor = found;
    return found;
}

bool MoveVoltageStepCursor(DistortionTarviData& r, int direction) { return MoveSweepCursor(r.cursor, r.count, direction); }

bool MoveSweepCursor(std::int32_t& cursor, int count, int direction) {
    if (count <= 0)
        return false;
    const int moved = std::clamp(cursor + direction, 0, count - 1);
    const bool changed = moved != cursor;
    cursor = moved;
    return changed;
}

std::vector<VoltageStepLegendRow> VoltageStepLegend(const DistortionTarviData& current,
                                         const std::vector<DistortionTarviData>& overlays) {
    return SweepLegend(current, overlays);
}

bool FitVoltageStepRange(const DistortionTarviData& r, tarvi::VStepDistGraphSettings& s) {
    if (r.count <= 0)
        return false;
    const float first = r.setVoltage[0], last = r.setVoltage[r.count - 1];
    if (first >= s.VStepDistVlow && last <= s.VStepDistVhigh)
        return false;
    s.VStepDistVlow = first;
    s.VStepDistVhigh = last;
    return true;
}
