// fr/FrCompGraph.cpp — painting and input of the compensation curve's graph.
#include "fr/FrCompGraph.h"

#include "fr/FrCompData.h"

#include <algorithm>
#include <ctime>

// Paints the compensation curve and turns keys and mouse input into cursor moves. Handlers ask the
// model whether something changed and redraw only then. A paint first brings the model up to date,
// then measures the margins, then draws background, axes, curves, cursor and side caption, since
// each step uses numbers from those before it. The model holds the curve pointer, the cursor step
// and the drag state; this window adds only a flag that marks a paint in progress.
CFrCompGraph::CFrCompGraph(wxWindow* parent, wxWindowID id) : CFrequencyGraphWindow(parent, id, &compModel) {
    SetName("FrCompGraphClass");
    // Bound after the family's handlers, so these run first: the cursor walks the curve's
    // points, and the family's sample-record input (zoom, marker, pan) has no meaning here.
    Bind(wxEVT_KEY_DOWN, &CFrCompGraph::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CFrCompGraph::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &CFrCompGraph::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CFrCompGraph::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CFrCompGraph::OnLeftUp, this);
    // A wx handler that does not call Skip ends the event's processing, so these empty ones keep
    // right clicks from the handlers bound earlier.
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
    // When the system takes the capture away, the button's release may never arrive here, so the
    // drag is ended now.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { compModel.Release(); });
}

void CFrCompGraph::SetCurve(CFrCompData* curve) {
    compModel.SetCurve(curve);
    // Chooses the colour set again according to the current mode before the repaint, so the new
    // curve appears in matching pens.
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
    Redraw();
}

void CFrCompGraph::SetSpanDb(float span) {
    compModel.SetSpanDb(span);
    Refresh(false);
}

void CFrCompGraph::SetShowInterpolated(bool on) {
    compModel.SetShowInterpolated(on);
    Refresh(false);
}

std::string CFrCompGraph::DocumentTitle() const {
    const CFrCompData* curve = compModel.Curve();
    return curve ? curve->FileName : std::string();
}

// The family's steps with this graph's narrow right margin: the program's name goes close
// to the plot so that it fits there, and there is no legend or read-out line.
void CFrCompGraph::DrawGraph(wxDC& dc) {
    // Guards against a nested call while a paint is under way; OnKeyDown tests the same flag, so
    // the cursor does not move halfway through a picture.
    if (painting_)
        return;
    painting_ = true;
    // Must precede the axes: it sets the top frequency, on which every tick and curve position
    // depends.
    compModel.PrepareForPaint();
    ComputeMargins(dc);
    const GraphLayout& g = compModel.Layout();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(g.client.left, g.client.top, g.client.Width(), g.client.Height());
    dc.SetBrush(wxBrush(ToWxColour(GraphBkg())));
    dc.DrawRectangle(g.plot.left, g.plot.top, g.plot.Width(), g.plot.Height());
    DrawAxes(dc);
    {
        // Curve values may lie beyond the level span, and clipping keeps them out of the margins.
        // The clip ends with this block, because the program's name below is drawn outside the
        // plot.
        wxDCClipper clip(dc, wxRect(g.plot.left, g.plot.top, g.plot.Width(), g.plot.Height()));
        DrawCurve(dc);
        int cursorX = 0;
        if (compModel.CursorLineX(&cursorX)) {
            dc.SetPen(Pens().cursor);
            dc.DrawLine(cursorX, g.plot.top, cursorX, g.plot.bottom - 1);
        }
        DrawCursorAndMarker(dc);
    }
    if (compModel.SideCaptionFits({}))
        DrawVerticalText(dc, NormalFont(), LabelText(), g.plot.right + 2, g.plot.top, true,
                         wxString::FromUTF8(compModel.ProgramName()));
    painting_ = false;
}

void CFrCompGraph::ComputeMargins(wxDC& dc) {
    // The font must be set before measuring, or the margins would fit the size of another font.
    dc.SetFont(NormalFont());
    const wxSize extent = dc.GetTextExtent("123456");
    compModel.ComputeMargins(compModel.Layout().client, extent.x, extent.y);
}

void CFrCompGraph::DrawCursorAndMarker(wxDC& dc) {
    const std::string text = compModel.CursorReadout();
    if (text.empty())
        return;
    // Inside the plot, in the cursor's colour, which every colour set shows on the graph.
    const IntRect& p = compModel.Plot();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Pens().cursor.GetColour());
    dc.DrawText(wxString::FromUTF8(text), p.left + 4, p.top + 2);
}

// Both strokes are returned in every case; the interpolated one has no lines while it is switched
// off. The table comes first, so the two keep their own pens.
std::vector<GraphStroke> CFrCompGraph::Strokes() const {
    std::vector<GraphStroke> strokes;
    GraphStroke table;
    table.pen = {GraphPenRef::Plot1};
    table.lines = compModel.TableLines();
    strokes.push_back(std::move(table));
    GraphStroke interpolated;
    interpolated.pen = {GraphPenRef::Plot2};
    interpolated.lines = compModel.InterpolatedLines();
    strokes.push_back(std::move(interpolated));
    return strokes;
}

void CFrCompGraph::DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                               int lineHeight) {
    const GraphLayout& g = compModel.Layout();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // y is the next free line. With graphHeight 400 and lineHeight 16 the file name goes at 400
    // and the title at 416; without a file name the title itself takes 400.
    int y = graphHeight;
    if (request.addFileNameAndDate) {
        char stamp[64];
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d  %H:%M:%S", &local);
        const wxSize size = dc.GetTextExtent(stamp);
        // Subtracting the text's width aligns the stamp with the plot's right edge.
        dc.DrawText(stamp, g.plot.right - size.x, g.plot.top - size.y - 2);
        const std::string file = DocumentTitle();
        if (!file.empty()) {
            dc.DrawText("File: " + wxString::FromUTF8(file), g.plot.left, y);
            y += lineHeight;
        }
    }
    if (!request.title.empty())
        dc.DrawText(wxString::FromUTF8(request.title), g.plot.left, y);
}

void CFrCompGraph::OnKeyDown(wxKeyEvent& event) {
    if (painting_)
        return;
    bool repaint = false;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: repaint = compModel.StepLeft(); break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: repaint = compModel.StepRight(); break;
    // Keys not used here are passed on, so that other handlers and menu shortcuts still get them.
    default: event.Skip(); return;
    }
    if (repaint)
        Redraw();
}

void CFrCompGraph::OnKeyUp(wxKeyEvent& event) {
    // Releasing any key, not just an arrow, sets the step back to 1.
    compModel.KeyReleased();
    event.Skip();
}

void CFrCompGraph::OnLeftDown(wxMouseEvent& event) {
    if (!compModel.Plot().Contains(event.GetX(), event.GetY()))
        return;
    // Takes the keyboard focus, so the arrow keys work on this graph after a click.
    SetFocus();
    // Capture keeps mouse events coming when the pointer leaves the window during a drag. wx does
    // not allow one window to capture twice, hence the test.
    if (!HasCapture())
        CaptureMouse();
    if (compModel.PressAt(event.GetX(), event.GetY()))
        Redraw();
}

void CFrCompGraph::OnMotion(wxMouseEvent& event) {
    // The model also requires a press that began inside the plot, so a button pressed elsewhere
    // and moved in does nothing.
    if (event.LeftIsDown() && compModel.DragTo(event.GetX(), event.GetY()))
        Redraw();
}

void CFrCompGraph::OnLeftUp(wxMouseEvent&) {
    compModel.Release();
    if (HasCapture())
        ReleaseMouse();
}
