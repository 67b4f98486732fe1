// room/MtfDlg.cpp — the modulation transfer function window.
#include "room/MtfDlg.h"

#include "ir/RecordGraphWindow.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/GraphDialogLayout.h"

#include <wx/menu.h>

namespace {
// Opens a window that plots how well one octave band of a response carries its modulation, and
// lets the user pick the band and move a cursor. The dialog passes the document's header and
// samples to the view, whose model does the analysis and holds the cursor. Mouse, key and menu
// handlers change that model and then ask for a redraw. The band centres, the captions and the
// menu ids run in the same order, so one index serves the three.
const float kBandCentres[] = {125, 250, 500, 1000, 2000, 4000, 8000};
const char* const kBandCaptions[] = {"&125 Hz", "250Hz", "&500Hz", "1000Hz", "2000Hz", "4000Hz", "8000Hz"};
constexpr int kFirstMenuButton = 30201;  // ids of the menu buttons, which no command names
}  // namespace

CMtfView::CMtfView(wxWindow* parent, wxWindowID id) : CFrequencyGraphWindow(parent, id, &mtfModel) {
    // Bound after the family's handlers, so these run first.
    Bind(wxEVT_LEFT_DOWN, &CMtfView::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CMtfView::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CMtfView::OnLeftUp, this);
    // These empty handlers do not call Skip, so right clicks stop here and never reach the
    // handlers bound earlier.
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, &CMtfView::OnKeyDown, this);
    // The capture is already gone when this event arrives, so the drag flag is cleared and
    // ReleaseMouse must not be called.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
}

void CMtfView::SetResponse(const PirHeader& header, const float* samples) {
    mtfModel.SetResponse(header, samples);
    Redraw();
}

// Does not redraw; SelectBand does that itself afterwards.
void CMtfView::ComputeBand(float centre) { mtfModel.ComputeBand(centre); }

void CMtfView::DrawGraph(wxDC& dc) {
    // The cursor stays on a drawn bin whatever the band or size.
    mtfModel.ClampCursor();
    CFrequencyGraphWindow::DrawGraph(dc);
}

std::vector<GraphStroke> CMtfView::Strokes() const {
    GraphStroke stroke;
    stroke.pen = {GraphPenRef::Plot1, 0};
    stroke.lines = mtfModel.Curve();
    return {stroke};
}

void CMtfView::OnLeftDown(wxMouseEvent& e) {
    if (dragging_ || !mtfModel.Plot().Contains(e.GetX(), e.GetY()))
        return;
    SetFocus();
    dragging_ = true;
    if (!HasCapture())
        CaptureMouse();
    mtfModel.SetCursorFromX(e.GetX());
    Redraw();
}

void CMtfView::OnMotion(wxMouseEvent& e) {
    // Outside the plot the cursor stays where it was, but the drag goes on and resumes when the
    // mouse comes back.
    if (!dragging_ || !mtfModel.Plot().Contains(e.GetX(), e.GetY()))
        return;
    mtfModel.SetCursorFromX(e.GetX());
    Redraw();
}

void CMtfView::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    // A button release can arrive without a press inside the plot, and wxWidgets asserts when a
    // window without the capture releases it.
    if (HasCapture())
        ReleaseMouse();
}

void CMtfView::OnKeyDown(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
    case WXK_LEFT:
        mtfModel.CursorLeft();
        Redraw();
        break;
    case WXK_RIGHT:
        mtfModel.CursorRight();
        Redraw();
        break;
    // Other keys must be skipped on, or the rest of the dialog's keyboard handling would not see
    // them.
    default: e.Skip(); break;
    }
}

CMtfDlg::CMtfDlg(wxWindow* parent, const CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_MTF, "Modulation Transfer Function", wxDefaultPosition, wxSize(720, 480)),
      document_(document) {
    GraphDialogLayout layout(this, IDC_MTF_GRAPH);
    layout.Top()->Add(CreateMenuButtonRow(this, kFirstMenuButton,
                                          {{"&Band", [this] { return CreateBandMenu(); }},
                                           {"&View", [this] { return CreateGraphMenu(); }}}));
    view_ = new CMtfView(this, wxID_ANY);
    SetGraph(view_);
    layout.Apply();
    // Each handler captures its own copy of i. For example i = 3 binds id 32764 to 1000 Hz, the
    // entry CreateBandMenu captions "1000Hz".
    for (int i = 0; i < 7; ++i)
        Bind(wxEVT_MENU, [this, i](wxCommandEvent&) { SelectBand(kBandCentres[i]); }, ID_MTF_BAND_125 + i);
}

bool CMtfDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    if (!view_->AttachToDlgItem(IDC_MTF_GRAPH, this)) {
        // The dialog stays open with its menus; the graph, with no response, takes the
        // place the placeholder would have given it.
        ShowMessage("Can't create MtfView object...\n");
        const wxSize client = GetClientSize();
        view_->SetSize(2, 30, client.x - 4, client.y - 32);
        return false;
    }
    const std::string title = document_ ? document_->GetUserReadableName().utf8_string() : std::string();
    view_->SetDocumentTitle(title);
    SetTitle(wxString::FromUTF8("Modulation Transfer Function (" + title + ")"));
    view_->InitColors();
    // Without a document the model keeps length 0, so its curve and read-out stay empty.
    if (document_)
        view_->SetResponse(document_->Header, document_->Samples);
    view_->SetFocus();
    return false;
}

void CMtfDlg::SelectBand(float centre) {
    if (!view_->Mtf().BandAvailable(centre))
        return;
    view_->ComputeBand(centre);
    view_->Redraw();
}

wxMenu* CMtfDlg::CreateBandMenu() {
    auto* menu = new wxMenu;
    for (int i = 0; i < 7; ++i) menu->Append(ID_MTF_BAND_125 + i, kBandCaptions[i]);
    return menu;
}
