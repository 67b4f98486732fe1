// ir/PirGraphModel.cpp — record statistics, load placement, key table, read-outs and the
// gate-coloured min/max curve of the impulse-response view.
#include "ir/PirGraphModel.h"

#include "core/SampleBuffers.h"
#include "ui/AxisHelpers.h"
#include "ui/DrawableValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Keeps the view state of one record, turns keys and scroll steps into changes of it, and derives
// the texts, axis ticks and strokes to draw. Loading a record comes first: it sets the peak, the
// units, the first visible sample, the cursor and the marker that everything else reads, and
// restoring a saved cursor or attaching an overlay builds on that. Samples and overlay are held as
// pointers, so the buffers must outlive their use here. Code that changes the plot size or the
// first sample directly calls FitView afterwards, and the curves then start from that sample.
void AmplitudeAxisPrefix(double magnitude, std::string* prefix, double* factor) {
    struct Step { double above; const char* prefix; double factor; };
    // The steps must stay in descending order because the first one below the magnitude wins. The
    // comparison is strict: exactly 1 is shown as 1000 m, and 0 falls through to "p".
    static const Step steps[] = {
        {1e6, "M", 1e-6}, {1000, "K", 0.001}, {1, "", 1}, {0.001, "m", 1000}, {1e-6, "u", 1e6}, {1e-9, "n", 1e9},
    };
    for (const Step& s : steps)
        if (magnitude > s.above) {
            *prefix = s.prefix;
            *factor = s.factor;
            return;
        }
    *prefix = "p";
    *factor = 1e12;
}

void ReadoutPrefix(double value, const char** unit, double* factor) {
    // The sign plays no part in the choice: -0.0025 becomes -2.5 mV. Zero ends in the last branch,
    // so unit and factor are set for every value.
    const double magnitude = std::fabs(value);
    if (magnitude > 1) {
        *unit = "V";
        *factor = 1;
    } else if (magnitude > 0.001) {
        *unit = "mV";
        *factor = 1000;
    } else if (magnitude > 1e-6) {
        *unit = "uV";
        *factor = 1e6;
    } else {
        *unit = "nV";
        *factor = 1e9;
    }
}

void PirGraphModel::ComputePirMargins(const IntRect& client, int cx, int cy) {
    // This has to run first, since the right edge is then moved to three quarters of cx from the
    // client edge, 6 pixels for a cx of 8. The view is fitted last, to the new width.
    ComputeMargins(client, cx, cy);
    const int right = client.right - (3 * cx) / 4;
    layout_.plot.right = right;
    layout_.right.left = right;
    FitView();
}

void PirGraphModel::LoadRecord(const float* samples, int count, int sampleRate, int recordKind, int headerCursor,
                               int headerMarker, int onLoadCursorPos) {
    data_ = samples;
    // A null buffer counts as empty, so the count tests below also protect the reads through
    // data_.
    count_ = samples ? std::max(count, 0) : 0;
    sampleRate_ = sampleRate;
    voltsPerUnit_ = 1;
    recordKind_ = recordKind;

    peakIndex_ = count_ > 0 ? FindPeakIndex(data_, count_) : 0;
    peakMagnitude_ = count_ > 0 ? std::fabs(data_[peakIndex_]) : 0.0f;
    // An infinite sample would scale every other one to the zero line.
    if (!std::isfinite(peakMagnitude_))
        peakMagnitude_ = LargestFiniteMagnitude(data_, count_);
    // Keeps a silent record from giving a zero amplitude unit.
    if (peakMagnitude_ < 1e-9f)
        peakMagnitude_ = 1e-9f;
    amplitudeUnit_ = std::fabs(peakMagnitude_ / 32767.0f);
    // A header with no rate must not divide by zero; such a record shows a time of 0.
    msPerSample_ = sampleRate > 0 ? 1000.0f / static_cast<float>(sampleRate) : 0.0f;

    // A peak at 5000 in a record of 20000 samples puts sample 4700 at the left edge. A peak within
    // the first 300 or near the last 1000 samples shows the record from its start.
    first_ = 300 < peakIndex_ && peakIndex_ < count_ - 1000 ? peakIndex_ - 300 : 0;
    if (recordKind_ == 0)
        first_ = 0;
    switch (onLoadCursorPos) {
    case 0:
        cursor_ = 0;
        marker_ = -1;
        break;
    case 1:
        // A peak at sample 4 gives -6 here, which the range check below turns into 0.
        cursor_ = recordKind_ != 0 ? peakIndex_ - 10 : 0;
        marker_ = -1;
        break;
    case 2:
        cursor_ = headerCursor;
        marker_ = headerMarker;
        break;
    // Any other setting keeps the cursor and marker of the record before, as far as they fit the
    // new one.
    default:
        break;
    }
    // Catches header values outside the record as well as an empty record, whose cursor becomes 0.
    if (cursor_ < 0 || cursor_ >= count_)
        cursor_ = 0;
    if (marker_ < 0 || marker_ >= count_)
        marker_ = -1;

    cursorPixel_ = 0;
    verticalScale_ = kMaxVerticalScale;
    verticalOffset_ = 0;
    pixelsPerSample_ = 1;
    samplesPerPixel_ = 1;
    FitView();
}

bool PirGraphModel::RestoreCursorAndMarker(int cursor, int marker) {
    cursor_ = cursor >= 0 && cursor < count_ ? cursor : 0;
    // Only a marker past the end is reported as dropped; a negative one simply means that there
    // was none. With 1000 samples, marker 1000 returns true and -5 returns false.
    if (marker >= count_) {
        marker_ = -1;
        return true;
    }
    marker_ = marker < 0 ? -1 : marker;
    return false;
}

void PirGraphModel::SetOverlay(const float* samples, int count, int sampleRate) {
    overlay_ = samples;
    overlayCount_ = samples ? std::max(count, 0) : 0;
    overlayRate_ = sampleRate;
}

bool PirGraphModel::HasDrawableOverlay() const {
    // The overlay is drawn and read by sample index, so at another rate its samples would stand at
    // the wrong times.
    return overlay_ && overlayCount_ > 0 && overlayRate_ == sampleRate_;
}

bool PirGraphModel::OffsetUp() {
    const int h = PlotHeight();
    if (verticalOffset_ >= kMaxOffset - h)
        return false;
    // One step is about a twentieth of the plot height: 20 pixels for a height of 400. The limit
    // is tested before the step, and false means that nothing moved.
    verticalOffset_ += (h / 10) / 2;
    return true;
}

bool PirGraphModel::OffsetDown() {
    const int h = PlotHeight();
    if (verticalOffset_ <= h - kMaxOffset)
        return false;
    verticalOffset_ -= (h / 10) / 2;
    return true;
}

bool PirGraphModel::OffsetNull() {
    if (verticalOffset_ == 0)
        return false;
    verticalOffset_ = 0;
    return true;
}

bool PirGraphModel::SpinScroll(int change) {
    FitView();
    // A change of 0 counts as scrolling back. Either way the step is 40 pixel columns' worth of
    // samples when zoomed out.
    if (change <= 0) {
        if (first_ == 0)
            return false;
        first_ -= 40 * samplesPerPixel_;
    } else {
        if (last_ >= count_ - 1)
            return false;
        first_ += 40 * samplesPerPixel_;
    }
    // The start may not go below 0 or so far that the view runs past the record: 10000 samples
    // with 1000 visible allow at most 8999.
    first_ = std::clamp(first_, 0, std::max(count_ - VisibleCount() - 1, 0));
    FitView();
    return true;
}

bool PirGraphModel::CursorToPeak() {
    if (count_ <= 0)
        return false;
    FitView();
    cursor_ = FindPeakIndex(data_, count_);
    // The plot width is converted to samples: 800 pixels at 4 samples per pixel cover 3200. A peak
    // already in view leaves the scroll position alone.
    if (cursor_ < first_ || cursor_ > first_ + PlotWidth() * samplesPerPixel_ / pixelsPerSample_) {
        // Zoomed in to 4 pixels per sample, this goes back 32 samples and so puts the peak 128
        // pixels from the left edge.
        first_ = std::clamp(cursor_ - 128 / pixelsPerSample_, 0, std::max(count_ - VisibleCount() - 1, 0));
        FitView();
    }
    return true;
}

// Applies the key to the view state and returns what the caller has to do next; keys without a
// meaning here come back as Default.
PirKeyResult PirGraphModel::KeyDown(PirKey key, PirKeyModifiers mods) {
    const int h = PlotHeight();
    const int step = (h / 10) / 2;
    switch (key) {
    case PirKey::PageUp:
        ZoomIn();
        return PirKeyResult::Redraw;
    case PirKey::PageDown:
        ZoomOut();
        return PirKeyResult::Redraw;
    case PirKey::Up:
        if (mods.Ctrl) {
            // Same bound and step as OffsetDown, but the key asks for a redraw even at the limit.
            if (verticalOffset_ > h - kMaxOffset)
                verticalOffset_ -= step;
        } else {
            GainUp();
        }
        return PirKeyResult::Redraw;
    case PirKey::Down:
        if (mods.Ctrl) {
            if (verticalOffset_ < kMaxOffset - h)
                verticalOffset_ += step;
        } else {
            GainDown();
        }
        return PirKeyResult::Redraw;
    case PirKey::Left:
        if (mods.Ctrl) {
            Scroll(40);
        } else if (mods.RightShift && !mods.LeftShift && HasMarker()) {
            // The right Shift key alone moves the marker. Without a marker, or with the left Shift
            // key held too, the branch below moves the cursor instead.
            if (marker_ > 0)
                --marker_;
        } else if (mods.LeftShift || mods.RightShift) {
            if (cursor_ > 0)
                --cursor_;
        } else {
            Scroll(1);
        }
        return PirKeyResult::Redraw;
    case PirKey::Right:
        if (mods.Ctrl) {
            Scroll(-40);
        } else if (mods.RightShift && !mods.LeftShift && HasMarker()) {
            // Stepping stops one sample before the last: in a record of 1000 samples the key goes
            // no further than 998.
            if (marker_ < count_ - 2)
                ++marker_;
        } else if (mods.LeftShift || mods.RightShift) {
            if (cursor_ < count_ - 2)
                ++cursor_;
        } else {
            Scroll(-1);
        }
        return PirKeyResult::Redraw;
    case PirKey::Home:
        // Sample 300 is where a measured response has its peak; a shorter record gets the
        // cursor (or marker) on its last sample.
        if (mods.Ctrl) {
            if (count_ > 0)
                SetMarker(300);
        } else {
            SetCursor(300);
        }
        return PirKeyResult::Invalidate;
    case PirKey::Insert:
        // Ctrl+Insert drops the marker on the cursor, giving a gate of zero length that the Shift
        // keys can then open.
        if (mods.Ctrl && count_ > 0)
            SetMarker(cursor_);
        return PirKeyResult::Invalidate;
    case PirKey::Delete:
        if (mods.Ctrl)
            marker_ = -1;
        else
            cursor_ = 0;
        return PirKeyResult::Invalidate;
    case PirKey::F4:
    case PirKey::F5:
    case PirKey::F6:
        return PirKeyResult::Swallowed;
    case PirKey::F12:
        // Either Shift key will do, but Ctrl cancels it.
        return !mods.Ctrl && (mods.LeftShift || mods.RightShift) ? PirKeyResult::FrDistortion
                                                                  : PirKeyResult::Swallowed;
    case PirKey::End:
    case PirKey::Other:
        break;
    }
    return PirKeyResult::Default;
}

std::vector<int> PirGraphModel::PirYGridOffsets() const {
    const int h = PlotHeight();
    const int m = h / 2;
    const int d = h / 10;
    // The middle line comes first and the pairs follow outwards: a height of 400 gives 200, 240,
    // 160, 280, 120 and so on to both edges. The tick labels depend on this order.
    std::vector<int> y{m};
    for (int k = 1; k <= 5; ++k) {
        y.push_back(m + k * d);
        y.push_back(m - k * d);
    }
    return y;
}

// The row counts downwards from the top of the plot: with height 400, offset 0 and scale 2, row
// 160 is labelled 80.
int PirGraphModel::LsbLabel(int y) const { return (PlotHeight() / 2 + verticalOffset_ - y) * verticalScale_; }

std::string PirGraphModel::AmplitudeUnitText() const {
    if (!amplitudeInVolts_)
        return "x LSB";
    double top;
    double bottom;
    VerticalRangeVolts(&top, &bottom);
    std::string prefix;
    double factor;
    // The larger end of the range picks the prefix, so one unit serves the whole axis.
    AmplitudeAxisPrefix(std::max(std::fabs(top), std::fabs(bottom)), &prefix, &factor);
    return prefix + "V";
}

std::vector<AxisTick> PirGraphModel::YAxisTicks() const {
    if (amplitudeInVolts_)
        return GraphModel::YAxisTicks();
    // Display units: nine lines about the middle, labelled in raw steps of the scale.
    std::vector<AxisTick> ticks;
    const std::vector<int> grid = PirYGridOffsets();
    // The first nine entries are the middle and four pairs, which leaves the outermost pair
    // without labels.
    for (std::size_t i = 0; i < 9 && i < grid.size(); ++i) {
        const int label = LsbLabel(grid[i]);
        ticks.push_back({layout_.plot.top + grid[i], static_cast<double>(label), std::to_string(label)});
    }
    return ticks;
}

std::string PirGraphModel::TitleText() const {
    const std::string unit = AmplitudeUnitText();
    return recordKind_ != 0 ? "Impulse response (" + unit + "/V)" : "Time record (" + unit + ")";
}

std::string PirGraphModel::CursorReadout() const {
    // An empty record reads as 0 instead of touching the buffer.
    const float value = count_ > 0 && cursor_ < count_ ? data_[cursor_] : 0.0f;
    const char* unit;
    double factor;
    ReadoutPrefix(value, &unit, &factor);
    char text[128];
    std::string line;
    // The overlay may be shorter than the record; past its end the plain form of the text is used.
    if (HasDrawableOverlay() && cursor_ < overlayCount_) {
        std::snprintf(text, sizeof text, "Crs:%.3f%s ", value * factor, unit);
        line = text;
        const float overlayValue = overlay_[cursor_];
        // The overlay value gets its own unit. This reuses the variables of the record's value,
        // which therefore has to be formatted before.
        ReadoutPrefix(overlayValue, &unit, &factor);
        std::snprintf(text, sizeof text, "(%.3f%s), ", overlayValue * factor, unit);
        line += text;
    } else {
        std::snprintf(text, sizeof text, "Cursor: %.3f %s, ", value * factor, unit);
        line = text;
    }
    std::snprintf(text, sizeof text, "%.3fms (%d)", cursor_ * static_cast<double>(msPerSample_), cursor_);
    line += text;
    if (HasMarker()) {
        const int gateSamples = std::abs(marker_ - cursor_);
        const double gateMs = gateSamples * static_cast<double>(msPerSample_);
        // Metres per second times milliseconds gives millimetres, and a tenth of that is
        // centimetres: 10 ms at 343 m/s is 343 cm.
        if (gateInMetres_)
            std::snprintf(text, sizeof text, "  Gate: %.3fms (%.2f cm@%dm/s)", gateMs, soundSpeed_ * gateMs / 10,
                          static_cast<int>(std::lround(soundSpeed_)));
        else
            std::snprintf(text, sizeof text, "  Gate: %.3fms (%d)", gateMs, gateSamples);
        line += text;
    }
    return line;
}

bool PirGraphModel::CursorLineVisible() const {
    const int column = PixelOfSample(cursor_);
    // Column 0 is left out for the cursor, while the marker line may stand there.
    return column > 0 && column < PlotWidth();
}

bool PirGraphModel::MarkerLineVisible() const {
    if (!HasMarker())
        return false;
    const int column = PixelOfSample(marker_);
    return column >= 0 && column < PlotWidth();
}

PirCurve PirGraphModel::Curve() const { return Decimate(data_, count_, HasMarker()); }

PirCurve PirGraphModel::OverlayCurve() const {
    if (!HasDrawableOverlay())
        return {};
    // The overlay keeps one pen throughout, so the gate colours belong to the record alone.
    return Decimate(overlay_, overlayCount_, false);
}

PirCurve PirGraphModel::Decimate(const float* data, int dataCount, bool gatePens) const {
    PirCurve curve;
    const int w = PlotWidth();
    // The first visible sample is read before the loop, so it must exist; an overlay that ends
    // left of the view gives an empty curve.
    if (!data || first_ >= dataCount || w <= 0)
        return curve;
    const int p = pixelsPerSample_;
    const int s = samplesPerPixel_;
    const bool marks = ShowsSampleMarkers();
    // Without a marker lo is -1, which does no harm because the bounds are used only when gatePens
    // is set.
    const int lo = std::min(cursor_, marker_);
    const int hi = std::max(cursor_, marker_);
    int pen = 1;
    int index = first_;
    int px = 0;
    int py = CurveY(data[index]);
    auto lineTo = [&](int x, int y) {
        curve.Strokes.push_back({px, py, x, y, pen});
        px = x;
        py = y;
    };
    if (marks)
        curve.SampleMarks.push_back({px, py});
    for (int x = p; x < w; x += p) {
        // Each column needs the first sample of the next group. With 1003 samples from 0 at 4 per
        // pixel, the curve ends at sample 1000.
        if (index + s >= dataCount)
            break;
        // Outside the gate in the plot-3 pen, inside it in the plot-1 pen; a column that
        // starts on the cursor or marker keeps the pen of the column before.
        if (gatePens) {
            if (index < lo || index > hi)
                pen = 3;
            else if (index > lo && index < hi)
                pen = 1;
        }
        if (s > 2) {
            float mn;
            float mx;
            SampleExtremes(data + index, s, &mn, &mx);
            if (mn != mx) {
                // The pen position is set without a stroke, so the vertical line starts at the
                // minimum and not at the end of the previous column. A group of equal samples
                // skips it.
                px = x - 1;
                py = CurveY(mn);
                lineTo(x - 1, CurveY(mx));
            }
            // Ends the column on the group's last sample, so the link to the next group joins two
            // neighbouring samples.
            lineTo(x - 1, CurveY(data[index + s - 1]));
        } else if (s == 2) {
            // With two samples per pixel each one gets its own end point, and no search for
            // extremes is needed.
            lineTo(x - 1, CurveY(data[index + 1]));
        }
        index += s;
        lineTo(x, CurveY(data[index]));
        if (marks)
            curve.SampleMarks.push_back({px, py});
    }
    return curve;
}
