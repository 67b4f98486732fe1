// dunx/ImpedanceGraphWindow.h — the canvas of Dunx's view: draws an ImpedanceGraphModel
// over the document's curves with Dunx's fonts and colours; printing, the captioned copy
// and the SVG copy come from the graph-window family.
#pragma once

#include "impedance/ImpedanceGraphModel.h"
#include "ui/FrequencyGraphWindow.h"

#include <functional>
#include <string>

class DunxDocData;

class CImpedanceGraphWindow : public CFrequencyGraphWindow {
public:
    CImpedanceGraphWindow(wxWindow* parent, dunx::ImpedanceGraphModel* model);

    // What the graph draws (not owned; null draws the empty graph).
    void SetDocument(DunxDocData* doc) { doc_ = doc; }
    // The averaging text beside the plot, asked at each paint.
    std::function<std::string()> AveragingText;
    // The name the captioned copy writes after "File: ".
    std::function<std::string()> Title;

    // Keys and mouse go to the view, which owns the cursor step.
    dunx::ImpedanceGraphModel& Impedance() { return *impedance_; }
    // True while a paint runs: a paint asked for from inside one returns at once, and the
    // arrow keys wait.
    bool IsPainting() const { return painting_; }

    std::string DocumentTitle() const override { return Title ? Title() : std::string(); }

protected:
    void DrawGraph(wxDC& dc) override;
    void ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const override;
    // A copy at a size of the table keeps the regular weight.
    bool BoldCopyFonts(int) const override { return false; }

private:
    void DrawMagnitude(wxDC& dc);
    void DrawPhase(wxDC& dc);
    void DrawStrokes(wxDC& dc, const std::vector<GraphStroke>& strokes);

    dunx::ImpedanceGraphModel* impedance_;
    DunxDocData* doc_ = nullptr;
    bool painting_ = false;
};
