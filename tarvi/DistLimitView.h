// tarvi/DistLimitView.h — the graph of the distortion-limited level: the current record's
// levels over a logarithmic frequency axis in dB SPL or dBV, its excitation on a dBV scale at
// the right, the visible overlays, and the cursor with its readout. No legend and no program
// mark; a captioned copy carries only the date.
#pragma once

#include "steppedsine/DistLimitGraphModel.h"
#include "tarvi/VoltageStepGraphWindow.h"

#include <string>

class CDistLimitView : public CVoltageStepGraphWindow {
public:
    explicit CDistLimitView(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Axes and line options from the graph settings; repaints.
    void ApplySettings();
    void AddOverlay();
    bool ReplaceOverlay(int index);

    const std::string& LevelTitle() const { return levelTitle_; }
    // What the last paint showed (for tests): the sub-grid labels and the plot.
    VoltageStepPlot Plot() const { return BuildPlot(); }

protected:
    VoltageStepPlot BuildPlot() const override;
    bool CursorAtWorldX(double worldX) override;
    bool MoveCursor(int direction) override;
    void OpenSetup() override;
    void DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                     int lineHeight) override;

private:
    DistLimitAxes axes_;
    std::string levelTitle_;  // chosen once, by the microphone setting when the graph is made
};
