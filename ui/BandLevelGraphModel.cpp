// ui/BandLevelGraphModel.cpp — bands, staircases, cursor and level axis of the meters' graphs.
#include "ui/BandLevelGraphModel.h"

#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Turns band levels into axis limits, ticks, a cursor and staircases. Fit, StepTop and StepRange
// compute a new top and range and store them through SetLevelAxis, which writes to the bound
// floats or the model's own pair. Fit and Strokes read the levels through the series pointers at
// each call, so those arrays must stay alive and hold a value for each band. The cursor is a band
// index, kept valid when the bands change.
constexpr float kMaxTop = 200;

// The grid step of a level range.
float StepOf(float range) {
    int decimals = 0, divisions = 0;
    return GetAxisDivision(range, &decimals, &divisions);
}

}  // namespace

void BandLevelGraphModel::SetBands(std::vector<double> centres, int bandsPerOctave, float lowHz, float highHz) {
    centres_ = std::move(centres);
    bandsPerOctave_ = bandsPerOctave;
    low_ = lowHz;
    high_ = highHz;
    // Clamps the cursor again, as the new set may be shorter: band 30 becomes 9 when only ten
    // bands remain.
    SetCursorBand(cursorBand_);
}

// Only the pointers change; the current top and range are not carried over to the new place. A
// null goes back to the model's own float. Bound floats must outlive their use here.
void BandLevelGraphModel::BindLevelAxis(float* top, float* range) {
    top_ = top ? top : &ownTop_;
    range_ = range ? range : &ownRange_;
}

void BandLevelGraphModel::SetLevelAxis(float top, float range) {
    *top_ = top;
    *range_ = range;
}

void BandLevelGraphModel::Fit() {
    double largest = -1e300, smallest = 1e300;
    for (const Series& s : series_)
        if (s.levels && s.valid && *s.valid)
            for (int b = 0; b < BandCount(); ++b) {
                largest = std::max(largest, s.levels[b]);
                smallest = std::min(smallest, s.levels[b]);
            }
    if (largest < smallest) {
        largest = 100;
        smallest = 0;
    }
    const double spread = std::max(largest - smallest, fitMinimumSpread_);
    float range = 200;
    // Strictly greater, so the range exceeds the spread: levels from 57 to 62 have a spread of 5,
    // raised to the default minimum of 10, which gives range 20. A spread of 200 or more keeps
    // 200.
    for (float r : kBandGraphRanges)
        if (r > spread) {
            range = r;
            break;
        }
    const float top = std::min(RoundUpToStep(float(largest), StepOf(range)), kMaxTop);
    SetLevelAxis(top, range);
}

void BandLevelGraphModel::StepTop(int delta) {
    const float range = Range();
    // A tenth of the range, which need not be the grid step from StepOf: for range 60 it is 6, and
    // a top of 80 goes to 86, then rounds up to 90.
    const float step = range / 10;
    float top = delta > 0 ? Top() + step : Top() - step;
    top = std::clamp(top, 0.0f, kMaxTop);
    SetLevelAxis(RoundUpToStep(top, step), range);
}

void BandLevelGraphModel::StepRange(int delta) {
    const float current = Range();
    float range;
    if (delta > 0) {
        range = 1;
        for (float r : kBandGraphRanges)
            if (r < current)
                range = r;
    } else {
        range = 200;
        // Scanned from the large end without stopping, so the last match is the smallest range
        // above the current one: 100 gives 120. The loop above mirrors this and gives 90.
        for (auto r = std::rbegin(kBandGraphRanges); r != std::rend(kBandGraphRanges); ++r)
            if (*r > current)
                range = *r;
    }
    SetLevelAxis(std::min(RoundUpToStep(Top(), StepOf(range)), kMaxTop), range);
}

void BandLevelGraphModel::SetCursorBand(int band) {
    cursorBand_ = BandCount() > 0 ? std::clamp(band, 0, BandCount() - 1) : 0;
}

void BandLevelGraphModel::SetCursorFromX(int x) {
    if (centres_.empty())
        return;
    double f = XToFrequency(x);
    f = std::clamp(f, centres_.front(), centres_.back());
    f = std::clamp(f, double(low_), double(high_));
    // The choice is the next centre upwards, not the nearest: with centres 500 and 1000, a click
    // at 600 Hz takes 1000. The last band serves when the axis limits push the frequency above
    // every centre.
    int band = BandCount() - 1;
    for (int b = 0; b < BandCount(); ++b)
        if (centres_[std::size_t(b)] >= f) {
            band = b;
            break;
        }
    SetCursorBand(band);
}

void BandLevelGraphModel::CursorLeft() {
    if (cursorBand_ > 0)
        --cursorBand_;
}

void BandLevelGraphModel::CursorRight() {
    // Without bands the limit is -1, so the cursor stays at 0.
    if (cursorBand_ < BandCount() - 1)
        ++cursorBand_;
}

void BandLevelGraphModel::ComputeMargins(const IntRect& client, int cx, int cy) {
    GraphLayout& g = layout_;
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    // At least one pixel each way, so a tiny window still leaves a plot with a nonzero size. A
    // client 640 wide with cx 40 gives 640 - 40 - 20 = 580.
    const int width = std::max(1, client.Width() - cx - cx / 2);
    const int height = std::max(1, client.Height() - 6 * cy);
    g.plot = {client.left + cx, client.top + 3 * cy, client.left + cx + width, client.top + 3 * cy + height};
    g.left = {client.left, client.top, g.plot.left, client.bottom};
    g.right = {g.plot.right, client.top, client.right, client.bottom};
    g.top = {g.plot.left, client.top, g.plot.right, g.plot.top};
    g.bottom = {g.plot.left, g.plot.bottom, g.plot.right, client.bottom};
    g.readout = g.bottom;
}

std::vector<AxisTick> BandLevelGraphModel::XAxisTicks() const {
    std::vector<AxisTick> ticks;
    // The third-octave series 20 Hz .. 20 kHz: every third one (31.5, 63 .. 16000) is an
    // octave centre with a labelled grid line; the others are sub-grid lines.
    static const double kThirds[] = {20,   25,   31.5, 40,   50,   63,    80,    100,   125,   160,   200,
                                     250,  315,  400,  500,  630,  800,   1000,  1250,  1600,  2000,  2500,
                                     3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    for (int i = 0; i < int(std::size(kThirds)); ++i) {
        const double f = kThirds[i];
        if (f < low_ || f > high_)
            continue;
        AxisTick tick{FrequencyToX(f), f, {}};
        tick.subGrid = (i + 1) % 3 != 0;
        if (!tick.subGrid)
            tick.label = FormatFrequencyLabel(f);
        ticks.push_back(tick);
    }
    return ticks;
}

// Returns false without bands and leaves `*frequency` untouched.
bool BandLevelGraphModel::CursorFrequency(double* frequency) const {
    if (centres_.empty())
        return false;
    *frequency = centres_[std::size_t(cursorBand_)];
    return true;
}

std::vector<GraphStroke> BandLevelGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    for (const Series& s : series_) {
        // The same test as in Fit, so the axis is fitted to exactly the series drawn.
        if (!s.levels || !s.valid || !*s.valid)
            continue;
        GraphStroke stroke;
        stroke.pen = s.pen;
        stroke.lines = BandStaircase(
            BandCount(), [this](int b) { return centres_[std::size_t(b)]; }, [&s](int b) { return s.levels[b]; },
            bandsPerOctave_);
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}
