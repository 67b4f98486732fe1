// fr/DftFrView.h — the DFT frequency-response graph: draws a DftFrGraphModel on the
// graph-window family's level-over-frequency member and takes its keys, mouse and wheel.
#pragma once

#include "fr/DftFrGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

// Holds the model so that it exists before the window that draws it.
struct DftFrModelHolder {
    explicit DftFrModelHolder(FrViewSettings* settings) : dftModel(settings) {}
    DftFrGraphModel dftModel;
};

// The graph's control id in its dialog and the command its right button asks for.
inline constexpr int IDC_DFT_GRAPH = 1075;
inline constexpr int ID_DFT_SETUP = 37555;

class CDftFrView : private DftFrModelHolder, public CFrequencyGraphWindow {
public:
    CDftFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings);

    DftFrGraphModel& Dft() { return dftModel; }
    const DftFrGraphModel& Dft() const { return dftModel; }

    // The pens from the window's colour set with "FrDFTThickLine" and "FrDFTThickGrid".
    void RefreshPens();

    std::string DocumentTitle() const override { return dftModel.DocumentTitle; }

protected:
    std::vector<GraphStroke> Strokes() const override { return dftModel.Strokes(); }
    void DrawGraph(wxDC& dc) override;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    bool dragging_ = false;
};
