// ui/GraphModel.cpp — zoom, scroll, cursor, decimation and read-outs of a sample-record graph.
#include "ui/GraphModel.h"

#include "dsp/SpectrumUtils.h"
#include "ui/AxisHelpers.h"
#include "ui/DrawableValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Holds the view of a borrowed sample record and turns it into curve points, axis ticks and
// read-outs. SetData keeps the caller's pointer without copying, so the samples must outlive their
// use here. ComputeMargins sets the plot rectangle on which zoom limits and pixel conversions
// depend, so it has to run before the view means anything. Zooming and scrolling change the two
// zoom factors and first_, and FitView then brings them back inside the record and derives last_.
// Cursor and marker are sample indices, so they keep their place in the record while the view
// moves.
void GraphModel::SetData(const float* data, int count, int sampleRate, float voltsPerUnit, bool resetView) {
    data_ = data;
    count_ = data ? std::max(count, 0) : 0;
    sampleRate_ = sampleRate > 0 ? sampleRate : 48000;
    voltsPerUnit_ = voltsPerUnit;
    msPerSample_ = 1000.0f / static_cast<float>(sampleRate_);
    // The record's peak, or 0.0625 if that is larger, becomes 32768 units; the floor keeps a
    // silent record from giving a unit of zero, which CurveY divides by.
    amplitudeUnit_ = std::max(LargestFiniteMagnitude(data_, count_), 0.0625f) / 32768.0f;
    if (resetView) {
        pixelsPerSample_ = 1;
        samplesPerPixel_ = 1;
        first_ = 0;
        cursor_ = 0;
        marker_ = -1;
    }
    cursor_ = ClampSample(cursor_);
    if (marker_ >= count_)
        marker_ = -1;
    FitView();
}

// For cx 8, cy 16 and a 400 by 300 client at the origin, the plot runs from 11, 44 to 397, 252.
// The mouse handlers test against these areas, so a change here moves the click targets too.
void GraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    const int c = cx + 3;
    const int b = 3 * cy;
    const int t = 2 * cy + (3 * cy) / 4;
    GraphLayout& g = layout_;
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    g.plot = {client.left + c, client.top + t, client.right - (3 * cx) / 8, client.bottom - b};
    g.right = {client.right - (3 * cx) / 8, client.top, client.right, client.bottom - b};
    g.left = {client.left, client.top, client.left + c, client.bottom};
    g.bottom = {client.left + c, client.bottom - b, client.right, client.bottom};
    g.readout = g.bottom;
    g.top = {client.left + c, client.top, client.right, client.top + t};
}

std::array<int, 5> GraphModel::XGridOffsets() const {
    std::array<int, 5> x{};
    for (int i = 0; i < 5; ++i)
        x[static_cast<std::size_t>(i)] = i * PlotWidth() / 5;
    return x;
}

// Counted from the middle line outwards, so the lines stay symmetric and rounding leaves its spare
// pixels at the edges: a height of 208 gives 2, 36, 70, 104, 138, 172 and 206.
std::array<int, 7> GraphModel::YGridOffsets() const {
    const int h = PlotHeight();
    const int m = h / 2;
    const int d = h / 6;
    return {m - 3 * d, m - 2 * d, m - d, m, m + d, m + 2 * d, m + 3 * d};
}

int GraphModel::MaxSamplesPerPixel() const {
    const int w = PlotWidth();
    return w > 0 ? count_ / w : 0;
}

int GraphModel::VisibleCount() const {
    return samplesPerPixel_ < 2 ? PlotWidth() / std::max(pixelsPerSample_, 1) : PlotWidth() * samplesPerPixel_;
}

// last_ is inclusive. Near the end the window slides left to keep its width; a record shorter than
// the window ends with first_ at 0 and last_ at count_ - 1. An empty record leaves both at 0, so
// an index alone does not prove that there is a sample.
void GraphModel::ClampView() {
    const int visible = VisibleCount();
    last_ = first_ + visible;
    if (last_ > count_ - 1) {
        last_ = count_ - 1;
        first_ = count_ - visible - 1;
    }
    if (first_ < 0)
        first_ = 0;
    if (last_ < 0)
        last_ = 0;
}

// The zoom is limited before the view is clamped, because ClampView needs the final factors for
// its width. A record shorter than the plot has a largest value of 0, which becomes 1:1.
void GraphModel::FitView() {
    const int largest = MaxSamplesPerPixel();
    if (samplesPerPixel_ > largest)
        samplesPerPixel_ = largest;
    if (samplesPerPixel_ <= 0) {
        samplesPerPixel_ = 1;
        pixelsPerSample_ = 1;
    }
    if (pixelsPerSample_ <= 0)
        pixelsPerSample_ = 1;
    ClampView();
}

void GraphModel::SetZoom(int pixelsPerSample, int samplesPerPixel) {
    pixelsPerSample_ = std::clamp(pixelsPerSample, 1, kMaxPixelsPerSample);
    samplesPerPixel_ = std::max(samplesPerPixel, 1);
    // One of the two factors is kept at 1, and samples per pixel wins: 4 and 8 become 1:8.
    // VisibleCount and SampleAtPixel rely on this, as they use only one of the two.
    if (samplesPerPixel_ > 1)
        pixelsPerSample_ = 1;
    FitView();
}

void GraphModel::SetFirstSample(int first) {
    first_ = std::max(first, 0);
    FitView();
}

bool GraphModel::ZoomIn() {
    FitView();
    if (pixelsPerSample_ >= kMaxPixelsPerSample)
        return false;
    if (samplesPerPixel_ > 1) {
        samplesPerPixel_ = PrevPow2(samplesPerPixel_);
        pixelsPerSample_ = 1;
    } else {
        pixelsPerSample_ = std::min(NextPow2Above(pixelsPerSample_), kMaxPixelsPerSample);
    }
    FitView();
    return true;
}

bool GraphModel::ZoomOut() {
    FitView();
    const int largest = MaxSamplesPerPixel();
    // Fully out already; a magnified view of a short record still steps back to 1:1.
    if (pixelsPerSample_ < 2 && samplesPerPixel_ >= largest)
        return false;
    if (pixelsPerSample_ < 2) {
        samplesPerPixel_ = std::min(NextPow2Above(samplesPerPixel_), largest);
        // If the wider view would pass the end, it is moved back: with 10000 samples, a span of
        // 4000 and first_ at 7000, first_ becomes 5999.
        const int span = samplesPerPixel_ * PlotWidth();
        if (first_ + span > count_ - 1)
            first_ = std::max(count_ - span - 1, 0);
    } else {
        pixelsPerSample_ = std::max(PrevPow2(pixelsPerSample_), 1);
        samplesPerPixel_ = 1;
    }
    FitView();
    return true;
}

bool GraphModel::ZoomAll() {
    pixelsPerSample_ = 1;
    samplesPerPixel_ = MaxSamplesPerPixel();
    first_ = 0;
    FitView();
    return true;
}

bool GraphModel::ZoomToGate() {
    FitView();
    const int w = PlotWidth();
    if (!HasMarker()) {
        if (samplesPerPixel_ > 1) {
            samplesPerPixel_ = 1;
            pixelsPerSample_ = 1;
        } else {
            pixelsPerSample_ = kMaxPixelsPerSample;
        }
    } else {
        first_ = std::min(cursor_, marker_);
        const int gate = std::abs(marker_ - cursor_);
        if (gate == 0 || w <= 0) {
            // A gate of no samples: the largest zoom, starting at the cursor.
            samplesPerPixel_ = 1;
            pixelsPerSample_ = kMaxPixelsPerSample;
        } else if (gate < w) {
            // On a 500 pixel plot a gate of 120 samples gets 4 pixels per sample. From 500 samples
            // on, the added 1 below makes room for the remainder: 1200 samples give 3 per pixel,
            // if MaxSamplesPerPixel allows it.
            samplesPerPixel_ = 1;
            pixelsPerSample_ = std::clamp(w / gate, 1, kMaxPixelsPerSample);
        } else {
            samplesPerPixel_ = std::min(gate / w + 1, std::max(MaxSamplesPerPixel(), 1));
            pixelsPerSample_ = 1;
        }
    }
    FitView();
    return true;
}

bool GraphModel::Scroll(int n) {
    FitView();
    if (n == 0 || (n < 0 && first_ == 0) || (n > 0 && last_ >= count_ - 1))
        return false;
    const int visible = VisibleCount();
    // n counts pixels when zoomed out and samples when magnified. The product is taken in 64 bits,
    // since a large n times the factor can pass the int range before the clamp.
    const long long moved = static_cast<long long>(first_) + static_cast<long long>(n) * samplesPerPixel_;
    first_ = static_cast<int>(std::clamp<long long>(moved, 0, std::max(count_ - visible - 1, 0)));
    FitView();
    return true;
}

// verticalScale_ divides the amplitude in CurveY, so halving it doubles the curve's height, and 1
// is the highest gain.
bool GraphModel::GainUp() {
    if (verticalScale_ <= 1)
        return false;
    verticalScale_ /= 2;
    return true;
}

bool GraphModel::GainDown() {
    if (verticalScale_ >= kMaxVerticalScale)
        return false;
    verticalScale_ *= 2;
    return true;
}

bool GraphModel::GainMax() {
    verticalScale_ = 1;
    return true;
}

bool GraphModel::GainMin() {
    verticalScale_ = kMaxVerticalScale;
    return true;
}

// Moves by half a grid division, 17 pixels for a height of 208. A larger offset lowers the curve
// and raises the volts shown; Ctrl+Up in OnKey reduces the offset instead. The limit is tested
// before the step, so the last step may pass it.
bool GraphModel::OffsetUp() {
    const int h = PlotHeight();
    if (verticalOffset_ >= 32767 - h)
        return false;
    verticalOffset_ += (h / 6) / 2;
    return true;
}

bool GraphModel::OffsetDown() {
    const int h = PlotHeight();
    if (verticalOffset_ <= h - 32767)
        return false;
    verticalOffset_ -= (h / 6) / 2;
    return true;
}

bool GraphModel::OffsetNull() {
    verticalOffset_ = 0;
    return true;
}

void GraphModel::SetVerticalOffset(int offset) {
    const int limit = 32767 - PlotHeight();
    verticalOffset_ = std::clamp(offset, -limit, limit);
}

int GraphModel::ClampSample(int sample) const { return std::clamp(sample, 0, std::max(count_ - 1, 0)); }

void GraphModel::SetCursor(int sample) { cursor_ = ClampSample(sample); }

// Negative means no marker, so it is stored as -1 and not clamped to sample 0.
void GraphModel::SetMarker(int sample) { marker_ = sample < 0 ? -1 : ClampSample(sample); }

// With first_ at 1000, pixel 50 is sample 1400 at 1:8 and sample 1012 at 4:1.
int GraphModel::SampleAtPixel(int x) const {
    const long long s = samplesPerPixel_ < 2 ? first_ + x / std::max(pixelsPerSample_, 1)
                                             : first_ + static_cast<long long>(x) * samplesPerPixel_;
    return ClampSample(static_cast<int>(std::min<long long>(s, count_)));
}

bool GraphModel::SetCursorAtPixel(int x) {
    if (x < 0 || x > PlotWidth())
        return false;
    cursor_ = SampleAtPixel(x);
    cursorPixel_ = x - x % std::max(pixelsPerSample_, 1);
    return true;
}

bool GraphModel::SetMarkerAtPixel(int x) {
    if (x < 0 || x > PlotWidth())
        return false;
    marker_ = SampleAtPixel(x);
    return true;
}

int GraphModel::PixelOfSample(int sample) const {
    return (sample - first_) / std::max(samplesPerPixel_, 1) * pixelsPerSample_;
}

// Gives the height relative to the plot's middle line, negative upwards. With a record peak of
// 0.5, a vertical scale of 256 and no offset, the peak is at -128; at scale 128 it would be -256
// and is held at -150 in a plot 300 high.
int GraphModel::CurveY(float value) const {
    const double k = 1.0 / amplitudeUnit_ / verticalScale_;
    const int half = PlotHeight() / 2;
    // A NaN sample has no height: it is drawn on the zero line. An infinite one (or a
    // zero one at an infinite scale) is held at the plot's edge like any value beyond it.
    const double scaled = k * value;
    const double y = std::isnan(scaled) ? verticalOffset_ : verticalOffset_ - std::trunc(scaled);
    return static_cast<int>(std::clamp<double>(y, -half, half));
}

// Succeeds only for a column whose samples all lie within last_; otherwise the outputs are left
// untouched, so a caller must test the result or know the range.
bool GraphModel::ColumnMinMax(int column, float* minimum, float* maximum) const {
    const int s = samplesPerPixel_;
    const long long start = first_ + static_cast<long long>(column) * s;
    if (column < 0 || s < 1 || start + s - 1 > last_)
        return false;
    SampleExtremes(data_ + start, s, minimum, maximum);
    return true;
}

void GraphModel::BuildCurve(std::vector<IntPoint>& points) const {
    points.clear();
    if (!data_ || count_ <= 0)
        return;
    const int w = PlotWidth();
    const int p = pixelsPerSample_;
    const int s = samplesPerPixel_;
    int index = first_;
    points.reserve(static_cast<std::size_t>(s > 2 ? 4 * w + 1 : 2 * w + 1));
    points.push_back({0, CurveY(data_[index])});
    if (s <= 1) {
        for (int x = p; x < w && index + 1 <= last_; x += p)
            points.push_back({x, CurveY(data_[++index])});
        return;
    }
    // index is the first sample of column x - 1 at the top of each pass. With 4 samples per pixel
    // and first_ at 100, column 0 gets sample 100, the extremes of 100 to 103, then sample 103,
    // and the line goes on to 104 at x 1. Short peaks inside a column thus stay visible.
    for (int x = 1; x < w && index + s <= last_; ++x) {
        if (s == 2) {
            points.push_back({x - 1, CurveY(data_[index + 1])});
        } else {
            float lo;
            float hi;
            // The loop condition keeps this column inside last_, so the call cannot fail and lo
            // and hi are set.
            ColumnMinMax(x - 1, &lo, &hi);
            if (lo != hi) {
                points.push_back({x - 1, CurveY(lo)});
                points.push_back({x - 1, CurveY(hi)});
            }
            points.push_back({x - 1, CurveY(data_[index + s - 1])});
        }
        index += s;
        points.push_back({x, CurveY(data_[index])});
    }
}

// Inverts CurveY: one pixel is u units, and the top edge lies m pixels above the middle. Keep the
// two in step, or the axis no longer fits the curve.
void GraphModel::VerticalRangeVolts(double* top, double* bottom) const {
    const double u = static_cast<double>(verticalScale_) * amplitudeUnit_;
    const int m = PlotHeight() / 2;
    *top = voltsPerUnit_ * u * (verticalOffset_ + m);
    *bottom = voltsPerUnit_ * u * (verticalOffset_ - m);
}

std::string GraphModel::TitleText() const {
    double top;
    double bottom;
    VerticalRangeVolts(&top, &bottom);
    const UnitPrefix prefix = PickUnitPrefix(std::max(std::fabs(top), std::fabs(bottom)));
    return Title + " (" + prefix.prefix + YUnit + ")";
}

namespace {

std::string FormatAxisValue(double value, int decimals) {
    char text[48];
    const char* format = decimals <= 0 ? "%.0f" : decimals == 1 ? "%.1f" : "%.2f";
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Lines at multiples of a nice step between bottom and top of a world range.
std::vector<AxisTick> NiceTicks(double bottom, double top, const PlotMapping& map, bool vertical) {
    std::vector<AxisTick> ticks;
    if (!std::isfinite(bottom) || !std::isfinite(top))
        return ticks;
    const double range = std::max(top - bottom, 1e-10);
    if (!std::isfinite(range))
        return ticks;
    int decimals = 0;
    const double step = GetNiceAxisStep(range, &decimals);
    // With a step of 0.5, a range from -0.7 to 0.9 starts at -0.5 and gives -0.5, 0 and 0.5; 1.0
    // is past the top and ends the loop. Multiplying by i avoids summing up rounding errors.
    const int n = static_cast<int>(range / step);
    const double start = std::ceil(bottom / step) * step;
    for (int i = 0; i <= n; ++i) {
        const double value = start + i * step;
        if (value >= top)
            break;
        // A value within rounding of zero prints as 0, not -0.
        const double shown = std::fabs(value) < step * 1e-6 ? 0.0 : value;
        ticks.push_back({vertical ? map.ToDeviceY(value) : map.ToDeviceX(value), shown,
                         FormatAxisValue(shown, decimals)});
    }
    return ticks;
}

}  // namespace

std::vector<AxisTick> GraphModel::YAxisTicks() const {
    double top;
    double bottom;
    VerticalRangeVolts(&top, &bottom);
    // The same choice as in TitleText, from the same two ends, so the tick numbers match the unit
    // in the title.
    const UnitPrefix prefix = PickUnitPrefix(std::max(std::fabs(top), std::fabs(bottom)));
    top *= prefix.factor;
    bottom *= prefix.factor;
    PlotMapping map;
    map.SetDeviceRect(layout_.plot);
    map.SetWorld(0, bottom, 1, top > bottom ? top : bottom + 1e-10);
    return NiceTicks(bottom, top, map, true);
}

std::vector<AxisTick> GraphModel::XAxisTicks() const {
    const int w = PlotWidth();
    if (timeAxis_) {
        const double left = first_ * static_cast<double>(msPerSample_);
        const double right =
            (first_ + static_cast<double>(w) * samplesPerPixel_ / pixelsPerSample_) * static_cast<double>(msPerSample_);
        PlotMapping map;
        map.SetDeviceRect(layout_.plot);
        map.SetWorld(left, 0, right > left ? right : left + 1e-10, 1);
        return NiceTicks(left, right, map, false);
    }
    std::vector<AxisTick> ticks;
    const std::array<int, 5> grid = XGridOffsets();
    for (int i = 1; i < 5; ++i) {
        const int x = grid[static_cast<std::size_t>(i)];
        const int sample = x * samplesPerPixel_ / pixelsPerSample_ + first_;
        ticks.push_back({layout_.plot.left + x, static_cast<double>(sample), std::to_string(sample)});
    }
    return ticks;
}

std::string GraphModel::ZoomLabel() const {
    char text[48];
    std::snprintf(text, sizeof text, "Zoom %d:%d", pixelsPerSample_, samplesPerPixel_);
    return text;
}

std::string GraphModel::CursorReadout() const {
    if (!data_ || count_ <= 0)
        return {};
    const double v = static_cast<double>(data_[cursor_]) * voltsPerUnit_;
    const double a = std::fabs(v);
    char value[64];
    // The comparisons are strict, so exactly 1 V reads 1000.000 mV; a NaN fails them all and ends
    // in the nV branch.
    if (a > 1)
        std::snprintf(value, sizeof value, "Cursor: %7.3f V, ", v);
    else if (a > 0.001)
        std::snprintf(value, sizeof value, "Cursor: %7.3f mV, ", v * 1000);
    else if (a > 1e-6)
        std::snprintf(value, sizeof value, "Cursor: %7.3f uV, ", v * 1e6);
    else
        std::snprintf(value, sizeof value, "Cursor: %7.3f nV, ", v * 1e9);
    char time[64];
    std::snprintf(time, sizeof time, "%8.3f ms  (%d) ", cursor_ * static_cast<double>(msPerSample_), cursor_);
    return std::string(value) + time;
}

std::string GraphModel::GateReadout() const {
    if (!HasMarker())
        return {};
    const int gate = std::abs(marker_ - cursor_);
    char text[80];
    std::snprintf(text, sizeof text, "      Gate: %8.3f ms  (%d) ", gate * static_cast<double>(msPerSample_), gate);
    return text;
}

// Left scrolls towards later samples, as if the curve were pushed left, and Right the other way.
// Right Shift moves the marker but falls back to the cursor when there is none. Insert with Ctrl
// and Delete ask for Invalidate; the remaining keys ask for Redraw if something changed.
GraphModel::Repaint GraphModel::OnKey(Key key, Modifier mod) {
    const int h = PlotHeight();
    const int halfDivision = (h / 6) / 2;
    bool changed = false;
    switch (key) {
    case Key::PageUp: changed = ZoomIn(); break;
    case Key::PageDown: changed = ZoomOut(); break;
    case Key::Up:
        if (mod == Modifier::Ctrl) {
            if ((changed = verticalOffset_ > h - 32767))
                verticalOffset_ -= halfDivision;
        } else {
            changed = GainUp();
        }
        break;
    case Key::Down:
        if (mod == Modifier::Ctrl) {
            if ((changed = verticalOffset_ < 32767 - h))
                verticalOffset_ += halfDivision;
        } else {
            changed = GainDown();
        }
        break;
    case Key::Left:
        if (mod == Modifier::Ctrl)
            changed = Scroll(40);
        else if (mod == Modifier::LeftShift || (mod == Modifier::RightShift && !HasMarker())) {
            if ((changed = cursor_ > 1))
                --cursor_;
        } else if (mod == Modifier::RightShift) {
            if ((changed = marker_ > 0))
                --marker_;
        } else
            changed = Scroll(1);
        break;
    case Key::Right:
        if (mod == Modifier::Ctrl)
            changed = Scroll(-40);
        else if (mod == Modifier::LeftShift || (mod == Modifier::RightShift && !HasMarker())) {
            if ((changed = cursor_ < count_ - 2))
                ++cursor_;
        } else if (mod == Modifier::RightShift) {
            if ((changed = marker_ < count_ - 2))
                ++marker_;
        } else
            changed = Scroll(-1);
        break;
    case Key::Insert:
        if (mod == Modifier::Ctrl) {
            marker_ = cursor_;
            return Repaint::Invalidate;
        }
        return Repaint::None;
    case Key::Delete:
        if (mod == Modifier::Ctrl)
            marker_ = -1;
        else
            cursor_ = 0;
        return Repaint::Invalidate;
    }
    return changed ? Repaint::Redraw : Repaint::None;
}

// One drag runs at a time: a second press is refused until OnButtonUp. The area the press fell in
// decides how later moves are read, wherever the pointer goes.
bool GraphModel::OnLeftDown(int x, int y) {
    if (drag_ != Drag::None)
        return false;
    const GraphLayout& g = layout_;
    if (g.plot.Contains(x, y)) {
        drag_ = Drag::Cursor;
        SetCursorAtPixel(x - g.plot.left);
    } else if (g.bottom.Contains(x, y)) {
        drag_ = Drag::PanX;
        lastX_ = x;
    } else if (g.left.Contains(x, y)) {
        drag_ = Drag::PanY;
        lastY_ = y;
    }
    return true;
}

// True means a marker drag has begun; a press on the bottom area switches between time and sample
// labels and still returns false.
bool GraphModel::OnRightDown(int x, int y) {
    const GraphLayout& g = layout_;
    if (g.plot.Contains(x, y) && drag_ == Drag::None) {
        drag_ = Drag::Marker;
        SetMarkerAtPixel(x - g.plot.left);
        return true;
    }
    if (g.bottom.Contains(x, y))
        timeAxis_ = !timeAxis_;
    return false;
}

void GraphModel::OnButtonUp() {
    drag_ = Drag::None;
    // The next drag must start from distance 0, or its first move outside the plot would be
    // compared with an old one.
    lastOutsideLeft_ = 0;
    lastOutsideRight_ = 0;
}

bool GraphModel::OnRightDoubleClick(int x, int y) {
    if (!layout_.plot.Contains(x, y))
        return false;
    marker_ = -1;
    return true;
}

bool GraphModel::OnMouseMove(int x, int y) {
    const IntRect& plot = layout_.plot;
    switch (drag_) {
    case Drag::None: return false;
    case Drag::Cursor:
    case Drag::Marker: {
        int& target = drag_ == Drag::Cursor ? cursor_ : marker_;
        if (x >= plot.left && x <= plot.right) {
            return drag_ == Drag::Cursor ? SetCursorAtPixel(x - plot.left) : SetMarkerAtPixel(x - plot.left);
        }
        FitView();
        // Outside the plot the view scrolls by one pixel's samples per move, onwards when the
        // pointer goes farther out and back when it returns. At 1:8, distances of 10, 15 and 5 on
        // the left change first_ by -8, -8 and +8 while the record has room. The cursor or marker
        // stays on the edge sample.
        const int step = samplesPerPixel_;
        if (x < plot.left) {
            const int distance = plot.left - x;
            if (distance > lastOutsideLeft_ && first_ > 0)
                first_ = std::max(first_ - step, 0);
            else if (distance < lastOutsideLeft_ && last_ < count_ - 1)
                first_ += step;
            lastOutsideLeft_ = distance;
            FitView();
            target = first_;
        } else {
            const int distance = x - plot.right;
            if (distance > lastOutsideRight_ && last_ < count_ - 1)
                first_ += step;
            else if (distance < lastOutsideRight_ && first_ > 0)
                first_ = std::max(first_ - step, 0);
            lastOutsideRight_ = distance;
            FitView();
            target = last_;
        }
        return true;
    }
    case Drag::PanX: {
        const bool changed = Scroll(lastX_ - x);
        lastX_ = x;
        return changed;
    }
    case Drag::PanY:
        SetVerticalOffset(verticalOffset_ + (y - lastY_));
        lastY_ = y;
        return true;
    }
    return false;
}

// Takes the new plot size while the layout still has the old one, so it has to run before
// ComputeMargins. It keeps about the same samples and the same volts in sight after a resize.
void GraphModel::FitZoomToPlot(int newPlotWidth, int newPlotHeight) {
    FitView();
    const int shown = last_ - first_;
    const int w = newPlotWidth;
    if (w > 0 && shown > 0) {
        if (shown >= w) {
            int s = shown / w;
            // Steps up when more than about a twentieth of the view would be cut off: 5600 samples
            // on 1000 pixels give 5 and leave 600 over, more than 250, so 6 is used if the record
            // is long enough.
            if (shown - s * w > (w / 20) * s && first_ + (s + 1) * w <= count_ - 1)
                ++s;
            pixelsPerSample_ = 1;
            samplesPerPixel_ = s;
        } else {
            int p = w / shown;
            if (w - p * shown > w / 20)
                p = std::max(p - 1, 1);
            samplesPerPixel_ = 1;
            pixelsPerSample_ = std::min(p, kMaxPixelsPerSample);
        }
    }
    // Doubling the height halves the unit, so the curve fills the same share of the plot and the
    // volt range stays; the next SetData starts from the peak again.
    if (newPlotHeight > 0 && PlotHeight() > 0)
        amplitudeUnit_ *= static_cast<float>(PlotHeight()) / static_cast<float>(newPlotHeight);
}
