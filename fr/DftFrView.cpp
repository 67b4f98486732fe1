// fr/DftFrView.cpp — painting of the DFT frequency-response graph.
#include "fr/DftFrView.h"

#include "core/SettingsRecords.h"

CDftFrView::CDftFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings)
    : GatedModelHolder(settings),
      CGatedFrView(parent, id, &model, &FrViewSettings::DftThickLines, &FrViewSettings::DftThickGrid, ID_DFT_SETUP) {}

void CDftFrView::DrawGraph(wxDC& dc) {
    model.PrepareDrawing(GetPirAnalysisSettings()->PreDelay);
    DrawWithRightLabels(dc);
    const IntRect& p = model.Layout().plot;
    dc.SetPen(Pens().tick);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());
}

void CDftFrView::DrawCurve(wxDC& dc) {
    // The unresolved band lies under the curves.
    DrawUnresolvedBand(dc);
    CFrequencyGraphWindow::DrawCurve(dc);
}

bool CDftFrView::NameInPlot() const {
    // The phase labels stand where the name would.
    float bottom = 0, height = 0;
    int divisions = 0;
    return model.PhaseBand(&bottom, &height, &divisions);
}
