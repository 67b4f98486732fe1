// room/EnergyDecayView.cpp — drawing and the F11 key of the energy decay graph.
#include "room/EnergyDecayView.h"

#include "core/GraphColors.h"
#include "platform/UserMessages.h"
#include "ui/GraphDrawing.h"

#include <wx/dc.h>

// Draws the two curves of decayModel inside the plot and shows the tail levels on F11. SetData
// passes a response to the model and repaints, while Compute only updates the model, so its caller
// has to see to the repaint. Axes, cursor and the other keys are left to CGraphWindow, which works
// on the same model.
CRevView::CRevView(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id, wxDefaultPosition, wxDefaultSize, &decayModel) {
    SetThickLines(GetPirViewThickPen() != 0);
    SetThickGrid(GetPirViewThickGrid() != 0);
    // Bound after the family's handlers, so it runs first and passes on every other key.
    Bind(wxEVT_KEY_DOWN, &CRevView::OnKeyDown, this);
}

void CRevView::SetData(const PirHeader& header, const float* samples) {
    decayModel.SetData(header, samples);
    Redraw();
}

void CRevView::ShowTailLevels() { ShowMessage(decayModel.TailReport(), MessageKind::Information); }

void CRevView::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_F11)
        ShowTailLevels();
    else
        event.Skip();
}

void CRevView::DrawCurve(wxDC& dc) {
    const IntRect& p = decayModel.Plot();
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    clip.ClipOn();
    const std::pair<const std::vector<float>*, const wxPen*> curves[] = {
        {&decayModel.EnergyCurve(), &Pens().plot2}, {&decayModel.DecayCurve(), &Pens().plot1}};
    for (const auto& [curve, pen] : curves) {
        const std::vector<IntPoint> points = decayModel.ColumnCurve(*curve);
        // A line needs two points. An empty curve gives none and a plot one pixel wide gives one,
        // so such a curve is passed over.
        if (points.size() < 2)
            continue;
        std::vector<wxPoint> line;
        line.reserve(points.size());
        for (const IntPoint& pt : points)
            line.emplace_back(pt.x, pt.y);
        dc.SetPen(*pen);
        dc.DrawLines(static_cast<int>(line.size()), line.data());
    }
    clip.ClipOff();
}
