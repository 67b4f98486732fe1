// tarvi/LinearityView.h — the graph of linearity against voltage: the response, or the
// gain Y/X, against the measured excitation of the current record and its overlays, on
// log-log axes in volts or linear axes in dB, taken from the graph settings at every repaint.
#pragma once

#include "steppedsine/LinearityViewModel.h"
#include "tarvi/VoltageStepGraphWindow.h"

#include <string>

class CLinearityView : public CVoltageStepGraphWindow {
public:
    explicit CLinearityView(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Axes and line options from the graph settings; repaints.
    void ApplySettings();
    // After Open: widens the excitation axis (and its settings) to the record's excitations.
    void FitExcitationRange();
    void AddOverlay();
    bool ReplaceOverlay(int index);

    std::string DocumentTitle() const override;

protected:
    VoltageStepPlot BuildPlot() const override;
    bool CursorAtWorldX(double worldX) override;
    bool MoveCursor(int direction) override;
    void OpenSetup() override;
};
