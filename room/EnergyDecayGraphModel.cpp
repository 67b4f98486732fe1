// room/EnergyDecayGraphModel.cpp — curves, axes and read-outs of the energy decay graph.
#include "room/EnergyDecayGraphModel.h"

#include "platform/CLocaleText.h"
#include "room/DecayKernel.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns one band of a response into decay and energy curves in dB, and those into plot points,
// axis ticks and read-out texts. SetData sizes both curve buffers and keeps the header; Compute
// then refills the same buffers through EvaluateDecayBand, so it needs a SetData for the same
// response first. The zoom methods change only the first visible sample and the scale, from which
// the curve points and the time ticks are worked out anew. Cursor and marker index the curves
// directly, and a marker outside the response counts as none.
const char* LabelFormat(int decimals) { return decimals <= 0 ? "%.0f" : decimals == 1 ? "%.1f" : "%.2f"; }

}  // namespace

EnergyDecayGraphModel::EnergyDecayGraphModel() { SetTimeAxis(true); }

// A negative sample count is taken as zero, which leaves both curves empty. The axis range goes
// back to 70 dB here, so one chosen with SetRangeDb does not outlast new data.
void EnergyDecayGraphModel::SetData(const PirHeader& header, const float* samples) {
    header_ = header;
    const int n = std::max(header.NumSamples, 0);
    decay_.assign(std::size_t(n), -100.0f);
    energy_.assign(std::size_t(n), -100.0f);
    if (n > 0) {
        std::copy(samples, samples + n, decay_.begin());
        // decay_ doubles as the work buffer: the energy curve has to be made from the squares
        // before the integration overwrites them in place.
        SquareSamples(decay_.data(), n);
        // The test is on squares, so 1e-20 stands for an amplitude of 1e-10. Below that no dB
        // curve is made; energy_ still holds its -100 from assign, and only decay_ must be set
        // back.
        if (std::any_of(decay_.begin(), decay_.end(), [](float e) { return e > 1e-20f; })) {
            EnergyCurveDb(decay_.data(), energy_.data(), n);
            IntegrateDecayWithTail(decay_.data(), n, Band.tail, Band.method, float(header.SampleRate));
        } else {
            std::fill(decay_.begin(), decay_.end(), -100.0f);
        }
    }
    topDb_ = 0;
    rangeDb_ = 70;
    GraphModel::SetData(decay_.data(), n, header.SampleRate, 1.0f, true);
    ZoomAll();
}

// The samples must match the header of the last SetData, since the curve buffers have its length.
// Only the cursor is clamped, because read-outs index with it unchecked; users of the marker ask
// HasMarkerInside.
void EnergyDecayGraphModel::Compute(const float* samples) {
    results_ = EvaluateDecayBand(samples, header_, Band, decay_.data(), energy_.data(), &cursor_, &marker_);
    cursor_ = ClampSample(cursor_);
}

// The base call comes first and its rectangles are then replaced. A client of 400 by 300 with w =
// 8 and h = 16 gives a plot from x 8 to 397 and y 40 to 252. The max calls keep it at least one
// pixel wide and high.
void EnergyDecayGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphModel::ComputeMargins(client, cx, cy);
    GraphLayout& g = layout_;
    const int left = client.left + cx, top = client.top + (5 * cy) / 2;
    const int right = std::max(left + 1, client.right - (3 * cx) / 8);
    const int bottom = std::max(top + 1, client.bottom - 3 * cy);
    g.plot = {left, top, right, bottom};
    g.left = {client.left, client.top, left, client.bottom};
    g.right = {right, client.top, client.right, bottom};
    g.top = {left, client.top, client.right, top};
    g.bottom = {left, bottom, client.right, client.bottom};
    g.readout = g.bottom;
}

// Zero and negative ranges are ignored, as LevelToY divides by the range.
void EnergyDecayGraphModel::SetRangeDb(float range) {
    if (range > 0)
        rangeDb_ = range;
}

bool EnergyDecayGraphModel::DecayZoomIn() {
    FitView();
    if (samplesPerPixel_ <= 1)
        return false;
    SetZoom(1, samplesPerPixel_ / 2);
    return true;
}

bool EnergyDecayGraphModel::DecayZoomOut() {
    FitView();
    const int largest = std::max(MaxSamplesPerPixel(), 1);
    const int doubled = std::min(samplesPerPixel_ * 2, largest);
    // The start stays only if the doubled window ends before the last sample. With 10000 samples,
    // 500 columns and 8 samples a column, a start of 6000 gives exactly 10000, so the view returns
    // to 0.
    if (pixelsPerSample_ > 1 || first_ + doubled * PlotWidth() < count_)
        SetZoom(1, doubled);
    else {
        first_ = 0;
        SetZoom(1, doubled);
    }
    return true;
}

GraphModel::Repaint EnergyDecayGraphModel::OnKey(Key key, Modifier modifier) {
    bool changed = false;
    if (key == Key::PageUp) {
        changed = DecayZoomIn();
    } else if (key == Key::PageDown) {
        changed = DecayZoomOut();
    } else if (modifier == Modifier::RightShift && key == Key::Left) {
        // The marker stops at 0, so this key cannot take it back to -1, the state without a
        // marker.
        if ((changed = marker_ > 0))
            --marker_;
    } else if (modifier == Modifier::RightShift && key == Key::Right) {
        // From no marker (-1) the first step sets it on the first sample.
        if ((changed = marker_ < count_ - 2))
            ++marker_;
    } else {
        return GraphModel::OnKey(key, modifier);
    }
    return changed ? Repaint::Redraw : Repaint::None;
}

bool EnergyDecayGraphModel::ShowAll() {
    if (samplesPerPixel_ == std::max(MaxSamplesPerPixel(), 1) && first_ == 0 && pixelsPerSample_ == 1)
        return false;
    return ZoomAll();
}

void EnergyDecayGraphModel::ShowRange() {
    const int w = std::max(PlotWidth(), 1);
    if (!HasMarkerInside()) {
        SetZoom(1, 1);
        return;
    }
    const int span = std::abs(marker_ - cursor_);
    // The added 1 makes the window longer than the span despite the integer division: 8000 samples
    // over 500 columns give 17 a column, 8500 in all.
    const int perColumn = span < w ? 1 : std::min(span / w + 1, std::max(MaxSamplesPerPixel(), 1));
    first_ = std::min(cursor_, marker_);
    // A window passing the end is moved back, not shrunk. With 9200 samples, a start of 1000 and
    // 8500 visible, it starts at 699 and still holds both ends of the range.
    if (first_ + perColumn * w >= count_)
        first_ = std::max(count_ - perColumn * w - 1, 0);
    SetZoom(1, perColumn);
}

// y grows downwards from topDb_. With 70 dB over 200 pixels, -35 dB lies 100 pixels below the
// plot's top, and everything under -70 dB lies on its bottom edge.
int EnergyDecayGraphModel::LevelToY(double db) const {
    const IntRect& p = Plot();
    const double clipped = std::clamp<double>(db, topDb_ - rangeDb_, topDb_);
    return p.top + static_cast<int>(std::lround((topDb_ - clipped) / rangeDb_ * p.Height()));
}

std::vector<IntPoint> EnergyDecayGraphModel::ColumnCurve(const std::vector<float>& curve) const {
    std::vector<IntPoint> points;
    if (curve.empty() || count_ == 0)
        return points;
    const int w = PlotWidth();
    for (int x = 0; x < w; ++x) {
        const int from = SampleAtPixel(x);
        // When a sample is wider than a pixel, neighbouring columns start at the same sample; the
        // max still gives each column one sample to read.
        const int to = std::max(from + 1, std::min(SampleAtPixel(x + 1), count_));
        if (from >= count_)
            break;
        float largest = curve[std::size_t(from)];
        for (int i = from + 1; i < to; ++i)
            largest = std::max(largest, curve[std::size_t(i)]);
        points.push_back({Plot().left + x, LevelToY(largest)});
    }
    return points;
}

std::vector<AxisTick> EnergyDecayGraphModel::YAxisTicks() const {
    int decimals = 0, divisions = 0;
    const float step = GetAxisDivision(rangeDb_, &decimals, &divisions);
    std::vector<AxisTick> ticks;
    // A step of zero would keep the loop below from ever ending.
    if (step <= 0)
        return ticks;
    // The small tolerance keeps the bottom tick when repeated subtraction has drifted slightly
    // past it.
    for (double level = topDb_; level >= topDb_ - rangeDb_ - step * 1e-3; level -= step)
        ticks.push_back({LevelToY(level), level, CFormat(LabelFormat(decimals), level)});
    return ticks;
}

std::vector<AxisTick> EnergyDecayGraphModel::XAxisTicks() const {
    std::vector<AxisTick> ticks;
    const IntRect& p = Plot();
    const int visible = std::max(VisibleCount(), 1);
    if (!TimeAxis()) {
        for (int i = 0; i <= 5; ++i) {
            const int offset = p.Width() * i / 5;
            ticks.push_back({p.left + offset, double(SampleAtPixel(offset)), CFormat("%d", SampleAtPixel(offset))});
        }
        return ticks;
    }
    const double msFirst = first_ * double(msPerSample_);
    const double span = visible * double(msPerSample_);
    int decimals = 0, divisions = 0;
    const double step = GetAxisDivision(float(span), &decimals, &divisions);
    if (step <= 0)
        return ticks;
    // Ticks fall on multiples of the step, not on the window's start: a view from 130 ms with a
    // step of 50 has its first tick at 150.
    for (double t = std::ceil(msFirst / step) * step; t <= msFirst + span + step * 1e-6; t += step) {
        const int x = p.left + static_cast<int>(std::lround((t - msFirst) / span * p.Width()));
        ticks.push_back({x, t, CFormat(LabelFormat(decimals), t)});
    }
    return ticks;
}

std::string EnergyDecayGraphModel::CursorReadout() const {
    if (count_ == 0)
        return {};
    return CFormat("Cursor: %7.3f dB, ", double(decay_[std::size_t(cursor_)])) +
           CFormat("%8.3f ms  ", cursor_ * double(msPerSample_));
}

std::string EnergyDecayGraphModel::GateReadout() const {
    if (!HasMarkerInside())
        return {};
    const double db = std::fabs(decay_[std::size_t(marker_)] - decay_[std::size_t(cursor_)]);
    const double ms = std::abs(marker_ - cursor_) * double(msPerSample_);
    return CFormat("      Diff: %8.3f dB,  %8.3f ms ", db, ms);
}

std::string EnergyDecayGraphModel::TailReport() const {
    double sum = 0, peak = -120;
    int count = 0;
    for (int i = std::max(cursor_, 0); i < count_; ++i, ++count) {
        const double level = energy_[std::size_t(i)];
        // Powers are averaged, not decibels: -40 and -60 dB give about -43 dB, not -50.
        sum += std::pow(10.0, level / 10);
        peak = std::max(peak, level);
    }
    // Nothing from the cursor on: both read as the floor the peak starts from.
    const double rms = count > 0 && sum > 0 ? 10 * std::log10(sum / count) : -120;
    return CFormat("Tail rms level = %4.2f dB,  peak level = %4.2f dB", rms, peak);
}
