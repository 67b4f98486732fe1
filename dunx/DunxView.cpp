// dunx/DunxView.cpp — forwards keys, mouse and commands to the impedance graph and
// draws it through its canvas.
#include "dunx/DunxView.h"

#include "dunx/DunxCsvFormatDlg.h"
#include "dunx/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "dunx/DunxViewPar.h"
#include "impedance/ImpedanceGraphColors.h"
#include "dunx/ImpedanceGraphWindow.h"

#include "audio/SoundEngine.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphPrinting.h"
#include "ui/TextHelpers.h"

#include <wx/app.h>
#include <wx/frame.h>

namespace {

// Sits in front of the canvas's own handlers, so keys and mouse reach the view first: the
// view's cursor and limits are not the sample-record graph's.
class ViewInputForwarder : public wxEvtHandler {
public:
    // Once pushed onto the canvas, this handler gets each event before the window does. An event
    // that the view's method does not skip ends here, so the canvas's own handler for it stays
    // silent. Key down and key up share one method because releasing a key resets the cursor's
    // step.
    explicit ViewInputForwarder(CDunxView* view) {
        Bind(wxEVT_KEY_DOWN, &CDunxView::OnKey, view);
        Bind(wxEVT_KEY_UP, &CDunxView::OnKey, view);
        Bind(wxEVT_LEFT_DOWN, &CDunxView::OnMouse, view);
        Bind(wxEVT_LEFT_UP, &CDunxView::OnMouse, view);
        Bind(wxEVT_MOTION, &CDunxView::OnMouse, view);
        Bind(wxEVT_MOUSEWHEEL, &CDunxView::OnMouse, view);
        Bind(wxEVT_CONTEXT_MENU, &CDunxView::OnContextMenu, view);
    }
};

}  // namespace

// The document template creates the view by its class information, which requires the default
// constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CDunxView, wxView);

// Menu commands reach this table through the document manager, which offers them to the active
// view. That is why OnCreate has to activate the view.
wxBEGIN_EVENT_TABLE(CDunxView, wxView)
    EVT_MENU(dunx::ID_VIEW_MAGNITUDE, CDunxView::OnViewMagnitude)
    EVT_MENU(dunx::ID_VIEW_MAGNITUDE_PHASE, CDunxView::OnViewMagnitudePhase)
    EVT_UPDATE_UI(dunx::ID_VIEW_MAGNITUDE, CDunxView::OnUpdateViewMagnitude)
    EVT_UPDATE_UI(dunx::ID_VIEW_MAGNITUDE_PHASE, CDunxView::OnUpdateViewMagnitudePhase)
    EVT_MENU(dunx::ID_FIT_GRAPH_RANGE, CDunxView::OnFitGraphRange)
    EVT_MENU(dunx::ID_GRAPH_SETUP, CDunxView::OnGraphSetup)
    EVT_MENU(dunx::ID_EDIT_COPY, CDunxView::OnEditCopy)
    EVT_MENU(dunx::ID_BW_BACKGROUND, CDunxView::OnBwBackground)
    EVT_MENU(dunx::ID_THICK_PEN, CDunxView::OnThickPen)
    EVT_MENU(dunx::ID_THICK_GRID, CDunxView::OnThickGrid)
    EVT_UPDATE_UI(dunx::ID_THICK_PEN, CDunxView::OnUpdateThickPen)
    EVT_UPDATE_UI(dunx::ID_THICK_GRID, CDunxView::OnUpdateThickGrid)
    EVT_MENU(dunx::ID_RESET_AVERAGING, CDunxView::OnResetAveraging)
    EVT_BUTTON(dunx::ID_RESET_AVERAGING, CDunxView::OnResetAveraging)
    EVT_MENU(dunx::ID_CSV_FORMAT, CDunxView::OnCsvFormat)
    EVT_MENU_RANGE(kCmdPrint, kCmdPrintPreview, CDunxView::OnPrintCommand)
wxEND_EVENT_TABLE()

CDunxView::CDunxView() : graph_(*dunx::GetZPlotSettings()) {
    // The measurement bar's Reset (1047): the averages start again with the next frame.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { impedance_.Restart(); }, 1047);
}

// Gives null when there is no document or it is of another class, so callers test the result
// before use.
CDunxDoc* CDunxView::Doc() const { return dynamic_cast<CDunxDoc*>(GetDocument()); }

// Marks the canvas for repainting without erasing its background, which avoids flicker. The
// drawing itself happens at the next paint event, so several calls in a row can merge into one.
void CDunxView::Redraw() {
    if (canvas_)
        canvas_->Refresh(false);
}

bool CDunxView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    // The canvas becomes a child of the application's top window, so without a frame there the
    // view cannot be created.
    wxFrame* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    if (!frame)
        return false;
    SetFrame(frame);
    dunx::ShareColorsWithGraphFamily();
    canvas_ = new CImpedanceGraphWindow(frame, &graph_);
    canvas_->SetDocument(Doc());
    // The text is worked out when the function is called, so it follows the current averaging type
    // and count and not those at creation.
    canvas_->AveragingText = [this] {
        return dunx::ImpedanceGraphModel::AveragingText(dunx::GetImpMeasurementSettings()->AvgType,
                                                        impedance_.AverageCount());
    };
    canvas_->Title = [this] { return GetDocument() ? GetDocument()->GetUserReadableName().utf8_string() : ""; };
    // The handler is owned by the canvas's handler chain until OnClose pops and deletes it.
    canvas_->PushEventHandler(new ViewInputForwarder(this));
    // The frame was laid out before the canvas existed, and a size event makes it arrange its
    // client area again.
    frame->SendSizeEvent();
    Activate(true);
    return true;
}

// Recomputes the impedance from the document with the current measurement, generator, calibration
// and cable settings before repainting. Without a document there is nothing to compute and just
// the repaint is requested.
void CDunxView::OnUpdate(wxView*, wxObject*) {
    if (CDunxDoc* doc = Doc())
        impedance_.PrepareImpedance(*doc, *dunx::GetImpMeasurementSettings(), *dunx::GetImpGeneratorSettings(),
                                    *dunx::GetChannelCalibration(), *dunx::GetCableCompSettings());
    Redraw();
}

void CDunxView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame(); frame && GetDocument())
        frame->SetLabel(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}

bool CDunxView::OnClose(bool deleteWindow) {
    // The base class asks the document to close. If that is refused, the view returns before
    // touching anything and stays active and usable.
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    if (deleteWindow && canvas_) {
        // The forwarder must come off before the window is destroyed, since wxWidgets requires
        // pushed handlers to be removed by then. Passing true also deletes it.
        canvas_->PopEventHandler(true);
        canvas_->Destroy();
        // The null pointer turns later calls such as Redraw and OnDraw into no-ops.
        canvas_ = nullptr;
    }
    return true;
}

// Printing and the framework's own drawing paint the graph at the window's size.
void CDunxView::OnDraw(wxDC* dc) {
    if (!canvas_)
        return;
    const wxSize size = canvas_->GetClientSize();
    canvas_->Render(*dc, wxRect(0, 0, size.x, size.y));
}

// ---------------------------------------------------------------------------------------
// Limits

void CDunxView::StepHighFrequency(int direction) {
    // The graph reports whether the limit changed, so a refused step costs no repaint.
    if (graph_.StepHighFrequency(direction))
        Redraw();
}

void CDunxView::StepLowFrequency(int direction) {
    if (graph_.StepLowFrequency(direction))
        Redraw();
}

void CDunxView::StepMagnitudeMax(int direction) {
    graph_.StepMagnitudeMax(direction);
    Redraw();
}

void CDunxView::StepMagnitudeMin(int direction) {
    graph_.StepMagnitudeMin(direction);
    Redraw();
}

void CDunxView::FitGraphRange() {
    if (CDunxDoc* doc = Doc())
        graph_.FitGraphRange(doc->m_measured);
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Colours and lines

void CDunxView::RebuildPens() {
    // The colours are shared even when no canvas exists. The rest needs one, and is applied from
    // the stored settings, so callers must change a setting first and call this afterwards.
    dunx::ShareColorsWithGraphFamily();
    if (!canvas_)
        return;
    canvas_->SetThickLines(dunx::GetUseThickPen() != 0);
    canvas_->SetThickGrid(dunx::GetUseThickGrid() != 0);
    if (dunx::GetIsBwBkgColor())
        canvas_->UseBwColors();
    else
        canvas_->UseNormalColors();
    Redraw();
}

void CDunxView::UseBwColors() {
    dunx::SetIsBwBkgColor(1);
    RebuildPens();
}

void CDunxView::UseNormalColors() {
    dunx::SetIsBwBkgColor(0);
    RebuildPens();
}

void CDunxView::OnBwBackground(wxCommandEvent&) {
    if (dunx::GetIsBwBkgColor())
        UseNormalColors();
    else
        UseBwColors();
}

void CDunxView::OnThickPen(wxCommandEvent&) {
    // The menu's check mark is read from this same setting, so it needs no update here.
    dunx::SetUseThickPen(!dunx::GetUseThickPen());
    RebuildPens();
}

void CDunxView::OnThickGrid(wxCommandEvent&) {
    dunx::SetUseThickGrid(!dunx::GetUseThickGrid());
    RebuildPens();
}

void CDunxView::OnUpdateThickPen(wxUpdateUIEvent& event) { event.Check(dunx::GetUseThickPen() != 0); }
void CDunxView::OnUpdateThickGrid(wxUpdateUIEvent& event) { event.Check(dunx::GetUseThickGrid() != 0); }

// ---------------------------------------------------------------------------------------
// Commands

void CDunxView::OnViewMagnitude(wxCommandEvent&) {
    graph_.SetPhaseView(false);
    Redraw();
}

void CDunxView::OnViewMagnitudePhase(wxCommandEvent&) {
    graph_.SetPhaseView(true);
    Redraw();
}

// Both check marks come from one flag, so exactly one of the two view commands is ticked.
void CDunxView::OnUpdateViewMagnitude(wxUpdateUIEvent& event) { event.Check(!graph_.PhaseView()); }
void CDunxView::OnUpdateViewMagnitudePhase(wxUpdateUIEvent& event) { event.Check(graph_.PhaseView()); }

void CDunxView::OnFitGraphRange(wxCommandEvent&) { FitGraphRange(); }

void CDunxView::OnGraphSetup(wxCommandEvent&) {
    CDunxDoc* doc = Doc();
    if (!doc)
        return;
    // The dialog works on this view's own graph object. The callback lets it repaint the canvas
    // while it is still open, and tests the canvas pointer each time.
    dunx::CDunxViewPar dialog(GetFrame(), graph_, doc->m_measured, [this] {
        if (canvas_)
            canvas_->Redraw();
    });
    dialog.ShowModal();
}

void CDunxView::OnContextMenu(wxContextMenuEvent&) {
    // A context-menu request opens the graph setup directly, without a popup. The event merely
    // satisfies the handler's signature, as OnGraphSetup does not read it.
    wxCommandEvent setup(wxEVT_MENU, dunx::ID_GRAPH_SETUP);
    OnGraphSetup(setup);
}

void CDunxView::OnResetAveraging(wxCommandEvent&) { impedance_.Restart(); }

void CDunxView::OnCsvFormat(wxCommandEvent&) {
    dunx::CCSVformat dialog(GetFrame());
    dialog.ShowModal();
}

void CDunxView::OnPrintCommand(wxCommandEvent& event) {
    const wxString title = GetDocument() ? GetDocument()->GetUserReadableName() : wxString("Dunx");
    RunGraphPrintCommand(event.GetId(), canvas_, GetFrame(), title);
}

// The copy dialog works on the shared copy options; Dunx keeps its own record of them.
void CDunxView::OnEditCopy(wxCommandEvent&) {
    if (!canvas_)
        return;
    dunx::ImageCopyOptions& own = *dunx::GetImageCopyOptions();
    ImageCopyOptions& shared = *::GetImageCopyOptions();
    // The dialog starts from Dunx's own choices because they are loaded into the shared options
    // first. On cancel the function returns before the copy back, leaving Dunx's record as it was.
    shared.SizeIndex = own.sizeIndex;
    shared.AspectCode = own.aspectCode;
    shared.AddFileNameAndDate = own.addNameAndDate;
    shared.Destination = own.target;
    CUserInpStr dialog(GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The values are assigned by position, so their order must match the order of the fields in
    // the structure.
    own = {shared.SizeIndex, shared.AspectCode, shared.AddFileNameAndDate, shared.Destination};
    canvas_->CopyPictureAndDrawing(dialog.Request());
}

// ---------------------------------------------------------------------------------------
// Input

void CDunxView::OnKey(wxKeyEvent& event) {
    CDunxDoc* doc = Doc();
    if (event.GetEventType() == wxEVT_KEY_UP || !doc) {
        // Releasing any key returns the cursor to single steps. The event is skipped so that other
        // handlers still see it.
        cursorStep_ = 1;
        event.Skip();
        return;
    }
    const bool ctrl = event.ControlDown(), shift = event.ShiftDown();
    const int key = event.GetKeyCode();
    const bool arrow = key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN;
    // Arrow presses that arrive during a paint are dropped, not skipped, so a held key cannot
    // queue up more redraws than the canvas can draw. The step does not grow for them either.
    if (arrow && canvas_ && canvas_->IsPainting())
        return;
    switch (key) {
    case WXK_LEFT:
        if (ctrl) StepLowFrequency(-1);
        else if (shift) StepHighFrequency(1);
        else {
            // The step grows with each repeat while the key is held: three key-down events pass 1,
            // 2 and 3, and the first one after a release passes 1 again. When Ctrl and Shift are
            // both down, Ctrl wins.
            doc->m_measured.CursorLeft(cursorStep_++);
            Redraw();
        }
        break;
    case WXK_RIGHT:
        if (ctrl) StepLowFrequency(1);
        else if (shift) StepHighFrequency(-1);
        else {
            doc->m_measured.CursorRight(cursorStep_++);
            Redraw();
        }
        break;
    case WXK_UP:
        // Shift is not tested for the vertical arrows, so Shift+Up acts like Up alone and moves
        // the maximum.
        if (ctrl) StepMagnitudeMin(1);
        else StepMagnitudeMax(1);
        break;
    case WXK_DOWN:
        if (ctrl) StepMagnitudeMin(-1);
        else StepMagnitudeMax(-1);
        break;
    case WXK_F3:
        // Views are updated only if a target was made, and that update comes back to this view
        // through OnUpdate.
        if (doc->MakeTargetFromTsp())
            doc->UpdateAllViews();
        break;
    default:
        // Keys not used here must be skipped, or the canvas and the normal character handling
        // would not receive them.
        event.Skip();
        return;
    }
}

void CDunxView::OnMouse(wxMouseEvent& event) {
    CDunxDoc* doc = Doc();
    if (!doc || !canvas_)
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL) {
        // Rolling away from the user raises the maximum.
        StepMagnitudeMax(event.GetWheelRotation() > 0 ? -1 : 1);
        return;
    }
    if (type == wxEVT_LEFT_UP) {
        tracking_ = false;
        // Releasing a mouse that is not captured is an error in wxWidgets, hence the test.
        if (canvas_->HasCapture())
            canvas_->ReleaseMouse();
        return;
    }
    if (type == wxEVT_LEFT_DOWN) {
        // A drag has to start inside the plot area. A second press during a captured drag is
        // ignored, but if the capture has been lost meanwhile, a press can start the drag afresh.
        if ((tracking_ && canvas_->HasCapture()) || !graph_.Plot().Contains(event.GetX(), event.GetY()))
            return;
        tracking_ = true;
        // Focus makes the arrow keys work on the graph after a click, and the capture below keeps
        // motion events coming when the pointer leaves the canvas.
        canvas_->SetFocus();
        if (!canvas_->HasCapture())
            canvas_->CaptureMouse();
    } else if (!tracking_ || !event.LeftIsDown()) {
        // Motion counts only when the drag began in the plot and the button is still down.
        return;
    }
    // A press and a drag both arrive here, so a plain click moves the cursor at once. When the
    // graph reports false, no redraw follows.
    if (!graph_.CursorAtPixel(event.GetX(), event.GetY(), doc->m_measured))
        return;
    // During a measurement the next block redraws.
    if (!SoundIsInputOpen())
        canvas_->Redraw();
}
