// ir/RecordGraphWindow.cpp — the shared graph and dialog pieces of the record windows.
#include "ir/RecordGraphWindow.h"

#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDialogLayout.h"
#include "ui/TextHelpers.h"
#include "ui/SaveFileDialog.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------------------------------
// Dialog controls

namespace {
// The menu buttons' ids, which no command names.
constexpr int kFirstMenuButtonId = 30201;
}  // namespace

// Binds on the dialog, which works because spin and button events travel up from the child
// controls to their parent. Both handlers keep their own copy of `ids`, so a temporary may be
// passed, but they hold `graph` as a bare pointer: it must live as long as the dialog can deliver
// these events.
void BindGraphViewControls(wxWindow* dialog, CGraphWindow* graph, const GraphViewControlIds& ids) {
    auto spin = [graph, ids](wxSpinEvent& event) {
        // Only the up and down events are bound to this handler, so whatever is not up is down.
        const bool up = event.GetEventType() == wxEVT_SPIN_UP;
        const int id = event.GetId();
        if (id == ids.offsetSpin)
            up ? graph->OffsetDown() : graph->OffsetUp();
        else if (id == ids.gainSpin)
            up ? graph->GainUp() : graph->GainDown();
        else if (id == ids.zoomSpin)
            up ? graph->ZoomIn() : graph->ZoomOut();
        else if (id == ids.scrollSpin)
            graph->Scroll(up ? 40 : -40);
        // Just the direction of a press matters here, so the value goes back to 0 each time
        // instead of building up towards an end of the spin's range.
        if (auto* button = wxDynamicCast(event.GetEventObject(), wxSpinButton))
            button->SetValue(0);
    };
    // An id of 0 marks a control the dialog lacks, and nothing is bound for it.
    for (int id : {ids.offsetSpin, ids.gainSpin, ids.zoomSpin, ids.scrollSpin}) {
        if (!id)
            continue;
        dialog->Bind(wxEVT_SPIN_UP, spin, id);
        dialog->Bind(wxEVT_SPIN_DOWN, spin, id);
    }
    auto button = [graph, ids](wxCommandEvent& event) {
        const int id = event.GetId();
        if (id == ids.offsetNull)
            graph->OffsetNull();
        else if (id == ids.gainMax)
            graph->GainMax();
        else if (id == ids.gainMin)
            graph->GainMin();
        else if (id == ids.zoomMax)
            graph->ZoomToGate();
        else if (id == ids.zoomMin)
            graph->ZoomAll();
    };
    for (int id : {ids.offsetNull, ids.gainMax, ids.gainMin, ids.zoomMax, ids.zoomMin})
        if (id)
            dialog->Bind(wxEVT_BUTTON, button, id);
}

// Builds one block per table entry in the layout's column, then hands all the ids to
// BindGraphViewControls, so a control added to the table needs its id there as well before it does
// anything.
void CreateTimeGraphControls(CGraphHostDialog* dialog, CGraphWindow* graph, GraphDialogLayout& layout) {
    // Each group: a label, a spin at its natural size and up to two buttons beside it.
    struct Group { int label; const char* text; int spin; bool horizontal; int button1; const char* text1; int button2; const char* text2; };
    // A button id of 0 leaves that button out: Offset gets one button, Gain and Zoom two, and
    // Scroll just its horizontal spin.
    const Group groups[] = {
        {IDC_TG_LABEL_OFFSET, "Offset", IDC_TG_OFFSET_SPIN, false, IDC_TG_OFFSET_NULL, "Null", 0, nullptr},
        {IDC_TG_LABEL_GAIN, "Gain", IDC_TG_GAIN_SPIN, false, IDC_TG_GAIN_MAX, "Max", IDC_TG_GAIN_MIN, "Min"},
        {IDC_TG_LABEL_ZOOM, "Zoom", IDC_TG_ZOOM_SPIN, false, IDC_TG_ZOOM_MAX, "Max", IDC_TG_ZOOM_MIN, "Min"},
        {IDC_TG_LABEL_SCROLL, "Scroll", IDC_TG_SCROLL_SPIN, true, 0, nullptr, 0, nullptr},
    };
    for (const Group& g : groups) {
        layout.AddLabel(new wxStaticText(dialog, g.label, g.text));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxSpinButton(dialog, g.spin, wxDefaultPosition, wxDefaultSize,
                                  g.horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL),
                 0, wxRIGHT, 6);
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        if (g.button1)
            buttons->Add(new wxButton(dialog, g.button1, g.text1), 0, wxEXPAND | wxBOTTOM, 2);
        if (g.button2)
            buttons->Add(new wxButton(dialog, g.button2, g.text2), 0, wxEXPAND);
        row->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
        layout.Column()->Add(row, 0, wxBOTTOM, 4);
        layout.AddGap();
    }
    // These values fill GraphViewControlIds by position, so their order must follow the order of
    // its fields; two swapped ids would still compile and drive the wrong operation.
    BindGraphViewControls(dialog, graph,
                          {IDC_TG_OFFSET_SPIN, IDC_TG_OFFSET_NULL, IDC_TG_GAIN_SPIN, IDC_TG_GAIN_MAX, IDC_TG_GAIN_MIN,
                           IDC_TG_ZOOM_SPIN, IDC_TG_ZOOM_MAX, IDC_TG_ZOOM_MIN, IDC_TG_SCROLL_SPIN});
}

// Buttons are 44 wide and set 45 apart, which leaves a gap of 1: with `left` at 10 they start at
// 10, 55 and 100. Their ids count up from kFirstMenuButtonId in the order of `menus`.
void CreateMenuButtons(CGraphHostDialog* dialog, int left, int top,
                       const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus) {
    // Menu buttons and their ids, which no command names.
    int id = kFirstMenuButtonId;
    for (const auto& [text, make] : menus) {
        new wxButton(dialog, id, text, wxPoint(left, top), wxSize(44, 26));
        // The button is registered and bound by its id, so it has to exist before these two calls.
        // The dialog, as its parent, owns it.
        dialog->AddControl(id, kAnchorMoveRight);
        BindMenuButton(dialog, id, make);
        left += 45;
        ++id;
    }
}

void AddRecordMenuButtons(CGraphHostDialog* dialog, GraphDialogLayout& layout,
                          const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus) {
    // Starts from the same first id as CreateMenuButtons, so a dialog should use one of the two
    // functions and not both.
    layout.Column()->Add(CreateMenuButtonRow(dialog, kFirstMenuButtonId, menus), 0, wxBOTTOM, 4);
    layout.AddGap();
}

// ---------------------------------------------------------------------------------------
// Exports

bool WriteRecordExport(const std::string& path, const std::vector<std::string>& lines, bool csv,
                       const char* failure) {
    // The message is shown here, so callers need not report the failure again.
    if (!WriteExportFile(path, lines, csv)) {
        ShowMessage(failure);
        return false;
    }
    return true;
}

// `fileName` is taken as UTF-8. An empty result means there is nothing to write, and the callers
// test for it.
std::string AskRecordExportPath(wxWindow* parent, const std::string& fileName, bool csv) {
    return AskSaveFilePath(parent, "Save As", wxString::FromUTF8(fileName), csv ? "csv" : "txt",
                                    csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt");
}

void DrawPlotPolyline(wxDC& dc, const std::vector<IntPoint>& points, const wxPoint& origin, const wxRect& clip,
                      const wxPen& pen) {
    if (points.empty())
        return;
    std::vector<wxPoint> line(points.size());
    // Plot offsets become device positions by adding the origin: with the origin at (50, 10), the
    // point (3, 4) lands on (53, 14).
    for (std::size_t i = 0; i < points.size(); ++i)
        line[i] = wxPoint(origin.x + points[i].x, origin.y + points[i].y);
    // The clipping lasts until the clipper goes out of scope at the end of the function, so it
    // does not affect what is drawn afterwards.
    wxDCClipper clipper(dc, clip);
    dc.SetPen(pen);
    // A line needs two points, so a lone one is drawn as a dot and stays visible.
    if (line.size() == 1)
        dc.DrawPoint(line[0]);
    else
        dc.DrawLines(static_cast<int>(line.size()), line.data());
}

// ---------------------------------------------------------------------------------------
// Graph

CRecordGraphWindow::CRecordGraphWindow(wxWindow* parent, wxWindowID id, RecordGraphModel* model)
    : CGraphWindow(parent, id, wxDefaultPosition, wxDefaultSize, model), record_(model) {
    // Bound after the family's handler, so it runs first.
    Bind(wxEVT_KEY_DOWN, &CRecordGraphWindow::OnKeyDown, this);
}

// The order of the steps is the stacking order: backgrounds first, since they would cover anything
// drawn before them, then axes, zoom label, cursor and marker, the overlay, and the curve on top.
// The layout is read only after ComputeMargins and FitView have run.
void CRecordGraphWindow::DrawGraph(wxDC& dc) {
    ComputeMargins(dc);
    GraphModel& m = Model();
    m.FitView();
    const GraphLayout& g = m.Layout();
    // The transparent pen keeps an outline from being drawn around each filled area.
    auto fill = [&dc](const IntRect& r, ColorRef color) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(color)));
        dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
    };
    fill(g.bottom, MarginBkg());
    fill(g.left, MarginBkg());
    fill(g.top, MarginBkg());
    fill(g.right, MarginBkg());
    fill(g.plot, GraphBkg());
    // The fills leave a solid brush selected; without this reset, later shapes drawn with the
    // current brush would be filled with the plot's background colour.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    DrawAxes(dc);
    DrawZoomLabel(dc);
    DrawCursorAndMarker(dc);
    DrawOverlay(dc);
    DrawCurve(dc);
    DrawVerticalText(dc, NormalFont(), LabelText(), g.plot.right + 5, g.plot.top, true);
}

// Home is consumed here, from the main keys or the number pad, because the event is not skipped.
// Other keys are skipped and so go on to the handler bound before this one.
void CRecordGraphWindow::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_HOME || event.GetKeyCode() == WXK_NUMPAD_HOME) {
        record_->OnHomeKey(event.ControlDown());
        // No background erase is asked for, as DrawGraph paints the margins and the plot area
        // itself.
        Refresh(false);
        return;
    }
    event.Skip();
}

// The lines are complete before WriteRecordExport is entered, so no file is touched while they are
// still being computed.
bool CRecordGraphWindow::ExportTo(const std::string& path, bool csv) {
    return WriteRecordExport(path, ExportLines(csv), csv, "Cant create file");
}

// A cancelled dialog gives an empty path and ends the export silently. The result of ExportTo can
// be dropped because a failure has already been shown.
void CRecordGraphWindow::ExportText() {
    const std::string path = AskRecordExportPath(this, ExportFileName(false), false);
    if (!path.empty())
        ExportTo(path, false);
}

void CRecordGraphWindow::ExportCsv() {
    const std::string path = AskRecordExportPath(this, ExportFileName(true), true);
    if (!path.empty())
        ExportTo(path, true);
}

// ---------------------------------------------------------------------------------------
// Dialog layout and menus

std::string RecordDocumentTitle(const CRtaDoc* document) {
    return document ? document->GetUserReadableName().utf8_string() : std::string();
}

// The overlay entry must stay last in the table: without an overlay id the count falls from 5 to
// 4, which cuts off exactly that entry. A new shortcut belongs above it.
void SetRecordGraphAccelerators(wxWindow* dialog, int setOverlayId) {
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'P', kCmdCopyDialogWindow}, {wxACCEL_CTRL | wxACCEL_ALT, 'P', kCmdSaveDialogWindow},
        {wxACCEL_CTRL, 'C', kCmdCopy},             {wxACCEL_CTRL, 'B', kCmdBwBackground},
        {wxACCEL_CTRL, 'A', setOverlayId},
    };
    const int count = static_cast<int>(std::size(entries)) - (setOverlayId ? 0 : 1);
    dialog->SetAcceleratorTable(wxAcceleratorTable(count, entries));
}

// The caller receives the menu and with it the submenu, which belongs to the menu once appended.
wxMenu* CreateRecordExportMenu(int textId, int csvId) {
    auto* menu = new wxMenu;
    auto* exports = new wxMenu;
    exports->Append(textId, "&ASCII file");
    exports->Append(csvId, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
    return menu;
}

// The text after each tab shows the shortcut beside the item, so it should agree with the table in
// SetRecordGraphAccelerators.
wxMenu* CreateRecordEditMenu(int setOverlayId, int deleteOverlayId) {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->AppendSeparator();
    menu->Append(setOverlayId, "&Set as overlay\tCtrl+A");
    menu->Append(deleteOverlayId, "&Delete overlay");
    return menu;
}

// The two check items come back unchecked; this function does not look at the current line and
// grid settings.
wxMenu* CreateRecordViewMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}
