// analyser/LiveFrequencyView.cpp — the live frequency views' shared part: canvas placement,
// colours, steps, copy, printing and the common commands and menus.
#include "analyser/LiveFrequencyView.h"

#include "analyser/LiveFrequencyCanvas.h"
#include "audio/SoundEngine.h"
#include "core/GraphColors.h"
#include "ir/RtaDoc.h"
#include "ir/TimeRecordWnd.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphPrinting.h"

#include <wx/menu.h>

// Carries a live view from creation to destruction and links its document, the host frame and the
// canvas. Steps go to the derived view's model and repaint only on a change; colour changes
// restyle the canvas and then repaint. The canvas window can disappear before the view does, so
// drawing, copying and printing fetch it through Canvas() or LiveCanvas() and do nothing when it
// is gone. Menu commands arrive through the event table, where one handler sorts the shared ones
// by number.
wxIMPLEMENT_ABSTRACT_CLASS(CLiveFrequencyView, wxView);

wxBEGIN_EVENT_TABLE(CLiveFrequencyView, wxView)
    EVT_MENU(kCmdRestartAveraging, CLiveFrequencyView::OnRestartAveraging)
    EVT_MENU(kLiveCmdCopy, CLiveFrequencyView::OnSharedCommand)
    EVT_MENU(kLiveCmdBwBackground, CLiveFrequencyView::OnSharedCommand)
    EVT_MENU(kLiveCmdViewTimeRecord, CLiveFrequencyView::OnSharedCommand)
    EVT_MENU_RANGE(kCmdPrint, kCmdPrintPreview, CLiveFrequencyView::OnSharedCommand)
    EVT_UPDATE_UI(kLiveCmdViewTimeRecord, CLiveFrequencyView::OnUpdateSharedCommand)
wxEND_EVENT_TABLE()

CLiveFrequencyView::~CLiveFrequencyView() {
    // The host lets go of the window before it is destroyed. If the window has already gone, the
    // weak reference is null and only the detaching remains.
    if (IViewHost* host = GetViewHost())
        host->DetachViewWindow(this);
    if (canvasAlive_)
        canvasAlive_->Destroy();
}

bool CLiveFrequencyView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    IViewHost* host = GetViewHost();
    if (!host)
        return false;
    SetFrame(host->HostFrame());
    // Runs before CanvasGraph() and the thick flags are asked for, so a derived view can prepare
    // them here. A document of another class is skipped.
    if (CRtaDoc* d = Document())
        AttachDocument(*d);
    canvas_ = new CLiveFrequencyCanvas(host->HostFrame(), this, &CanvasGraph());
    canvas_->SetDragStaysInPlot(DragStaysInPlot());
    canvasAlive_ = canvas_;
    Restyle(GetIsBWBkgColor() != 0);
    host->AttachViewWindow(this, canvas_);
    canvas_->SetFocus();
    return true;
}

wxWindow* CLiveFrequencyView::Canvas() const { return canvasAlive_.get(); }

// canvas_ is never reset, so the weak reference alone tells whether the pointer may still be used.
CLiveFrequencyCanvas* CLiveFrequencyView::LiveCanvas() const { return canvasAlive_ ? canvas_ : nullptr; }

CRtaDoc* CLiveFrequencyView::Document() const { return wxDynamicCast(GetDocument(), CRtaDoc); }

void CLiveFrequencyView::Redraw() {
    if (wxWindow* c = Canvas()) {
        c->Refresh(false);
        c->Update();
    }
}

void CLiveFrequencyView::OnDraw(wxDC* dc) {
    if (wxWindow* c = Canvas())
        Paint(*dc, c->GetClientRect());
}

void CLiveFrequencyView::Paint(wxDC& dc, const wxRect& client, const wxFont* normal, const wxFont* large) {
    CLiveFrequencyCanvas* canvas = LiveCanvas();
    if (!canvas)
        return;
    // The fonts count only as a pair; if one is missing, the canvas chooses both.
    if (normal && large)
        canvas->Render(dc, client, *normal, *large);
    else
        canvas->Render(dc, client);
}

// Sets pens and colours without repainting; callers that need the change on screen follow it with
// Redraw().
void CLiveFrequencyView::Restyle(bool bw) {
    CLiveFrequencyCanvas* canvas = LiveCanvas();
    if (!canvas)
        return;
    canvas->SetThickLines(ThickLinesOn());
    canvas->SetThickGrid(ThickGridOn());
    if (bw)
        canvas->UseBwColors();
    else
        canvas->UseNormalColors();
}

void CLiveFrequencyView::UpdateColors() {
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

// Leaves the stored background setting alone, so the next UpdateColors() goes back to whatever
// that setting says.
void CLiveFrequencyView::UseBwColors() {
    Restyle(true);
    Redraw();
}

void CLiveFrequencyView::UseNormalColors() {
    Restyle(false);
    Redraw();
}

void CLiveFrequencyView::Step(LiveStep step, int d) {
    if (StepModel(step, d))
        Redraw();
}

void CLiveFrequencyView::OnRestartAveraging(wxCommandEvent&) {
    RestartAveraging();
    // Returns the focus to the canvas, so that the cursor keys work again after the command.
    if (wxWindow* c = Canvas())
        c->SetFocus();
}

wxBitmap CLiveFrequencyView::MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now) {
    CLiveFrequencyCanvas* canvas = LiveCanvas();
    return canvas ? canvas->MakeCopyBitmap(request, now) : wxBitmap();
}

void CLiveFrequencyView::CopyWithHeader() {
    CUserInpStr dialog(GetFrame());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Fetched only after the modal dialog has closed, because events handled meanwhile could have
    // destroyed the window.
    if (CLiveFrequencyCanvas* canvas = LiveCanvas())
        canvas->CopyToClipboard(dialog.Request());
    Redraw();
}

wxPrintout* CLiveFrequencyView::OnCreatePrintout() {
    CLiveFrequencyCanvas* canvas = LiveCanvas();
    return canvas ? new CGraphPrintout(canvas, PrintTitle()) : nullptr;
}

wxString CLiveFrequencyView::PrintTitle() const {
    return GetDocument() ? GetDocument()->GetUserReadableName() : wxString("Graph");
}

void CLiveFrequencyView::OnSharedCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id == kLiveCmdCopy) {
        CopyWithHeader();
    } else if (id == kLiveCmdBwBackground) {
        // Stored before UpdateColors(), which reads the setting back to choose the colours.
        SetIsBWBkgColor(!GetIsBWBkgColor());
        UpdateColors();
    } else if (id == kLiveCmdViewTimeRecord) {
        if (CRtaDoc* doc = Document()) {
            CAcqViewDlg dialog(GetFrame(), doc);
            dialog.ShowModal();
        }
    } else if (id >= kCmdPrint && id <= kCmdPrintPreview) {
        RunGraphPrintCommand(id, LiveCanvas(), GetFrame(), PrintTitle());
    } else {
        event.Skip();
    }
}

void CLiveFrequencyView::OnUpdateSharedCommand(wxUpdateUIEvent& event) {
    // The time records change under the running capture.
    if (event.GetId() == kLiveCmdViewTimeRecord)
        event.Enable(!SoundIsInputOpen());
    else
        event.Skip();
}

void CLiveFrequencyView::AppendPrintCommands(wxMenuBar* bar) {
    if (!bar || bar->GetMenuCount() == 0)
        return;
    wxMenu* file = bar->GetMenu(0);
    // Above the separator that leads to "E&xit" (the last one of the menu).
    size_t at = file->GetMenuItemCount();
    // Searches from the end for the last separator. In a menu of Open, Save, separator and Exit it
    // stops at 2; without a separator, at stays the item count and the commands land at the end.
    for (size_t i = file->GetMenuItemCount(); i-- > 0;)
        if (file->FindItemByPosition(i)->IsSeparator()) {
            at = i;
            break;
        }
    // All three insertions use the same position, each pushing the earlier ones down, so they are
    // made in reverse. The result reads separator, Print, Print Preview, then the old separator.
    file->Insert(at, kCmdPrintPreview, "Print Pre&view");
    file->Insert(at, kCmdPrint, "&Print...");
    file->InsertSeparator(at);
}

int CLiveFrequencyView::OctaveOfCommand(int id) {
    static const int kOctaves[] = {1, 2, 3, 6, 9, 12};
    // The command's offset is the table index: 37537 - 37534 = 3 gives 6, for 1/6 octave. Number
    // 37540 lies between the two cases and gives 0.
    if (id >= kLiveCmdOctave1 && id <= kLiveCmdOctave1 + 5)
        return kOctaves[id - kLiveCmdOctave1];
    return id == kLiveCmdOctave24 ? 24 : 0;
}

void CLiveFrequencyView::AppendAxisMenu(wxMenuBar* bar) {
    auto* axis = new wxMenu;
    const char* axes[] = {"&Lin", "Lo&g", "Octave &Smoothing", "Octave &Bands"};
    // The labels must keep the order of the command numbers, since item i gets kLiveCmdAxisLin +
    // i.
    for (int i = 0; i < 4; ++i)
        axis->AppendRadioItem(kLiveCmdAxisLin + i, axes[i]);
    axis->AppendSeparator();
    const char* octaves[] = {"1/&1 octave", "1/&2 octave", "1/&3 octave", "1/&6 octave", "1/&9 octave", "1/12 &octave"};
    // Same order as kOctaves in OctaveOfCommand(); changing one list alone would make an item
    // select another fraction.
    for (int i = 0; i < 6; ++i)
        axis->AppendCheckItem(kLiveCmdOctave1 + i, octaves[i]);
    axis->AppendCheckItem(kLiveCmdOctave24, "1/2&4 octave");
    bar->Append(axis, "&Axis");
}
