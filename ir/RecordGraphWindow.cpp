// ir/RecordGraphWindow.cpp — the shared graph and dialog pieces of the record windows.
#include "ir/RecordGraphWindow.h"

#include "core/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/TextHelpers.h"

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/menu.h>

bool WriteRecordExport(const std::string& path, const std::vector<std::string>& lines, bool csv,
                       const char* failure) {
    if (!WriteExportFile(path, lines, csv)) {
        ShowMessage(failure);
        return false;
    }
    return true;
}

std::string AskRecordExportPath(wxWindow* parent, const std::string& fileName, bool csv) {
    wxFileDialog dialog(parent, "Save As", "", wxString::FromUTF8(fileName),
                        csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.GetPath().utf8_string();
}

void DrawPlotPolyline(wxDC& dc, const std::vector<IntPoint>& points, const wxPoint& origin, const wxRect& clip,
                      const wxPen& pen) {
    if (points.empty())
        return;
    std::vector<wxPoint> line(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        line[i] = wxPoint(origin.x + points[i].x, origin.y + points[i].y);
    wxDCClipper clipper(dc, clip);
    dc.SetPen(pen);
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

void CRecordGraphWindow::DrawGraph(wxDC& dc) {
    ComputeMargins(dc);
    GraphModel& m = Model();
    m.FitView();
    const GraphLayout& g = m.Layout();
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
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    DrawAxes(dc);
    DrawZoomLabel(dc);
    DrawCursorAndMarker(dc);
    DrawOverlay(dc);
    DrawCurve(dc);
    DrawVerticalText(dc, NormalFont(), LabelText(), g.plot.right + 5, g.plot.top, true);
}

void CRecordGraphWindow::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_HOME || event.GetKeyCode() == WXK_NUMPAD_HOME) {
        record_->OnHomeKey(event.ControlDown());
        Refresh(false);
        return;
    }
    event.Skip();
}

bool CRecordGraphWindow::ExportTo(const std::string& path, bool csv) {
    return WriteRecordExport(path, ExportLines(csv), csv, "Cant create file");
}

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
// Dialog pieces

std::string RecordDocumentTitle(const CRtaDoc* document) {
    return document ? document->GetUserReadableName().utf8_string() : std::string();
}

void SetRecordGraphAccelerators(wxWindow* dialog, int setOverlayId) {
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'P', kCmdCopyDialogWindow}, {wxACCEL_CTRL | wxACCEL_ALT, 'P', kCmdSaveDialogWindow},
        {wxACCEL_CTRL, 'C', kCmdCopy},             {wxACCEL_CTRL, 'B', kCmdBwBackground},
        {wxACCEL_CTRL, 'A', setOverlayId},
    };
    const int count = static_cast<int>(std::size(entries)) - (setOverlayId ? 0 : 1);
    dialog->SetAcceleratorTable(wxAcceleratorTable(count, entries));
}

int PlaceRecordGraph(CGraphHostDialog* dialog, int placeholderId) {
    const wxSize client = dialog->GetClientSize();
    const int column = client.x - 140;
    new wxWindow(dialog, placeholderId, wxPoint(5, 5), wxSize(column - 15, client.y - 10));
    dialog->AddControl(placeholderId, kAnchorStretchX | kAnchorStretchY);
    return column;
}

wxMenu* CreateRecordExportMenu(int textId, int csvId) {
    auto* menu = new wxMenu;
    auto* exports = new wxMenu;
    exports->Append(textId, "&ASCII file");
    exports->Append(csvId, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
    return menu;
}

wxMenu* CreateRecordEditMenu(int setOverlayId, int deleteOverlayId) {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->AppendSeparator();
    menu->Append(setOverlayId, "&Set as overlay\tCtrl+A");
    menu->Append(deleteOverlayId, "&Delete overlay");
    return menu;
}

wxMenu* CreateRecordViewMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}
