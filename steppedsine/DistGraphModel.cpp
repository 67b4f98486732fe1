// steppedsine/DistGraphModel.cpp — ranges, log-log grid, curves, cursor and read-out of the
// distortion-against-frequency window.
#include "steppedsine/DistGraphModel.h"

#include "steppedsine/TarviData.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvi {

namespace {

// Pens of the program's set: plot 1 .. plot 6 are 0 .. 5, overlay colour i + 1 is 11 + i.
constexpr int kPlotPen = 0;
constexpr int kOverlayPenBase = 11;

// The look of one curve: its index in the pen set and its legend text. The table below is indexed
// by curve number, with the overlay's entries starting at kDistOverlayCurve, so its order must
// follow the curve constants.
struct CurveLook {
    int pen;
    const char* legend;
};
// THD, D2 .. D6+ of the current record, then of the overlay.
constexpr CurveLook kLooks[2 * kDistCurveCount] = {
    {kOverlayPenBase + 7, "THD"}, {kPlotPen + 1, "D2"}, {kPlotPen + 2, "D3"},
    {kPlotPen + 3, "D4"},         {kPlotPen + 4, "D5"}, {kPlotPen + 5, "D6+"},
    {kOverlayPenBase + 0, "THDo"}, {kOverlayPenBase + 1, "D2o"}, {kOverlayPenBase + 2, "D3o"},
    {kOverlayPenBase + 3, "D4o"},  {kOverlayPenBase + 4, "D5o"}, {kOverlayPenBase + 5, "D6o+"},
};

// THD has no count of its own and borrows that of D2. Because THD comes first among the curves,
// curve - 1 gives the harmonic index, starting at D2.
int PointCount(const TarviData& r, int curve) { return curve == kDistThd ? r.nD2 : r.HarmonicCount(curve - 1); }

const float* Percents(const TarviData& r, int curve) {
    switch (curve) {
    case kDistThd: return r.thdPercent;
    case kDistD2: return r.d2Percent;
    case kDistD3: return r.d3Percent;
    case kDistD4: return r.d4Percent;
    case kDistD5: return r.d5Percent;
    default: return r.d6plusPercent;
    }
}

// The number of distortion points, bounded by the array size. Cursor moves and range fits treat
// zero as a record without distortion data.
int Distortion(const TarviData& r) { return std::clamp(r.nD2, 0, kTarviArraySize); }

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The multiples 2 .. 9 of a decade drawn: all, or only the even ones when the step from 9 to
// 10 of the first decade is too small to see.
std::vector<int> Multiples(double pixelsPerDecade, int minGap) {
    // The distance from 9 to 10 is the narrowest in a decade, about 0.046 of its width. At 100
    // pixels per decade that is 4.6 pixels, so a minimum gap of 5 leaves only the even multiples.
    const double gap = pixelsPerDecade * (1 - std::log10(9.0));
    if (gap < minGap)
        return {2, 4, 6, 8};
    return {2, 3, 4, 5, 6, 7, 8, 9};
}

}  // namespace

// Compares floats exactly, so the value must be one taken from the table. A value that is not
// found gives 0, the same answer as a match on the first entry.
int RangeIndex(const float* table, int size, float value) {
    for (int i = 0; i < size; ++i)
        if (table[i] == value)
            return i;
    return 0;
}

bool FitFrequencyRange(const TarviData& record, float* low, float* high) {
    const int n = std::min(Distortion(record), record.count);
    if (n <= 0)
        return false;
    // The first and last points serve as the lowest and highest frequency, which needs a record
    // sorted upward.
    const float a = record.frequency[0];
    const float b = record.frequency[n - 1];
    *high = 30000;
    // Takes the first table entry below 50000 that reaches the last frequency; if there is none,
    // the 30000 set above stands.
    for (float f : kDistHighFrequencies)
        if (f < 50000 && f >= b) {
            *high = f;
            break;
        }
    *low = 5;
    // There is no break here on purpose of the search: the last entry not above the first
    // frequency wins, and 5 remains if none qualifies.
    for (float f : kDistLowFrequencies)
        if (f <= a)
            *low = f;
    return true;
}

// Picks the smallest top of 1, 10 or 100 % that holds the record's maximum: 3 % gives 10, and
// anything over 100 % still gets 100. The bottom is the first table entry not above the minimum,
// so a close fit relies on that table running from large to small.
bool FitDistortionRange(const TarviData& record, float* top, float* bottom) {
    if (Distortion(record) <= 0)
        return false;
    *top = 100;
    for (float t : {1.0f, 10.0f, 100.0f})
        if (t >= record.maxPercent) {
            *top = t;
            break;
        }
    *bottom = 0.00001f;
    for (float b : kDistBottomValues)
        if (b <= record.minPercent) {
            *bottom = b;
            break;
        }
    return true;
}

void MoveDistCursorLeft(TarviData& record, int n) {
    if (Distortion(record) == 0)
        return;
    record.cursor = std::max(record.cursor - n, 0);
}

void MoveDistCursorRight(TarviData& record, int n) {
    const int points = Distortion(record);
    if (points == 0)
        return;
    // Large steps stop at the last point: from index 8 of ten points, a step of 5 lands on 9.
    record.cursor = std::min(record.cursor + n, points - 1);
}

// Places the cursor on the first point at or above f, not on the nearest one. With points at 20,
// 100 and 1000 Hz, 150 Hz selects 1000 Hz and 10 Hz selects the first point; 2000 Hz returns -1
// and leaves the cursor where it was.
int SetDistCursorAtFrequency(TarviData& record, float f) {
    const int points = std::min(Distortion(record), std::max(record.count, 0));
    if (points == 0)
        return -1;
    if (f < record.frequency[0])
        return record.cursor = 0;
    for (int i = 0; i < points; ++i)
        if (record.frequency[i] >= f)
            return record.cursor = i;
    return -1;
}

std::string DistFrequencyLabel(double hz) {
    // The switch lies at 999.5 because from there the rounded number would read 1000. Kilohertz
    // are rounded to whole numbers, which suits the grid's multiples of 1, 2 and 5: 20000 gives
    // 20k.
    if (hz >= 999.5)
        return Format("%.0fk", std::round(hz / 1000));
    return Format("%.0f", std::round(hz));
}

std::string DistPercentLabel(double percent) {
    // Each limit lies just under a power of ten, so a grid value that pow returns slightly low
    // keeps its short form: 0.01 is above 0.0099 and prints as 0.01 rather than 0.010.
    const char* format = percent >= 0.099       ? "%.1f"
                         : percent >= 0.0099    ? "%.2f"
                         : percent >= 0.00099   ? "%.3f"
                         : percent >= 0.000099  ? "%.4f"
                         : percent >= 9.9e-6    ? "%.5f"
                         : percent >= 9.9e-7    ? "%.6f"
                                                : "%f";
    return Format(format, percent);
}

DistGraphModel::DistGraphModel() = default;

// Null while no document is attached. The pointer is writable although the method is const, and
// the cursor methods use it to change the document's own record.
TarviData* DistGraphModel::Current() const { return doc_ ? &doc_->m_current : nullptr; }

// Only the first checked overlay is drawn. The index is checked against the list at both ends, so
// a negative result simply means no overlay.
const TarviData* DistGraphModel::Overlay() const {
    if (!doc_)
        return nullptr;
    const int i = doc_->FindFirstCheckedOverlay();
    if (i < 0 || i >= static_cast<int>(doc_->m_overlays.size()))
        return nullptr;
    return &doc_->m_overlays[i];
}

// The limits are used in logarithms and as divisors after taking their difference, so both ranges
// need positive, differing ends. Overlay curves are hidden after every load.
void DistGraphModel::LoadFrom(const DistGraphSettings& s) {
    top_ = s.DistGraphHiDist;
    bottom_ = s.DistGraphLoDist;
    low_ = s.DistGraphFrLow;
    high_ = s.DistGraphFrHigh;
    for (int i = 0; i < kDistCurveCount; ++i) {
        show_[i] = s.show[i] != 0;
        show_[kDistOverlayCurve + i] = false;
    }
}

// Lays out the plot and its four margins in units of cx and cy. The pixel conversions and grids
// read this layout, so it has to be computed before them. Multiplying before dividing keeps the
// fraction: cy of 15 gives a top margin of 52 pixels, where 7 / 2 taken first would give 45.
void DistGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphLayout& g = layout_;
    g.client = client;
    g.plot = {client.left + cx, client.top + cy * 7 / 2, client.right - cx * 5 / 6, client.bottom - cy * 7 / 2};
    g.left = {client.left, client.top, g.plot.left, client.bottom};
    g.right = {g.plot.right, client.top, client.right, client.bottom};
    g.top = {g.plot.left, client.top, g.plot.right, g.plot.top};
    g.bottom = {g.plot.left, g.plot.bottom, g.plot.right, client.bottom};
    g.readout = g.bottom;
}

// Maps the logarithm of the frequency linearly onto the plot width, rounded to the nearest pixel.
// For a range of 10 to 10000 Hz on a plot starting at 50 and 300 wide, 100 Hz is one third along,
// at pixel 150.
int DistGraphModel::XPixel(double hz) const {
    const IntRect& p = layout_.plot;
    const double lo = std::log10(low_), hi = std::log10(high_);
    return static_cast<int>(std::floor(p.left + (std::log10(hz) - lo) / (hi - lo) * p.Width() + 0.5));
}

int DistGraphModel::YPixel(double percent) const {
    const IntRect& p = layout_.plot;
    const double lo = std::log10(bottom_), hi = std::log10(top_);
    // Subtracts from the bottom edge because pixel rows count downward, so larger percentages lie
    // higher.
    return static_cast<int>(std::floor(p.bottom - (std::log10(percent) - lo) / (hi - lo) * p.Height() + 0.5));
}

std::vector<DistTick> DistGraphModel::FrequencyGrid(int) const {
    std::vector<DistTick> ticks;
    // The small tolerance keeps a limit that is itself a power of ten from being rounded up past
    // its own line. A range of 20 to 20000 Hz gives lines at 100, 1000 and 10000.
    for (double d = std::pow(10.0, std::ceil(std::log10(low_) - 1e-9)); d <= high_ * (1 + 1e-9); d *= 10)
        ticks.push_back({XPixel(d), DistFrequencyLabel(d)});
    return ticks;
}

std::vector<DistTick> DistGraphModel::FrequencySubGrid(int minGap) const {
    const double perDecade = layout_.plot.Width() / std::log10(high_ / low_);
    const std::vector<int> multiples = Multiples(perDecade, minGap);
    const bool thinned = multiples.size() == 4;
    std::vector<DistTick> ticks;
    // Starts at the decade below the low limit so that a partly shown decade gets its lines too:
    // from 20 Hz, d begins at 10 and yields 20 to 90.
    for (double d = std::pow(10.0, std::floor(std::log10(low_))); d < high_; d *= 10)
        for (int m : multiples) {
            const double f = m * d;
            if (f < low_ * (1 - 1e-9) || f > high_ * (1 + 1e-9))
                continue;
            // Text goes to the multiples 2 and 5 when all are drawn and to 2 alone in the thinned
            // set; the other lines carry an empty string.
            const bool labelled = m == 2 || (m == 5 && !thinned);
            ticks.push_back({XPixel(f), labelled ? DistFrequencyLabel(f) : std::string()});
        }
    return ticks;
}

std::vector<DistTick> DistGraphModel::PercentGrid() const {
    std::vector<DistTick> ticks;
    // The tolerances keep the top and bottom limits as grid lines when their logarithms come out
    // slightly off a whole number.
    const int first = static_cast<int>(std::ceil(std::log10(bottom_) - 1e-6));
    const int last = static_cast<int>(std::floor(std::log10(top_) + 1e-6));
    for (int e = first; e <= last; ++e) {
        const double v = std::pow(10.0, e);
        ticks.push_back({YPixel(v), DistPercentLabel(v)});
    }
    return ticks;
}

std::vector<DistTick> DistGraphModel::PercentSubGrid(int minGap) const {
    const double perDecade = layout_.plot.Height() / std::log10(top_ / bottom_);
    std::vector<DistTick> ticks;
    const int first = static_cast<int>(std::floor(std::log10(bottom_) + 1e-6));
    for (int e = first; std::pow(10.0, e) < top_ * (1 - 1e-6); ++e)
        for (int m : Multiples(perDecade, minGap)) {
            const double v = m * std::pow(10.0, e);
            // Lines on the plot's edges are left out, unlike in the frequency sub-grid, which
            // admits its limits. From 0.001 to 10 % the exponents run from -3 to 0, giving 32
            // unlabelled lines when nothing is thinned.
            if (v > bottom_ * (1 + 1e-6) && v < top_ * (1 - 1e-6))
                ticks.push_back({YPixel(v), {}});
        }
    return ticks;
}

std::vector<DistStroke> DistGraphModel::Strokes() const {
    std::vector<DistStroke> strokes;
    // The offset first selects the flags and looks of either the current record or the overlay,
    // while c still selects the data within the record.
    auto add = [&](const TarviData& r, int first) {
        for (int c = 0; c < kDistCurveCount; ++c) {
            // A curve may be shorter than the record or claim more than the arrays hold, so the
            // smallest of the three counts applies.
            const int n = std::min({PointCount(r, c), r.count, kTarviArraySize});
            if (!show_[first + c] || n <= 0)
                continue;
            DistStroke s{first + c, kLooks[first + c].pen, kLooks[first + c].legend, {}};
            const float* values = Percents(r, c);
            for (int i = 0; i < n; ++i) {
                // Log axes have no place for zero; such points are left out of the line.
                if (r.frequency[i] > 0 && values[i] > 0)
                    s.points.push_back({XPixel(r.frequency[i]), YPixel(values[i])});
            }
            // Added even if every point was left out as unplottable, so the curve still gets its
            // legend row.
            strokes.push_back(std::move(s));
        }
    };
    // The overlay's strokes go in first, so drawing the list in order puts the current record on
    // top.
    if (const TarviData* overlay = Overlay(); overlay && overlay->nD2 != 0)
        add(*overlay, kDistOverlayCurve);
    if (const TarviData* current = Current(); current && current->count > 0 && current->nD2 != 0)
        add(*current, 0);
    return strokes;
}

std::vector<DistStroke> DistGraphModel::LegendRows() const {
    // Built from the strokes themselves, so hidden or empty curves get no row. The rows carry pen
    // and text but no points.
    std::vector<DistStroke> drawn = Strokes();
    std::vector<DistStroke> rows;
    // D2 .. D6+ before THD, the current record's rows before the overlay's.
    for (int first : {0, kDistOverlayCurve})
        for (int c : {kDistD2, kDistD3, kDistD4, kDistD5, kDistD6plus, kDistThd})
            for (const DistStroke& s : drawn)
                if (s.curve == first + c)
                    rows.push_back({s.curve, s.pen, s.legend, {}});
    return rows;
}

bool DistGraphModel::CursorX(int* x) const {
    const TarviData* r = Current();
    if (!r || r->count <= 0 || r->nD2 <= 0)
        return false;
    // A stored cursor may lie outside the points; it is bounded for the drawing only and the
    // record is not changed. Both counts are above zero here, so the upper bound is valid.
    const int i = std::clamp(r->cursor, 0, std::min(r->nD2, r->count) - 1);
    *x = XPixel(r->frequency[i]);
    return true;
}

bool DistGraphModel::Readout(std::string* frequency, std::string* line1, std::string* line2) const {
    const TarviData* r = Current();
    if (!r || r->count <= 0 || r->nD2 <= 0)
        return false;
    // Bounded by the record's count alone, since each value below is checked against the length of
    // its own curve. The frequency can thus be shown where a harmonic has no value.
    const int i = std::clamp(r->cursor, 0, r->count - 1);
    *frequency = Format("f:%.2fHz  ", r->frequency[i]);
    line1->clear();
    line2->clear();
    auto value = [&](std::string* line, int curve, const char* format) {
        if (show_[curve] && i < PointCount(*r, curve))
            *line += Format(format, Percents(*r, curve)[i]);
    };
    value(line1, kDistThd, "THD:%.5f  ");
    value(line1, kDistD2, "D2:%.5f  ");
    value(line1, kDistD3, "D3:%.5f");
    value(line2, kDistD4, "D4:%.5f  ");
    value(line2, kDistD5, "D5:%.5f  ");
    value(line2, kDistD6plus, "D6+:%.5f");
    // One percent sign closes each line that has any value; a line whose curves are all hidden
    // stays empty.
    for (std::string* line : {line1, line2})
        if (!line->empty())
            *line += " %";
    return true;
}

bool DistGraphModel::ArrowKey(int direction) {
    TarviData* r = Current();
    if (!r)
        return false;
    if (direction < 0)
        MoveDistCursorLeft(*r, keyStep_);
    else
        MoveDistCursorRight(*r, keyStep_);
    // The step grows with each key handled, in either direction, so repeated presses speed up:
    // starting from a step of 1, three presses to the right cover 1 + 2 + 3 = 6 points.
    ++keyStep_;
    return true;
}

bool DistGraphModel::CursorAtPixel(int x) {
    TarviData* r = Current();
    const IntRect& p = layout_.plot;
    if (!r || p.Width() <= 0)
        return false;
    const double lo = std::log10(low_), hi = std::log10(high_);
    // The inverse of XPixel: with a range of 10 to 10000 Hz on a plot starting at 50 and 300 wide,
    // pixel 150 gives 100 Hz. A pixel beyond the last point's frequency makes the result false and
    // the cursor stays.
    const double f = std::pow(10.0, lo + (x - p.left) * (hi - lo) / p.Width());
    return SetDistCursorAtFrequency(*r, static_cast<float>(f)) >= 0;
}

}  // namespace tarvi
