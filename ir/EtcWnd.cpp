// ir/EtcWnd.cpp — drawing, keys and exports of the energy-time-curve graph, and its dialog.
#include "ir/EtcWnd.h"

#include "core/MeterSettingsRecords.h"
#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDialogLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

// Shows the envelope of a record as a graph and hosts that graph in a dialog. The dialog's
// constructor builds the controls, and OnInitDialog then passes the document's record to SetData,
// which has the model compute the envelope. Painting asks the model for plot offsets and draws
// them through DrawPoints. The dialog's own handlers change the model or the overlay and then ask
// the view to repaint. Window type and zoom pass through the shared analysis settings, which
// SetData reads and the view's destructor updates.
CEtcView::CEtcView(wxWindow* parent, wxWindowID id) : CRecordGraphWindow(parent, id, &etcModel) {
    // Bound after the record graph's handler, so it runs first.
    Bind(wxEVT_KEY_DOWN, &CEtcView::OnKeyDown, this);
}

// The model can still be read here: as a member of the first base class it is built before the
// window base and destroyed after it.
CEtcView::~CEtcView() {
    PirAnalysisSettings* settings = GetPirAnalysisSettings();
    settings->EtcSamplesPerPixel = etcModel.SamplesPerPixel();
    settings->EtcPixelsPerSample = etcModel.PixelsPerSample();
}

// Runs when the dialog opens and again after each change of window type. The header is taken by
// reference, so a record of 600,000 samples leaves its caller's header at 524,288.
void CEtcView::SetData(PirHeader& header, const float* samples) {
    if (header.NumSamples > kEtcMaxSamples)
        header.NumSamples = kEtcMaxSamples;
    const PirAnalysisSettings* settings = GetPirAnalysisSettings();
    etcModel.SetRecord(samples, header.NumSamples, header.SampleRate, header.RecordKind, settings->EtcWindow,
                       settings->EtcSamplesPerPixel, settings->EtcPixelsPerSample);
    etcModel.SetGateInMetres(GetGateTimeInMeters() != 0, GetEnvironmentSettings()->SoundSpeed);
    Redraw();
}

// With nothing to draw, the model leaves the vector empty and DrawPoints returns at once. The
// overlay gets no sample markers, whatever the zoom.
void CEtcView::DrawOverlay(wxDC& dc) {
    std::vector<IntPoint> overlay;
    etcModel.BuildOverlayCurve(overlay);
    DrawPoints(dc, overlay, Pens().overlay[0], false);
}

void CEtcView::DrawCurve(wxDC& dc) {
    std::vector<IntPoint> points;
    etcModel.BuildEnvelopeCurve(points);
    DrawPoints(dc, points, Pens().plot1, etcModel.ShowsSampleMarkers());
}

// The points are offsets from the plot's top left corner, so p.left and p.top are added when
// drawing. The clipper holds until the function returns and so covers the markers too.
void CEtcView::DrawPoints(wxDC& dc, const std::vector<IntPoint>& points, const wxPen& pen, bool marks) {
    if (points.empty())
        return;
    const IntRect& p = etcModel.Plot();
    // The curve reaches the plot's bottom edge at the lowest level, so the edge is inside.
    const wxRect plot(p.left, p.top, p.Width() + 1, p.Height() + 1);
    wxDCClipper clip(dc, plot);
    DrawPlotPolyline(dc, points, wxPoint(p.left, p.top), plot, pen);
    // Each marker is the ring of eight pixels around a point; the centre is skipped, as the curve
    // itself passes through it. With the plot at (50, 30), the point (10, 20) gives pixels 59 to
    // 61 by 49 to 51, without (60, 50).
    if (marks) {
        dc.SetPen(wxPen(pen.GetColour(), 1));
        for (const IntPoint& point : points)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy)
                        dc.DrawPoint(p.left + point.x + dx, p.top + point.y + dy);
    }
}

// Returning without Skip ends the handling of Up and Down, so the record graph's own key handler
// does not see them. Every other key has to be skipped to reach that handler.
void CEtcView::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_DOWN: // no vertical scale or offset on a dB axis
        return;
    default: event.Skip();
    }
}

// Exports the whole envelope at full resolution, regardless of the zoom, scroll position and dB
// range on display.
std::vector<std::string> CEtcView::ExportLines(bool csv) const {
    const std::vector<float>& e = etcModel.Envelope();
    return EtcExportLines(e.data(), static_cast<int>(e.size()), etcModel.SampleRate(), csv);
}

// ---------------------------------------------------------------------------------------
// Dialog

namespace {

// Labels, which no command names.
constexpr int kLabelRange = 30104;
constexpr int kLabelWindow = 30105;
constexpr int kLabelZoom = 30106;
constexpr int kLabelScroll = 30107;

}  // namespace

// The title stays empty until OnInitDialog, which also loads the record. The document may be null;
// the dialog then opens with an empty graph.
CEtcDlg::CEtcDlg(wxWindow* parent, CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_ETC, "", wxDefaultPosition, wxSize(800, 540)), document_(document) {
    SetRecordGraphAccelerators(this, ID_ETC_SET_OVERLAY);
    GraphDialogLayout layout(this, IDC_ETC_GRAPH);
    view_ = new CEtcView(this, wxID_ANY);
    SetGraph(view_);

    AddRecordMenuButtons(this, layout,
                         {{"&File", [this] { return CreateFileMenu(); }},
                          {"&Edit", [this] { return CreateEditMenu(); }},
                          {"&View", [this] { return CreateViewMenu(); }}});
    layout.AddLabel(new wxStaticText(this, kLabelRange, "dB range"));
    wxArrayString ranges;
    // Twelve entries, 10 to 120 dB. OnRangeChanged converts the text back to a number, so an entry
    // must remain a plain integer. The initial "70" matches the model's default range, and the two
    // have to be changed together.
    for (int r = 10; r <= 120; r += 10)
        ranges.Add(wxString::Format("%d", r));
    range_ = new wxChoice(this, IDC_ETC_DB_RANGE, wxDefaultPosition, wxDefaultSize, ranges);
    range_->SetStringSelection("70");
    layout.AddToColumn(range_);
    layout.AddGap();
    layout.AddLabel(new wxStaticText(this, kLabelWindow, "Window"));
    // The order follows EtcWindowType, because the selected index itself is stored as the window
    // type: "Speech" at index 2 is kEtcSpeech.
    const wxString windows[] = {"Uniform", "Half-Hann", "Speech", "Causal"};
    window_ = new wxChoice(this, IDC_ETC_WINDOW, wxDefaultPosition, wxDefaultSize, 4, windows);
    // A stored value outside the list is brought to the nearest entry, so 7 would select "Causal".
    // The setting itself is left as it is until the user picks a window.
    window_->SetSelection(std::clamp(GetPirAnalysisSettings()->EtcWindow, 0, 3));
    layout.AddToColumn(window_);
    layout.AddGap();
    layout.AddLabel(new wxStaticText(this, kLabelZoom, "Zoom"));
    auto* zoomButtons = new wxBoxSizer(wxVERTICAL);
    zoomButtons->Add(new wxButton(this, IDC_ETC_ZOOM_MAX, "Max"), 0, wxEXPAND | wxBOTTOM, 2);
    zoomButtons->Add(new wxButton(this, IDC_ETC_ZOOM_MIN, "Min"), 0, wxEXPAND);
    auto* zoom = new wxBoxSizer(wxHORIZONTAL);
    zoom->Add(new wxSpinButton(this, IDC_ETC_ZOOM_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0, wxRIGHT, 6);
    zoom->Add(zoomButtons, 0, wxALIGN_CENTER_VERTICAL);
    layout.Column()->Add(zoom, 0, wxBOTTOM, 4);
    layout.AddGap();
    layout.AddLabel(new wxStaticText(this, kLabelScroll, "Scroll"));
    layout.AddRow({new wxSpinButton(this, IDC_ETC_SCROLL_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_HORIZONTAL)});
    layout.Apply();

    Bind(wxEVT_CHOICE, &CEtcDlg::OnRangeChanged, this, IDC_ETC_DB_RANGE);
    Bind(wxEVT_CHOICE, &CEtcDlg::OnWindowChanged, this, IDC_ETC_WINDOW);
    // Zoom and scroll have no handlers in this class: the shared helper connects these four
    // controls straight to the view.
    GraphViewControlIds controls;
    controls.zoomSpin = IDC_ETC_ZOOM_SPIN;
    controls.zoomMax = IDC_ETC_ZOOM_MAX;
    controls.zoomMin = IDC_ETC_ZOOM_MIN;
    controls.scrollSpin = IDC_ETC_SCROLL_SPIN;
    BindGraphViewControls(this, view_, controls);
    // Every command listed here needs its own case in OnCommand, since one handler serves them
    // all.
    for (int id : {ID_ETC_EXPORT_TEXT, ID_ETC_EXPORT_CSV, ID_ETC_SET_OVERLAY, ID_ETC_DELETE_OVERLAY, ID_ETC_SET_MARKER,
                   ID_ETC_DELETE_MARKER})
        Bind(wxEVT_MENU, &CEtcDlg::OnCommand, this, id);
}

bool CEtcDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_ETC_GRAPH, this);
    const std::string title = RecordDocumentTitle(document_);
    // The null test comes first, so a missing document gets the impulse response title.
    const bool signal = document_ && document_->Header.RecordKind == kRecordSignal;
    SetTitle(wxString::FromUTF8((signal ? "Normalized envelope (" : "Impulse response envelope - ETC (") + title + ")"));
    view_->InitColors();
    view_->SetDocumentTitle(title);
    if (document_)
        view_->SetData(document_->Header, document_->Samples);
    // Key events go to the focused window, so the graph's keys work as soon as the dialog opens.
    view_->SetFocus();
    return false;
}

wxMenu* CEtcDlg::CreateFileMenu() { return CreateRecordExportMenu(ID_ETC_EXPORT_TEXT, ID_ETC_EXPORT_CSV); }

wxMenu* CEtcDlg::CreateEditMenu() {
    wxMenu* menu = CreateRecordEditMenu(ID_ETC_SET_OVERLAY, ID_ETC_DELETE_OVERLAY);
    menu->AppendSeparator();
    menu->Append(ID_ETC_SET_MARKER, "&Set marker");
    menu->Append(ID_ETC_DELETE_MARKER, "&Delete marker");
    return menu;
}

wxMenu* CEtcDlg::CreateViewMenu() { return CreateRecordViewMenu(); }

void CEtcDlg::OnRangeChanged(wxCommandEvent&) {
    // 70 remains in force if the selected text is empty and gives no number. A new range changes
    // just the vertical axis, so the envelope is not computed again.
    long range = 70;
    range_->GetStringSelection().ToLong(&range);
    view_->Etc().SetRangeDb(static_cast<float>(range));
    view_->Redraw();
}

void CEtcDlg::OnWindowChanged(wxCommandEvent&) {
    PirAnalysisSettings* settings = GetPirAnalysisSettings();
    // With nothing selected GetSelection returns -1, which becomes 0, the uniform window. The
    // store must come before SetData, which takes the window type from the settings and not from
    // an argument.
    settings->EtcWindow = std::max(window_->GetSelection(), 0);
    settings->EtcSamplesPerPixel = view_->Etc().SamplesPerPixel();
    if (document_)
        view_->SetData(document_->Header, document_->Samples);
    view_->Refresh(false);
}

void CEtcDlg::OnCommand(wxCommandEvent& event) {
    EtcGraphModel& m = view_->Etc();
    switch (event.GetId()) {
    case ID_ETC_EXPORT_TEXT: view_->ExportText(); break;
    case ID_ETC_EXPORT_CSV: view_->ExportCsv(); break;
    case ID_ETC_SET_OVERLAY:
        // The sampling rate is kept with the overlay because the model draws an overlay only over
        // a record of the same rate.
        EtcOverlay::Assign(m.Envelope().data(), static_cast<int>(m.Envelope().size()), m.SampleRate());
        view_->Refresh(false);
        break;
    case ID_ETC_DELETE_OVERLAY:
        EtcOverlay::Free();
        view_->Refresh(false);
        break;
    case ID_ETC_SET_MARKER:
        m.SetMarker(m.Cursor());
        view_->Redraw();
        break;
    case ID_ETC_DELETE_MARKER:
        m.ClearMarker();
        view_->Redraw();
        break;
    default: break;
    }
}
