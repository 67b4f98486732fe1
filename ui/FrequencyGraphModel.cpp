// ui/FrequencyGraphModel.cpp — layout, mapping, grids and curve shapes of a
// level-over-frequency graph.
#include "ui/FrequencyGraphModel.h"

#include "ui/AxisHelpers.h"
#include "ui/PlotLayout.h"
#include "ui/DrawableValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Works out the geometry of a level-over-frequency graph as pixel positions and segments, without
// drawing anything. The mappings rest on the plot rectangle in layout_, which ComputeMargins lays
// out, so that has to run before them. FrequencyToX and LevelToY then place the ticks, grid lines,
// curves and bars, while the axis limits, scale and grid come from accessors such as LowFrequency,
// Top and Grid. Both mappings bound their result, so values far off the scale still give usable
// coordinates.
LevelGrid MakeLevelGrid(float top, float range) {
    LevelGrid g;
    g.step = GetAxisDivision(range, &g.decimals, &g.divisions);
    g.format = g.decimals < 2 ? "%6.1f" : "%6.2f";
    const float bottom = top - range;
    // If the divisions fill the range, the grid starts at the bottom itself; otherwise it starts
    // at the first multiple of the step above it. Top 0, range 45 and step 10 give a bottom of -45
    // and a start of -40.
    g.start = std::fabs(range - g.step * g.divisions) < g.step / 100 ? bottom : std::ceil(bottom / g.step) * g.step;
    return g;
}

void FrequencyGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    const int top = client.top + 2 * cy + (3 * cy) / 4;
    // At least one pixel each way, so that a client area smaller than the margins does not turn
    // the plot inside out.
    const int width = std::max(1, client.Width() - 2 * cx);
    const int height = std::max(1, client.Height() - (5 * cy + (6 * cy) / 4));
    LayOutAroundPlot(layout_, client, cx, cy, {client.left + cx, top, client.left + cx + width, top + height});
}

int FrequencyGraphModel::FrequencyToX(double f) const {
    const float low = LowFrequency();
    const float high = HighFrequency();
    // On the logarithmic scale 200 between 20 and 20000 gives t = 1/3. The floor of 1e-6 keeps the
    // logarithm finite for a frequency of 0, which then lands far to the left of the plot.
    double t;
    if (Scale() == FrequencyScale::Linear)
        t = (f - low) / (high - low);
    else
        t = (std::log10(std::max(f, 1e-6)) - std::log10(low)) / (std::log10(high) - std::log10(low));
    return layout_.plot.left + RoundedPixelWithin(t * layout_.plot.Width(), -kPixelLimit, kPixelLimit, 0);
}

double FrequencyGraphModel::XToFrequency(int x) const {
    const IntRect& p = layout_.plot;
    // An empty plot maps every x to the low frequency instead of dividing by zero.
    const double t = p.Width() > 0 ? double(x - p.left) / p.Width() : 0.0;
    const float low = LowFrequency();
    const float high = HighFrequency();
    if (Scale() == FrequencyScale::Linear)
        return low + t * (high - low);
    return std::pow(10.0, std::log10(low) + t * (std::log10(high) - std::log10(low)));
}

// Top() maps to p.top and Top() - Range() to p.bottom. A level off the scale is held just outside
// the plot, not on its edge.
int FrequencyGraphModel::LevelToY(double level) const {
    const IntRect& p = layout_.plot;
    const double t = (Top() - level) / Range();
    const double y = p.top + t * p.Height();
    // A level that is NaN lies below the plot, with the levels beyond its bottom.
    return RoundedPixelWithin(y, p.top - 2, p.bottom + 1, p.bottom + 1);
}

std::vector<AxisTick> FrequencyGraphModel::YAxisTicks() const {
    const LevelGrid g = Grid();
    std::vector<AxisTick> ticks;
    char label[32];
    const float top = Top();
    // The hundredth of a step of slack keeps the top line when repeated float additions carry it
    // slightly past Top().
    for (float level = g.start; level <= top + g.step / 100; level += g.step) {
        std::snprintf(label, sizeof label, g.format, level);
        ticks.push_back({LevelToY(level), level, label});
    }
    return ticks;
}

std::vector<AxisTick> FrequencyGraphModel::XAxisTicks() const {
    std::vector<AxisTick> ticks;
    const int width = layout_.plot.Width();
    const float low = LowFrequency();
    const float high = HighFrequency();
    if (Scale() == FrequencyScale::Linear) {
        const double span = high - low;
        // Rounds a tenth of the span up to one leading digit: a span of 19980 gives 1998, a decade
        // of 1000 and a spacing of 2000.
        const double decade = std::pow(10.0, std::floor(std::log10(span / 10)));
        double spacing = std::ceil(span / 10 / decade) * decade;
        if (spacing > 10000)
            spacing = std::ceil(spacing / 10000) * 10000;
        const char* format = spacing > 1 ? "%5.0f" : spacing > 0.1 ? "%6.1f" : "%7.2f";
        // When ten labels would not fit side by side, every second tick goes without its label but
        // stays in the list.
        const int labelEvery = labelWidth_ * 10 > width ? 2 : 1;
        char label[32];
        int n = 0;
        for (double f = std::ceil(low / spacing) * spacing; f <= high + spacing / 1000; f += spacing, ++n) {
            AxisTick tick{FrequencyToX(f), f, {}};
            if (n % labelEvery == 0) {
                std::snprintf(label, sizeof label, format, f);
                tick.label = label;
            }
            ticks.push_back(tick);
        }
        return ticks;
    }
    const bool mid = UseDecadeMidLabels(low, high, width);
    // Starts at the power of ten at or below `low`, so some candidates lie off the axis: for 20
    // the first is 10, which the range test drops. The slack in that test keeps ticks that
    // rounding moves just past a limit.
    for (double decade = std::pow(10.0, std::floor(std::log10(low))); decade <= high; decade *= 10)
        for (int m = 1; m <= 9; ++m) {
            const double f = m * decade;
            if (f < low * 0.9999 || f > high * 1.0001)
                continue;
            AxisTick tick{FrequencyToX(f), f, {}};
            tick.subGrid = m != 1;
            if (m == 1 || (mid && (m == 2 || m == 5)))
                tick.label = FormatFrequencyLabel(f);
            ticks.push_back(tick);
        }
    return ticks;
}

std::vector<int> FrequencyGraphModel::LevelSubGridLines(float first, float step, int parts) const {
    std::vector<int> lines;
    if (parts < 2 || !(step > 0))
        return lines;
    const float top = Top();
    const float bottom = top - Range();
    // A line within a thousandth of a step of the plot's edge is left to the frame.
    const float margin = step / 1000;
    // Starts one step early because the part of the plot below `first` needs lines too. With
    // bottom -45, first -40, step 10 and 5 parts, i = -1 adds -44 and -42, while -48 and -46 fall
    // outside. The cap on i bounds the work when the step is tiny.
    for (int i = -1; i <= 10000; ++i) {
        const float line = first + step * static_cast<float>(i);
        if (line > top)
            break;
        for (int j = 1; j < parts; ++j) {
            const float sub = line + step * static_cast<float>(j) / static_cast<float>(parts);
            if (sub > bottom + margin && sub < top - margin)
                lines.push_back(LevelToY(sub));
        }
    }
    return lines;
}

int FrequencyGraphModel::MagnitudeSubDivisions(float first, float step) const {
    // Both levels should lie within the plot, as LevelToY holds them to it and a step reaching
    // outside would measure too short.
    return GetSubGridDivisions(step, std::abs(LevelToY(first) - LevelToY(first + step)));
}

std::vector<IntSegment> FrequencyGraphModel::TickMarks() const {
    std::vector<IntSegment> ticks;
    const IntRect& p = layout_.plot;
    // Integer division gives 0 for a plot under 100 pixels wide, and below for one under 40 high;
    // those marks are then left out.
    const int left = p.Width() / 100;
    if (left > 0)
        for (int y : LevelSubGrid())
            ticks.push_back({p.left, y, p.left + left, y});
    const int up = p.Height() / 40;
    if (up > 0)
        for (const AxisTick& tick : XAxisTicks())
            if (tick.subGrid)
                ticks.push_back({tick.pixel, p.bottom - 1, tick.pixel, p.bottom - 1 - up});
    return ticks;
}

bool FrequencyGraphModel::CursorLineX(int* x) const {
    double f = 0;
    // Without a cursor `*x` is left alone; a cursor beyond the axis is held to its nearer end.
    if (!CursorFrequency(&f))
        return false;
    *x = FrequencyToX(std::clamp(f, double(LowFrequency()), double(HighFrequency())));
    return true;
}

std::vector<IntSegment> FrequencyGraphModel::BinCurve(int first, int last, double df,
                                                      const std::function<double(int)>& level) const {
    std::vector<IntSegment> lines;
    if (last < first)
        return lines;
    int column = FrequencyToX(first * df);
    int y = LevelToY(level(first));
    int lowest = y;
    int highest = y;
    for (int i = first + 1; i <= last; ++i) {
        const int x = FrequencyToX(i * df);
        const int yi = LevelToY(level(i));
        // Bins that share a pixel column are gathered into one vertical line, so narrow peaks
        // survive. Rows 10, 30 and 20 in column 50 give a line from 10 to 31, and the link to the
        // next column starts at 20, the row of the latest bin.
        if (x == column) {
            lowest = std::min(lowest, yi);
            highest = std::max(highest, yi);
            y = yi;
            continue;
        }
        if (highest != lowest)
            lines.push_back({column, lowest, column, highest + 1});
        lines.push_back({column, y, x, yi});
        column = x;
        y = lowest = highest = yi;
    }
    return lines;
}

std::vector<IntSegment> FrequencyGraphModel::PointCurve(int count, const std::function<double(int)>& frequency,
                                                        const std::function<double(int)>& level) const {
    std::vector<IntSegment> lines;
    for (int i = 1; i < count; ++i)
        lines.push_back({FrequencyToX(frequency(i - 1)), LevelToY(level(i - 1)), FrequencyToX(frequency(i)),
                         LevelToY(level(i))});
    return lines;
}

std::vector<IntSegment> FrequencyGraphModel::LimitedCurve(int count, const std::function<double(int)>& frequency,
                                                          const std::function<double(int)>& level) const {
    std::vector<IntSegment> lines;
    const float low = LowFrequency();
    const float high = HighFrequency();
    int px = 0;
    int py = 0;
    for (int i = 0; i < count; ++i) {
        const double f = frequency(i);
        const int x = FrequencyToX(f);
        const int y = LevelToY(level(i));
        // Keeps the segment that crosses into the axis from the left, and the one that leaves it
        // on the right before the loop ends. On an axis from 20 to 20000, points at 12, 16, 25,
        // 20000, 25000 and 31500 are joined from 16 to 25000. The frequencies must ascend for
        // this.
        if (i > 0 && f >= low)
            lines.push_back({px, py, x, y});
        px = x;
        py = y;
        if (f > high)
            break;
    }
    return lines;
}

void FrequencyGraphModel::BandBars(int count, const std::function<double(int)>& centre,
                                   const std::function<double(int)>& level, int bandsPerOctave,
                                   GraphStroke* stroke) const {
    const int bottom = layout_.plot.bottom - 1;
    // Half a band as a frequency ratio: 3 bands per octave give about 1.122, so a band centred on
    // 1000 runs from about 891 to 1122.
    const double half = std::pow(2.0, 0.5 / bandsPerOctave);
    for (int i = 0; i < count; ++i) {
        const double fc = centre(i);
        const int y = LevelToY(level(i));
        const int x0 = FrequencyToX(fc * std::pow(2.0, -0.5 / bandsPerOctave));
        const int x1 = FrequencyToX(fc * half);
        // Held to one pixel each way, so that a very narrow band or a level below the plot still
        // gives a rectangle.
        stroke->outlines.push_back({x0, y, x0 + std::max(1, x1 - x0), y + std::max(1, bottom - y)});
        stroke->lines.push_back({x0, y + 1, x1, y + 1});
    }
}

std::vector<IntSegment> FrequencyGraphModel::BandStaircase(int count, const std::function<double(int)>& centre,
                                                           const std::function<double(int)>& level,
                                                           int bandsPerOctave) const {
    std::vector<IntSegment> lines;
    const double half = std::pow(2.0, 0.5 / bandsPerOctave);
    int previousY = 0;
    for (int i = 0; i < count; ++i) {
        const int x0 = FrequencyToX(centre(i) / half);
        const int x1 = FrequencyToX(centre(i) * half);
        const int y = LevelToY(level(i));
        // The riser joins the previous band's level to this one at the band's left edge; the first
        // band has nothing to join.
        if (i > 0)
            lines.push_back({x0, previousY, x0, y});
        lines.push_back({x0, y, x1, y});
        previousY = y;
    }
    return lines;
}

std::vector<int> FrequencyGraphModel::LegendRowTops(int entries, int rowHeight) const {
    std::vector<int> tops;
    int y = layout_.plot.bottom - 1 - rowHeight;
    // Rows stack upwards from the plot's bottom, and those that would come too near the client's
    // top are dropped, so the result may hold fewer than `entries`.
    for (int i = 0; i < entries && y >= layout_.client.top + 2 * rowHeight; ++i, y -= rowHeight)
        tops.push_back(y);
    return tops;
}

bool FrequencyGraphModel::SideCaptionFits(const std::vector<int>& legendRowTops) const {
    // The rows run from the bottom up, so the last is the highest. With a textCy of 14 the caption
    // needs 80 pixels between the plot's top and that row.
    const int legendTop = legendRowTops.empty() ? layout_.plot.bottom - 1 : legendRowTops.back();
    return legendTop - layout_.plot.top >= 5 * (layout_.textCy + 2);
}
