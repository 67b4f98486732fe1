// impedance/ImpedanceGraphModel.cpp — the graph's limits and texts.
#include "impedance/ImpedanceGraphModel.h"

#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"
#include "impedance/ImpedanceReport.h"
#include "impedance/PrintfText.h"
#include "ui/DrawableValues.h"
#include "ui/PlotLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dunx {

namespace {

// The step of a magnitude limit near `v`; 0 means tenths (values below 5).
double MagnitudeStep(double v) {
    // Each bound is exclusive, so a value of exactly 5 already takes the 1 ohm step and 50 the 10
    // ohm step.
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
    // The step size comes from `v` and the result from `value`, because the maximum is stepped by
    // the size of the range rather than by its own size. Below 5 the move is half an ohm cut to
    // tenths, so 1.2 goes up to 1.7.
    const double step = MagnitudeStep(v);
    // The small addition keeps a value like 0.8 from flooring to 0.7 through rounding.
    if (step == 0)
        return std::floor((value + (up ? 0.5 : -0.5)) * 10 + 1e-6) / 10;
    // Only fractions of an ohm are dropped; the result is not aligned to multiples of the step.
    // 12.5 raised by 2 gives 14, and 53 raised by 10 gives 63.
    return std::floor(value + (up ? step : -step) + 1e-6);
}

}  // namespace

// Keeps a reference to the settings, so they must outlive the model. The limits are copied, and
// from then on only an accepted step or a fit writes one back.
ImpedanceGraphModel::ImpedanceGraphModel(ZPlotSettings& stored)
    : stored_(stored), low_(stored.ZPlotFrLow), high_(stored.ZPlotFrHigh), max_(stored.ZPlotImpMax),
      min_(stored.ZPlotImpMin), phaseView_(stored.ZPlotViewPhase != 0) {}

// Nothing is checked here, so the caller must pass a minimum below the maximum. A later step
// starts from these values and stores just the limit it moved.
void ImpedanceGraphModel::SetMagnitudeRange(float minimum, float maximum) {
    min_ = minimum;
    max_ = maximum;
}

void ImpedanceGraphModel::SetFrequencyRange(float low, float high) {
    low_ = low;
    high_ = high;
}

// Raising is refused, not clamped, once the next value exceeds half the high limit. With 200 Hz as
// the high limit, 90 may go to 100, but 100 may not go to 200.
bool ImpedanceGraphModel::StepLowFrequency(int direction) {
    float next;
    if (direction <= 0) {
        next = NextStepFrequencyUp(low_);
        if (next > high_ / 2)
            return false;
    } else {
        // Lowering widens the range, so it needs no check against the high limit.
        next = NextStepFrequencyDown(low_);
    }
    // An unchanged value, as at an end of the series, reports false and leaves the settings alone.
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
        // Same one-octave minimum as in StepLowFrequency, seen from the other side: with a low
        // limit of 100 Hz, 200 is accepted as the high limit and 190 is not.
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
    // The step follows the visible range, not the maximum itself. With limits 0 and 100 the range
    // of 100 calls for 50, so the maximum goes to 150 or 50; with 8 and 20 it moves by 2.
    const double next = Stepped(max_, max_ - min_, raise);
    if (raise ? next > 1000000 : next < min_ + 0.1)
        return false;
    // Compared as float, the precision the limit is kept in. A tenth such as 0.8 differs between
    // double and float, so a comparison in double would report a change where there is none.
    if (static_cast<float>(next) == max_)
        return false;
    max_ = stored_.ZPlotImpMax = static_cast<float>(next);
    return true;
}

bool ImpedanceGraphModel::StepMagnitudeMin(int direction) {
    // Zero raises here, whereas it lowers in StepMagnitudeMax.
    const bool raise = direction >= 0;
    // The minimum's own value sets the step: 10 goes up to 12 or down to 8, and 8 goes down to 7.
    // From 0 the step down gives -0.5, which the check below refuses.
    const double next = Stepped(min_, min_, raise);
    if (raise ? next > max_ - 0.1 : next < 0)
        return false;
    if (static_cast<float>(next) == min_)
        return false;
    min_ = stored_.ZPlotImpMin = static_cast<float>(next);
    return true;
}

void ImpedanceGraphModel::FitGraphRange(const CImpCurve& curve) {
    // The cap keeps a near-open circuit from stretching the axis without bound. Adding 1 after the
    // floor puts the maximum strictly above the capped peak: 40.3 ohm gives 41, or 49 with the
    // phase shown (48.36 before rounding).
    const double largest = std::min(1000000.0, curve.MaxMagnitude() * (phaseView_ ? 1.2 : 1.0));
    max_ = stored_.ZPlotImpMax = static_cast<float>(std::floor(largest) + 1);
    // The minimum can only go down in a fit. With a minimum of 5, a smallest magnitude of 3.7 sets
    // it to 3, while 6.2 leaves it at 5.
    const float smallest = std::floor(curve.MinMagnitude());
    if (smallest < min_)
        min_ = stored_.ZPlotImpMin = smallest;
}

// Must run before PhaseToY or CursorAtPixel, which read the plot rectangle laid out here.
void ImpedanceGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    const int side = cx + cx / 16;
    const int vertical = 3 * cy;
    // A window smaller than its margins still gets a plot one pixel wide and high, so the
    // rectangle never becomes empty or inverted. With cx = 40 each side margin is 42, and a
    // 60-pixel client ends up with width 1.
    const int width = std::max(1, client.Width() - 2 * side);
    const int height = std::max(1, client.Height() - 2 * vertical);
    LayOutAroundPlot(layout_, client, cx, cy,
                     {client.left + side, client.top + vertical, client.left + side + width, client.top + vertical + height});
}

std::vector<AxisTick> ImpedanceGraphModel::YAxisTicks() const {
    constexpr int kDivisions = 10;
    const char* format = max_ - min_ <= 5 ? "%7.2f" : "%7.1f";
    std::vector<AxisTick> ticks;
    char label[32];
    // Ticks run from the bottom up, and both ends are included: limits 0 and 50 give 0, 5, 10 and
    // so on to 50.
    for (int i = 0; i <= kDivisions; ++i) {
        const double value = min_ + (max_ - min_) * i / kDivisions;
        std::snprintf(label, sizeof label, format, value);
        ticks.push_back({LevelToY(value), value, label});
    }
    return ticks;
}

std::string ImpedanceGraphModel::PhaseTitle() { return "Phase (\u00b0)"; }

int ImpedanceGraphModel::PhaseToY(double degrees) const {
    constexpr double kTop = 90, kBottom = -360;
    const IntRect& p = layout_.plot;
    // Linear over 450 degrees, with +90 at the top edge. In a plot 450 pixels high, 0 degrees lies
    // 90 pixels down and -90 lies 180 down.
    const double y = p.top + (kTop - degrees) / (kTop - kBottom) * p.Height();
    return RoundedPixelWithin(y, p.top - 2, p.bottom + 1, p.bottom + 1);
}

std::vector<AxisTick> ImpedanceGraphModel::PhaseTicks() const {
    std::vector<AxisTick> ticks;
    char label[32];
    for (double degrees : {-90.0, -45.0, 0.0, 45.0, 90.0}) {
        std::snprintf(label, sizeof label, "%6.1f", degrees);
        ticks.push_back({PhaseToY(degrees), degrees, label});
    }
    return ticks;
}

namespace {

// Joins neighbouring points, so `count` points give `count` - 1 segments. With 0 or 1 points the
// stroke is still returned, with its pen but no lines.
GraphStroke Polyline(GraphPenRef::Kind pen, int count, const std::function<int(int)>& x,
                     const std::function<int(int)>& y) {
    GraphStroke stroke;
    stroke.pen.kind = pen;
    for (int i = 1; i < count; ++i)
        stroke.lines.push_back({x(i - 1), y(i - 1), x(i), y(i)});
    return stroke;
}

}  // namespace

std::vector<GraphStroke> ImpedanceGraphModel::MagnitudeStrokes(const DunxDocData& doc) const {
    std::vector<GraphStroke> strokes;
    auto add = [&](GraphPenRef::Kind pen, int count, const float* f, const float* magnitude) {
        // The lambdas capture locals by reference, which is sound because Polyline calls them
        // before it returns and keeps neither.
        strokes.push_back(Polyline(pen, count, [&](int i) { return FrequencyToX(f[i]); },
                                   [&](int i) { return LevelToY(magnitude[i]); }));
    };
    const CImpCurve& overlay = doc.m_overlay;
    if (overlay.count > 0)
        add(GraphPenRef::Overlay, overlay.count, overlay.frequency, overlay.magnitude);
    for (const auto& target : doc.m_targets)
        add(GraphPenRef::Target, target->count, target->frequencies.data(), target->magnitudes.data());
    const CImpCurve& measured = doc.m_measured;
    // Added even when empty, unlike the overlay, so the last stroke is always the measured curve
    // and lies on top of the others.
    add(GraphPenRef::Plot1, measured.count, measured.frequency, measured.magnitude);
    return strokes;
}

std::vector<GraphStroke> ImpedanceGraphModel::PhaseStrokes(const DunxDocData& doc) const {
    std::vector<GraphStroke> strokes;
    // With the phase hidden the result is empty, so callers need not test the view first.
    if (!phaseView_)
        return strokes;
    auto add = [&](GraphPenRef::Kind pen, int count, const float* f, const float* phase) {
        strokes.push_back(Polyline(pen, count, [&](int i) { return FrequencyToX(f[i]); },
                                   [&](int i) { return PhaseToY(phase[i]); }));
    };
    // The overlay's phase is left out: two phase curves over the magnitudes would hide them.
    for (const auto& target : doc.m_targets)
        if (target->kind == CTargetImp::kMagnitudeAndPhase || target->kind == CTargetImp::kFromModel)
            add(GraphPenRef::Target, target->count, target->frequencies.data(), target->phases.data());
    const CImpCurve& measured = doc.m_measured;
    add(GraphPenRef::Plot2, measured.count, measured.frequency, measured.phase);
    return strokes;
}

// A cursor index outside the curve is pulled to its nearest end before use. `*x` is left untouched
// when the result is false.
bool ImpedanceGraphModel::CursorLineX(const CImpCurve& curve, int* x) const {
    if (curve.count <= 0)
        return false;
    *x = FrequencyToX(curve.frequency[std::clamp(curve.cursor, 0, curve.count - 1)]);
    return true;
}

bool ImpedanceGraphModel::CursorAtPixel(int x, int y, CImpCurve& curve) const {
    if (!layout_.plot.Contains(x, y) || curve.count <= 0)
        return false;
    // The cursor snaps to a point of the curve, so the line from CursorLineX may stand beside the
    // pixel that was pressed.
    curve.SetCursorAtFrequency(static_cast<float>(XToFrequency(x)));
    return true;
}

std::string ImpedanceGraphModel::CursorReadout(const CImpCurve& curve, std::string& statusText) const {
    std::string readout;
    if (curve.count > 0) {
        const int i = std::clamp(curve.cursor, 0, curve.count - 1);
        // Open terminals (up to the 10^30 bound) print short, as the reports print them.
        readout = PrintfText("Cursor: %.2f Hz, ", curve.frequency[i]) + OhmNumberText(curve.magnitude[i]) + " Ohm";
        if (phaseView_)
            readout += PrintfText(", %.1f deg", curve.phase[i]);
    }
    // The status text is used up even when the curve is empty, and it is then the whole result. No
    // separator is inserted, so the text must bring its own.
    readout += statusText;
    statusText.clear();
    return readout;
}

std::string ImpedanceGraphModel::AveragingText(int averagingType, int frames) {
    // Type 2 ignores `frames`; every other type prints it, so 8 frames give "Avg:8".
    return averagingType == 2 ? "Avg:Exp" : "Avg:" + std::to_string(frames);
}

}  // namespace dunx
