// fr/FrDistView.cpp — painting and input of the distortion graph.
#include "fr/FrDistView.h"

#include "core/GraphColors.h"
#include "core/ViewSettingsRecords.h"

#include <wx/dcclient.h>

CFrDistView::CFrDistView(wxWindow* parent, wxWindowID id, FrViewSettings* settings)
    : FrDistModelHolder(settings), CFrequencyGraphWindow(parent, id, &distModel) {
    SetThickLines(settings->ThickLines != 0);
    SetThickGrid(settings->ThickGrid != 0);
    InitColors();
    // Bound after the family's handlers, so these run first.
    Bind(wxEVT_KEY_DOWN, &CFrDistView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CFrDistView::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &CFrDistView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CFrDistView::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CFrDistView::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &CFrDistView::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CFrDistView::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFrDistView::OnCaptureLost, this);
}

void CFrDistView::RefreshPens() {
    SetThickLines(distModel.Settings().ThickLines != 0);
    SetThickGrid(distModel.Settings().ThickGrid != 0);
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

ColorRef CFrDistView::LegendColour(int slot) const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    return slot == 0 ? colors.plot1 : colors.overlay[slot - 1];
}

// ---------------------------------------------------------------------------------------
// Painting

void CFrDistView::DrawGraph(wxDC& dc) {
    // A paint asked for while one runs (a message box of a recomputation) is skipped.
    if (painting_)
        return;
    painting_ = true;
    distModel.PrepareDrawing();
    CFrequencyGraphWindow::DrawGraph(dc);
    if (distModel.PercentMode()) {
        // The percentage labels take the right margin, where the family writes the name:
        // the margin is cleared, labelled and the name moves into the plot.
        const GraphLayout& g = distModel.Layout();
        const IntRect& p = g.plot;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
        dc.DrawRectangle(p.right, p.top, g.client.right - p.right, p.Height());
        dc.SetFont(NormalFont());
        dc.SetTextForeground(ToWxColour(LabelText()));
        for (const AxisTick& label : distModel.MakePercentAxis().labels) {
            const wxString text = wxString::FromUTF8(label.label);
            dc.DrawText(text, p.right + 3, label.pixel - dc.GetTextExtent(text).y / 2);
        }
        DrawPercentLegend(dc);
        const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
        DrawVerticalText(dc, NormalFont(), colors.Entry(13), p.right - 1 - 15, p.top + 1, true);
    }
    painting_ = false;
}

void CFrDistView::DrawAxes(wxDC& dc) {
    CFrequencyGraphWindow::DrawAxes(dc);
    if (!distModel.PercentMode())
        return;
    dc.SetPen(Pens().tick);
    for (const IntSegment& tick : distModel.MakePercentAxis().ticks)
        dc.DrawLine(tick.x0, tick.y0, tick.x1, tick.y1);
}

void CFrDistView::DrawCurve(wxDC& dc) {
    const IntRect& p = distModel.Layout().plot;
    int x0 = 0, x1 = 0;
    if (distModel.UnresolvedBand(&x0, &x1)) {
        // The band the gates cannot resolve, marked by a double line along the bottom.
        dc.SetPen(wxPen(Pens().cursor.GetColour(), 1));
        dc.DrawLine(x0, p.bottom - 1 - 3, x1, p.bottom - 1 - 3);
        dc.DrawLine(x0, p.bottom - 1 - 4, x1, p.bottom - 1 - 4);
    }
    CFrequencyGraphWindow::DrawCurve(dc);
    if (!distModel.PercentMode())
        return;
    const PercentAxis axis = distModel.MakePercentAxis();
    wxDCClipper band(dc, wxRect(p.left, axis.yHigh, p.Width(), axis.yLow - axis.yHigh + 1));
    for (const GraphStroke& stroke : distModel.PercentStrokes(axis)) {
        dc.SetPen(PenOf(stroke.pen));
        for (const IntSegment& s : stroke.lines)
            dc.DrawLine(s.x0, s.y0, s.x1, s.y1);
    }
}

std::vector<LegendEntry> CFrDistView::LegendEntries() const {
    // The percentage mode's legend runs down from the plot's top (DrawPercentLegend).
    if (distModel.PercentMode())
        return {};
    std::vector<LegendEntry> entries;
    for (const auto& [name, slot] : distModel.LegendRows())
        entries.push_back({name, LegendColour(slot)});
    return entries;
}

void CFrDistView::DrawPercentLegend(wxDC& dc) {
    const IntRect& p = distModel.Layout().plot;
    dc.SetFont(NormalFont());
    const int row = dc.GetTextExtent("A").y;
    const auto rows = distModel.LegendRows();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(p.right + 1, p.top, distModel.Layout().client.right - p.right - 1,
                     row * static_cast<int>(rows.size()));
    int y = p.top;
    for (const auto& [name, slot] : rows) {
        dc.SetBrush(wxBrush(ToWxColour(LegendColour(slot))));
        dc.DrawRectangle(p.right + 6, y + (row - 6) / 2, 6, 6);
        dc.SetTextForeground(ToWxColour(LabelText()));
        dc.DrawText(wxString::FromUTF8(name), p.right + 16, y);
        y += row;
    }
}

// ---------------------------------------------------------------------------------------
// Input

void CFrDistView::OnKeyDown(wxKeyEvent& event) {
    using K = FrDistGraphModel::Key;
    K key;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: key = K::Left; break;
    case WXK_RIGHT: key = K::Right; break;
    case WXK_UP: key = K::Up; break;
    case WXK_DOWN: key = K::Down; break;
    default: event.Skip(); return;
    }
    if (distModel.OnKey(key, event.ControlDown()))
        Redraw();
}

void CFrDistView::OnKeyUp(wxKeyEvent& event) {
    distModel.OnKeyUp();
    event.Skip();
}

void CFrDistView::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    if (!distModel.CursorAtPixel(event.GetX(), event.GetY()))
        return;
    dragging_ = true;
    if (!HasCapture())
        CaptureMouse();
    Redraw();
}

void CFrDistView::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
}

void CFrDistView::OnMotion(wxMouseEvent& event) {
    if (dragging_ && distModel.CursorAtPixel(event.GetX(), event.GetY()))
        Redraw();
}

void CFrDistView::OnRightDown(wxMouseEvent&) {
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent setup(wxEVT_MENU, kSetupCommand);
        setup.SetEventObject(this);
        wxPostEvent(parent, setup);
    }
}

void CFrDistView::OnWheel(wxMouseEvent& event) {
    const int dir = event.GetWheelRotation() > 0 ? 1 : event.GetWheelRotation() < 0 ? -1 : 0;
    if (dir != 0 && distModel.StepGraphTop(GetTopMagnSpinMoveGraph() ? -dir : dir))
        Redraw();
}

void CFrDistView::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }
