// fr/FrDistView.h — the graph of the frequency response with distortion: draws an
// FrDistGraphModel on the level-over-frequency member of the graph-window family, with the
// percentage axis, the legend by mode, and its keys, mouse and wheel.
#pragma once

#include "fr/FrDistGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

// Holds the model so that it exists before the window that draws it.
struct FrDistModelHolder {
    explicit FrDistModelHolder(FrViewSettings* settings) : distModel(settings) {}
    FrDistGraphModel distModel;
};

class CFrDistView : private FrDistModelHolder, public CFrequencyGraphWindow {
public:
    // The command a right click asks the parent window for (its setup).
    static constexpr int kSetupCommand = 37555;

    CFrDistView(wxWindow* parent, wxWindowID id, FrViewSettings* settings);

    FrDistGraphModel& Dist() { return distModel; }
    const FrDistGraphModel& Dist() const { return distModel; }

    // The pens from the colour set in use with "FrThickLine" and "FrThickGrid".
    void RefreshPens();

    std::string DocumentTitle() const override { return distModel.DocumentTitle; }
    std::vector<std::string> ExportLines(bool csv) const override { return distModel.ExportLines(csv); }

protected:
    void DrawGraph(wxDC& dc) override;
    void DrawAxes(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;
    std::vector<GraphStroke> Strokes() const override { return distModel.Strokes(); }
    std::vector<LegendEntry> LegendEntries() const override;

private:
    ColorRef LegendColour(int slot) const;
    void DrawPercentLegend(wxDC& dc);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    bool dragging_ = false;
    bool painting_ = false;
};
