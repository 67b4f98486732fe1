// analyser/LiveFrequencyCanvas.h — the window of the live frequency views: a member of the
// graph-window family that draws the view's graph and hands mouse, keys and wheel to the
// view. It replaces the family's sample-record input (zoom, marker, pan), which has no
// meaning on a spectrum.
#pragma once

#include "ui/FrequencyGraphWindow.h"

class CLiveFrequencyView;

class CLiveFrequencyCanvas : public CFrequencyGraphWindow {
public:
    CLiveFrequencyCanvas(wxWindow* parent, CLiveFrequencyView* view, FrequencyGraphModel* graph);

    // Whether a drag that leaves the plot stops moving the cursor (it is clamped otherwise).
    void SetDragStaysInPlot(bool on) { dragStaysInPlot_ = on; }
    // The normal font of the paint in progress, for what a view draws over the graph.
    const wxFont& PaintFont() const { return NormalFont(); }

protected:
    // The view brings its numbers up to date first; a paint that starts inside another is
    // skipped, since preparing may itself ask for one.
    void DrawGraph(wxDC& dc) override;
    std::vector<GraphStroke> Strokes() const override;
    std::vector<LegendEntry> LegendEntries() const override;
    // Copies at a chosen size keep the normal font weight.
    bool BoldCopyFonts(int) const override { return false; }
    // The information row (the view's acquisition text and the date) and the title.
    void DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                     int lineHeight) override;

private:
    void PlaceCursor(int x);
    void OnLeftDown(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnRightDown(wxMouseEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnKeyUp(wxKeyEvent& e);
    void OnWheel(wxMouseEvent& e);

    CLiveFrequencyView* view_;
    bool dragging_ = false;
    bool painting_ = false;
    bool dragStaysInPlot_ = false;
};
