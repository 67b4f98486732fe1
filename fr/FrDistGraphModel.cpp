// fr/FrDistGraphModel.cpp — axes, percentage axis, cursor and curves of the distortion graph.
#include "fr/FrDistGraphModel.h"

#include "core/GraphColors.h"
#include "core/ViewSettingsRecords.h"
#include "fr/FrCompData.h"
#include "fr/FrDistExport.h"
#include "ui/AxisHelpers.h"
#include "ui/PlotLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns the analysed response into what the distortion graph shows: axis labels, strokes, legend
// rows, read-outs and cursor position. Options start from the shared settings record, and several
// setters write back to it, while the curves live in the analysis object. New data or a new unit
// only requests a fit; PrepareDrawing then recomputes, fits and places the cursor, so it has to
// run before strokes and read-outs are taken. The pixel methods also need the layout from
// ComputeMargins, and PercentStrokes needs the axis made by MakePercentAxis for that same layout.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* PercentLabelFormat(double percent) {
    // The thresholds sit just under each decade so that a rounded power of ten still gets its own
    // format: 0.01 fails the first test, passes 0.0099 and prints as "0.01".
    if (percent >= 0.099) return "%.1f";
    if (percent >= 0.0099) return "%.2f";
    if (percent >= 0.00099) return "%.3f";
    if (percent >= 0.000099) return "%.4f";
    if (percent >= 9.9e-6) return "%.5f";
    if (percent >= 9.9e-7) return "%.6f";
    return "%f";
}

}  // namespace

FrDistGraphModel::FrDistGraphModel(FrViewSettings* settings)
    : GatedFrGraphModel(settings),
      top_(settings->DistMagnTop),
      range_(settings->DistMagnRange),
      percentMode_(settings->ShowPercentageDist != 0),
      lowestPercent_(settings->LowestDist),
      show_{settings->ShowH2 != 0, settings->ShowH3 != 0, settings->ShowH4 != 0} {
    // The distortion graph takes the shared limits as they are stored.
    lowFrequency_ = settings->LowFr;
    highFrequency_ = settings->HighFr;
    analysis_.SetUnit(settings->PressureUnits);
}

bool FrDistGraphModel::SetData(const PirHeader& header, const float* samples, int sampleCount,
                               const FrDistParams& params) {
    // On failure the cursor and the pending fit stay as they were.
    if (!analysis_.SetData(header, samples, sampleCount, params, settings_->Smoothing))
        return false;
    analysis_.SetUnit(settings_->PressureUnits);
    cursor_ = 0;
    // The fit is only requested here, because it needs the magnitude curve, which PrepareDrawing
    // brings up to date first.
    fit_ = true;
    return true;
}

void FrDistGraphModel::PrepareDrawing() {
    if (!analysis_.HasData())
        return;
    if (analysis_.NeedsRecompute()) {
        CFrCompData& mic = GetMicFrComp();
        // The microphone curve takes part only when it is switched on and has points; otherwise
        // the analysis gets a null pointer.
        analysis_.ComputeCurves(mic.UseForResponses && mic.HasPoints() ? &mic : nullptr);
    }
    if (fit_) {
        FitTop();
        fit_ = false;
    }
    // Runs last and on every paint, since the grid, the frequency limits or the time-bandwidth
    // flag may have changed since the cursor was set.
    SetCursorIndex(cursor_);
}

void FrDistGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    // At least one pixel remains in each direction, so a tiny window can't give an empty or
    // inverted plot. A client 400 high with cy 16 leaves 400 - 112 = 288 pixels, starting 48 below
    // its top.
    const int width = std::max(1, client.Width() - 2 * cx);
    const int height = std::max(1, client.Height() - 7 * cy);
    const int top = client.top + 3 * cy;
    LayOutAroundPlot(layout_, client, cx, cy, {client.left + cx, top, client.left + cx + width, top + height});
}

std::vector<AxisTick> FrDistGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks = FrequencyGraphModel::YAxisTicks();
    const char* format = range_ >= 10 ? "%6.1f" : "%7.2f";
    for (AxisTick& tick : ticks)
        tick.label = Format(format, tick.value);
    return ticks;
}

std::vector<int> FrDistGraphModel::LevelSubGrid() const {
    if (percentMode_)
        return {};
    const LevelGrid g = Grid();
    return LevelSubGridLines(g.start, g.step, MagnitudeSubDivisions(g.start, g.step));
}

std::string FrDistGraphModel::LevelCaption() const {
    static const char* const units[] = {"FR Magnitude (dB re 20 uPa/V - 1/%d oct)",
                                        "FR Magnitude (dB re 20 uPa/2.83V - 1/%d oct)",
                                        "FR Magnitude (dB re 1 Pa/V - 1/%d oct)"};
    // Each of these strings holds exactly one %d, filled with the smoothing below; a new caption
    // has to keep that. The clamp keeps an odd stored unit inside the table.
    const char* format = analysis_.Calibrated() ? units[std::clamp(analysis_.Unit(), 0, 2)]
                                                : "FR Magnitude (dB V/V - 1/%d oct)";
    char text[96];
    std::snprintf(text, sizeof text, format, analysis_.Smoothing());
    return text;
}

bool FrDistGraphModel::CursorFrequency(double* frequency) const {
    // The cursor indexes the magnitude curve too, so an empty curve has to be refused before any
    // lookup, as in the read-outs below.
    if (!analysis_.HasData() || analysis_.Curve(1).empty())
        return false;
    *frequency = std::clamp<double>(analysis_.Grid()[cursor_], lowFrequency_, highFrequency_);
    return true;
}

std::string FrDistGraphModel::CursorReadout() const {
    if (!analysis_.HasData() || analysis_.Curve(1).empty())
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "Freq: %.1f Hz, Magn:%.2f dB ", analysis_.Grid()[cursor_],
                  analysis_.Curve(1)[cursor_]);
    return text;
}

std::vector<std::string> FrDistGraphModel::ReadoutTexts() const {
    if (!analysis_.HasData() || analysis_.Curve(1).empty())
        return {};
    static const char* const percentFormats[] = {"D2:%.5f %%, ", "D3:%.5f %%, ", "D4:%.5f %%"};
    static const char* const dbFormats[] = {"D2:%.2f dB, ", "D3:%.2f dB, ", "D4:%.2f dB"};
    const float magnitude = analysis_.Curve(1)[cursor_];
    std::string line;
    for (int k = 2; k <= 4; ++k) {
        // A harmonic that has already ended at the cursor's grid point is left out, as there is no
        // value to read there.
        if (!ShowsHarmonic(k) || cursor_ >= analysis_.HarmonicCount(k))
            continue;
        const float level = analysis_.Curve(k)[cursor_];
        line += percentMode_ ? Format(percentFormats[k - 2], HarmonicPercent(level, magnitude))
                             : Format(dbFormats[k - 2], HarmonicRelativeDb(level, magnitude));
    }
    if (line.empty())
        return {};
    return {line};
}

PercentAxis FrDistGraphModel::MakePercentAxis() const {
    PercentAxis axis;
    const LevelGrid g = Grid();
    // The lowest percentage has to be above zero for the logarithm. A lowest value of 0.02 gives
    // decade -2, and with the top of 100 % at decade 2, four decades are wanted.
    const double lowLog = std::floor(std::log10(lowestPercent_));
    const int decadesWanted = static_cast<int>(std::ceil(std::log10(kTopPercent)) - lowLog);
    // The small addend keeps a quotient such as 4.99999 from losing a division. The minimum of 1
    // matters for the loop below, which would never end when doubling zero.
    const int m = std::max(1, static_cast<int>((top_ - g.start) / g.step + 1e-4));
    int n = m;
    // Doubling keeps a whole number of decades per magnitude division, so the magnitude grid lines
    // fall on decades. With four decades wanted, three divisions become six decades, two per
    // division, while five divisions stay at five.
    while (n < decadesWanted)
        n *= 2;
    axis.lowDecade = static_cast<int>(lowLog);
    axis.decades = n;
    axis.yLow = LevelToY(g.start);
    axis.yHigh = LevelToY(g.start + m * g.step);

    const IntRect& p = layout_.plot;
    const int cy = layout_.textCy;
    for (int d = axis.lowDecade; d < axis.lowDecade + n; ++d) {
        const double percent = std::pow(10.0, d);
        // The tolerance keeps the 100 % decade itself despite rounding; decades above it stay
        // unlabelled even when the axis reaches further.
        if (percent > kTopPercent * 1.0001)
            break;
        const int y = static_cast<int>(std::lround(PercentToY(axis, percent)));
        if (y - cy / 2 >= p.top + 4 * cy)  // the top four text lines are the legend's
            axis.labels.push_back({y, percent, Format(PercentLabelFormat(percent), percent)});
    }
    const int right = p.right - 1;
    const int decadeTick = std::max(1, p.Width() / 100);
    const int minorTick = std::max(1, p.Width() / 150);
    // When a magnitude division is under 40 pixels high, the minor ticks are thinned to the
    // multiples 2, 4, 6 and 8.
    const bool evenOnly = std::abs(LevelToY(g.start) - LevelToY(g.start + g.step)) < 40;
    for (int d = axis.lowDecade; d <= axis.lowDecade + n; ++d) {
        const double decade = std::pow(10.0, d);
        for (int multiple = 1; multiple <= 9; ++multiple) {
            const double percent = multiple * decade;
            if (percent > kTopPercent * 1.0001)
                break;
            if (multiple > 1 && evenOnly && multiple % 2 != 0)
                continue;
            const int y = static_cast<int>(std::lround(PercentToY(axis, percent)));
            const int length = multiple == 1 ? decadeTick : minorTick;
            axis.ticks.push_back({right - length, y, right, y});
        }
    }
    return axis;
}

double FrDistGraphModel::PercentToY(const PercentAxis& axis, double percent) const {
    // The position is linear in the logarithm: with lowDecade -2 and four decades, 1 % gives t =
    // 0.5, halfway between yLow and yHigh. The percentage must be positive.
    const double t = (std::log10(percent) - axis.lowDecade) / axis.decades;
    return axis.yLow - t * (axis.yLow - axis.yHigh);
}

int FrDistGraphModel::PointAtOrAbove(float frequency) const {
    // The number of points below a frequency is also the index of the first point at or above it.
    // It is capped at the last point, and is 0 for an empty grid.
    return std::min(CountGridPointsBelow(analysis_.Grid(), frequency), std::max(analysis_.GridCount() - 1, 0));
}

int FrDistGraphModel::FirstDrawnPoint() const {
    return timeBandwidth_ ? PointAtOrAbove(analysis_.TimeBandwidthLimit()) : 0;
}

std::vector<GraphStroke> FrDistGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    if (!analysis_.HasData() || analysis_.Curve(1).empty())
        return strokes;
    const std::vector<float>& g = analysis_.Grid();
    const int first = FirstDrawnPoint();
    auto curve = [&](int k, GraphPenRef pen) {
        const std::vector<float>& level = analysis_.Curve(k);
        // The curve is read from the first drawn point on, so the count shrinks by the same offset
        // that is added to each index.
        const int count = analysis_.HarmonicCount(k) - first;
        GraphStroke stroke{pen, PointCurve(count, [&](int i) { return g[first + i]; },
                                           [&](int i) { return level[first + i]; }), {}};
        strokes.push_back(std::move(stroke));
    };
    curve(1, {GraphPenRef::Plot1, 0});
    if (!percentMode_)
        for (int k = 2; k <= 4; ++k)
            if (ShowsHarmonic(k))
                curve(k, {GraphPenRef::Overlay, k - 1});
    return strokes;
}

std::vector<GraphStroke> FrDistGraphModel::PercentStrokes(const PercentAxis& axis) const {
    std::vector<GraphStroke> strokes;
    if (!percentMode_ || !analysis_.HasData() || analysis_.Curve(1).empty())
        return strokes;
    const std::vector<float>& g = analysis_.Grid();
    const std::vector<float>& magnitude = analysis_.Curve(1);
    const int first = FirstDrawnPoint();
    // Very low harmonics would lie far outside the plot. Clamping to this distance, 3400 pixels
    // for a plot 300 high, keeps the rounded value within an int while the line still leaves the
    // plot steeply.
    const double limit = 8.0 * layout_.plot.Height() + 1000;
    auto y = [&](int k, int i) {
        // log10 of the percentage is (Lk - L1)/20 + 2.
        const double logPercent = (analysis_.Curve(k)[i] - magnitude[i]) / 20.0 + 2;
        // Same mapping as PercentToY, but starting from the logarithm: a harmonic 40 dB under the
        // fundamental gives -2 + 2 = 0, which is 1 %.
        const double t = (logPercent - axis.lowDecade) / axis.decades;
        const double value = axis.yLow - t * (axis.yLow - axis.yHigh);
        return static_cast<int>(std::lround(std::clamp(value, layout_.plot.top - limit, layout_.plot.bottom + limit)));
    };
    for (int k = 2; k <= 4; ++k) {
        if (!ShowsHarmonic(k))
            continue;
        GraphStroke stroke{{GraphPenRef::Overlay, k - 1}, {}, {}};
        // Each segment joins a point to its predecessor, so the loop starts one past the first
        // drawn point and a single point draws nothing.
        for (int i = first + 1; i < analysis_.HarmonicCount(k); ++i)
            stroke.lines.push_back({FrequencyToX(g[i - 1]), y(k, i - 1), FrequencyToX(g[i]), y(k, i)});
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

std::vector<std::pair<std::string, int>> FrDistGraphModel::LegendRows() const {
    std::vector<std::pair<std::string, int>> rows{{"Mg", 0}};
    for (int k = 2; k <= 4; ++k)
        if (ShowsHarmonic(k))
            rows.push_back({(percentMode_ ? "D" : "H") + std::to_string(k), k});
    return rows;
}

bool FrDistGraphModel::UnresolvedBand(int* x0, int* x1) const {
    return BandBelow(analysis_.TimeBandwidthLimit(), analysis_.HasData(), x0, x1);
}

float FrDistGraphModel::GridStep() const { return Grid().step; }

bool FrDistGraphModel::StepGraphTop(int dir) {
    // The top moves by a grid step, but never by a step under 0.1. A refused step leaves the
    // stored setting untouched.
    if (!StepLevelTop(&top_, range_, std::max(GridStep(), 0.1f), dir))
        return false;
    settings_->DistMagnTop = top_;
    return true;
}

bool FrDistGraphModel::StepGraphRange(int dir) {
    if (!StepLevelRange(&top_, &range_, dir))
        return false;
    // Stepping the range is given the top as well and may change it, so both are stored.
    settings_->DistMagnTop = top_;
    settings_->DistMagnRange = range_;
    return true;
}

void FrDistGraphModel::FitTop() {
    const std::vector<float>& magnitude = analysis_.Curve(1);
    if (magnitude.empty())
        return;
    const float peak = *std::max_element(magnitude.begin(), magnitude.end());
    // The fitted top stays in the model; the stored setting changes only when the axis is stepped.
    top_ = RoundUpToStep(peak, GridStep());
}

void FrDistGraphModel::SetMagnitudeAxis(float top, float range) {
    // Unlike the step methods, this doesn't write the settings. A fit still pending replaces this
    // top at the next PrepareDrawing.
    top_ = top;
    range_ = range;
}

void FrDistGraphModel::SetFrequencies(float low, float high) {
    // Written as a negation so that NaN limits are refused along with equal or reversed ones; the
    // old band then stays.
    if (!(low < high))
        return;
    lowFrequency_ = low;
    highFrequency_ = high;
}

void FrDistGraphModel::SetSmoothing(int ns) {
    settings_->Smoothing = ns;
    analysis_.SetSmoothing(ns);
}

void FrDistGraphModel::SetUnit(int unit) {
    settings_->PressureUnits = std::clamp(unit, 0, 2);
    analysis_.SetUnit(settings_->PressureUnits);
    // Another reference shifts the whole curve, by about 94 dB between 20 uPa and 1 Pa, so the old
    // top could leave it out of view.
    fit_ = true;
}

void FrDistGraphModel::SetPercentMode(bool on) {
    percentMode_ = on;
    settings_->ShowPercentageDist = on ? 1 : 0;
}

void FrDistGraphModel::SetCursorIndex(int index) {
    const int count = analysis_.GridCount();
    if (count == 0) {
        cursor_ = 0;
        return;
    }
    index = std::clamp(index, 0, count - 1);
    const std::vector<float>& g = analysis_.Grid();
    // The time-bandwidth limit is applied first and the shown band after it, so the band has the
    // last word where the two conflict.
    if (timeBandwidth_ && g[index] < analysis_.TimeBandwidthLimit())
        index = PointAtOrAbove(analysis_.TimeBandwidthLimit());
    if (g[index] < lowFrequency_)
        index = PointAtOrAbove(lowFrequency_);
    else if (g[index] > highFrequency_)
        index = std::max(CountGridPointsBelow(g, std::nextafter(highFrequency_, 1e9f)) - 1, 0);
    cursor_ = index;
}

bool FrDistGraphModel::CursorAtPixel(int x, int y) {
    const IntRect& p = layout_.plot;
    if (x < p.left || x >= p.right || y < p.top || y >= p.bottom || !analysis_.HasData())
        return false;
    // The pixel's frequency is moved to the next grid point at or above it, then held to the same
    // limits as any other cursor move.
    SetCursorIndex(PointAtOrAbove(static_cast<float>(XToFrequency(x))));
    return true;
}

bool FrDistGraphModel::StepCursor(int direction) {
    if (direction < 0 ? keyStep_ >= cursor_ : cursor_ >= analysis_.GridCount() - keyStep_)
        return false;
    // The step grows by one with each accepted move, so repeated moves accelerate. Among 100
    // points, a right step of 4 from 95 lands on 99, and a step of 5 is refused.
    SetCursorIndex(cursor_ + direction * keyStep_++);
    return true;
}

std::vector<std::string> FrDistGraphModel::ExportLines(bool csv) const {
    // Exports the whole grid, regardless of the frequency band and the harmonics shown; only the
    // percentage mode carries over from the graph.
    return FrDistExportLines(analysis_.Curves(), csv, percentMode_);
}
