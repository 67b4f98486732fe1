// fr/GatedFrView.h — what the gated-response graph windows share (the smoothed, the DFT and
// the distortion graph): pens from the record's thick-line and thick-grid flags, the mouse
// cursor with its drag, the arrow keys, the wheel that steps the top, the right click that
// asks for the setup, the band the gate cannot resolve, and the paint of a graph with labels
// of its own in the right margin.
#pragma once

#include "fr/GatedFrGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

// Holds a graph's model so that it exists before the window that draws it.
template <typename Model>
struct GatedModelHolder {
    explicit GatedModelHolder(FrViewSettings* settings) : model(settings) {}
    Model model;
};

class CGatedFrView : public CFrequencyGraphWindow {
public:
    // Pointers to the record's flags of this graph's pens.
    using ThickFlag = int FrViewSettings::*;

    // A right click asks the parent for `setupCommand`.
    CGatedFrView(wxWindow* parent, wxWindowID id, GatedFrGraphModel* model, ThickFlag thickLines, ThickFlag thickGrid,
                 int setupCommand);

    GatedFrGraphModel& Gated() { return *gated_; }
    int& ThickLinesFlag() { return gated_->Settings().*thickLines_; }
    int& ThickGridFlag() { return gated_->Settings().*thickGrid_; }
    // The pens from the colour set in use with the graph's thick-line and thick-grid flags.
    void RefreshPens();

    std::string DocumentTitle() const override { return gated_->DocumentTitle; }

protected:
    // The band the gate cannot resolve, marked by a double line along the plot's bottom.
    void DrawUnresolvedBand(wxDC& dc);
    // The paint of a graph with its own labels in the right margin (RightLabels): margins,
    // axes, the curves and the cursor clipped to the plot, the labels, the cursor read-out,
    // and the vertical name, which moves into the plot while NameInPlot.
    void DrawWithRightLabels(wxDC& dc);
    virtual std::vector<AxisTick> RightLabels() const { return {}; }
    virtual bool NameInPlot() const { return false; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    GatedFrGraphModel* gated_;
    ThickFlag thickLines_;
    ThickFlag thickGrid_;
    int setupCommand_;
    bool dragging_ = false;
};
