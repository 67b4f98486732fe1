// audio/MultitoneFilterDlgModel.cpp
#include "audio/MultitoneFilterDlgModel.h"

#include "dsp/Multitone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Works out the numbers behind the filter graph without drawing anything. MakeFilterGraphAxes
// turns the curve's end points and a dB range into one set of axes, and the pixel functions map
// through those axes in both directions, so drawing and cursor lookup agree only when both use the
// same axes and plot size. The chosen range index is the one piece of state shared across calls.
std::vector<std::string> FilterRangeItems()
{
    std::vector<std::string> items;
    for (int r = 10; r <= 100; r += 10) items.push_back(std::to_string(r));
    return items;
}

int& FilterRangeIndex()
{
    static int index = 4;
    return index;
}

void FilterGraphYAxis(int r, double* bottom, double* top, int* divisions)
{
    switch (r) {
    case 40:
    // For 80 this gives -60 to 20 dB in 8 steps of 10 dB; for 40 it gives -30 to 10 dB in 8 steps
    // of 5 dB.
    case 80: *bottom = -0.75 * r, *top = r / 4.0, *divisions = 8; return;
    case 50: *bottom = -40, *top = 10, *divisions = 10; return;
    case 60: *bottom = -50, *top = 10, *divisions = 12; return;
    case 70: *bottom = -60, *top = 10, *divisions = 7; return;
    case 90: *bottom = -80, *top = 10, *divisions = 9; return;
    case 100: *bottom = -90, *top = 10, *divisions = 10; return;
    case 110: *bottom = -100, *top = 10, *divisions = 11; return;
    default: *bottom = -0.7 * r, *top = 0.3 * r, *divisions = 10; return;
    }
}

FilterGraphAxes MakeFilterGraphAxes(const CMultitoneFilter& filter, int rangeDb)
{
    FilterGraphAxes a;
    const int n = filter.PointCount();
    a.FLow = n > 0 ? std::max(1.0, static_cast<double>(filter.Frequency(0))) : 1.0;
    const double last = n > 0 ? filter.Frequency(n - 1) : 0.0;
    a.FHigh = last > 50000 ? 100000 : last > 30000 ? 50000 : 30000;
    // A curve that starts above the top frequency still gets an axis that goes upward.
    if (a.FLow >= a.FHigh) a.FLow = a.FHigh / 10;
    FilterGraphYAxis(rangeDb, &a.YBottom, &a.YTop, &a.YDivisions);
    return a;
}

std::vector<FilterGridLine> FilterGraphXLines(double fLow, double fHigh)
{
    std::vector<FilterGridLine> lines;
    if (!(fLow > 0) || !(fHigh > fLow)) return lines;
    // Starts at the power of ten at or below fLow: 20 Hz starts at 10, whose own line is then
    // skipped, so the first line kept is 20.
    for (double decade = std::pow(10.0, std::floor(std::log10(fLow))); decade <= fHigh; decade *= 10) {
        for (int m = 1; m <= 9; ++m) {
            const double f = decade * m;
            // The small tolerance keeps a line that sits exactly on either end despite rounding in
            // the powers of ten.
            if (f < fLow * (1 - 1e-9) || f > fHigh * (1 + 1e-9)) continue;
            FilterGridLine line{f, m == 1, ""};
            if (line.Labelled) {
                char text[32];
                std::snprintf(text, sizeof text, "%5.0f", f);
                line.Label = text;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

std::string FilterGraphYLabel(double dB)
{
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f", dB);
    return text;
}

double FilterGraphX(const FilterGraphAxes& a, double f, int width)
{
    if (!(f > 0)) return 0;
    // Equal ratios take equal widths: on a 30 to 30000 Hz axis, 300 Hz lies a third of the way
    // across. Frequencies below FLow come out negative.
    return width * std::log(f / a.FLow) / std::log(a.FHigh / a.FLow);
}

double FilterGraphY(const FilterGraphAxes& a, double dB, int height)
{
    // Not clamped, so levels outside the axis land outside the plot. From -40 to 10 dB over 200
    // pixels, 0 dB is at 40.
    return height * (a.YTop - dB) / (a.YTop - a.YBottom);
}

double FilterGraphFrequencyAt(const FilterGraphAxes& a, int x, int width)
{
    if (width <= 0) return a.FLow;
    return a.FLow * std::pow(a.FHigh / a.FLow, static_cast<double>(x) / width);
}

std::string FilterCursorText(double f, double dB)
{
    char text[96];
    std::snprintf(text, sizeof text, "Cursor: %7.1f Hz, %.1f dB", f, dB);
    return text;
}

int FilterCursorStep::KeyDown()
{
    step_ = held_ ? step_ + 1 : 1;
    held_ = true;
    return step_;
}
