// spl/ThirdOctTimeRecView.cpp — painting and input of the time recorder's graph.
#include "spl/ThirdOctTimeRecView.h"

#include "core/GraphColors.h"
#include "ui/GraphDrawing.h"
#include "ui/WaterfallWindow.h"

#include <wx/dc.h>

// Hosts the graph in a window: the view model computes the geometry and wx calls put it on the
// screen. A change of mode, scale or data goes to the model first and is followed by Redraw, whose
// paint reaches DrawGraph. There the view mode picks the 2-D path, which draws with wx pens, or
// one of two raster paths, which fill a pixel buffer and hand it to PaintWaterfallDrawing. Mouse
// and arrow keys move the cursor inside the model, whose hit test uses the rectangle stored by the
// latest Build2D.
CThirdOctTimeRecView::CThirdOctTimeRecView(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id) {
    SetName("OctaveSplGraphCtrlClass");
    ApplyPens(view_.Settings().ThickGrid != 0);
    view_.SetViewMode(view_.Settings().ViewMode);
    Bind(wxEVT_LEFT_DOWN, &CThirdOctTimeRecView::OnMouseDown, this);
    Bind(wxEVT_MOTION, &CThirdOctTimeRecView::OnMouseMove, this);
    Bind(wxEVT_LEFT_UP, &CThirdOctTimeRecView::OnMouseUp, this);
    Bind(wxEVT_KEY_DOWN, &CThirdOctTimeRecView::OnKey, this);
}

void CThirdOctTimeRecView::Attach(const CThirdOctTimeRecord* record, const CThirdOctTimeRecData* set) {
    view_.Attach(record, set);
    Redraw();
}

void CThirdOctTimeRecView::ReloadSettings() {
    view_.ReloadSettings();
    Redraw();
}

void CThirdOctTimeRecView::SetViewMode(int mode) {
    view_.SetViewMode(mode);
    Redraw();
}

void CThirdOctTimeRecView::ToggleBw() {
    if (IsBw())
        UseNormalColors();
    else
        UseBwColors();
    Redraw();
}

void CThirdOctTimeRecView::ApplyPens(bool thickGrid) {
    SetThickLines(true);
    SetThickGrid(thickGrid);
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

void CThirdOctTimeRecView::Fit() {
    view_.Fit();
    Redraw();
}

void CThirdOctTimeRecView::StepTop(int delta) {
    view_.StepTop(delta);
    Redraw();
}

void CThirdOctTimeRecView::StepRange(int delta) {
    view_.StepRange(delta);
    Redraw();
}

void CThirdOctTimeRecView::DrawGraph(wxDC& dc) {
    const IntRect client = Model().Layout().client;
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    // The model draws its own lines into the pixel buffer, without wx pens, so it needs the
    // current scheme's colours before either raster view is built.
    view_.SetLineColors(colors.plot1, colors.grid);
    if (view_.ViewMode() == kTimeRecPlot2D) {
        Draw2D(dc, client);
        return;
    }
    const wxFont& axisFont = WaterfallUsesLargeAxisFont(client) ? LargeFont() : NormalFont();
    dc.SetFont(axisFont);
    // Eight characters are measured and divided by 8 below for an average character width; the 2-D
    // plot takes the undivided width. The font must be set first, or the margins would fit another
    // font.
    const wxSize extent = dc.GetTextExtent("01234567");
    // The buffer starts at 0,0 whatever the client offset, so the model gets a local rectangle and
    // the client offset is applied when the drawing is painted.
    PixelBuffer pixels(client.Width(), client.Height(), GraphBkg());
    const IntRect local{0, 0, client.Width(), client.Height()};
    if (view_.ViewMode() == kTimeRecSonogram)
        lastDrawing_ = view_.DrawSonogram(pixels, local, extent.x / 8, extent.y);
    else
        lastDrawing_ = view_.DrawWaterfall(pixels, horizon_, local, extent.x / 8, extent.y);
    PaintWaterfallDrawing(dc, pixels, lastDrawing_, client, Pens(), axisFont, LargeFont(), NormalFont(), LabelText());
}

void CThirdOctTimeRecView::Draw2D(wxDC& dc, const IntRect& client) {
    dc.SetFont(NormalFont());
    const wxSize extent = dc.GetTextExtent("01234567");
    last2D_ = view_.Build2D(client, extent.x, extent.y);
    const IntRect& plot = last2D_.plot;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(client.left, client.top, client.Width(), client.Height());
    dc.SetBrush(wxBrush(ToWxColour(GraphBkg())));
    dc.DrawRectangle(plot.left, plot.top, plot.Width(), plot.Height());
    // Without a brush, the frame drawn last leaves the curve inside it untouched.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    auto lines = [&dc](const std::vector<IntSegment>& segments, const wxPen& pen) {
        dc.SetPen(pen);
        for (const IntSegment& s : segments)
            dc.DrawLine(s.x0, s.y0, s.x1, s.y1);
    };
    lines(last2D_.subGridLines, Pens().subGrid);
    lines(last2D_.gridLines, Pens().grid);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToWxColour(LabelText()));
    for (const WaterfallText& t : last2D_.texts) {
        const wxString text = wxString::FromUTF8(t.text);
        const wxSize size = dc.GetTextExtent(text);
        int x = t.x;
        if (t.anchor == TextAnchor::Center)
            x -= size.x / 2;
        else if (t.anchor == TextAnchor::Right)
            x -= size.x;
        // dy counts text heights: with a height of 20, -0.5 lifts the text by 10 pixels and
        // centres it on y.
        dc.DrawText(text, x, t.y + static_cast<int>(t.dy * size.y));
    }
    // Levels outside the scale and band edges beyond the axis would run into the margins. The clip
    // is removed again before the frame, which lies on its border.
    dc.SetClippingRegion(plot.left, plot.top, plot.Width(), plot.Height());
    if (last2D_.curve.size() >= 2) {
        dc.SetPen(Pens().plot1);
        std::vector<wxPoint> points;
        points.reserve(last2D_.curve.size());
        for (const IntPoint& p : last2D_.curve)
            points.emplace_back(p.x, p.y);
        dc.DrawLines(int(points.size()), points.data());
    }
    lines({last2D_.cursor}, Pens().cursor);
    dc.DestroyClippingRegion();
    dc.SetPen(Pens().grid);
    dc.DrawRectangle(plot.left, plot.top, plot.Width() + 1, plot.Height() + 1);
    DrawVerticalText(dc, NormalFont(), LabelText(), plot.right + 5, plot.top, true);
}

void CThirdOctTimeRecView::OnMouseDown(wxMouseEvent& event) {
    if (view_.Dragging())
        return;
    // A press outside the plot changes nothing. Focus brings the arrow keys here, and capture
    // keeps a drag's moves and its release coming when the pointer leaves the window.
    if (view_.OnLeftDown(event.GetX(), event.GetY())) {
        SetFocus();
        if (!HasCapture())
            CaptureMouse();
        Redraw();
    }
}

void CThirdOctTimeRecView::OnMouseMove(wxMouseEvent& event) {
    if (view_.OnMouseMove(event.GetX(), event.GetY()))
        Redraw();
}

void CThirdOctTimeRecView::OnMouseUp(wxMouseEvent&) {
    view_.OnLeftUp();
    if (HasCapture())
        ReleaseMouse();
}

void CThirdOctTimeRecView::OnKey(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_LEFT)
        view_.CursorLeft();
    else if (event.GetKeyCode() == WXK_RIGHT)
        view_.CursorRight();
    else {
        event.Skip();
        return;
    }
    Redraw();
}
