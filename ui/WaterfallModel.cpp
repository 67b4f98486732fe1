// ui/WaterfallModel.cpp — floating-horizon lines, waterfall and sonogram layouts.
#include "ui/WaterfallModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounds to whole numbers: 500 gives "500" and 20000 gives "20k". LogFrequencyTicks asks only for
// 1, 2 and 5 times a power of ten, which lose nothing by this from 1 Hz up.
std::string FrequencyLabel(double hz) { return hz >= 1000 ? WaterfallLabel("%.0fk", hz / 1000) : WaterfallLabel("%.0f", hz); }

// The clamp keeps an interpolated index inside the table. The palette must not be null and must
// hold kWaterfallPaletteSize entries.
ColorRef PaletteColor(const ColorRef* palette, int index) {
    return palette[std::clamp(index, 0, kWaterfallPaletteSize - 1)];
}

// The attenuation of a level clipped to the range: K = min(-level, R).
float ClippedAttenuation(float level, float range) { return std::min(-level, range); }

// Joins neighbouring corners only and does not close the shape, so a caller that wants a closed
// outline repeats the first corner at the end. With fewer than two corners nothing is added.
void AddBox(WaterfallDrawing& d, const PlotMapping& map, const std::vector<std::pair<double, double>>& corners) {
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        d.gridLines.push_back({map.ToDeviceX(corners[i].first), map.ToDeviceY(corners[i].second),
                               map.ToDeviceX(corners[i + 1].first), map.ToDeviceY(corners[i + 1].second)});
}

void AddRectOutline(WaterfallDrawing& d, int left, int top, int right, int bottom) {
    d.gridLines.push_back({left, top, right, top});
    d.gridLines.push_back({right, top, right, bottom});
    d.gridLines.push_back({right, bottom, left, bottom});
    d.gridLines.push_back({left, bottom, left, top});
}

// The level axis left of the plot: a colour bar with the coloured flag, six labels from
// "dB" at the front slice's top yT down to -R at the bottom, and their ticks.
void AddLevelAxis(WaterfallDrawing& d, FloatingHorizon& horizon, const WaterfallOptions& o, const IntRect& plot,
                  int yTop) {
    // The bar is painted straight into the pixels, five columns wide from plot.left - 5 to
    // plot.left - 1, and ignores the horizon. Labels and ticks are only collected in d.
    if (o.colored)
        for (int column = 1; column <= 5; ++column)
            horizon.DrawGradientLine(plot.left - column, yTop, plot.left - column, plot.bottom, 0, kWaterfallFloorIndex);
    const std::vector<std::string> labels = LevelAxisLabels(o.range);
    // n counts fifths of the height from the bottom, while the labels run from the top: n = 5
    // takes label 0, "dB", and n = 0 takes label 5, the full range.
    for (int n = 5; n >= 0; --n) {
        const int y = plot.bottom + static_cast<int>(n * (yTop - plot.bottom) / 5.0 + 0.5);
        d.texts.push_back({plot.left - 10, y, labels[static_cast<std::size_t>(5 - n)], TextAnchor::Right, -0.5f});
        if (!(o.colored && o.stepped))
            d.gridLines.push_back({plot.left - 5, y, plot.left + 1, y});
    }
}

// A frequency axis in a strip under the plot from `left` to `right`: ticks from y0 to y1
// (the decades to y1Decade), labels centred at yLabel (moved by dy text heights).
void AddFrequencyStrip(WaterfallDrawing& d, const WaterfallOptions& o, int left, int right, int y0, int y1,
                       int y1Decade, int yLabel, float dy) {
    // Written as a negated comparison so that a NaN limit also ends here. An empty span or a strip
    // without width gets no axis.
    if (!(o.fHigh > o.fLow) || right <= left)
        return;
    // The strip has a mapping of its own, since the plot's world counts table indices or periods
    // and not hertz.
    PlotMapping strip;
    strip.SetDeviceRect(left, y0, right, y1);
    if (o.logFrequency) {
        if (!(o.fLow > 0))
            return;
        // The world is in decades, so each tick must go through log10 before it is mapped.
        strip.SetWorld(std::log10(o.fLow), 0, std::log10(o.fHigh), 1);
        for (const FrequencyTick& t : LogFrequencyTicks(o.fLow, o.fHigh)) {
            const int x = strip.ToDeviceX(std::log10(t.hz));
            d.gridLines.push_back({x, y0, x, t.decade ? y1Decade : y1});
            if (!t.label.empty())
                d.texts.push_back({x, yLabel, t.label, TextAnchor::Center, dy});
        }
        return;
    }
    strip.SetWorld(o.fLow, 0, o.fHigh, 1);
    for (const FrequencyTick& t : LinearFrequencyTicks(o.fHigh)) {
        const int x = strip.ToDeviceX(t.hz);
        d.gridLines.push_back({x, y0, x, y1});
        d.texts.push_back({x, yLabel, t.label, TextAnchor::Center, dy});
    }
}

// One polyline point of a waterfall curve: device place and palette index.
struct CurvePoint {
    int x = 0, y = 0, c = 0;
};

// The end colours are passed apart from the points because a link between two neighbouring curves
// is drawn in one colour, that of the new point, whereas a piece of a curve runs from one point's
// colour to the next.
void Segment(FloatingHorizon& h, const WaterfallOptions& o, const CurvePoint& a, const CurvePoint& b, int c0, int c1) {
    if (o.colored)
        h.DrawHiddenGradientLine(a.x, a.y, b.x, b.y, c0, c1);
    else
        h.DrawHiddenLine(a.x, a.y, b.x, b.y, o.curveColor);
}

// Closes the end of a curve down to its own floor. It neither tests nor raises the horizon; the
// ends of curves further back lie further right, so their drop lines stand beside the nearer
// curves.
void DropLine(FloatingHorizon& h, const WaterfallOptions& o, const CurvePoint& p, int baseline) {
    if (o.colored)
        h.DrawGradientLine(p.x, p.y, p.x, baseline, p.c, kWaterfallFloorIndex);
    else
        h.DrawLine(p.x, p.y, p.x, baseline, o.curveColor);
}

}  // namespace

// The format must take exactly one double. Text longer than 63 characters is cut off by snprintf,
// not written past the buffer.
std::string WaterfallLabel(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int WaterfallColorIndex(float level, float range) {
    // Also true for a NaN range; the division below needs a positive one.
    if (!(range > 0))
        return 0;
    const float k = ClippedAttenuation(level, range);
    // The factor 1.3 leaves the upper part of the palette unused: at range 50 a level of -25 gives
    // 249 * 25 / 65 = 95, and -50 or lower gives 191. Levels above 0 dB have a negative
    // attenuation and are clamped to index 0.
    return std::clamp(static_cast<int>(249.0f * k / (1.3f * range)), 0, kWaterfallPaletteSize - 1);
}

// ---------------------------------------------------------------------------------------
// Floating horizon

void FloatingHorizon::Bind(PixelBuffer* target, const ColorRef* palette) {
    // Only the pointers are kept, so buffer and palette must live as long as lines are drawn
    // through this object.
    target_ = target;
    palette_ = palette;
    // The horizon grows but does not shrink here, with one column more than the buffer is wide.
    // New columns start at 0, the top row, where hidden lines cannot show, so Reset has to follow
    // before drawing.
    if (target && static_cast<int>(horizon_.size()) < target->Width() + 1)
        horizon_.resize(static_cast<std::size_t>(target->Width()) + 1, 0);
}

// Device y grows downwards, so bottom is the lowest horizon. A hidden point must lie strictly
// above it; one exactly on the bottom row does not appear.
void FloatingHorizon::Reset(int bottom) { std::fill(horizon_.begin(), horizon_.end(), bottom); }

int FloatingHorizon::HorizonAt(int x) const {
    return x >= 0 && x < Columns() ? horizon_[static_cast<std::size_t>(x)] : 0;
}

void FloatingHorizon::Plot(int x, int y, ColorRef color, bool hidden) {
    if (hidden) {
        // A column outside the horizon has nothing to hide behind and shows nothing.
        if (x < 0 || x >= Columns())
            return;
        // The horizon holds the smallest y drawn so far in the column. From 400, a point at 390
        // shows and lowers the value to 390; a later one at 395 is hidden and one at 385 shows.
        // This works only if nearer curves are drawn first.
        int& top = horizon_[static_cast<std::size_t>(x)];
        if (y >= top)
            return;
        top = y;
    }
    // Without a target the horizon above has still been updated; only the pixel is left out.
    if (target_)
        target_->SetPixel(x, y, color);
}

// The stepping routine behind the four Draw methods; paint chooses a plain or palette colour, and
// hidden whether the horizon is tested and raised.
void FloatingHorizon::Step(int x0, int y0, int x1, int y1, int c0, int c1, ColorRef plain, Paint paint, bool hidden) {
    // From the end lower on the screen upwards, so a rising line meets the horizon from below.
    if (y1 > y0) {
        // The colours change places with the ends, so each index stays with its point. In one
        // column, going from y = 10 up to 7 lets every pixel pass the horizon; going down, 7 would
        // hide 8, 9 and 10.
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(c0, c1);
    }
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const int steps = std::max(dx, dy);
    auto color = [&](int yMoves) {
        if (paint == Paint::Plain)
            return plain;
        // yMoves and y1 - y0 are both negative or zero, so their ratio is the share of the climb
        // done: from y = 10 to 0 with colours 0 to 100, five moves give -5 * 100 / -10 = 50. A
        // level line has no climb to divide by and keeps c0. The product is taken in long long so
        // that it cannot overflow an int.
        const int index = y1 == y0 ? c0 : c0 + static_cast<int>(static_cast<long long>(yMoves) * (c1 - c0) / (y1 - y0));
        return PaletteColor(palette_, index);
    };
    Plot(x0, y0, color(0), hidden);
    int x = x0, y = y0, xSum = 0, ySum = 0, yMoves = 0;
    // One pass more than steps is needed because a sum must exceed steps before it moves. With dx
    // = 3 and dy = 1, the first pass only brings xSum to 3; the next three move x once each, and
    // the last also moves y, which ends exactly on the far point. A line of length zero makes no
    // move and keeps its first pixel.
    for (int i = 0; i <= steps; ++i) {
        xSum += dx;
        ySum += dy;
        bool moved = false;
        if (xSum > steps) {
            xSum -= steps;
            x += sx;
            moved = true;
        }
        if (ySum > steps) {
            ySum -= steps;
            y += sy;
            yMoves += sy;
            moved = true;
        }
        // Both axes may move in one pass, which gives one diagonal pixel. A pass without a move is
        // skipped, as its pixel is already set.
        if (moved)
            Plot(x, y, color(yMoves), hidden);
    }
}

// The two zeros are palette indices, which Paint::Plain does not read.
void FloatingHorizon::DrawHiddenLine(int x0, int y0, int x1, int y1, ColorRef color) {
    Step(x0, y0, x1, y1, 0, 0, color, Paint::Plain, true);
}

void FloatingHorizon::DrawHiddenGradientLine(int x0, int y0, int x1, int y1, int c0, int c1) {
    // Without a palette nothing is drawn and the horizon stays as it was.
    if (palette_)
        Step(x0, y0, x1, y1, c0, c1, 0, Paint::Gradient, true);
}

void FloatingHorizon::DrawGradientLine(int x0, int y0, int x1, int y1, int c0, int c1) {
    if (palette_)
        Step(x0, y0, x1, y1, c0, c1, 0, Paint::Gradient, false);
}

// Draws over whatever is there and leaves the horizon unchanged, so later hidden lines do not take
// this one into account.
void FloatingHorizon::DrawLine(int x0, int y0, int x1, int y1, ColorRef color) {
    Step(x0, y0, x1, y1, 0, 0, color, Paint::Plain, false);
}

// ---------------------------------------------------------------------------------------
// Axes and labels

bool WaterfallUsesLargeAxisFont(const IntRect& client) { return client.Width() >= 700 && client.Height() >= 500; }

std::vector<FrequencyTick> LogFrequencyTicks(double fLow, double fHigh) {
    std::vector<FrequencyTick> ticks;
    // Rejects zero, negative, reversed, NaN and infinite limits, for which the logarithms below
    // would give no usable decade bounds.
    if (!(fLow > 0) || !(fHigh > fLow) || !std::isfinite(fHigh))
        return ticks;
    // A margin of one millionth keeps a tick that falls on a limit from being lost to rounding in
    // pow.
    const double lo = fLow * (1 - 1e-6), hi = fHigh * (1 + 1e-6);
    // Whole decades around the span are tried and the surplus is dropped in the loop. For 20 to
    // 20000 Hz the decades run from 10 to 100000, and the ticks kept run from 20 to 20000.
    for (int decade = static_cast<int>(std::floor(std::log10(fLow))); decade <= static_cast<int>(std::ceil(std::log10(fHigh)));
         ++decade) {
        const double base = std::pow(10.0, decade);
        for (int j = 1; j <= 9; ++j) {
            const double f = j * base;
            if (f < lo || f > hi)
                continue;
            // The other multiples get an empty label, which callers take as a tick without text.
            const bool labelled = j == 1 || j == 2 || j == 5;
            ticks.push_back({f, j == 1, labelled ? FrequencyLabel(f) : std::string()});
        }
    }
    return ticks;
}

std::vector<FrequencyTick> LinearFrequencyTicks(double fTop) {
    std::vector<FrequencyTick> ticks;
    // An infinite top would keep the loop below from reaching its end.
    if (!(fTop > 0) || !std::isfinite(fTop))
        return ticks;
    // Wider spans get coarser steps: a top of 20000 Hz uses 2000 and gives 2k to 18k. The top
    // itself gets no tick because the loop stops below it. Only the 500 Hz step needs a decimal,
    // as in "0.5k".
    const double step = fTop <= 5000 ? 500 : fTop <= 10000 ? 1000 : fTop <= 24000 ? 2000 : 4000;
    for (int i = 1; i * step < fTop; ++i)
        ticks.push_back({i * step, false, WaterfallLabel(step < 1000 ? "%.1fk" : "%.0fk", i * step / 1000)});
    return ticks;
}

// Returns six labels from the top down, as AddLevelAxis expects: for a range of 50 these are "dB",
// -10.0, -20.0, -30.0, -40.0 and -50.0.
std::vector<std::string> LevelAxisLabels(float range) {
    std::vector<std::string> labels{"dB"};
    for (int n = 4; n >= 0; --n)
        labels.push_back(WaterfallLabel("%-4.1f", -(5 - n) * range / 5.0));
    return labels;
}

// Returns eleven labels, one for each tenth of the range with both ends; DrawSonogram reads
// indices 0 to 10. A range of 50 goes down in steps of 5.
std::vector<std::string> SonogramBarLabels(float range) {
    std::vector<std::string> labels{"-0.0 dB"};
    for (int j = 1; j <= 10; ++j)
        labels.push_back(WaterfallLabel("%4.1f", -j * range / 10.0));
    return labels;
}

// ---------------------------------------------------------------------------------------
// Waterfalls

WaterfallDrawing DrawWaterfallByFrequency(PixelBuffer& pixels, FloatingHorizon& horizon, const ColorRef* palette,
                                          const WaterfallTable& table, const WaterfallOptions& o,
                                          const IntRect& client, int cw, int ch) {
    // The curves are painted into pixels here, while axis lines and texts are returned in d for
    // the caller to draw.
    WaterfallDrawing d;
    // The margins follow the character size: a client of 800 by 600 at the origin with cw = 8 and
    // ch = 16 leaves a plot from (64, 32) to (744, 544).
    const IntRect plot{client.left + 8 * cw, client.top + 2 * ch, client.right - 7 * cw, client.bottom - 3 * ch - ch / 2};
    d.plot = plot;
    const int frequencies = table.frequencies, slices = table.slices;
    const float range = o.range;
    // A grid of fewer than two frequencies has no width: the axes stand on a unit width.
    const double width = std::max(frequencies - 1, 1);
    // The back slice is shifted by xd and yd, and the world is enlarged by the same amounts so
    // that it still fits. With 101 frequencies the width is 100 and xd is 15, so the front slice
    // takes 100/115 of the plot's width.
    const double xd = 0.15 * width, yd = o.depthFactor * range;
    PlotMapping map;
    map.SetDeviceRect(plot);
    map.SetWorld(0, 0, width + xd, range + yd);
    // Bind comes first because it may add columns, which Reset must then set to the plot's bottom.
    horizon.Bind(&pixels, palette);
    horizon.Reset(plot.bottom);

    if (frequencies >= 2 && slices >= 1 && table.levels) {
        CurvePoint previousFirst;
        // The last slice stands in front and is drawn first, as the floating horizon requires;
        // slice 0 is at the back.
        for (int s = slices - 1; s >= 0; --s) {
            // With five slices, s = 4 gives depth 0 and s = 0 gives 1. A single slice stays in
            // front, which also avoids dividing by zero.
            const double depth = slices > 1 ? static_cast<double>(slices - 1 - s) / (slices - 1) : 0.0;
            const double xo = depth * xd, yo = depth * yd;
            CurvePoint previous;
            for (int k = 0; k < frequencies; ++k) {
                const float level = table.Level(s, k);
                // x is the table index, not the frequency, so the axis below fits only a table
                // spaced evenly on the chosen scale. A level of 0 dB reaches the top of the slice,
                // and anything at or below -range lies on its floor yo.
                const CurvePoint p{map.ToDeviceX(xo + k), map.ToDeviceY(yo + (range - ClippedAttenuation(level, range))),
                                   WaterfallColorIndex(level, range)};
                // From the second slice on, the first point is tied to the first point of the
                // slice in front, which draws the left edge of the surface. previousFirst is
                // replaced only after that.
                if (k > 0)
                    Segment(horizon, o, previous, p, previous.c, p.c);
                else if (s != slices - 1)
                    Segment(horizon, o, previousFirst, p, p.c, p.c);
                if (k == frequencies - 1)
                    DropLine(horizon, o, p, map.ToDeviceY(yo));
                if (k == 0)
                    previousFirst = p;
                previous = p;
            }
        }
    }

    const int xf = map.ToDeviceX(width);
    // Centred over the back slice, whose top edge ends at plot.right and is as wide as the front
    // one.
    d.texts.push_back({plot.right - (xf - plot.left) / 2, client.top, o.title, TextAnchor::Center, 0.5f, true});
    // Adds two heights above the plot's bottom, 0.9 and 1 times the front slice: if that is 100
    // pixels high, the caption stands 190 above the bottom.
    d.caption = {plot.right + 5, map.ToDeviceY(0.9 * range) + map.ToDeviceY(range) - plot.bottom};
    // One closed path round the visible outline: front floor, right depth edge, back right edge,
    // back top, left depth edge and front left edge.
    AddBox(d, map, {{0, 0}, {width, 0}, {width + xd, yd}, {width + xd, range + yd}, {xd, range + yd}, {0, range}, {0, 0}});
    // The left edge of the back wall goes through the horizon after the curves, so only the part
    // that rises above them is seen.
    horizon.DrawHiddenLine(map.ToDeviceX(xd), map.ToDeviceY(range + yd), map.ToDeviceX(xd), map.ToDeviceY(yd),
                           o.edgeColor);

    // Depth axis along the right side, from the front corner (j = 0) to the back one.
    const int backY = map.ToDeviceY(yd);
    for (int j = 0; j <= 5; ++j) {
        const double u = 0.2 * j;
        const int x = xf + static_cast<int>(std::lround(u * (plot.right - xf)));
        const int y = plot.bottom + static_cast<int>(std::lround(u * (backY - plot.bottom)));
        d.gridLines.push_back({x, y, x + 5, y});
        // Fewer than six labels leave the remaining ticks without text. Label 0 stands at the
        // front corner, where the last slice is.
        if (static_cast<std::size_t>(j) < o.depthLabels.size())
            d.texts.push_back({x + 8, y, o.depthLabels[static_cast<std::size_t>(j)], TextAnchor::Left, -0.5f});
    }
    AddLevelAxis(d, horizon, o, plot, map.ToDeviceY(range));
    if (o.logFrequency)
        AddFrequencyStrip(d, o, plot.left, xf, plot.bottom - 1, plot.bottom + 5, plot.bottom + 5, plot.bottom + 8, 0);
    else
        AddFrequencyStrip(d, o, plot.left, xf, plot.bottom, plot.bottom + 5, plot.bottom + 5, plot.bottom + 12, 0);
    d.texts.push_back({(plot.left + xf) / 2, plot.bottom + 10, "F(Hz)", TextAnchor::Center, 1});
    if (!o.gatedText.empty())
        d.texts.push_back({xf, plot.bottom + 10, o.gatedText, TextAnchor::Center, 1});
    return d;
}

// Here a curve belongs to one frequency and runs over time: x counts periods, and the depth runs
// over the frequencies with index 0 in front. Painting, hiding and the split between pixels and
// returned lines work as in DrawWaterfallByFrequency.
WaterfallDrawing DrawWaterfallByPeriods(PixelBuffer& pixels, FloatingHorizon& horizon, const ColorRef* palette,
                                        const WaterfallTable& table, const WaterfallOptions& o,
                                        const IntRect& client, int cw, int ch) {
    WaterfallDrawing d;
    const IntRect plot{client.left + 8 * cw, client.top + 2 * ch, client.right - 7 * cw, client.bottom - 3 * ch - ch / 2};
    d.plot = plot;
    const int frequencies = table.frequencies, slices = table.slices;
    const float range = o.range;
    // Both counts are raised to at least 1, since one gives the world its width and the other is a
    // divisor.
    const double periods = std::max(o.periods, 1);
    const int steps = std::max(o.stepsPerPeriod, 1);
    // The depth takes 1.5 times the front face in both directions, so the face fills 1/2.5, or 40
    // percent, of the plot: 272 of 680 pixels.
    const double xd = 1.5 * periods, yd = 1.5 * range;
    PlotMapping map;
    map.SetDeviceRect(plot);
    map.SetWorld(0, 0, 2.5 * periods, 2.5 * range);
    horizon.Bind(&pixels, palette);
    horizon.Reset(plot.bottom);

    if (frequencies >= 2 && slices >= 1 && table.levels) {
        CurvePoint previousFirst;
        // Frequency 0 has depth 0 and must come first for the horizon to hide what lies behind.
        // The check above for two frequencies keeps frequencies - 1 from being zero.
        for (int k = 0; k < frequencies; ++k) {
            const double depth = static_cast<double>(k) / (frequencies - 1);
            const double xo = depth * xd, yo = depth * yd;
            CurvePoint previous;
            for (int s = 0; s < slices; ++s) {
                const float level = table.Level(s, k);
                // With 10 steps per period, slice 30 stands at 3 periods. A table of periods *
                // steps + 1 slices ends exactly at the right edge of the front face. For the
                // height, a level of -10 at range 50 gives 40 above the curve's floor, and levels
                // below -50 lie on it.
                const CurvePoint p{map.ToDeviceX(xo + static_cast<double>(s) / steps),
                                   map.ToDeviceY(yo + range + std::max(level, -range)), WaterfallColorIndex(level, range)};
                // The first point of a later curve is tied to that of the curve in front, which
                // closes the surface along time zero.
                if (s > 0)
                    Segment(horizon, o, previous, p, previous.c, p.c);
                else if (k > 0)
                    Segment(horizon, o, previousFirst, p, p.c, p.c);
                if (s == slices - 1)
                    DropLine(horizon, o, p, map.ToDeviceY(yo));
                if (s == 0)
                    previousFirst = p;
                previous = p;
            }
        }
    }

    const int xp = map.ToDeviceX(periods);
    d.texts.push_back({plot.right - (xp - plot.left) / 2, client.top, o.title, TextAnchor::Center, 0.5f, true});
    d.caption = {plot.right + 5, map.ToDeviceY(0.9 * range) + map.ToDeviceY(range) - plot.bottom};
    AddBox(d, map,
           {{0, 0}, {periods, 0}, {periods + xd, yd}, {periods + xd, range + yd}, {xd, range + yd}, {0, range}, {0, 0}});
    horizon.DrawHiddenLine(map.ToDeviceX(xd), map.ToDeviceY(range + yd), map.ToDeviceX(xd), map.ToDeviceY(yd),
                           o.edgeColor);

    // Front axis: periods.
    for (int j = 0; j <= 5; ++j) {
        // Six ticks divide the front edge into fifths, whatever the number of periods: 4 periods
        // are labelled 0.0, 0.8, 1.6 and so on up to 4.0.
        const int x = plot.left + static_cast<int>(std::lround(0.2 * j * (xp - plot.left)));
        d.gridLines.push_back({x, plot.bottom, x, plot.bottom + 5});
        d.texts.push_back({x, plot.bottom + 8, WaterfallLabel("%5.1f", j * periods / 5), TextAnchor::Center, 0});
    }
    d.texts.push_back({(plot.left + xp) / 2, plot.bottom + 10, "Periods", TextAnchor::Center, 1});

    // Depth axis: frequency, logarithmic, from the front corner to the back one.
    const int backY = map.ToDeviceY(yd);
    if (o.fLow > 0 && o.fHigh > o.fLow) {
        const double a = std::log10(o.fLow), b = std::log10(o.fHigh);
        for (const FrequencyTick& t : LogFrequencyTicks(o.fLow, o.fHigh)) {
            // u is the logarithmic share of the span: for 20 to 20000 Hz, 200 Hz lies one decade
            // of three along, at 1/3. The curves are spaced by index, so they meet these ticks
            // only if the table's frequencies are spaced logarithmically.
            const double u = (std::log10(t.hz) - a) / (b - a);
            const int x = xp + static_cast<int>(std::lround(u * (plot.right - xp)));
            const int y = plot.bottom + static_cast<int>(std::lround(u * (backY - plot.bottom)));
            d.gridLines.push_back({x, y, x + 5, y});
            if (!t.label.empty())
                d.texts.push_back({x + 10, y, t.label, TextAnchor::Left, -0.25f});
        }
    }
    d.texts.push_back({plot.right + 5, backY, "F(Hz)", TextAnchor::Left, -1.25f});
    AddLevelAxis(d, horizon, o, plot, map.ToDeviceY(range));
    return d;
}

// ---------------------------------------------------------------------------------------
// Sonogram

WaterfallDrawing DrawSonogram(PixelBuffer& pixels, const ColorRef* palette, const WaterfallTable& table,
                              const WaterfallOptions& o, const IntRect& client, int cw, int ch) {
    // A flat map with time downwards and frequency across; nothing hides anything, so no horizon
    // is needed.
    WaterfallDrawing d;
    // The wide right margin holds the colour bar: with cw = 8 and a client 800 wide from 0, the
    // plot ends at 700 and the bar runs from 720 to 736.
    const IntRect plot{client.left + 8 * cw, client.top + 3 * ch, client.right - 12 * cw - 4, client.bottom - 3 * ch};
    d.plot = plot;
    const int barLeft = client.right - 10 * cw, barRight = client.right - 8 * cw;
    const int h = plot.Height();
    d.texts.push_back({(plot.left + plot.right) / 2, client.top, o.title, TextAnchor::Center, 1, true});

    for (int y = 0; y < h; ++y) {
        // Uses the same 1.3 scale as WaterfallColorIndex, so the bar ends on the colour of a level
        // at -range: with h = 260 the last row, 259, gives index 191. A plot without height skips
        // the loop and its division.
        const int index = std::min(static_cast<int>(std::floor(y * 250.0 / (1.3 * h))), kWaterfallPaletteSize - 1);
        pixels.FillRect(barLeft, plot.top + y, barRight, plot.top + y + 1, palette[index]);
    }
    const std::vector<std::string> barLabels = SonogramBarLabels(o.range);
    // The time ticks further down use the same whole-pixel step h / 10, so the bar's labels stay
    // level with them.
    for (int j = 0; j <= 10; ++j)
        d.texts.push_back({barRight + 8, plot.top + j * (h / 10), barLabels[static_cast<std::size_t>(j)], TextAnchor::Left, -0.5f});

    // When this is false the map gets no world, and cells and frequency ticks are left out; the
    // colour bar, time axis and frames are still drawn.
    const bool axis = o.fHigh > o.fLow && (!o.logFrequency || o.fLow > 0) && plot.Width() > 0;
    PlotMapping map;
    map.SetDeviceRect(plot);
    if (axis) {
        if (o.logFrequency)
            map.SetWorld(std::log10(o.fLow), 0, std::log10(o.fHigh), 1);
        else
            map.SetWorld(o.fLow, 0, o.fHigh, 1);
    }
    // May be called only when axis is true, and on a logarithmic axis only with a positive
    // frequency.
    auto xOf = [&](double hz) { return map.ToDeviceX(o.logFrequency ? std::log10(hz) : hz); };

    const int slices = table.slices;
    // Unlike the waterfalls, the cells are placed by their real frequencies, so frequencyHz is
    // needed as well as the levels.
    if (axis && table.frequencies >= 2 && slices >= 1 && table.levels && table.frequencyHz) {
        for (int s = 0; s < slices; ++s) {
            // The lower edge of one slice is computed like the upper edge of the next, so rows
            // neither overlap nor leave gaps: 100 pixels for three slices give the edges 0, 33, 67
            // and 100.
            const int y0 = plot.top + static_cast<int>(std::floor(0.5 + static_cast<double>(s) * h / slices));
            const int y1 = std::min(plot.bottom, plot.top + static_cast<int>(std::floor(0.5 + static_cast<double>(s + 1) * h / slices)));
            // A cell reaches from its frequency to the next and takes the colour of the lower
            // index. The last frequency only closes the cell before it. The frequencies must
            // ascend for the left edge to come before the right one.
            for (int k = 0; k + 1 < table.frequencies; ++k) {
                const int x0 = xOf(table.frequencyHz[k]), x1 = xOf(table.frequencyHz[k + 1]);
                pixels.FillRect(x0, y0, x1, y1, PaletteColor(palette, WaterfallColorIndex(table.Level(s, k), o.range)));
            }
        }
    }

    if (axis) {
        // With the grid on, a tick starts at the top of the plot and so becomes a grid line;
        // otherwise only the short part below the plot is drawn.
        const int from = o.sonogramGrid ? plot.top : plot.bottom;
        if (o.logFrequency) {
            for (const FrequencyTick& t : LogFrequencyTicks(o.fLow, o.fHigh)) {
                const int x = xOf(t.hz);
                d.gridLines.push_back({x, from, x, plot.bottom + (t.decade ? 6 : 3)});
                if (!t.label.empty())
                    d.texts.push_back({x, plot.bottom, t.label, TextAnchor::Center, 0.5f});
            }
        } else {
            for (const FrequencyTick& t : LinearFrequencyTicks(o.fHigh)) {
                const int x = xOf(t.hz);
                d.gridLines.push_back({x, from, x, plot.bottom + 4});
                d.texts.push_back({x, plot.bottom + 12, t.label, TextAnchor::Center, 0});
            }
        }
    }
    d.texts.push_back({plot.right, plot.bottom, "F(Hz)", TextAnchor::Right, 1.5f});

    for (int j = 0; j <= 10; ++j) {
        const int y = plot.top + j * (h / 10);
        d.gridLines.push_back({plot.left - 4, y, o.sonogramGrid ? plot.right : plot.left, y});
        // Eleven ticks are drawn whatever the number of time labels; those beyond the list stay
        // without text.
        if (static_cast<std::size_t>(j) < o.timeLabels.size())
            d.texts.push_back({plot.left - 7, y, o.timeLabels[static_cast<std::size_t>(j)], TextAnchor::Right, -0.5f});
    }
    if (!o.sonogramTimeCaption.empty())
        d.texts.push_back({plot.left, plot.top, o.sonogramTimeCaption, TextAnchor::Right, -2});
    AddRectOutline(d, plot.left, plot.top, plot.right, plot.bottom);
    AddRectOutline(d, barLeft, plot.top, barRight, plot.bottom);
    d.caption = {plot.right + 4, plot.top};
    return d;
}

// Rounds to a multiple of 5 first and then steps, so 47 becomes 45 and goes up to 50, while 48
// becomes 50 and goes up to 55. Steps up stop at 70 and steps down at 5. A value already above 70
// is not pulled back; it can only go down. A direction of 0 just rounds.
float StepWaterfallRange(float shown, int direction) {
    float range = 5.0f * std::round(shown / 5.0f);
    if (direction > 0 && range < 70)
        range += 5;
    else if (direction < 0 && range >= 10)
        range -= 5;
    return range;
}
