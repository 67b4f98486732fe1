// fr/FrCompGraph.h — the compensation curve's graph: a member of the graph-window family that
// draws a FrCompGraphModel and moves its cursor with the arrow keys and the mouse.
#pragma once

#include "fr/FrCompGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

class CFrCompData;

// Built before the window, which draws it.
struct FrCompGraphModelHolder {
    FrCompGraphModel compModel;
};

class CFrCompGraph : private FrCompGraphModelHolder, public CFrequencyGraphWindow {
public:
    CFrCompGraph(wxWindow* parent, wxWindowID id);

    FrCompGraphModel& Model() { return compModel; }
    const FrCompGraphModel& Model() const { return compModel; }

    // Binds the curve (not owned), takes the colour set and paints at once.
    void SetCurve(CFrCompData* curve);
    void SetSpanDb(float span);
    void SetShowInterpolated(bool on);

    std::string DocumentTitle() const override;

protected:
    void DrawGraph(wxDC& dc) override;
    void ComputeMargins(wxDC& dc) override;
    void DrawCursorAndMarker(wxDC& dc) override;
    std::vector<GraphStroke> Strokes() const override;
    // "File: " and the curve's file name under the graph, the date above the plot's top
    // right corner, then the title.
    void DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                     int lineHeight) override;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    bool painting_ = false;
};
