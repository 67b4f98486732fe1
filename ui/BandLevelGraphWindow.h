// ui/BandLevelGraphWindow.h — the graph-window family's member that the meters' band graphs
// share: draws a BandLevelGraphModel's staircases, moves its band cursor with the left
// button and the arrow keys, and carries the meters' colour, black-and-white and level-axis
// commands.
#pragma once

#include "ui/BandLevelGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

class CBandLevelGraphWindow : public CFrequencyGraphWindow {
public:
    CBandLevelGraphWindow(wxWindow* parent, wxWindowID id, BandLevelGraphModel* model);

    BandLevelGraphModel& Bands() { return *bands_; }
    const BandLevelGraphModel& Bands() const { return *bands_; }
    bool Dragging() const { return dragging_; }

    // Pens rebuilt in the colour set in use (black-and-white or normal) with the meter's
    // line and grid thickness.
    void ApplyPens(bool thickLines, bool thickGrid);
    // Black-and-white and normal colours in turn; redraws.
    void ToggleBw();
    // The level axis as the meters' Fit button and Top and Range spins move it; each redraws.
    void Fit();
    void StepTop(int delta);
    void StepRange(int delta);

protected:
    std::vector<GraphStroke> Strokes() const override { return bands_->Strokes(); }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    BandLevelGraphModel* bands_;
    bool dragging_ = false;
};
