// fr/DftFrView.cpp — painting and input of the DFT frequency-response graph.
#include "fr/DftFrView.h"

#include "core/GraphColors.h"
#include "core/SettingsRecords.h"

CDftFrView::CDftFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings)
    : DftFrModelHolder(settings), CFrequencyGraphWindow(parent, id, &dftModel) {
    SetThickLines(settings->DftThickLines != 0);
    SetThickGrid(settings->DftThickGrid != 0);
    InitColors();
    // Bound after the family's handlers, so these run first.
    Bind(wxEVT_KEY_DOWN, &CDftFrView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CDftFrView::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &CDftFrView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CDftFrView::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CDftFrView::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &CDftFrView::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CDftFrView::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDftFrView::OnCaptureLost, this);
}

void CDftFrView::RefreshPens() {
    SetThickLines(dftModel.Settings().DftThickLines != 0);
    SetThickGrid(dftModel.Settings().DftThickGrid != 0);
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

void CDftFrView::DrawGraph(wxDC& dc) {
    dftModel.PrepareDrawing(GetPirAnalysisSettings()->PreDelay);
    ComputeMargins(dc);
    const GraphLayout& g = dftModel.Layout();
    const IntRect& p = g.plot;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(g.client.left, g.client.top, g.client.Width(), g.client.Height());
    dc.SetBrush(wxBrush(ToWxColour(GraphBkg())));
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());

    DrawAxes(dc);
    {
        wxDCClipper clip(dc, wxRect(p.left, p.top, p.Width(), p.Height()));
        int x0 = 0, x1 = 0;
        if (dftModel.UnresolvedBand(&x0, &x1)) {
            // The band the gate cannot resolve, marked by a double line along the bottom.
            dc.SetPen(wxPen(Pens().cursor.GetColour(), 1));
            dc.DrawLine(x0, p.bottom - 1 - 3, x1, p.bottom - 1 - 3);
            dc.DrawLine(x0, p.bottom - 1 - 4, x1, p.bottom - 1 - 4);
        }
        DrawCurve(dc);
        int cursorX = 0;
        if (dftModel.CursorLineX(&cursorX)) {
            dc.SetPen(Pens().cursor);
            dc.DrawLine(cursorX, p.top, cursorX, p.bottom - 1);
        }
    }
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    const std::vector<AxisTick> phaseTicks = dftModel.PhaseBandTicks();
    for (const AxisTick& tick : phaseTicks) {
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, p.right + 2, tick.pixel - dc.GetTextExtent(label).y / 2);
    }
    DrawCursorAndMarker(dc);
    if (!phaseTicks.empty()) {
        // The phase labels stand where the name would: it moves into the plot.
        const int x = p.right - 1 - dc.GetTextExtent("A").x - 6;
        const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
        DrawVerticalText(dc, NormalFont(), colors.Entry(13), x, p.top + 4, true);
    } else {
        DrawVerticalText(dc, NormalFont(), LabelText(), p.right + 5, p.top, true);
    }
    dc.SetPen(Pens().tick);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());
}

void CDftFrView::OnKeyDown(wxKeyEvent& event) {
    using K = DftFrGraphModel::DftKey;
    K key;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: key = K::Left; break;
    case WXK_RIGHT: key = K::Right; break;
    case WXK_UP: key = K::Up; break;
    case WXK_DOWN: key = K::Down; break;
    default: event.Skip(); return;
    }
    if (dftModel.OnKey(key, event.ControlDown()))
        Redraw();
}

void CDftFrView::OnKeyUp(wxKeyEvent& event) {
    dftModel.OnKeyUp();
    event.Skip();
}

void CDftFrView::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    if (!dftModel.Layout().plot.Contains(event.GetX(), event.GetY()) || !dftModel.CursorAtPixel(event.GetX()))
        return;
    dragging_ = true;
    if (!HasCapture())
        CaptureMouse();
    Redraw();
}

void CDftFrView::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
}

void CDftFrView::OnMotion(wxMouseEvent& event) {
    if (dragging_ && dftModel.CursorAtPixel(event.GetX()))
        Redraw();
}

void CDftFrView::OnRightDown(wxMouseEvent&) {
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent setup(wxEVT_MENU, ID_DFT_SETUP);
        setup.SetEventObject(this);
        wxPostEvent(parent, setup);
    }
}

void CDftFrView::OnWheel(wxMouseEvent& event) {
    const int dir = event.GetWheelRotation() > 0 ? 1 : event.GetWheelRotation() < 0 ? -1 : 0;
    if (dir == 0)
        return;
    if (dftModel.StepGraphTop(GetTopMagnSpinMoveGraph() ? -dir : dir))
        Redraw();
}

void CDftFrView::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }
