// fr/DftFrView.h — the DFT frequency-response graph: draws a DftFrGraphModel, one stroke a
// pixel column, with the phase band's labels at the right and a frame around the plot.
#pragma once

#include "fr/DftFrGraphModel.h"
#include "fr/GatedFrView.h"

// The graph's control id in its dialog and the command its right button asks for.
inline constexpr int IDC_DFT_GRAPH = 1075;
inline constexpr int ID_DFT_SETUP = 37555;

class CDftFrView : private GatedModelHolder<DftFrGraphModel>, public CGatedFrView {
public:
    // With the pens of "FrDFTThickLine" and "FrDFTThickGrid".
    CDftFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings);

    DftFrGraphModel& Dft() { return model; }
    const DftFrGraphModel& Dft() const { return model; }

protected:
    std::vector<GraphStroke> Strokes() const override { return model.Strokes(); }
    void DrawGraph(wxDC& dc) override;
    void DrawCurve(wxDC& dc) override;
    std::vector<AxisTick> RightLabels() const override { return model.PhaseBandTicks(); }
    bool NameInPlot() const override;
};
