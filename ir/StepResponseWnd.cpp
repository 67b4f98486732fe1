// ir/StepResponseWnd.cpp — drawing, overlay and exports of the step-response graph,
// and its dialog.
#include "ir/StepResponseWnd.h"

#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDialogLayout.h"

#include <wx/menu.h>

#include <algorithm>

// Shows the running-sum step response of a document's record in a graph window inside a dialog.
// The dialog builds the view and its controls in its constructor and hands over the document
// during initialisation; the view passes the samples to stepModel, which computes the curve that
// drawing, overlay and exports then use. Menu commands reach the view through OnCommand. stepModel
// sits in a base class listed before the window base, so it already exists when its address is
// passed on here.
CStepView::CStepView(wxWindow* parent, wxWindowID id) : CRecordGraphWindow(parent, id, &stepModel) {}

CStepView::~CStepView() {
    // stepModel is still alive here, since base classes are destroyed after this body. SetData of
    // the next view reads these two fields back.
    PirAnalysisSettings* settings = GetPirAnalysisSettings();
    settings->StepSamplesPerPixel = stepModel.SamplesPerPixel();
    settings->StepPixelsPerSample = stepModel.PixelsPerSample();
}

void CStepView::SetData(const CRtaDoc& document) {
    const PirAnalysisSettings* settings = GetPirAnalysisSettings();
    // The header's count is not taken as it stands: a negative one becomes an empty record, and a
    // larger one stops at kPirMaxSamples.
    const int count = std::clamp(document.Header.NumSamples, 0, kPirMaxSamples);
    stepModel.SetRecord(document.Samples, count, document.Header.SampleRate, document.Header.CursorPos,
                        settings->StepSamplesPerPixel, settings->StepPixelsPerSample);
    Redraw();
}

void CStepView::DrawOverlay(wxDC& dc) {
    std::vector<IntPoint> points;
    // Leaves the points empty when no overlay can be drawn at the response's sampling rate.
    stepModel.BuildOverlayCurve(points);
    const IntRect& p = stepModel.Plot();
    // The origin is the plot's left edge at half its height: with a top of 20 and a height of 400,
    // y starts from 220.
    DrawPlotPolyline(dc, points, wxPoint(p.left, p.top + stepModel.PlotHeight() / 2),
                     wxRect(p.left, p.top, p.Width(), p.Height()), Pens().overlay[0]);
}

void CStepView::SetAsOverlay() {
    const std::vector<float>& step = stepModel.Step();
    // The sampling rate goes along because OverlayDrawable tests it before drawing. The overlay
    // belongs to the process, not to this view, so a later step window can show it as well.
    StepOverlay::Assign(step.data(), static_cast<int>(step.size()), stepModel.SampleRate());
    Refresh(false);
}

void CStepView::DeleteOverlay() {
    StepOverlay::Free();
    Refresh(false);
}

std::vector<std::string> CStepView::ExportLines(bool csv) const {
    const std::vector<float>& step = stepModel.Step();
    // Exports the whole response, not just the part in view.
    return StepExportLines(step.data(), static_cast<int>(step.size()), stepModel.SampleRate(), csv);
}

// ---------------------------------------------------------------------------------------
// Dialog

CStepViewDlg::CStepViewDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_STEP_RESPONSE, "Step Response", wxDefaultPosition, wxSize(800, 540)),
      document_(document) {
    SetRecordGraphAccelerators(this, ID_STEP_SET_OVERLAY);
    GraphDialogLayout layout(this, IDC_STEP_GRAPH);
    // As a child window the view is destroyed by its parent, so the dialog never deletes it.
    view_ = new CStepView(this, wxID_ANY);
    SetGraph(view_);
    AddRecordMenuButtons(this, layout,
                         {{"&File", [this] { return CreateFileMenu(); }},
                          {"&Edit", [this] { return CreateEditMenu(); }},
                          {"&View", [this] { return CreateViewMenu(); }}});
    CreateTimeGraphControls(this, view_, layout);
    // Comes after the menu buttons and graph controls, which are both given this layout.
    layout.Apply();
    // A new menu command needs its id in this list and a case in OnCommand.
    for (int id : {ID_STEP_EXPORT_TEXT, ID_STEP_EXPORT_CSV, ID_STEP_SET_OVERLAY, ID_STEP_DELETE_OVERLAY})
        Bind(wxEVT_MENU, &CStepViewDlg::OnCommand, this, id);
}

bool CStepViewDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_STEP_GRAPH, this);
    const std::string title = RecordDocumentTitle(document_);
    view_->SetDocumentTitle(title);
    SetTitle(wxString::FromUTF8("Step response (" + title + ")"));
    view_->InitColors();
    // Without a document the view gets no data and its model stays as constructed.
    if (document_)
        view_->SetData(*document_);
    view_->SetFocus();
    // False goes with the explicit SetFocus above, as in the Windows convention for dialog
    // initialisation.
    return false;
}

wxMenu* CStepViewDlg::CreateFileMenu() { return CreateRecordExportMenu(ID_STEP_EXPORT_TEXT, ID_STEP_EXPORT_CSV); }

wxMenu* CStepViewDlg::CreateEditMenu() { return CreateRecordEditMenu(ID_STEP_SET_OVERLAY, ID_STEP_DELETE_OVERLAY); }

wxMenu* CStepViewDlg::CreateViewMenu() { return CreateRecordViewMenu(); }

void CStepViewDlg::OnBwBackground(wxCommandEvent& event) {
    // The base class handles the command first, so the redraw comes after whatever it changes.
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
