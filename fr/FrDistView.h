// fr/FrDistView.h — the graph of the frequency response with distortion: draws an
// FrDistGraphModel on the level-over-frequency member of the graph-window family, with the
// percentage axis, the legend by mode, and its keys, mouse and wheel.
#pragma once

#include "fr/FrDistGraphModel.h"
#include "fr/GatedFrView.h"

class CFrDistView : private GatedModelHolder<FrDistGraphModel>, public CGatedFrView {
public:
    // The command a right click asks the parent window for (its setup).
    static constexpr int kSetupCommand = 37555;

    // With the pens of "FrThickLine" and "FrThickGrid".
    CFrDistView(wxWindow* parent, wxWindowID id, FrViewSettings* settings);

    FrDistGraphModel& Dist() { return model; }
    const FrDistGraphModel& Dist() const { return model; }

    std::vector<std::string> ExportLines(bool csv) const override { return model.ExportLines(csv); }

protected:
    void DrawGraph(wxDC& dc) override;
    void DrawAxes(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;
    std::vector<GraphStroke> Strokes() const override { return model.Strokes(); }
    std::vector<LegendEntry> LegendEntries() const override;

private:
    ColorRef LegendColour(int slot) const;
    void DrawPercentLegend(wxDC& dc);

    bool painting_ = false;
};
