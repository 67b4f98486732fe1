// tarvi/DistVStepView.h — the graph of distortion against voltage: the current
// record of the distortion-against-level measurement and its overlays, on the axes of the
// graph settings.
#pragma once

#include "steppedsine/VoltageStepGraphModel.h"
#include "tarvi/VoltageStepGraphWindow.h"

#include <string>

class CDistVStepView : public CVoltageStepGraphWindow {
public:
    explicit CDistVStepView(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Axes and line options from the graph settings; repaints.
    void ApplySettings();
    // A click at pixel column x: the cursor goes to the point under it.
    void SetCursorFromX(int x);
    // After Open: widens the voltage axis (and its settings) to the record's set voltages.
    void FitVoltageRange();
    void AddOverlay();
    bool ReplaceOverlay(int index);

    std::string DocumentTitle() const override;

protected:
    VoltageStepPlot BuildPlot() const override;
    bool CursorAtWorldX(double worldX) override;
    bool MoveCursor(int direction) override;
    void OpenSetup() override;

private:
    VoltageStepAxes axes_;
};
