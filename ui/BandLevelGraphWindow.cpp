// ui/BandLevelGraphWindow.cpp — input and drawing of the meters' band graphs.
#include "ui/BandLevelGraphWindow.h"

// Turns mouse and arrow-key input into cursor moves on the band model and redraws after them. A
// left press in the plot starts a drag, motion moves the cursor, and a release or a lost capture
// ends it. Fit and the step calls go to the model first and then redraw.
CBandLevelGraphWindow::CBandLevelGraphWindow(wxWindow* parent, wxWindowID id, BandLevelGraphModel* model)
    : CFrequencyGraphWindow(parent, id, model), bands_(model) {
    // Bound after the family's handlers, so these run first; the family's sample-record
    // input (zoom, marker, pan) means nothing on a band graph and gets nothing.
    Bind(wxEVT_LEFT_DOWN, &CBandLevelGraphWindow::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CBandLevelGraphWindow::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CBandLevelGraphWindow::OnLeftUp, this);
    // An empty handler that does not call Skip ends the event here, before the base class's
    // handlers.
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, &CBandLevelGraphWindow::OnKeyDown, this);
    // Capture can be taken away without a button release; the drag must end then, or later motion
    // would go on moving the cursor.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
}

void CBandLevelGraphWindow::ApplyPens(bool thickLines, bool thickGrid) {
    SetThickLines(thickLines);
    SetThickGrid(thickGrid);
    // Applies the colours of the current mode again after the widths are set. Unlike ToggleBw,
    // this does not call Redraw.
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

void CBandLevelGraphWindow::ToggleBw() {
    if (IsBw())
        UseNormalColors();
    else
        UseBwColors();
    Redraw();
}

void CBandLevelGraphWindow::Fit() {
    bands_->Fit();
    Redraw();
}

void CBandLevelGraphWindow::StepTop(int delta) {
    bands_->StepTop(delta);
    Redraw();
}

void CBandLevelGraphWindow::StepRange(int delta) {
    bands_->StepRange(delta);
    Redraw();
}

void CBandLevelGraphWindow::OnLeftDown(wxMouseEvent& e) {
    if (!bands_->Plot().Contains(e.GetX(), e.GetY()) || dragging_)
        return;
    SetFocus();
    dragging_ = true;
    if (!HasCapture())
        CaptureMouse();
    bands_->SetCursorFromX(e.GetX());
    Redraw();
}

void CBandLevelGraphWindow::OnMotion(wxMouseEvent& e) {
    // Outside the plot the cursor keeps its last band; the drag goes on and resumes when the
    // pointer returns.
    if (!dragging_ || !bands_->Plot().Contains(e.GetX(), e.GetY()))
        return;
    bands_->SetCursorFromX(e.GetX());
    Redraw();
}

void CBandLevelGraphWindow::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    // A release can arrive without capture, for example after a press outside the plot, and
    // wxWidgets does not allow ReleaseMouse then.
    if (HasCapture())
        ReleaseMouse();
}

void CBandLevelGraphWindow::OnKeyDown(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
    case WXK_LEFT:
        bands_->CursorLeft();
        Redraw();
        break;
    case WXK_RIGHT:
        bands_->CursorRight();
        Redraw();
        break;
    // Other keys are passed on to the handlers bound earlier; the two arrows stop here.
    default: e.Skip(); break;
    }
}
