// ui/FrequencyGraphWindow.h — the graph-window family's member for level-over-frequency
// graphs: draws a FrequencyGraphModel (captions, level and frequency grids, curves, cursor,
// legend, read-out line) and leaves the input to the graph built on it.
//
// How a frequency graph is built on it:
//   1. Derive the model from FrequencyGraphModel: set the frequency and level ranges, and
//      override the captions, ReadoutTexts and CursorFrequency. Its curves are GraphStroke
//      lists made with BinCurve, PointCurve, LimitedCurve, BandBars and BandStaircase.
//   2. Derive the window from CFrequencyGraphWindow and override Strokes and LegendEntries
//      (and the copy's caption, DrawCaption, when it has one of its own). DrawGraph fills
//      the margins and the plot, then draws the captions and grids (with the level
//      sub-grid of LevelSubGrid while "GraphVertSubGrid" is set, and the tick marks of a
//      model with HasTickMarks while "GraphTickMarks" is set), the strokes and the
//      cursor clipped to the plot, the cursor read-out, the legend with the side caption,
//      and the read-out line.
#pragma once

#include "ui/FrequencyGraphModel.h"
#include "ui/GraphWindow.h"

#include <vector>

class CFrequencyGraphWindow : public CGraphWindow {
public:
    CFrequencyGraphWindow(wxWindow* parent, wxWindowID id, FrequencyGraphModel* model);

    FrequencyGraphModel& Frequency() { return *frequency_; }
    const FrequencyGraphModel& Frequency() const { return *frequency_; }

    // The pen a stroke names.
    const wxPen& PenOf(const GraphPenRef& pen) const;

protected:
    // The curves, in drawing order, and the legend rows from the bottom up; computed at
    // each paint.
    virtual std::vector<GraphStroke> Strokes() const { return {}; }
    virtual std::vector<LegendEntry> LegendEntries() const { return {}; }

    void DrawGraph(wxDC& dc) override;
    void ComputeMargins(wxDC& dc) override;
    void DrawAxes(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;
    void DrawCursorAndMarker(wxDC& dc) override;
    // The legend rows that fit; gives their tops.
    std::vector<int> DrawLegend(wxDC& dc);
    void DrawReadoutLine(wxDC& dc);

private:
    FrequencyGraphModel* frequency_;
};
