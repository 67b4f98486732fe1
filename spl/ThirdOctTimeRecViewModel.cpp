// spl/ThirdOctTimeRecViewModel.cpp — scales, cursor, 2-D plot, waterfall and sonogram of
// the time recorder's graph.
#include "spl/ThirdOctTimeRecViewModel.h"

#include "spl/ScaleSteps.h"

#include "ui/AxisHelpers.h"
#include "ui/ColorMaps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Grid lines of the frequency axes: the nominal third-octave centres 20 Hz .. 20 kHz, and
// the octaves that carry a label.
constexpr double kGridFrequencies[] = {20,   25,   31.5, 40,   50,   63,   80,    100,   125,   160,  200,
                                       250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000, 2500,
                                       3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
constexpr double kLabelledFrequencies[] = {16, 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
// Build2D maps these two limits to the plot's edges and SetCursorAtPixel maps a pixel back between
// them, so both must use the same pair or a click would land on the wrong band.
constexpr double kLowestHz = 16;
constexpr double kHighestHz = 20000;
// A band's edges lie a sixth of an octave either side of its centre.
const double kHalfBand = std::pow(2.0, 1.0 / 6.0);

// "%.0fk" from 1 kHz, else "%.0f": the frequency labels of the waterfall and sonogram.
std::string ShortFrequencyLabel(double hz) {
    return hz >= 1000 ? WaterfallLabel("%.0fk", hz / 1000) : WaterfallLabel("%.0f", hz);
}

void AddOutline(std::vector<WaterfallSegment>& lines, int left, int top, int right, int bottom) {
    lines.push_back({left, top, right, top});
    lines.push_back({right, top, right, bottom});
    lines.push_back({right, bottom, left, bottom});
    lines.push_back({left, bottom, left, top});
}

}  // namespace

// Maps a level to a palette entry counted down from the top of the scale. The factor 1.3 makes the
// scale's bottom stop at entry 191 rather than 249: with top 100 and range 50, 100 dB gives 0, 75
// dB gives 249 * 25 / 65 = 95, and 50 dB or less gives 191.
int TimeRecColorIndex(double level, double top, double range) {
    // Written as a negation so that a NaN range is caught along with zero and negative ones,
    // before the division.
    if (!(range > 0))
        return 0;
    const double d = std::clamp(top - level, 0.0, range);
    return std::clamp(static_cast<int>(249 * d / (1.3 * range)), 0, kWaterfallPaletteSize - 1);
}

// Gives fewer decimals as the span grows, so that labels stay about five characters wide: a span
// of 25 s prints 15.00, one of 2500 s prints 1500. The limits are strict, so a span of exactly 10
// takes the second format.
const char* ThirdOctTimeRecViewModel::TimeLabelFormat(double span) {
    if (span < 10)
        return "%4.2f";
    if (span < 100)
        return "%5.2f";
    if (span < 1000)
        return "%5.1f";
    if (span < 10000)
        return "%5.0f";
    return "%6.0f";
}

// settings must not be null: ReloadSettings reads through the pointer here, and the scale commands
// later write through it.
ThirdOctTimeRecViewModel::ThirdOctTimeRecViewModel(TrOct3SplSettings* settings) : settings_(settings) {
    ReloadSettings();
}

// Keeps bare pointers, so record and set must outlive their use here or be replaced by another
// Attach. Null is accepted for both: without a set the standard centres apply, and without a
// record the 2-D plot has no curve. The cursors stay where they are and are clamped when drawn.
void ThirdOctTimeRecViewModel::Attach(const CThirdOctTimeRecord* record, const CThirdOctTimeRecData* set) {
    record_ = record;
    set_ = set;
}

// Replaces the scale, the shown quantity and the palette by what the settings hold. Scale commands
// survive this because they end in StoreScale. The palette is built last since it depends on the
// fields read before it; a stepped map that cannot be made falls back to the smooth one.
void ThirdOctTimeRecViewModel::ReloadSettings() {
    top_ = settings_->MagnTop;
    range_ = settings_->MagnRange;
    loudness_ = settings_->ShowSpecLoudness != 0;
    soneRange_ = settings_->SoneRange;
    colored_ = settings_->ColoredCurves != 0;
    stepped_ = settings_->SteppedColors != 0;
    paletteType_ = settings_->PaletteType;
    // Reversed: entry 0 stands for the top of the scale.
    if (!stepped_ || !MakeSteppedColorMap(palette_.data(), paletteType_, true, kSteppedColors))
        MakeColorMap(palette_.data(), paletteType_, true);
}

void ThirdOctTimeRecViewModel::StoreScale() {
    settings_->MagnTop = top_;
    settings_->MagnRange = range_;
    settings_->SoneRange = soneRange_;
}

// ---------------------------------------------------------------------------------------
// Scale commands

void ThirdOctTimeRecViewModel::Fit() {
    // Fit takes the first table range that exceeds what must be shown, or 200 if none does.
    // Loudness starts at zero, so its largest value decides; for levels it is the spread between
    // the largest and smallest band. Without a record the scale stays as it is.
    if (!record_)
        return;
    if (loudness_) {
        const double largest = *std::max_element(record_->specificLoudness, record_->specificLoudness + kLoudnessPoints);
        soneRange_ = 200;
        for (double s : kTimeRecSoneRanges)
            if (s > largest) {
                soneRange_ = s;
                break;
            }
    } else {
        const int bands = std::clamp(set_ ? set_->bandCount : kThirdOctBands, 1, kThirdOctBands);
        const double largest = *std::max_element(record_->bandLevel, record_->bandLevel + bands);
        const double smallest = *std::min_element(record_->bandLevel, record_->bandLevel + bands);
        double range = 200;
        for (double r : kTimeRecDbRanges)
            if (r > largest - smallest) {
                range = r;
                break;
            }
        double bottom = largest - range;
        double top = largest;
        // Above 10 dB both ends move outward to whole decibels, so the stored range can exceed the
        // table entry: a largest level of 72.6 with a range of 50 gives bottom 22, top 73 and
        // range 51.
        if (range > 10) {
            bottom = std::floor(largest - range);
            top = std::ceil(largest);
        }
        top_ = top;
        range_ = top - bottom;
    }
    StoreScale();
}

// For levels the top moves by a tenth of the range and is then aligned to that step: with range 50
// and top 70, one step up gives 75. A sone scale is pinned at zero, so its range is stepped
// through the table instead.
void ThirdOctTimeRecViewModel::StepTop(int delta) {
    if (loudness_) {
        soneRange_ = delta < 0 ? NextSmallerEntry(soneRange_, kTimeRecSoneRanges)
                               : NextLargerEntry(soneRange_, kTimeRecSoneRanges);
    } else {
        const double step = range_ / 10;
        double top = delta <= 0 ? top_ - step : top_ + step;
        top = std::clamp(top, 0.0, 200.0);
        top_ = RoundUpToStep(static_cast<float>(top), static_cast<float>(step));
    }
    StoreScale();
}

void ThirdOctTimeRecViewModel::StepRange(int delta) {
    if (loudness_) {
        soneRange_ = delta <= 0 ? NextLargerEntry(soneRange_, kTimeRecSoneRanges)
                                : NextSmallerEntry(soneRange_, kTimeRecSoneRanges);
    } else {
        range_ = delta <= 0 ? NextLargerEntry(range_, kTimeRecDbRanges)
                            : NextSmallerEntry(range_, kTimeRecDbRanges);
        int decimals = 0, divisions = 0;
        // The new range has another axis division, so the top is moved up to a multiple of it,
        // which keeps a grid line at the scale's upper end.
        const float step = GetAxisDivision(static_cast<float>(range_), &decimals, &divisions);
        top_ = std::min(200.0, static_cast<double>(RoundUpToStep(static_cast<float>(top_), step)));
    }
    StoreScale();
}

// ---------------------------------------------------------------------------------------
// Cursor and mouse

void ThirdOctTimeRecViewModel::CursorLeft() {
    int& cursor = loudness_ ? cursorPoint_ : cursorBand_;
    cursor = std::max(cursor - 1, 0);
}

void ThirdOctTimeRecViewModel::CursorRight() {
    const int last = loudness_ ? kLoudnessPoints - 1 : std::max((set_ ? set_->bandCount : kThirdOctBands) - 1, 0);
    int& cursor = loudness_ ? cursorPoint_ : cursorBand_;
    cursor = std::min(cursor + 1, last);
}

// Turns a pixel into a loudness point or a band, using the rectangle of the last Build2D. Outside
// it the result is false and the cursor is unmoved. The width is tested as well because it is the
// divisor.
bool ThirdOctTimeRecViewModel::SetCursorAtPixel(int x, int y) {
    if (!plot2D_.Contains(x, y) || plot2D_.Width() <= 0)
        return false;
    const double t = double(x - plot2D_.left) / plot2D_.Width();
    if (loudness_) {
        cursorPoint_ = std::clamp(static_cast<int>(std::lround(t * kLoudnessPoints)), 0, kLoudnessPoints - 1);
        return true;
    }
    const int bands = std::clamp(set_ ? set_->bandCount : kThirdOctBands, 1, kThirdOctBands);
    const float* centres = set_ ? set_->bandFreq : nullptr;
    auto centre = [&](int i) { return centres ? double(centres[i]) : kThirdOctCentres[i]; };
    // Inverse of the logarithmic axis: halfway across, t = 0.5 gives the geometric mean sqrt(16 *
    // 20000), about 566 Hz, and the search below then takes the first centre at or above that.
    double f = std::pow(10.0, std::log10(kLowestHz) + t * (std::log10(kHighestHz) - std::log10(kLowestHz)));
    // A click left of the first centre or right of the last means the end band. The centres must
    // rise with the index, since clamp needs its bounds in order and the search stops at the first
    // match.
    f = std::clamp(f, centre(0), centre(bands - 1));
    f = std::clamp(f, kLowestHz, kHighestHz);
    cursorBand_ = bands - 1;
    for (int i = 0; i < bands; ++i)
        if (centre(i) >= f) {
            cursorBand_ = i;
            break;
        }
    return true;
}

bool ThirdOctTimeRecViewModel::OnLeftDown(int x, int y) {
    if (dragging_ || !plot2D_.Contains(x, y))
        return false;
    dragging_ = true;
    return SetCursorAtPixel(x, y);
}

// Moves without a drag are ignored. During one, positions outside the plot return false and leave
// the cursor at its last place, but the drag goes on.
bool ThirdOctTimeRecViewModel::OnMouseMove(int x, int y) { return dragging_ && SetCursorAtPixel(x, y); }

// ---------------------------------------------------------------------------------------
// Values and colours

int ThirdOctTimeRecViewModel::PointCount() const {
    // Can be zero, unlike the band counts in Fit and SetCursorAtPixel, so callers must cope with
    // no points.
    return loudness_ ? kLoudnessPoints : std::clamp(set_ ? set_->bandCount : kThirdOctBands, 0, kThirdOctBands);
}

double ThirdOctTimeRecViewModel::Value(const CThirdOctTimeRecord& record, int i) const {
    return loudness_ ? record.specificLoudness[i] : record.bandLevel[i];
}

int ThirdOctTimeRecViewModel::ColorIndexOf(double value) const {
    return loudness_ ? TimeRecColorIndex(value, soneRange_, soneRange_) : TimeRecColorIndex(value, top_, range_);
}

// ---------------------------------------------------------------------------------------
// 2-D plot

IntRect ThirdOctTimeRecViewModel::LayOut2D(const IntRect& client, int w, int h) {
    // The rectangle is kept for later hit tests, so a click is judged by the layout last built. A
    // small window can leave a width or height of zero or less, which Build2D tests.
    plot2D_ = {client.left + w, client.top + 3 * h, client.right - w / 2, client.bottom - 3 * h};
    return plot2D_;
}

// Computes the plot as lists of lines, texts and points without touching a device. Loudness over a
// linear Bark axis returns early; band levels over a logarithmic frequency axis follow. Without a
// record the grid, the cursor and a readout of zero are still made.
TimeRecPlot2D ThirdOctTimeRecViewModel::Build2D(const IntRect& client, int w, int h) {
    TimeRecPlot2D d;
    const IntRect plot = LayOut2D(client, w, h);
    d.plot = plot;
    if (plot.Width() <= 0 || plot.Height() <= 0)
        return d;
    PlotMapping map;
    map.SetDeviceRect(plot);
    const int centreX = (plot.left + plot.right) / 2;
    const int readoutY = plot.bottom + h + h / 2;

    if (loudness_) {
        const double s = soneRange_ > 0 ? soneRange_ : 1;
        map.SetWorld(0, 0, kLoudnessPoints, s);
        d.texts.push_back({centreX, plot.top, "Specific Loudness", TextAnchor::Center, -1.2f});
        d.texts.push_back({client.left + 2, plot.top, "Sone/Bark", TextAnchor::Left, -1.2f});
        d.texts.push_back({plot.right, plot.bottom + h + h / 2, "z (Bark)", TextAnchor::Right, 0});
        const int subDivisions = GetSubGridDivisions(s / 10, plot.Height() / 10);
        for (int j = 0; j <= 10; ++j) {
            const int y = map.ToDeviceY(j * s / 10);
            d.gridLines.push_back({plot.left, y, plot.right, y});
            d.texts.push_back({plot.left - 2, y, WaterfallLabel("%.2f", j * s / 10), TextAnchor::Right, -0.5f});
            for (int k = 1; j < 10 && k < subDivisions; ++k) {
                const int ys = map.ToDeviceY((j + double(k) / subDivisions) * s / 10);
                d.subGridLines.push_back({plot.left, ys, plot.right, ys});
            }
        }
        for (int k = 0; k < kLoudnessPoints; k += 10) {
            const int x = map.ToDeviceX(k);
            d.gridLines.push_back({x, plot.top, x, plot.bottom});
            d.texts.push_back({x, plot.bottom, WaterfallLabel("%.0f", k / 10.0), TextAnchor::Center, 0.2f});
        }
        if (record_)
            for (int k = 0; k < kLoudnessPoints; ++k)
                d.curve.push_back({map.ToDeviceX(k), map.ToDeviceY(record_->specificLoudness[k])});
        const int cursor = std::clamp(cursorPoint_, 0, kLoudnessPoints - 1);
        const int x = map.ToDeviceX(cursor);
        d.cursor = {x, plot.top, x, plot.bottom};
        d.readout = WaterfallLabel("Cursor: %7.1f Bark, ", cursor / 10.0) +
                    WaterfallLabel("%.2f Sone/bark", record_ ? record_->specificLoudness[cursor] : 0.0);
        d.texts.push_back({client.left + w, readoutY, d.readout, TextAnchor::Left, 0});
        return d;
    }

    map.SetWorld(std::log10(kLowestHz), Bottom(), std::log10(kHighestHz), top_);
    d.texts.push_back({centreX, plot.top, "Third octave SPL", TextAnchor::Center, -1.2f});
    d.texts.push_back({client.left + 2, plot.top, "dB", TextAnchor::Left, -1.2f});
    d.texts.push_back({plot.right, readoutY, "Frequency band (Hz)", TextAnchor::Right, 0});

    const LevelGrid grid = MakeLevelGrid(static_cast<float>(top_), static_cast<float>(range_));
    const int pixelsPerStep = range_ > 0 ? static_cast<int>(plot.Height() * grid.step / range_) : 0;
    const int subDivisions = GetSubGridDivisions(grid.step, pixelsPerStep);
    // Adding the step repeatedly gathers rounding error, and the hundredth of a step still lets
    // the top line through: with step 10 and top 100, values up to 100.1 are accepted.
    for (double value = grid.start; value <= top_ + grid.step / 100; value += grid.step) {
        const int y = map.ToDeviceY(value);
        d.gridLines.push_back({plot.left, y, plot.right, y});
        d.texts.push_back({plot.left - 2, y, WaterfallLabel(grid.format, value), TextAnchor::Right, -0.5f});
        for (int k = 1; k < subDivisions; ++k) {
            const double sub = value + k * grid.step / subDivisions;
            if (sub < top_) {
                const int ys = map.ToDeviceY(sub);
                d.subGridLines.push_back({plot.left, ys, plot.right, ys});
            }
        }
    }
    for (int i = 0; i < int(std::size(kGridFrequencies)); ++i) {
        const bool octave = i % 3 == 2;  // 31.5, 63, ... carry a label and a grid line below
        const double f = kGridFrequencies[i];
        if (!octave && f >= kLowestHz && f <= kHighestHz) {
            const int x = map.ToDeviceX(std::log10(f));
            d.subGridLines.push_back({x, plot.top, x, plot.bottom});
        }
    }
    for (double f : kLabelledFrequencies) {
        const int x = map.ToDeviceX(std::log10(f));
        d.gridLines.push_back({x, plot.top, x, plot.bottom});
        d.texts.push_back({x, plot.bottom, FormatFrequencyLabel(f), TextAnchor::Center, 0.2f});
    }

    const int bands = PointCount();
    const float* centres = set_ ? set_->bandFreq : nullptr;
    auto centre = [&](int i) { return centres ? double(centres[i]) : kThirdOctCentres[i]; };
    if (record_ && bands > 0) {
        // The curve is a staircase starting at the first band's lower edge: along to the band's
        // upper edge at its level, then straight to the next level at the same x. The 1000 Hz band
        // runs from about 891 to 1122 Hz, and n bands give 2n points. The next band is taken to
        // begin where this one ends.
        d.curve.push_back({map.ToDeviceX(std::log10(centre(0) / kHalfBand)), map.ToDeviceY(record_->bandLevel[0])});
        for (int i = 0; i < bands; ++i) {
            const int xHigh = map.ToDeviceX(std::log10(centre(i) * kHalfBand));
            d.curve.push_back({xHigh, map.ToDeviceY(record_->bandLevel[i])});
            if (i + 1 < bands)
                d.curve.push_back({xHigh, map.ToDeviceY(record_->bandLevel[i + 1])});
        }
    }
    // A newly attached set may have fewer bands than the cursor was left at, so it is clamped here
    // before it indexes anything.
    const int cursor = std::clamp(cursorBand_, 0, std::max(bands - 1, 0));
    const double cursorHz = bands > 0 ? centre(cursor) : kThirdOctCentres[0];
    const int x = map.ToDeviceX(std::log10(cursorHz));
    d.cursor = {x, plot.top, x, plot.bottom};
    d.readout = WaterfallLabel("Cursor: %7.1f Hz, ", cursorHz) +
                WaterfallLabel("%.2f dB", record_ && bands > 0 ? record_->bandLevel[cursor] : 0.0);
    d.texts.push_back({client.left + w, readoutY, d.readout, TextAnchor::Left, 0});
    return d;
}

// ---------------------------------------------------------------------------------------
// Waterfall

WaterfallDrawing ThirdOctTimeRecViewModel::DrawWaterfall(PixelBuffer& pixels, FloatingHorizon& horizon,
                                                         const IntRect& client, int cw, int ch) const {
    // Record lines go straight into the pixel buffer through the horizon, while grid lines and
    // texts are collected in d for the window to paint afterwards. With no set or no room, d comes
    // back with just its plot rectangle.
    WaterfallDrawing d;
    const IntRect plot{client.left + 8 * cw, client.top + 2 * ch, client.right - 7 * cw, client.bottom - 3 * ch - ch / 2};
    d.plot = plot;
    if (!set_ || plot.Width() <= 0 || plot.Height() <= 0)
        return d;
    const int points = PointCount();
    const double width = std::max(points - 1, 1);
    const double scale = loudness_ ? soneRange_ : range_;
    const double r = scale > 0 ? scale : 1;
    // The depth factors are single-precision values.
    const double xd = double(0.15f) * width, yd = double(0.9f) * r;
    PlotMapping map;
    map.SetDeviceRect(plot);
    // The world exceeds the front face by the depth offset: the face takes 1 / 1.15 of the plot's
    // width and 1 / 1.9 of its height, and the rest holds the rows receding up and to the right.
    map.SetWorld(0, 0, width + xd, r + yd);
    // The buffer belongs to one paint while the horizon outlives it, so buffer and palette are
    // bound anew, and the horizon reset, before the first line.
    horizon.Bind(&pixels, palette_.data());
    horizon.Reset(plot.bottom);
    const ColorRef curveColor = curveColor_;

    // At least two rows, because keep - 1 divides the row number below.
    const int keep = std::max(set_->RecordsToKeep(), 2);
    struct Point {
        int x, y, c;
    };
    Point previousFirst{0, 0, 0};
    // Rows go from front to back, which the hidden-line method needs: what is drawn first raises
    // the horizon that later rows must clear. The front row has the highest order index, the back
    // row index 0.
    for (int row = 0; row < keep; ++row) {
        const CThirdOctTimeRecord& record = set_->GetOrderedRecord(keep - 1 - row);
        const double depth = double(row) / (keep - 1);
        const double xo = depth * xd, yo = depth * yd;
        Point previous{0, 0, 0};
        for (int i = 0; i < points; ++i) {
            const double value = Value(record, i);
            // Height is held inside the box, so values beyond the scale lie flat on its floor or
            // ceiling. The colour comes from the unclamped value, which ColorIndexOf limits
            // itself.
            const double height = loudness_ ? std::clamp(value, 0.0, r) : std::clamp(value - Bottom(), 0.0, r);
            const Point p{map.ToDeviceX(xo + i), map.ToDeviceY(yo + height), ColorIndexOf(value)};
            if (i == 0 && row > 0) {
                if (colored_)
                    horizon.DrawHiddenGradientLine(previousFirst.x, previousFirst.y, p.x, p.y, p.c, p.c);
                else
                    horizon.DrawHiddenLine(previousFirst.x, previousFirst.y, p.x, p.y, curveColor);
            }
            if (i > 0) {
                // A step: along at the previous height, then up or down to this one.
                if (colored_) {
                    horizon.DrawHiddenGradientLine(previous.x, previous.y, p.x, previous.y, previous.c, previous.c);
                    horizon.DrawHiddenGradientLine(p.x, previous.y, p.x, p.y, previous.c, p.c);
                } else {
                    horizon.DrawHiddenLine(previous.x, previous.y, p.x, previous.y, curveColor);
                    horizon.DrawHiddenLine(p.x, previous.y, p.x, p.y, curveColor);
                }
            }
            // Closes the row at its right end with a line down to the row's own floor, which lies
            // at yo rather than at the plot's bottom.
            if (i == points - 1) {
                const int base = map.ToDeviceY(yo);
                if (colored_)
                    horizon.DrawGradientLine(p.x, p.y, p.x, base, p.c, kWaterfallFloorIndex);
                else
                    horizon.DrawLine(p.x, p.y, p.x, base, curveColor);
            }
            if (i == 0)
                previousFirst = p;
            previous = p;
        }
    }

    auto at = [&](double x, double y) { return std::pair<int, int>{map.ToDeviceX(x), map.ToDeviceY(y)}; };
    // Six edges form the box's outline: the front face's bottom, the right depth edge, the back
    // face's right and top sides, the upper left depth edge and the front face's left side.
    const std::pair<int, int> box[] = {at(0, 0),          at(width, 0),      at(width + xd, yd), at(width + xd, r + yd),
                                       at(xd, r + yd),    at(0, r),          at(0, 0)};
    for (std::size_t i = 0; i + 1 < std::size(box); ++i)
        d.gridLines.push_back({box[i].first, box[i].second, box[i + 1].first, box[i + 1].second});
    // The back face's left edge lies behind the rows, so it is drawn through the horizon and after
    // them; drawn earlier, it would show through the surface.
    horizon.DrawHiddenLine(map.ToDeviceX(xd), map.ToDeviceY(r + yd), map.ToDeviceX(xd), map.ToDeviceY(yd), gridColor_);

    const int xFront = map.ToDeviceX(width);
    const char* title = loudness_ ? "Specific Loudness - Time Record" : "Third Octave SPL - Time Record";
    // Centres the title over the back face, which is as wide as the front one but ends at
    // plot.right: with left 100, right 330 and xFront 300 it spans 130 to 330, and the title goes
    // to 230.
    d.texts.push_back({(2 * plot.right + plot.left - xFront) / 2, client.top + ch / 2, title, TextAnchor::Center, 0, true});

    // Time along the right depth edge: the span at the front, 0 at the back.
    const double span = set_->recordInterval * keep;
    const char* format = TimeLabelFormat(span);
    PlotMapping depthAxis;
    // The right depth edge is this rectangle's diagonal, so equal fractions in x and y walk along
    // the slanted edge.
    depthAxis.SetDeviceRect(xFront, map.ToDeviceY(yd), plot.right, plot.bottom);
    depthAxis.SetWorld(0, 0, 1, 1);
    for (int tick = 0; tick <= 5; ++tick) {
        const int x = depthAxis.ToDeviceX(0.2 * tick), y = depthAxis.ToDeviceY(0.2 * tick);
        d.gridLines.push_back({x, y, x + 5, y});
        const std::string label = tick == 0   ? WaterfallLabel(format, span) + " s"
                                  : tick == 5 ? std::string("  0")
                                              : WaterfallLabel(format, span * (1 - tick / 5.0));
        d.texts.push_back({x + 8, y, label, TextAnchor::Left, -0.5f});
    }

    // Magnitude at the front face's left edge.
    const int yTop = map.ToDeviceY(r);
    if (colored_)
        for (int column = 1; column <= 5; ++column)
            horizon.DrawGradientLine(plot.left - column, yTop, plot.left - column, plot.bottom, 0, kWaterfallFloorIndex);
    for (int n = 5; n >= 0; --n) {
        // yTop lies above the bottom, so the difference is negative: with bottom 400 and yTop 200,
        // n = 3 lands at 280.
        const int y = plot.bottom + static_cast<int>(std::lround(n * (yTop - plot.bottom) / 5.0));
        if (!(colored_ && stepped_))
            d.gridLines.push_back({plot.left - 5, y, plot.left + 1, y});
        if (loudness_) {
            if (n == 5) {
                d.texts.push_back({plot.left - 10, y, "Sone", TextAnchor::Right, -1.5f});
                d.texts.push_back({plot.left - 10, y, "/Bark", TextAnchor::Right, -0.5f});
            } else {
                d.texts.push_back({plot.left - 10, y, WaterfallLabel("%4.1f", n * r / 5), TextAnchor::Right, -0.5f});
            }
        } else {
            const std::string label = n == 5 ? std::string("dB") : WaterfallLabel("%-4.1f", top_ - (5 - n) * r / 5);
            d.texts.push_back({plot.left - 10, y, label, TextAnchor::Right, -0.5f});
        }
    }

    // Frequency (or critical-band rate) under the front face.
    PlotMapping strip;
    strip.SetDeviceRect(plot.left, plot.bottom - 1, xFront, plot.bottom + 5);
    if (loudness_) {
        strip.SetWorld(0, 0, 24, 1);
        for (int z = 0; z <= 23; ++z) {
            const int x = strip.ToDeviceX(z);
            d.gridLines.push_back({x, strip.ToDeviceY(0), x, strip.ToDeviceY(1)});
            d.texts.push_back({x, plot.bottom + 8, WaterfallLabel("%.0f", double(z)), TextAnchor::Center, 0});
        }
        d.texts.push_back({(plot.left + xFront) / 2, plot.bottom + ch + 10, "z(Bark)", TextAnchor::Center, 0});
    } else if (points >= 1) {
        const double low = std::log10(set_->bandFreq[0] / kHalfBand);
        const double high = std::log10(set_->bandFreq[points - 1] * kHalfBand);
        // Band frequencies of zero make both ends minus infinity, so the test fails and the ticks
        // are skipped, while the axis title is still written.
        if (high > low) {
            strip.SetWorld(low, 0, high, 1);
            auto inside = [&](double f) { return std::log10(f) >= low && std::log10(f) <= high; };
            for (double f : kGridFrequencies)
                if (inside(f)) {
                    const int x = strip.ToDeviceX(std::log10(f));
                    d.gridLines.push_back({x, strip.ToDeviceY(0.3), x, strip.ToDeviceY(1)});
                }
            for (double f : kLabelledFrequencies)
                if (inside(f)) {
                    const int x = strip.ToDeviceX(std::log10(f));
                    d.gridLines.push_back({x, strip.ToDeviceY(0), x, strip.ToDeviceY(1)});
                    d.texts.push_back({x, plot.bottom + 8, ShortFrequencyLabel(f), TextAnchor::Center, 0});
                }
        }
        d.texts.push_back({(plot.left + xFront) / 2, plot.bottom + ch + 10, "F(Hz)", TextAnchor::Center, 0});
    }
    d.caption = {plot.right + 5, plot.top};
    return d;
}

// ---------------------------------------------------------------------------------------
// Sonogram

WaterfallDrawing ThirdOctTimeRecViewModel::DrawSonogram(PixelBuffer& pixels, const IntRect& client, int cw,
                                                        int ch) const {
    // Draws a row of filled cells per record, time running downwards, beside a colour bar. Bar and
    // plot share top and bottom, and the plot's right side is derived from the bar, so the bar
    // must be laid out first.
    WaterfallDrawing d;
    const IntRect bar{client.right - 10 * cw, client.top + 3 * ch, client.right - 8 * cw, client.bottom - 3 * ch};
    const IntRect plot{client.left + 8 * cw, client.top + 3 * ch, bar.left - 2 * cw - 4, client.bottom - 3 * ch};
    d.plot = plot;
    if (!set_ || plot.Width() <= 0 || plot.Height() <= 0)
        return d;
    const int height = plot.Height();
    const double scale = loudness_ ? soneRange_ : range_;
    const double r = scale > 0 ? scale : 1;
    d.texts.push_back({(plot.left + plot.right) / 2, client.top + ch,
                       loudness_ ? "Specific Loudness - Sonogram" : "Third Octave SPL - Sonogram", TextAnchor::Center, 0,
                       true});

    // The bar shows the palette in bands of 1.3 H / 250 pixels from the top.
    const int barHeight = bar.Height();
    for (int y = 0; y < barHeight; ++y) {
        // The same factor 1.3 as in TimeRecColorIndex makes bar and cells agree: in a bar 260
        // pixels high, y = 130 gives entry 96 and the last line gives 191.
        const int entry = std::min(static_cast<int>(y * 250.0 / (1.3 * barHeight)), kWaterfallPaletteSize - 1);
        pixels.FillRect(bar.left, bar.top + y, bar.right, bar.top + y + 1, palette_[std::size_t(entry)]);
    }
    if (loudness_) {
        d.texts.push_back({bar.right + 8, bar.top, "Sone", TextAnchor::Left, -1.5f});
        d.texts.push_back({bar.right + 8, bar.top, "/Bark", TextAnchor::Left, -0.5f});
    } else {
        d.texts.push_back({bar.right + 8, bar.top, "dB", TextAnchor::Left, -0.5f});
    }
    for (int k = 1; k <= 10; ++k) {
        const double value = loudness_ ? (10 - k) * r / 10 : top_ - k * r / 10;
        d.texts.push_back({bar.right + 8, bar.top + k * barHeight / 10, WaterfallLabel("%5.2f", value), TextAnchor::Left, -0.5f});
    }

    const int keep = std::max(set_->RecordsToKeep(), 1);
    const int points = PointCount();
    const double rowHeight = double(height) / keep;
    PlotMapping cells;
    cells.SetDeviceRect(plot);
    // The loudness rows have more points than there are bands: only the band rows need frequencies.
    const bool haveFrequencies = !loudness_ && points >= 2 && set_->bandFreq[0] > 0 &&
                                 set_->bandFreq[points - 1] > set_->bandFreq[0];
    // The logarithms need a positive first frequency and a higher last one; otherwise the band
    // cells are left out and the background stays.
    if (loudness_)
        cells.SetWorld(0, 0, kLoudnessPoints, 1);
    else if (haveFrequencies)
        cells.SetWorld(std::log10(set_->bandFreq[0]), 0, std::log10(set_->bandFreq[points - 1]), 1);
    if (loudness_ || haveFrequencies)
        for (int j = 0; j < set_->RecordCount(); ++j) {
            // Index 0 goes to the top. Fewer records than the set keeps leave the lower rows in
            // the background colour.
            const CThirdOctTimeRecord& record = set_->GetOrderedRecord(j);
            // Both edges of a row come from the same rounding, so neighbours meet without gap or
            // overlap: 3.3 pixels per row puts row 1 at 3 to 7 and row 2 at 7 to 10.
            const int y0 = plot.top + static_cast<int>(std::lround(j * rowHeight));
            const int y1 = std::min(plot.bottom, plot.top + static_cast<int>(std::lround((j + 1) * rowHeight)));
            // A cell needs the next point for its right edge, so the loop ends one short of the
            // last point.
            for (int i = 0; i + 1 < points; ++i) {
                const int x0 = loudness_ ? cells.ToDeviceX(i) : cells.ToDeviceX(std::log10(set_->bandFreq[i]));
                const int x1 = loudness_ ? cells.ToDeviceX(i + 1) : cells.ToDeviceX(std::log10(set_->bandFreq[i + 1]));
                pixels.FillRect(x0, y0, x1, y1, palette_[std::size_t(ColorIndexOf(Value(record, i)))]);
            }
        }

    PlotMapping axis;
    axis.SetDeviceRect(plot);
    if (loudness_) {
        axis.SetWorld(0, 0, 24, 1);
        for (int z = 0; z <= 23; ++z) {
            const int x = axis.ToDeviceX(z);
            d.gridLines.push_back({x, plot.top, x, plot.bottom});
            d.texts.push_back({x, plot.bottom + ch / 2, WaterfallLabel("%.0f", double(z)), TextAnchor::Center, 0});
        }
        d.texts.push_back({plot.right, plot.bottom + ch + ch / 2, "z(Bark)", TextAnchor::Right, 0});
    } else if (haveFrequencies) {
        const double low = std::log10(set_->bandFreq[0] / kHalfBand);
        const double high = std::log10(set_->bandFreq[points - 1] * kHalfBand);
        axis.SetWorld(low, 0, high, 1);
        auto inside = [&](double f) { return std::log10(f) >= low && std::log10(f) <= high; };
        for (double f : kGridFrequencies)
            if (inside(f)) {
                const int x = axis.ToDeviceX(std::log10(f));
                d.subGridLines.push_back({x, plot.top, x, plot.bottom});
            }
        for (double f : kLabelledFrequencies)
            if (inside(f)) {
                const int x = axis.ToDeviceX(std::log10(f));
                d.gridLines.push_back({x, plot.top, x, plot.bottom});
                d.texts.push_back({x, plot.bottom + ch / 2, ShortFrequencyLabel(f), TextAnchor::Center, 0});
            }
        d.texts.push_back({plot.right, plot.bottom + ch + ch / 2, "F(Hz)", TextAnchor::Right, 0});
    }

    const double span = set_->recordInterval * keep;
    const char* format = TimeLabelFormat(span);
    for (int k = 0; k <= 10; ++k) {
        // Multiplying before dividing spreads the integer remainder: for a height of 335, k = 3
        // gives 100 where 3 * (335 / 10) gives 99, and k = 10 lands exactly on the bottom.
        const int y = plot.top + k * height / 10;
        d.gridLines.push_back({plot.left - 4, y, plot.right, y});
        const std::string label = k == 0 ? std::string(loudness_ ? "t(s)   0" : "t(s)  0") : WaterfallLabel(format, k * span / 10);
        d.texts.push_back({plot.left - 7, y, label, TextAnchor::Right, -0.5f});
    }
    AddOutline(d.gridLines, bar.left, bar.top, bar.right, bar.bottom);
    AddOutline(d.gridLines, plot.left, plot.top, plot.right, plot.bottom);
    d.caption = {plot.right + 4, plot.top};
    return d;
}
