// analyser/LiveFrequencyCanvas.cpp — the live views' window: paint, copy caption, mouse,
// keys and wheel.
#include "analyser/LiveFrequencyCanvas.h"

#include "analyser/LiveFrequencyView.h"
#include "audio/SoundEngine.h"
#include "core/GraphColors.h"
#include "ui/GraphDrawing.h"
#include "ui/GraphImage.h"

#include <algorithm>
#include <ctime>

// Turns window events and paints into calls on the view, which supplies the graph's numbers,
// strokes, legend and cursor. A paint runs the view's preparation, the family's drawing and then
// the view's own drawing on top, in that order. A left press starts a drag that moves the cursor
// until the button is released or the capture is lost, while keys and wheel become steps of the
// view. The canvas itself keeps little more than the drag state and the guard against nested
// paints.
CLiveFrequencyCanvas::CLiveFrequencyCanvas(wxWindow* parent, CLiveFrequencyView* view, FrequencyGraphModel* graph)
    : CFrequencyGraphWindow(parent, wxID_ANY, graph), view_(view) {
    // Bound after the family's handlers, so these run first and the family's get nothing.
    Bind(wxEVT_LEFT_DOWN, &CLiveFrequencyCanvas::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CLiveFrequencyCanvas::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CLiveFrequencyCanvas::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CLiveFrequencyCanvas::OnRightDown, this);
    // An empty handler that does not call Skip ends the event's processing, so the family's
    // right-button actions stay off.
    Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, &CLiveFrequencyCanvas::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CLiveFrequencyCanvas::OnKeyUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CLiveFrequencyCanvas::OnWheel, this);
    // The capture is already gone here, so only the flag is reset; calling ReleaseMouse would be
    // an error.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
    SaveImage = [view](const wxBitmap& bitmap) { SaveBitmapAsImage(bitmap, view->GetFrame()); };
}

void CLiveFrequencyCanvas::DrawGraph(wxDC& dc) {
    if (painting_)
        return;
    painting_ = true;
    // Comes before the family's drawing because Strokes() and LegendEntries() read the view's
    // current numbers.
    view_->PrepareToPaint();
    CFrequencyGraphWindow::DrawGraph(dc);
    view_->DrawOverGraph(dc, *this);
    painting_ = false;
}

std::vector<GraphStroke> CLiveFrequencyCanvas::Strokes() const { return view_->GraphStrokes(); }

std::vector<LegendEntry> CLiveFrequencyCanvas::LegendEntries() const {
    return view_->GraphLegend(IsBw() ? *GetBwGraphColors() : *GetGraphColors());
}

void CLiveFrequencyCanvas::DrawCaption(wxDC& dc, const GraphCopyRequest& request, std::time_t now, int graphHeight,
                                       int lineHeight) {
    const LiveCopyHeader header = view_->CopyHeader();
    const IntRect plot = Frequency().Plot();
    const int width = Frequency().Layout().client.Width();
    const int left = header.alignToPlot ? plot.left : 4;
    const int right = header.alignToPlot ? plot.right : width - 4;
    const int gap = header.alignToPlot ? 10 : 8;
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    int y = graphHeight + 2;
    if (request.addFileNameAndDate) {
        const wxString info = wxString::FromUTF8(header.info);
        char date[64];
        std::strftime(date, sizeof date, header.dateFormat, std::localtime(&now));
        const int infoWidth = dc.GetTextExtent(info).x;
        const int dateWidth = dc.GetTextExtent(date).x;
        dc.DrawText(info, left, y);
        // Right-aligned, unless that would overlap the text. With left 4, right 596, a text of 500
        // px, a date of 120 px and a gap of 8, the date starts at max(476, 512) = 512 and runs
        // past the right edge.
        dc.DrawText(date, std::max(right - dateWidth, left + infoWidth + gap), y);
        // The title moves down a row only when the information row was drawn; otherwise it takes
        // that row's place.
        y += lineHeight;
    }
    if (!request.title.empty())
        dc.DrawText(wxString::FromUTF8(request.title), left, y);
}

void CLiveFrequencyCanvas::PlaceCursor(int x) {
    view_->PlaceCursorAtPixel(x);
    // While the input runs, the next block repaints.
    if (!SoundIsInputOpen())
        view_->Redraw();
}

void CLiveFrequencyCanvas::OnLeftDown(wxMouseEvent& e) {
    SetFocus();
    // A press outside the plot still takes the keyboard focus but starts no drag.
    if (dragging_ || !Frequency().Plot().Contains(e.GetX(), e.GetY()))
        return;
    dragging_ = true;
    // With the capture, motion and the release still arrive when the pointer leaves the window.
    if (!HasCapture())
        CaptureMouse();
    PlaceCursor(e.GetX());
}

void CLiveFrequencyCanvas::OnMotion(wxMouseEvent& e) {
    // The button test ignores motion after a release this window never received.
    if (!dragging_ || !e.LeftIsDown())
        return;
    if (dragStaysInPlot_ && !Frequency().Plot().Contains(e.GetX(), e.GetY()))
        return;
    PlaceCursor(e.GetX());
}

void CLiveFrequencyCanvas::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
}

void CLiveFrequencyCanvas::OnRightDown(wxMouseEvent& e) { view_->OnRightClick(e.GetX(), e.GetY()); }

void CLiveFrequencyCanvas::OnKeyDown(wxKeyEvent& e) {
    const bool ctrl = e.ControlDown();
    switch (e.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_RIGHT:
        // A copy in progress paints the graph as it stood when it began.
        if (!IsCopying()) {
            view_->MoveCursor(e.GetKeyCode() == WXK_LEFT ? -1 : 1);
            view_->Redraw();
        }
        break;
    case WXK_UP: ctrl ? view_->StepGraphRange(-1) : view_->StepGraphTop(1); break;
    case WXK_DOWN: ctrl ? view_->StepGraphRange(1) : view_->StepGraphTop(-1); break;
    default: e.Skip(); break;
    }
}

void CLiveFrequencyCanvas::OnKeyUp(wxKeyEvent& e) {
    view_->CursorKeyReleased();
    e.Skip();
}

void CLiveFrequencyCanvas::OnWheel(wxMouseEvent& e) {
    // Only the sign of the rotation counts, so a fast turn reported as one event is still a single
    // step.
    int dir = e.GetWheelRotation() > 0 ? 1 : -1;
    if (GetTopMagnSpinMoveGraph())
        dir = -dir;
    view_->StepGraphTop(dir);
}
