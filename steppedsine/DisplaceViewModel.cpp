// steppedsine/DisplaceViewModel.cpp — axes, curves, legend, readout and cursor of the
// distortion-and-displacement graph.
#include "steppedsine/DisplaceViewModel.h"

#include "platform/CLocaleText.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/VoltageStepGraphModel.h"

#include <algorithm>
#include <cmath>

namespace {

// The decimals a readout value needs: two above 1, then one more per decade down to 1e-3.
std::string ReadoutNumber(const char* prefix, float v, const char* unit) {
    static const char* const decimals[] = {"%.2f", "%.3f", "%.4f", "%.5f"};
    // The test is strict, so exactly 1 already takes three decimals. A value of 0.05 fails against
    // 1 and 0.1, passes against 0.01 and prints as 0.0500.
    double threshold = 1;
    for (const char* format : decimals) {
        if (v > threshold)
            return prefix + CFormat(format, v) + unit;
        threshold /= 10;
    }
    // Zero, negative values and anything not above the last threshold of about 0.001 end up here
    // with the six decimals of %f.
    return prefix + CFormat("%f", v) + unit;
}

// Two decimals above 1, five otherwise: the harmonic and modulation readouts.
std::string ShortReadout(const char* prefix, float v, const char* suffix) {
    return prefix + CFormat(v > 1 ? "%.2f" : "%.5f", v) + suffix;
}

// Hands back the value array of one curve and how many points it claims. The count starts as the
// record's own and only D2 and D3 replace it; it is passed on unchecked, so the caller has to
// bound it before indexing.
const float* CurveValues(const DisplacementData& r, DisplaceCurve curve, int* count) {
    *count = r.count;
    switch (curve) {
    case DisplaceCurve::Thd: return r.thd;
    case DisplaceCurve::D2: *count = r.d2Count; return r.d2;
    case DisplaceCurve::D3: *count = r.d3Count; return r.d3;
    case DisplaceCurve::Md2: return r.md2;
    case DisplaceCurve::Md3: return r.md3;
    case DisplaceCurve::Displacement: return r.displacement;
    }
    return r.thd;
}

}  // namespace

DisplaceAxes DisplaceAxesFromSettings(const tarvi::DisplacementGraphSettings& s) {
    DisplaceAxes a;
    a.logVoltage = s.DisplacementLogXaxis != 0;
    a.logY = s.DisplacementLogYaxis != 0;
    // The logarithmic flag has to be settled before this call, because the range helper works out
    // its limits according to it.
    const VoltageStepRange voltage = VoltageStepVoltageRange(s.DisplacementVoltLow, s.DisplacementVoltHigh, a.logVoltage);
    a.voltageLow = voltage.low;
    a.voltageHigh = voltage.high;
    // Both Y axes span the same decades, so a grid line stands for a value on each.
    const int decades = std::clamp(s.DisplacementNumDecadesYaxis, 1, 7);
    const VoltageStepRange distortion = VoltageStepValueRange(s.DisplacementDistTop, a.logY, decades);
    const VoltageStepRange displacement = VoltageStepValueRange(s.DisplacementDisplTop, a.logY, decades);
    a.distortionLow = distortion.low;
    a.distortionHigh = distortion.high;
    a.displacementLow = displacement.low;
    a.displacementHigh = displacement.high;
    return a;
}

// Curves are pushed in enum order, which is also the order of their plot colours. D2 and D3 depend
// on the setting alone here: with a count of zero they are still listed, and DisplaceCurvePoints
// then gives them an empty polyline.
std::vector<DisplaceCurve> DisplaceCurvesShown(const DisplacementData& r, const tarvi::DisplacementGraphSettings& s) {
    std::vector<DisplaceCurve> curves;
    if (r.count <= 0)
        return curves;
    curves.push_back(DisplaceCurve::Thd);
    if (s.DisplacementShowD2D3) {
        curves.push_back(DisplaceCurve::D2);
        curves.push_back(DisplaceCurve::D3);
    }
    if (r.imdMeasured) {
        curves.push_back(DisplaceCurve::Md2);
        curves.push_back(DisplaceCurve::Md3);
    }
    if (r.displacementMeasured)
        curves.push_back(DisplaceCurve::Displacement);
    return curves;
}

std::vector<DisplacePoint> DisplaceCurvePoints(const DisplacementData& r, DisplaceCurve curve, const DisplaceAxes& axes) {
    int count = 0;
    const float* values = CurveValues(r, curve, &count);
    // Every value is paired with voltage[i], so a curve cannot run past the record's own points: a
    // D2 count of 12 in a record of 10 points is cut to 10. kSweepMaxPoints bounds both arrays.
    count = std::clamp(count, 0, std::min<int>(r.count, kSweepMaxPoints));
    std::vector<DisplacePoint> points;
    for (int i = 0; i < count; ++i) {
        const double x = r.voltage[i], y = values[i];
        if ((axes.logVoltage && x <= 0) || (axes.logY && y <= 0))
            break;
        // With both axes logarithmic, 0.1 V and 10 % become the point (-1, 1); on linear axes the
        // numbers go through unchanged.
        points.push_back({axes.logVoltage ? std::log10(x) : x, axes.logY ? std::log10(y) : y});
    }
    return points;
}

std::vector<DisplaceLegendRow> DisplaceLegend(const DisplacementData& r, const tarvi::DisplacementGraphSettings& s) {
    // The THD row is present even for an empty record. D2 and D3 need both the setting and at
    // least one point, unlike in DisplaceCurvesShown, so a curve without points gets no row.
    std::vector<DisplaceLegendRow> rows{{"THD", DisplaceCurve::Thd}};
    if (s.DisplacementShowD2D3 && r.d2Count != 0)
        rows.push_back({"D2", DisplaceCurve::D2});
    if (s.DisplacementShowD2D3 && r.d3Count != 0)
        rows.push_back({"D3", DisplaceCurve::D3});
    if (r.imdMeasured) {
        rows.push_back({"MD2", DisplaceCurve::Md2});
        rows.push_back({"MD3", DisplaceCurve::Md3});
    }
    if (r.displacementMeasured)
        rows.push_back({"Dx", DisplaceCurve::Displacement});
    return rows;
}

DisplaceReadout DisplaceCursorReadout(const DisplacementData& r, const tarvi::DisplacementGraphSettings& s) {
    DisplaceReadout out;
    // A cursor outside the points counts as having no reading, so both lines stay empty rather
    // than showing a neighbouring point.
    if (r.count <= 0 || r.cursor < 0 || r.cursor >= std::min<int>(r.count, kSweepMaxPoints))
        return out;
    const int c = r.cursor;
    // Zero volts has its own text because ReadoutNumber would fall through to its last format and
    // print 0.000000.
    out.first = r.voltage[c] == 0 ? std::string("Crsr:0.0V") : ReadoutNumber("Crsr:", r.voltage[c], "V");
    out.first += ReadoutNumber(", THD:", r.thd[c], "%");
    if (r.displacementMeasured)
        out.first += CFormat(", Dx:%.2fmm ", r.displacement[c]);
    // D2 and D3 may hold fewer points than there are voltages, so each is checked against its own
    // count before it is read at the cursor.
    if (s.DisplacementShowD2D3) {
        if (c < r.d2Count)
            out.second += ShortReadout("D2:", r.d2[c], "%");
        if (c < r.d3Count)
            out.second += ShortReadout(", D3:", r.d3[c], "%, ");
    }
    if (r.imdMeasured) {
        out.second += ShortReadout("MD2:", r.md2[c], "%");
        out.second += ShortReadout(", MD3:", r.md3[c], "%");
    }
    return out;
}

int SetDisplaceCursorFromWorldX(DisplacementData& r, double worldX, bool logVoltage) {
    // Undoes the logarithm taken in DisplaceCurvePoints: world x of -1 on a logarithmic axis is
    // 0.1 V.
    const double v = logVoltage ? std::pow(10.0, worldX) : worldX;
    return r.SetCursorAtVoltage(static_cast<float>(v));
}

bool MoveDisplaceCursor(DisplacementData& r, int direction) {
    const int last = std::min<int>(r.count, kSweepMaxPoints) - 1;
    if (last < 0)
        return false;
    // Clamping before comparing makes a key press at either end a non-move: with ten points,
    // cursor 9 and direction +1 stay at 9 and the result is false.
    const int moved = std::clamp(r.cursor + direction, 0, last);
    if (moved == r.cursor)
        return false;
    r.cursor = moved;
    return true;
}

bool FitDisplaceVoltageRange(const DisplacementData& r, tarvi::DisplacementGraphSettings& s) {
    const int n = std::min<int>(r.count, kSweepMaxPoints);
    if (n <= 0)
        return false;
    // Takes the first and last points as the lowest and highest voltages, so it relies on a record
    // that runs upward.
    const float first = r.voltage[0], last = r.voltage[n - 1];
    // An axis that already covers the record is left alone, even if it is much wider. With an axis
    // of 0.1 to 10 V, a record of 0.5 to 5 V changes nothing, while one of 0.5 to 20 V sets both
    // ends, giving 0.5 to 20 V.
    if (s.DisplacementVoltLow <= first && s.DisplacementVoltHigh >= last)
        return false;
    s.DisplacementVoltLow = first;
    s.DisplacementVoltHigh = last;
    return true;
}

std::string DisplaceStopLimitLabel(float limitVolts) {
    return CFormat("Stop value (V rms)\n  (max<%.3fV)", limitVolts);
}
