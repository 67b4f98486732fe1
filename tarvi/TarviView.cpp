// tarvi/TarviView.cpp — forwards keys, mouse and commands to Tarvi's graph and draws
// it through its canvas.
#include "tarvi/TarviView.h"

#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviGraphColors.h"
#include "tarvi/TarviGraphWindow.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviViewPar.h"

#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphPrinting.h"
#include "ui/TextHelpers.h"

#include <wx/app.h>
#include <wx/frame.h>


using namespace tarvi;

namespace {

// Sits in front of the canvas's own handlers, so keys and mouse reach the view first: the
// view's cursor and limits are not the sample-record graph's.
class ViewInputForwarder : public wxEvtHandler {
public:
    // Keys, mouse and menu commands meet in the view, which changes the state held in graph_ and
    // then has the canvas repaint; the drawing itself is done by the canvas. OnCreate pushes this
    // forwarder in front of the canvas's handlers, and OnClose must remove it before the canvas is
    // destroyed. Colour edits pass through a set shared with the other graphs, filled before the
    // dialog opens and copied back after OK.
    explicit ViewInputForwarder(CTarviView* view) {
        Bind(wxEVT_KEY_DOWN, &CTarviView::OnKey, view);
        Bind(wxEVT_KEY_UP, &CTarviView::OnKey, view);
        Bind(wxEVT_LEFT_DOWN, &CTarviView::OnMouse, view);
        Bind(wxEVT_LEFT_UP, &CTarviView::OnMouse, view);
        Bind(wxEVT_MOTION, &CTarviView::OnMouse, view);
        Bind(wxEVT_MOUSEWHEEL, &CTarviView::OnMouse, view);
        // After the capture is lost no button release will come, so one is made up here; without
        // it OnMouse would go on treating the drag as active.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [view](wxMouseCaptureLostEvent&) {
            wxMouseEvent up(wxEVT_LEFT_UP);
            view->OnMouse(up);
        });
        Bind(wxEVT_CONTEXT_MENU, &CTarviView::OnContextMenu, view);
        // The sample-record graph underneath would take the right button for dragging, and
        // the toolkit then sends no context menu: the button's release opens it instead.
        Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
        Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
        Bind(wxEVT_RIGHT_UP, [view](wxMouseEvent&) {
            wxContextMenuEvent menu(wxEVT_CONTEXT_MENU);
            view->OnContextMenu(menu);
        });
    }
};

// Both the command and its check mark go through this mapping, so the marked menu item agrees with
// the plot drawn. Other ids count as the magnitude plot.
int PlotTypeOf(int command) {
    switch (command) {
    case ID_VIEW_PHASE: return kPlotPhase;
    case ID_VIEW_MAGNITUDE_PHASE: return kPlotMagnitudePhase;
    case ID_VIEW_MAGNITUDE_DISTORTION: return kPlotMagnitudeDistortion;
    default: return kPlotMagnitude;
    }
}

}  // namespace

namespace tarvi {
// The address is the message: the hint is compared by pointer, so one static object serves for the
// whole program.
wxObject* FileLoadedHint() {
    static wxObject hint;
    return &hint;
}
}  // namespace tarvi

wxIMPLEMENT_DYNAMIC_CLASS(CTarviView, wxView);

wxBEGIN_EVENT_TABLE(CTarviView, wxView)
    EVT_MENU(ID_VIEW_MAGNITUDE, CTarviView::OnPlotType)
    EVT_MENU(ID_VIEW_PHASE, CTarviView::OnPlotType)
    EVT_MENU(ID_VIEW_MAGNITUDE_PHASE, CTarviView::OnPlotType)
    EVT_MENU(ID_VIEW_MAGNITUDE_DISTORTION, CTarviView::OnPlotType)
    EVT_UPDATE_UI(ID_VIEW_MAGNITUDE, CTarviView::OnUpdatePlotType)
    EVT_UPDATE_UI(ID_VIEW_PHASE, CTarviView::OnUpdatePlotType)
    EVT_UPDATE_UI(ID_VIEW_MAGNITUDE_PHASE, CTarviView::OnUpdatePlotType)
    EVT_UPDATE_UI(ID_VIEW_MAGNITUDE_DISTORTION, CTarviView::OnUpdatePlotType)
    EVT_MENU_RANGE(ID_UNITS_20UPA_V, ID_UNITS_1PA_V, CTarviView::OnPressureUnits)
    EVT_UPDATE_UI_RANGE(ID_UNITS_20UPA_V, ID_UNITS_1PA_V, CTarviView::OnUpdatePressureUnits)
    EVT_MENU(ID_COLORS, CTarviView::OnColors)
    EVT_MENU(ID_BW_BACKGROUND, CTarviView::OnBwBackground)
    EVT_MENU(ID_THICK_PEN, CTarviView::OnThickPen)
    EVT_MENU(ID_THICK_GRID, CTarviView::OnThickGrid)
    EVT_UPDATE_UI(ID_THICK_PEN, CTarviView::OnUpdateThickPen)
    EVT_UPDATE_UI(ID_THICK_GRID, CTarviView::OnUpdateThickGrid)
    EVT_MENU(ID_FIT_GRAPH_TOP, CTarviView::OnFitGraphTop)
    EVT_UPDATE_UI(ID_FIT_GRAPH_TOP, CTarviView::OnUpdateFitGraphTop)
    EVT_MENU(ID_GRAPH_SETUP, CTarviView::OnGraphSetup)
    EVT_MENU(ID_EDIT_COPY, CTarviView::OnEditCopy)
    EVT_MENU_RANGE(kCmdPrint, kCmdPrintPreview, CTarviView::OnPrintCommand)
wxEND_EVENT_TABLE()

CTarviView::CTarviView() : graph_(*GetTarviGraphSettings()) {}

// Gives null without a document, so callers that use the result directly must test it.
CTarviDoc* CTarviView::Doc() const { return dynamic_cast<CTarviDoc*>(GetDocument()); }

// Asks for a later repaint without erasing the background first, which avoids flicker.
void CTarviView::Redraw() {
    if (canvas_)
        canvas_->Refresh(false);
}

bool CTarviView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    // The view draws in the application's main frame and does not create one of its own; without
    // such a frame the creation fails.
    wxFrame* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    if (!frame)
        return false;
    SetFrame(frame);
    graph_.CopyFromSettings();
    graph_.SetDocument(Doc());
    ShareColorsWithGraphFamily();
    canvas_ = new CTarviGraphWindow(frame, &graph_);
    // The title is worked out when it is asked for, so a renamed document shows its new name.
    canvas_->Title = [this] { return GetDocument() ? GetDocument()->GetUserReadableName().utf8_string() : ""; };
    // The handler is allocated here and deleted by PopEventHandler(true) in OnClose.
    canvas_->PushEventHandler(new ViewInputForwarder(this));
    // Makes the frame lay itself out again, now with the new canvas in it.
    frame->SendSizeEvent();
    Activate(true);
    return true;
}

void CTarviView::OnDraw(wxDC* dc) {
    // Drawing is skipped while the canvas is painting itself, so the two do not nest.
    if (!canvas_ || !GetDocument() || canvas_->IsPainting())
        return;
    const wxSize size = canvas_->GetClientSize();
    canvas_->Render(*dc, wxRect(0, 0, size.x, size.y));
}

void CTarviView::OnUpdate(wxView*, wxObject* hint) {
    graph_.SetDocument(Doc());
    // The top is fitted only for a newly loaded file; other updates, such as a changed overlay,
    // leave the scale the user has set.
    if (hint == FileLoadedHint())
        graph_.RequestFitTop();
    Redraw();
}

void CTarviView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}

bool CTarviView::OnClose(bool deleteWindow) {
    // The base class may refuse the close, and then nothing here has been taken down yet.
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    if (deleteWindow && canvas_) {
        // The order matters: the toolkit requires pushed handlers to be gone before a window is
        // destroyed. The null pointer then makes later calls to Redraw and the command handlers
        // harmless.
        canvas_->PopEventHandler(true);
        canvas_->Destroy();
        canvas_ = nullptr;
    }
    graph_.SetDocument(nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------
// Limits

void CTarviView::StepFrequencyHigh(int direction) {
    // The graph reports whether the limit changed, and a step without effect costs no repaint.
    if (graph_.StepFrequencyHigh(direction))
        Redraw();
}

void CTarviView::StepFrequencyLow(int direction) {
    if (graph_.StepFrequencyLow(direction))
        Redraw();
}

void CTarviView::StepRange(int direction) {
    graph_.StepRange(direction);
    Redraw();
}

void CTarviView::StepTop(int direction) {
    graph_.StepTop(direction);
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Commands

void CTarviView::OnPlotType(wxCommandEvent& event) {
    graph_.SetPlotType(PlotTypeOf(event.GetId()));
    Redraw();
}

void CTarviView::OnUpdatePlotType(wxUpdateUIEvent& event) { event.Check(graph_.PlotType() == PlotTypeOf(event.GetId())); }

void CTarviView::OnPressureUnits(wxCommandEvent& event) {
    // The unit is the distance from the first id, so the ids must stay consecutive and in the
    // order of the units.
    graph_.SetUnits(event.GetId() - ID_UNITS_20UPA_V);
    Redraw();
}

void CTarviView::OnUpdatePressureUnits(wxUpdateUIEvent& event) {
    event.Check(graph_.Units() == event.GetId() - ID_UNITS_20UPA_V);
}

// The colour dialog edits the shared set in use, which mirrors Tarvi's; its changes go back.
void CTarviView::OnColors(wxCommandEvent&) {
    if (!canvas_)
        return;
    // The set in use is noted before the dialog opens, so the changes go back to the same set that
    // was edited.
    const bool bw = canvas_->IsBwSet();
    ShareColorsWithGraphFamily();
    CColorDlg dialog(bw, GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    TakeColorsFromGraphFamily(bw);
    canvas_->UseTarviColors(bw);
    Redraw();
}

void CTarviView::OnBwBackground(wxCommandEvent&) {
    if (!canvas_)
        return;
    canvas_->UseTarviColors(!canvas_->IsBwSet());
    Redraw();
}

void CTarviView::OnThickPen(wxCommandEvent&) {
    SetUseThickPen(!GetUseThickPen());
    // The set stays the same but is applied again so that the canvas takes up the new pen setting.
    if (canvas_)
        canvas_->UseTarviColors(canvas_->IsBwSet());
    Redraw();
}

void CTarviView::OnThickGrid(wxCommandEvent&) {
    SetUseThickGrid(!GetUseThickGrid());
    if (canvas_)
        canvas_->UseTarviColors(canvas_->IsBwSet());
    Redraw();
}

void CTarviView::OnUpdateThickPen(wxUpdateUIEvent& event) { event.Check(GetUseThickPen() != 0); }
void CTarviView::OnUpdateThickGrid(wxUpdateUIEvent& event) { event.Check(GetUseThickGrid() != 0); }

void CTarviView::OnFitGraphTop(wxCommandEvent&) {
    graph_.FitTop();
    Redraw();
}

void CTarviView::OnUpdateFitGraphTop(wxUpdateUIEvent& event) {
    const CTarviDoc* doc = Doc();
    event.Enable(doc && doc->m_current.count > 0);
}

void CTarviView::OnGraphSetup(wxCommandEvent&) {
    // The callback lets the dialog redraw the graph while it is still open. After OK the graph
    // reads its state back from the settings.
    CTarviViewPar dialog(GetFrame(), graph_, [this] {
        if (canvas_)
            canvas_->Redraw();
    });
    if (dialog.ShowModal() != wxID_OK)
        return;
    graph_.CopyFromSettings();
    Redraw();
}

void CTarviView::OnContextMenu(wxContextMenuEvent&) {
    wxCommandEvent setup(wxEVT_MENU, ID_GRAPH_SETUP);
    OnGraphSetup(setup);
}

void CTarviView::OnPrintCommand(wxCommandEvent& event) {
    const wxString title = GetDocument() ? GetDocument()->GetUserReadableName() : wxString("Tarvi");
    RunGraphPrintCommand(event.GetId(), canvas_, GetFrame(), title);
}

void CTarviView::OnEditCopy(wxCommandEvent&) {
    if (!canvas_)
        return;
    CUserInpStr dialog(GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    canvas_->CopyPictureAndDrawing(dialog.Request());
}

// ---------------------------------------------------------------------------------------
// Input

void CTarviView::OnKey(wxKeyEvent& event) {
    // Releasing a key ends a run of cursor moves; the event is passed on for the canvas.
    if (event.GetEventType() == wxEVT_KEY_UP) {
        graph_.ResetKeyStep();
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    // Other keys are skipped so that later handlers still get them, while the four arrows stop
    // here and do not reach the sample-record graph.
    if (key != WXK_LEFT && key != WXK_RIGHT && key != WXK_UP && key != WXK_DOWN) {
        event.Skip();
        return;
    }
    // A copy in progress draws the graph as it is now.
    if (canvas_ && canvas_->IsCopying())
        return;
    const bool ctrl = event.ControlDown(), shift = event.ShiftDown();
    switch (key) {
    case WXK_LEFT:
        // Ctrl is tested first and wins when Shift is held too. The two step the low limit in
        // opposite directions, and without either the cursor moves.
        if (ctrl) StepFrequencyLow(1);
        else if (shift) StepFrequencyLow(-1);
        else {
            graph_.MoveCursor(-1);
            Redraw();
        }
        break;
    case WXK_RIGHT:
        if (ctrl) StepFrequencyHigh(1);
        else if (shift) StepFrequencyHigh(-1);
        else {
            graph_.MoveCursor(1);
            Redraw();
        }
        break;
    case WXK_UP:
        // Shift has no effect on the vertical arrows; just Ctrl switches them from the top to the
        // range.
        if (ctrl) StepRange(-1);
        else StepTop(1);
        break;
    case WXK_DOWN:
        if (ctrl) StepRange(1);
        else StepTop(-1);
        break;
    }
}

void CTarviView::OnMouse(wxMouseEvent& event) {
    if (!canvas_)
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL) {
        // The rotation is passed on whole, normally 120 for one notch, where the arrow keys pass 1
        // or -1. StepTop has to cope with both.
        const int delta = event.GetWheelRotation();
        StepTop(tarvi::GetTopMagnSpinMoveGraph() ? -delta : delta);
        return;
    }
    // This comes before the plot test so that a drag also ends when the button is released outside
    // the plot, or through the made-up release, which has no real position.
    if (type == wxEVT_LEFT_UP) {
        dragging_ = false;
        if (canvas_->HasCapture())
            canvas_->ReleaseMouse();
        return;
    }
    // Movement outside the plot leaves the cursor where it is but does not end the drag, which
    // resumes when the pointer returns.
    if (!graph_.Plot().Contains(event.GetX(), event.GetY()))
        return;
    if (type == wxEVT_LEFT_DOWN) {
        if (dragging_)
            return;
        // The event is not passed on, so the focus is taken here; the arrow keys need it.
        canvas_->SetFocus();
        dragging_ = true;
        // With the mouse captured, movement and the release still arrive when the pointer leaves
        // the canvas.
        if (!canvas_->HasCapture())
            canvas_->CaptureMouse();
    } else if (!dragging_) {
        return;
    }
    // A negative result means that no cursor position was found, and nothing is redrawn.
    if (graph_.CursorAtPixel(event.GetX()) >= 0)
        Redraw();
}
