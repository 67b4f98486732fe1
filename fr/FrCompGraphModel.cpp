// fr/FrCompGraphModel.cpp — axes, curves and cursor of the compensation graph.
#include "fr/FrCompGraphModel.h"

#include "fr/FrCompData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Works out what the compensation graph shows: axis limits, margins, ticks, line segments and the
// cursor's place. PrepareForPaint must run before the ticks and lines are asked for, as it sets
// the top frequency and refreshes the interpolated points. The curve is borrowed and shared, so
// cursor moves made here change the curve's own cursor. Without a curve the axes still work, and
// the line and cursor queries come back empty.
float FrCompHighestFrequency(float lastFrequency) {
    if (lastFrequency > 50000)
        return 100000;
    if (lastFrequency > 30000)
        return 50000;
    return 30000;
}

void FrCompGraphModel::SetCurve(CFrCompData* curve) {
    curve_ = curve;
    // The interpolated points may belong to another curve, so they are made again at the next
    // paint that needs them.
    displayReady_ = false;
}

void FrCompGraphModel::PrepareForPaint() {
    if (!curve_) {
        highest_ = FrCompHighestFrequency(0);
        return;
    }
    // A spline that is not ready forces this even while the interpolated curve is hidden;
    // otherwise hidden points are left alone until they are first shown.
    if ((showInterpolated_ && !displayReady_) || !curve_->SplineReady) {
        curve_->PrepareDisplayCurve(kDisplayPoints);
        displayReady_ = true;
    }
    highest_ = FrCompHighestFrequency(curve_->HasPoints() ? curve_->Freq.back() : 0.0f);
}

void FrCompGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphLayout& g = layout_;
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    // For a 700 x 400 client at the origin with cx = 42 and cy = 14, this is 30, and the plot
    // becomes 637 x 340, from (42, 30) to (679, 370). The lower limit of 1 below keeps the plot
    // from vanishing in a tiny window.
    const int vertical = 2 * cy + 2;
    const int width = std::max(1, client.Width() - cx - cx / 2);
    const int height = std::max(1, client.Height() - 2 * vertical);
    g.plot = {client.left + cx, client.top + vertical, client.left + cx + width, client.top + vertical + height};
    g.left = {client.left, client.top, g.plot.left, client.bottom};
    g.right = {g.plot.right, client.top, client.right, client.bottom};
    g.top = {g.plot.left, client.top, g.plot.right, g.plot.top};
    g.bottom = {g.plot.left, g.plot.bottom, g.plot.right, client.bottom};
    g.readout = g.bottom;
}

std::vector<AxisTick> FrCompGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks;
    char label[32];
    for (int k = 0; k <= 10; ++k) {
        // With a span of 20 dB the lines run from -10 (k = 0) through 0 (k = 5) to 10 (k = 10).
        const double level = -span_ / 2 + span_ * k / 10.0;
        std::snprintf(label, sizeof label, "%5.1f", level);
        ticks.push_back({LevelToY(level), level, label});
    }
    return ticks;
}

std::vector<AxisTick> FrCompGraphModel::XAxisTicks() const {
    std::vector<AxisTick> ticks;
    char label[32];
    // Starts at the power of ten at or below the lowest frequency: for 20 Hz that is 10, whose
    // first multiple is skipped, so the first tick is 20. With a top of 30000 the last is 3 x
    // 10000.
    for (double decade = std::pow(10.0, std::floor(std::log10(lowest_))); decade <= highest_; decade *= 10)
        for (int m = 1; m <= 9; ++m) {
            const double f = m * decade;
            // The small tolerance keeps ticks that fall on an axis end when rounding puts them
            // slightly outside.
            if (f < lowest_ * 0.9999 || f > highest_ * 1.0001)
                continue;
            AxisTick tick{FrequencyToX(f), f, {}};
            tick.subGrid = m != 1;
            if (m == 1) {
                std::snprintf(label, sizeof label, "%5.0f", f);
                tick.label = label;
            }
            ticks.push_back(tick);
        }
    return ticks;
}

bool FrCompGraphModel::ShowsCurve() const { return curve_ && !curve_->FileName.empty() && curve_->HasPoints(); }

bool FrCompGraphModel::CursorFrequency(double* frequency) const {
    if (!ShowsCurve())
        return false;
    // ShowsCurve has made sure that there are points, so the upper bound is not below 0; the clamp
    // covers a cursor index beyond the table.
    const int i = std::clamp(curve_->CursorIndex, 0, curve_->PointCount() - 1);
    *frequency = curve_->Freq[i];
    return true;
}

std::string FrCompGraphModel::CursorReadout() const {
    if (!ShowsCurve())
        return {};
    const int i = std::clamp(curve_->CursorIndex, 0, curve_->PointCount() - 1);
    char text[96];
    std::snprintf(text, sizeof text, "Cursor: %7.1f Hz, %.1f dB", curve_->Freq[i], curve_->Mag[i]);
    return text;
}

std::vector<IntSegment> FrCompGraphModel::TableLines() const {
    if (!ShowsCurve())
        return {};
    const CFrCompData& c = *curve_;
    return PointCurve(c.PointCount(), [&c](int i) { return double(c.Freq[i]); }, [&c](int i) { return double(c.Mag[i]); });
}

std::vector<IntSegment> FrCompGraphModel::InterpolatedLines() const {
    if (!ShowsCurve() || !showInterpolated_)
        return {};
    const CFrCompData& c = *curve_;
    // The shorter length is used, so neither array is read past its end; before any points are
    // made it is 0.
    const int n = static_cast<int>(std::min(c.DisplayFreq.size(), c.DisplayMag.size()));
    return PointCurve(n, [&c](int i) { return double(c.DisplayFreq[i]); },
                      [&c](int i) { return double(c.DisplayMag[i]); });
}

bool FrCompGraphModel::StepLeft() {
    if (!curve_)
        return false;
    // The step is used first and then raised, so a held key moves by 1, 2, 3 and so on. StepRight
    // shares the counter, and changing direction without a release goes on from the grown step.
    curve_->StepCursorDown(keyStep_++);
    return true;
}

bool FrCompGraphModel::StepRight() {
    if (!curve_)
        return false;
    curve_->StepCursorUp(keyStep_++);
    return true;
}

bool FrCompGraphModel::PlacePointAt(int x, int y) {
    if (!curve_ || !layout_.plot.Contains(x, y))
        return false;
    // Above the last point FindPoint gives -1 and leaves the cursor, so no repaint is asked for.
    return curve_->FindPoint(static_cast<float>(XToFrequency(x))) >= 0;
}

bool FrCompGraphModel::PressAt(int x, int y) {
    if (!layout_.plot.Contains(x, y))
        return false;
    // Set even if no point is found: a press to the right of the last point can still be dragged
    // back onto the table.
    mouseDown_ = true;
    return PlacePointAt(x, y);
}

bool FrCompGraphModel::DragTo(int x, int y) { return mouseDown_ && PlacePointAt(x, y); }
