// ui/BandLevelGraphWindow.h — the graph-window family's member that the meters' band graphs
// share: draws a BandLevelGraphModel's staircases and moves its band cursor with the left
// button and the arrow keys.
#pragma once

#include "ui/BandLevelGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

class CBandLevelGraphWindow : public CFrequencyGraphWindow {
public:
    CBandLevelGraphWindow(wxWindow* parent, wxWindowID id, BandLevelGraphModel* model);

    BandLevelGraphModel& Bands() { return *bands_; }
    const BandLevelGraphModel& Bands() const { return *bands_; }
    bool Dragging() const { return dragging_; }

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
