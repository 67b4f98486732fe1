// fr/GatedFrView.cpp — input, pens and the shared paint steps of the gated-response graphs.
#include "fr/GatedFrView.h"

#include "core/GraphColors.h"
#include "core/SettingsRecords.h"

// Feeds mouse and keyboard input to the shared graph model and paints what the model reports. Key,
// drag and wheel handlers repaint only when the model answers true, while a right click posts a
// command to the parent. A left press that the model accepts starts a drag, which lasts until the
// button is released or the capture is lost. The thick-pen flags are reached through member
// pointers into the settings record, so each graph can name its own pair.
CGatedFrView::CGatedFrView(wxWindow* parent, wxWindowID id, GatedFrGraphModel* model, ThickFlag thickLines,
                           ThickFlag thickGrid, int setupCommand)
    : CFrequencyGraphWindow(parent, id, model), gated_(model), thickLines_(thickLines), thickGrid_(thickGrid),
      setupCommand_(setupCommand) {
    SetThickLines(ThickLinesFlag() != 0);
    SetThickGrid(ThickGridFlag() != 0);
    InitColors();
    // Bound after the family's handlers, so these run first.
    Bind(wxEVT_KEY_DOWN, &CGatedFrView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CGatedFrView::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &CGatedFrView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CGatedFrView::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CGatedFrView::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &CGatedFrView::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CGatedFrView::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGatedFrView::OnCaptureLost, this);
}

// Writing through ThickLinesFlag() or ThickGridFlag() changes only the record, so this has to
// follow before the window's pens match it. The current choice of black-and-white or normal
// colours is kept.
void CGatedFrView::RefreshPens() {
    SetThickLines(ThickLinesFlag() != 0);
    SetThickGrid(ThickGridFlag() != 0);
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

// ---------------------------------------------------------------------------------------
// Painting

void CGatedFrView::DrawUnresolvedBand(wxDC& dc) {
    int x0 = 0, x1 = 0;
    if (!gated_->UnresolvedBand(&x0, &x1))
        return;
    // With plot.bottom at 400 this is 399, and the two lines fall on rows 396 and 395, just above
    // the plot's lower edge.
    const int bottom = gated_->Layout().plot.bottom - 1;
    dc.SetPen(wxPen(Pens().cursor.GetColour(), 1));
    dc.DrawLine(x0, bottom - 3, x1, bottom - 3);
    dc.DrawLine(x0, bottom - 4, x1, bottom - 4);
}

void CGatedFrView::DrawWithRightLabels(wxDC& dc) {
    // Has to come first, since everything below is placed from the layout.
    ComputeMargins(dc);
    const GraphLayout& g = gated_->Layout();
    const IntRect& p = g.plot;
    // Without a transparent pen both fills would get an outline. The margin colour covers the
    // whole client area, then the plot is painted over it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(g.client.left, g.client.top, g.client.Width(), g.client.Height());
    dc.SetBrush(wxBrush(ToWxColour(GraphBkg())));
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());

    DrawAxes(dc);
    {
        // The clip ends with this block; the labels drawn later lie right of the plot and would
        // otherwise be cut off.
        wxDCClipper clip(dc, wxRect(p.left, p.top, p.Width(), p.Height()));
        DrawCurve(dc);
        int cursorX = 0;
        if (gated_->CursorLineX(&cursorX)) {
            dc.SetPen(Pens().cursor);
            dc.DrawLine(cursorX, p.top, cursorX, p.bottom - 1);
        }
    }
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    for (const AxisTick& tick : RightLabels()) {
        const wxString label = wxString::FromUTF8(tick.label);
        // Centres the label on its tick: a text 14 pixels high for a tick at 200 starts at 193.
        dc.DrawText(label, p.right + 2, tick.pixel - dc.GetTextExtent(label).y / 2);
    }
    DrawCursorAndMarker(dc);
    if (NameInPlot()) {
        // Inside the plot the name takes the graph-text colour of the set (word 13).
        const int x = p.right - 1 - dc.GetTextExtent("A").x - 6;
        const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
        DrawVerticalText(dc, NormalFont(), colors.Entry(13), x, p.top + 4, true);
    } else {
        DrawVerticalText(dc, NormalFont(), LabelText(), p.right + 5, p.top, true);
    }
}

// ---------------------------------------------------------------------------------------
// Input

void CGatedFrView::OnKeyDown(wxKeyEvent& event) {
    using K = GatedFrGraphModel::CursorKey;
    K key;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: key = K::Left; break;
    case WXK_RIGHT: key = K::Right; break;
    case WXK_UP: key = K::Up; break;
    case WXK_DOWN: key = K::Down; break;
    // Other keys pass on to the handlers bound earlier; arrow keys stop here even when nothing
    // moves.
    default: event.Skip(); return;
    }
    if (gated_->OnKey(key, event.ControlDown()))
        Redraw();
}

void CGatedFrView::OnKeyUp(wxKeyEvent& event) {
    gated_->OnKeyUp();
    event.Skip();
}

void CGatedFrView::OnLeftDown(wxMouseEvent& event) {
    // The event is not skipped, so focus is taken explicitly; the arrow keys need it.
    SetFocus();
    if (!gated_->CursorAtPixel(event.GetX(), event.GetY()))
        return;
    dragging_ = true;
    // Capture keeps motion and release events coming when the drag leaves the window. Capturing
    // twice is an error in wxWidgets, hence the test.
    if (!HasCapture())
        CaptureMouse();
    Redraw();
}

void CGatedFrView::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    // A press outside the plot never captured the mouse, and releasing without capture is an
    // error.
    if (HasCapture())
        ReleaseMouse();
}

void CGatedFrView::OnMotion(wxMouseEvent& event) {
    if (dragging_ && gated_->DragCursorTo(event.GetX(), event.GetY()))
        Redraw();
}

void CGatedFrView::OnRightDown(wxMouseEvent&) {
    if (wxWindow* parent = GetParent()) {
        // Posted rather than processed at once, so this mouse handler returns before the parent
        // acts on the command.
        wxCommandEvent setup(wxEVT_MENU, setupCommand_);
        setup.SetEventObject(this);
        wxPostEvent(parent, setup);
    }
}

void CGatedFrView::OnWheel(wxMouseEvent& event) {
    // One division a notch, whatever the notch size.
    const int dir = event.GetWheelRotation() > 0 ? 1 : event.GetWheelRotation() < 0 ? -1 : 0;
    // With the setting on, a rotation of 120 gives dir 1 but steps the top by -1.
    if (dir != 0 && gated_->StepGraphTop(GetTopMagnSpinMoveGraph() ? -dir : dir))
        Redraw();
}

// The capture is already gone here, so only the drag state is cleared and ReleaseMouse must not be
// called.
void CGatedFrView::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }
