// ui/FrequencyGraphModel.h — what a level-over-frequency graph shows, in numbers: its
// layout, the frequency axis (linear or logarithmic) and level axis with their grids and
// labels, and the shapes of spectrum curves (bins, points, band bars, band staircases) and
// of the legend, all in client pixels (no wx).
#pragma once

#include "core/GraphColors.h"
#include "ui/GraphModel.h"

#include <functional>
#include <string>
#include <vector>

enum class FrequencyScale { Linear, Logarithmic };

// The grid of a level axis (dB) from its top and range: the step, the number of
// divisions, the label format ("%6.1f" below 2 decimals, else "%6.2f") and the first line,
// which is the bottom when the divisions fill the range exactly (within a hundredth of a
// step), else the first multiple of the step above the bottom.
struct LevelGrid {
    float step = 1;
    int divisions = 0;
    int decimals = 0;
    float start = 0;
    const char* format = "%6.1f";
};
LevelGrid MakeLevelGrid(float top, float range);

// A straight line between two client pixels.
struct IntSegment {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool operator==(const IntSegment&) const = default;
};

// Which of the graph's pens draws a stroke.
struct GraphPenRef {
    enum Kind { Plot1, Plot2, Plot3, Target, Overlay };
    Kind kind = Plot1;
    int overlayIndex = 0; // for Overlay
    bool operator==(const GraphPenRef&) const = default;
};

// One curve in one pen: lines, and outlined rectangles (band bars) drawn with no fill.
struct GraphStroke {
    GraphPenRef pen;
    std::vector<IntSegment> lines;
    std::vector<IntRect> outlines;
};

// A row of the legend: a colour square and a text.
struct LegendEntry {
    std::string text;
    ColorRef colour = 0;
};

class FrequencyGraphModel : public GraphModel {
public:
    // The frequencies shown (low < high; on the logarithmic scale low > 0) and the level
    // axis: Top() dB at the plot's top edge, Top() - Range() at its bottom edge. A graph
    // answers them from its own state, so that they have one owner. Floats, as the settings
    // records hold them, so that the axis arithmetic rounds as theirs.
    virtual float LowFrequency() const = 0;
    virtual float HighFrequency() const = 0;
    virtual FrequencyScale Scale() const = 0;
    virtual float Top() const = 0;
    virtual float Range() const = 0;

    // With cx, cy the extent of "01234567": the plot is the client less cx at the left and
    // right, 2 cy + 3 cy / 4 at the top and 3 cy + 3 cy / 4 at the bottom (at least 1 x 1).
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    // The width of a seven-digit label: on the linear scale every second grid line is
    // labelled when ten such labels do not fit the plot.
    void SetLabelWidth(int pixels) { labelWidth_ = pixels; }
    // The frequency range stays what it is at any image size.
    void FitZoomToPlot(int, int) override {}

    // Mapping, in client pixels: frequency to x (rounded), x to frequency, and level to y
    // (rounded, held within 2 pixels outside the plot so that clipped lines keep their slope
    // at the edge).
    int FrequencyToX(double frequency) const;
    double XToFrequency(int x) const;
    int LevelToY(double level) const;

    // Grid lines with their labels. Level lines run from the bottom grid line up to the
    // top; frequency lines are decades and their 2 .. 9 multiples (sub-grid, labelled at 2
    // and 5 when UseDecadeMidLabels allows it) on the logarithmic scale, and steps of a
    // tenth of the span rounded up within its decade on the linear scale. An unlabelled
    // line has an empty label.
    std::vector<AxisTick> YAxisTicks() const override;
    std::vector<AxisTick> XAxisTicks() const override;
    LevelGrid Grid() const { return MakeLevelGrid(Top(), Range()); }

    // The sub-grid of the level axis: y of the lines that divide each step of `step` from
    // the grid line at `first` into `parts`, between the grid lines and in the part of a
    // step below the first line, strictly inside the plot; none for fewer than 2 parts.
    std::vector<int> LevelSubGridLines(float first, float step, int parts) const;
    // The parts of a magnitude step that starts at `first`, from its height in pixels.
    int MagnitudeSubDivisions(float first, float step) const;
    // The graph's level sub-grid, drawn while "GraphVertSubGrid" is set; empty for a graph
    // without one.
    virtual std::vector<int> LevelSubGrid() const { return {}; }
    // Whether the graph draws the tick marks of "GraphTickMarks".
    virtual bool HasTickMarks() const { return false; }
    // The tick marks: from the plot's left edge inwards, 1/100 of its width, at each level
    // sub-grid line; from its bottom upwards, 1/40 of its height, at each sub-grid line of
    // the frequency axis (the 2 .. 9 multiples of a decade).
    std::vector<IntSegment> TickMarks() const;

    // Captions around the plot: the title centred in the top margin, the level caption at
    // the left above the plot, a corner text at the right above it, and the unit of the
    // frequency axis at the right under the labels. A graph overrides those it shows.
    std::string TitleText() const override { return Title; }
    virtual std::string LevelCaption() const { return {}; }
    virtual std::string CornerText() const { return {}; }
    std::string XUnitText() const override { return "F(Hz)"; }
    // The read-out texts written one after the other along the bottom of the window.
    virtual std::vector<std::string> ReadoutTexts() const { return {}; }
    // The cursor as a frequency (clamped into the range shown), or none.
    virtual bool CursorFrequency(double* /*frequency*/) const { return false; }
    // x of the cursor line; false without a cursor.
    bool CursorLineX(int* x) const;

    // The curve through FFT bins first .. last (bin i at i * df) with one vertical stroke a
    // pixel column: a line to the first bin of a column, then a stroke from the lowest to
    // the highest level of the bins that fall on the same column.
    std::vector<IntSegment> BinCurve(int first, int last, double df, const std::function<double(int)>& level) const;
    // A polyline through count points.
    std::vector<IntSegment> PointCurve(int count, const std::function<double(int)>& frequency,
                                       const std::function<double(int)>& level) const;
    // The polyline of a fixed curve: no line into a point below the low limit, and the
    // curve ends after its first point above the high limit.
    std::vector<IntSegment> LimitedCurve(int count, const std::function<double(int)>& frequency,
                                         const std::function<double(int)>& level) const;
    // Bands of `bandsPerOctave` around their centre frequencies as bars from the bottom of
    // the plot up to their levels, each with its top edge doubled one pixel below.
    void BandBars(int count, const std::function<double(int)>& centre, const std::function<double(int)>& level,
                  int bandsPerOctave, GraphStroke* stroke) const;
    // A staircase: each band flat across its width, then up or down to the next band.
    std::vector<IntSegment> BandStaircase(int count, const std::function<double(int)>& centre,
                                          const std::function<double(int)>& level, int bandsPerOctave) const;

    // The legend in the right margin, from the plot's bottom upwards: the top of each row
    // that fits (a row must start at least two rows below the window's top).
    std::vector<int> LegendRowTops(int entries, int rowHeight) const;
    int LegendX() const { return layout_.plot.right + 3; }
    // The vertical program name needs five text rows free above the legend's top row (or
    // above the plot's bottom without a legend).
    bool SideCaptionFits(const std::vector<int>& legendRowTops) const;

    std::string Title;

protected:
    int labelWidth_ = 0;
};
