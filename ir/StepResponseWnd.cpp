// ir/StepResponseWnd.cpp — drawing, keys, overlay and exports of the step-response graph,
// and its dialog.
#include "ir/StepResponseWnd.h"

#include "core/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "ir/TimeRecordWnd.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/TextHelpers.h"

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/menu.h>

#include <algorithm>

CStepView::CStepView(wxWindow* parent, wxWindowID id)
    : CGraphWindow(parent, id, wxDefaultPosition, wxDefaultSize, &stepModel) {
    // Bound after the family's handler, so it runs first.
    Bind(wxEVT_KEY_DOWN, &CStepView::OnKeyDown, this);
}

CStepView::~CStepView() {
    PirAnalysisSettings* settings = GetPirAnalysisSettings();
    settings->StepSamplesPerPixel = stepModel.SamplesPerPixel();
    settings->StepPixelsPerSample = stepModel.PixelsPerSample();
}

void CStepView::SetData(const CRtaDoc& document) {
    const PirAnalysisSettings* settings = GetPirAnalysisSettings();
    const int count = std::clamp(document.Header.NumSamples, 0, kPirMaxSamples);
    stepModel.SetRecord(document.Samples, count, document.Header.SampleRate, document.Header.CursorPos,
                        settings->StepSamplesPerPixel, settings->StepPixelsPerSample);
    Redraw();
}

void CStepView::DrawGraph(wxDC& dc) {
    ComputeMargins(dc);
    StepGraphModel& m = stepModel;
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

void CStepView::DrawOverlay(wxDC& dc) {
    std::vector<IntPoint> points;
    stepModel.BuildOverlayCurve(points);
    if (points.empty())
        return;
    const IntRect& p = stepModel.Plot();
    const int y0 = p.top + stepModel.PlotHeight() / 2;
    std::vector<wxPoint> line(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        line[i] = wxPoint(p.left + points[i].x, y0 + points[i].y);
    wxDCClipper clip(dc, wxRect(p.left, p.top, p.Width(), p.Height()));
    dc.SetPen(Pens().overlay[0]);
    if (line.size() == 1)
        dc.DrawPoint(line[0]);
    else
        dc.DrawLines(static_cast<int>(line.size()), line.data());
}

void CStepView::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_HOME || event.GetKeyCode() == WXK_NUMPAD_HOME) {
        stepModel.OnHomeKey(event.ControlDown());
        Refresh(false);
        return;
    }
    event.Skip();
}

void CStepView::SetAsOverlay() {
    const std::vector<float>& step = stepModel.Step();
    StepOverlay::Assign(step.data(), static_cast<int>(step.size()), stepModel.SampleRate());
    Refresh(false);
}

void CStepView::DeleteOverlay() {
    StepOverlay::Free();
    Refresh(false);
}

bool CStepView::ExportTo(const std::string& path, bool csv) {
    const std::vector<float>& step = stepModel.Step();
    if (!WriteExportFile(path, StepExportLines(step.data(), static_cast<int>(step.size()), stepModel.SampleRate(), csv),
                         csv)) {
        ShowMessage("Cant create file");
        return false;
    }
    return true;
}

void CStepView::ExportText() {
    wxFileDialog dialog(this, "Save As", "", "stepresp.txt", "Txt Files (*.txt)|*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK)
        ExportTo(dialog.GetPath().utf8_string(), false);
}

void CStepView::ExportCsv() {
    wxFileDialog dialog(this, "Save As", "", "stepresp.csv", "CSV Excel Files (*.csv)|*.csv",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK)
        ExportTo(dialog.GetPath().utf8_string(), true);
}

// ---------------------------------------------------------------------------------------
// Dialog

CStepViewDlg::CStepViewDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_STEP_RESPONSE, "Step Response", wxDefaultPosition, wxSize(800, 540)),
      document_(document) {
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'P', kCmdCopyDialogWindow}, {wxACCEL_CTRL | wxACCEL_ALT, 'P', kCmdSaveDialogWindow},
        {wxACCEL_CTRL, 'C', kCmdCopy},             {wxACCEL_CTRL, 'B', kCmdBwBackground},
        {wxACCEL_CTRL, 'A', ID_STEP_SET_OVERLAY},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));

    const wxSize client = GetClientSize();
    const int column = client.x - 140;
    new wxWindow(this, IDC_STEP_GRAPH, wxPoint(5, 5), wxSize(column - 15, client.y - 10));
    view_ = new CStepView(this, wxID_ANY);
    SetGraph(view_);
    CreateMenuButtons(this, column, 5,
                      {{"&File", [this] { return CreateFileMenu(); }},
                       {"&Edit", [this] { return CreateEditMenu(); }},
                       {"&View", [this] { return CreateViewMenu(); }}});
    CreateTimeGraphControls(this, view_, column, 50);
    AddControl(IDC_STEP_GRAPH, kAnchorStretchX | kAnchorStretchY);
    for (int id : {ID_STEP_EXPORT_TEXT, ID_STEP_EXPORT_CSV, ID_STEP_SET_OVERLAY, ID_STEP_DELETE_OVERLAY})
        Bind(wxEVT_MENU, &CStepViewDlg::OnCommand, this, id);
}

bool CStepViewDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_STEP_GRAPH, this);
    const std::string title = document_ ? document_->GetUserReadableName().utf8_string() : std::string();
    view_->SetDocumentTitle(title);
    SetTitle(wxString::FromUTF8("Step response (" + title + ")"));
    view_->InitColors();
    if (document_)
        view_->SetData(*document_);
    view_->SetFocus();
    return false;
}

wxMenu* CStepViewDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    auto* exports = new wxMenu;
    exports->Append(ID_STEP_EXPORT_TEXT, "&ASCII file");
    exports->Append(ID_STEP_EXPORT_CSV, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
    return menu;
}

wxMenu* CStepViewDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->AppendSeparator();
    menu->Append(ID_STEP_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    menu->Append(ID_STEP_DELETE_OVERLAY, "&Delete overlay");
    return menu;
}

wxMenu* CStepViewDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}

void CStepViewDlg::OnBwBackground(wxCommandEvent& event) {
    CGraphHostDialog::OnBwBackground(event);
    view_->Redraw();
}

void CStepViewDlg::OnCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ID_STEP_EXPORT_TEXT: view_->ExportText(); break;
    case ID_STEP_EXPORT_CSV: view_->ExportCsv(); break;
    case ID_STEP_SET_OVERLAY: view_->SetAsOverlay(); break;
    case ID_STEP_DELETE_OVERLAY: view_->DeleteOverlay(); break;
    default: break;
    }
}
