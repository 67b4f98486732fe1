// fr/FrView.cpp — painting, input and the captioned copy of the smoothed response graph.
#include "fr/FrView.h"

#include "core/SettingsRecords.h"
#include "fr/FrExport.h"
#include "ui/GraphImage.h"

#include <wx/dcmemory.h>
#include <wx/filedlg.h>

#include <algorithm>

CFrView::CFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings)
    : FrModelHolder(settings), CFrequencyGraphWindow(parent, id, &frModel) {
    SetThickLines(settings->ThickLines != 0);
    SetThickGrid(settings->ThickGrid != 0);
    InitColors();
    // Bound after the family's handlers, so these run first.
    Bind(wxEVT_KEY_DOWN, &CFrView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CFrView::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &CFrView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CFrView::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CFrView::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &CFrView::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CFrView::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFrView::OnCaptureLost, this);
}

void CFrView::RefreshPens() {
    SetThickLines(frModel.Settings().ThickLines != 0);
    SetThickGrid(frModel.Settings().ThickGrid != 0);
    if (IsBw())
        UseBwColors();
    else
        UseNormalColors();
}

// ---------------------------------------------------------------------------------------
// Painting

void CFrView::DrawGraph(wxDC& dc) {
    frModel.PrepareDrawing(GetPirAnalysisSettings()->PreDelay);
    ComputeMargins(dc);
    const GraphLayout& g = frModel.Layout();
    const IntRect& p = g.plot;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(g.client.left, g.client.top, g.client.Width(), g.client.Height());
    dc.SetBrush(wxBrush(ToWxColour(GraphBkg())));
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());

    DrawAxes(dc);
    {
        wxDCClipper clip(dc, wxRect(p.left, p.top, p.Width(), p.Height()));
        DrawCurve(dc);
        int x0 = 0, x1 = 0;
        if (frModel.UnresolvedBand(&x0, &x1)) {
            // The band the gate cannot resolve, marked by a double line along the bottom.
            dc.SetPen(wxPen(Pens().cursor.GetColour(), 1));
            dc.DrawLine(x0, p.bottom - 1 - 3, x1, p.bottom - 1 - 3);
            dc.DrawLine(x0, p.bottom - 1 - 4, x1, p.bottom - 1 - 4);
        }
        int cursorX = 0;
        if (frModel.CursorLineX(&cursorX)) {
            dc.SetPen(Pens().cursor);
            dc.DrawLine(cursorX, p.top, cursorX, p.bottom - 1);
        }
    }
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    for (const AxisTick& tick : frModel.RightAxisTicks()) {
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, p.right + 2, tick.pixel - dc.GetTextExtent(label).y / 2);
    }
    DrawCursorAndMarker(dc);
    // A right-hand axis has its labels where the name would stand: it moves into the plot.
    if (frModel.ShowsImpedanceAxis() || frModel.ShowsPhaseInMagnitude()) {
        const int x = p.right - 1 - dc.GetTextExtent("A").x - 6;
        // Inside the plot the name takes the graph-text colour of the set (word 13).
        const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
        DrawVerticalText(dc, NormalFont(), colors.Entry(13), x, p.top + 4, true);
    } else {
        DrawVerticalText(dc, NormalFont(), LabelText(), p.right + 5, p.top, true);
    }
}

void CFrView::DrawCurve(wxDC& dc) {
    for (const FrGraphModel::Curve& curve : frModel.Curves()) {
        dc.SetPen(PenOf(curve.pen));
        for (const FrPolyline& line : curve.lines) {
            if (line.size() < 2)
                continue;
            std::vector<wxPoint> points(line.size());
            for (std::size_t i = 0; i < line.size(); ++i)
                points[i] = wxPoint(line[i].x, line[i].y);
            dc.DrawLines(static_cast<int>(points.size()), points.data());
        }
    }
}

// ---------------------------------------------------------------------------------------
// Copy with the legend

wxBitmap CFrView::MakeLegendBitmap(const GraphCopyRequest& request, std::time_t now) {
    GraphCopyRequest graphOnly = request;
    graphOnly.addFileNameAndDate = false;
    const wxBitmap graph = MakeCopyBitmap(graphOnly, now);

    std::vector<const CSavedFr*> visible;
    if (const FrOverlayArray* overlays = GetFrOverlayArray(frModel.PlotKind()))
        for (const auto& overlay : *overlays)
            if (overlay->Visible)
                visible.push_back(overlay.get());
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    const wxFont font(wxFontInfo(std::max(8, graph.GetWidth() / 90)).FaceName(kGraphFontFace));

    // Lay the legend out once to know its height, then draw it.
    struct Item {
        wxString text;
        bool swatch;
        ColorRef colour;
        int x, y;
    };
    std::vector<Item> items;
    int height = 0;
    {
        wxMemoryDC probe;
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(font);
        const int line = probe.GetTextExtent("Overlay files: ").y + 2;
        const int margin = 10;
        const int width = graph.GetWidth() - 2 * margin;
        int y = 4;
        const wxString file = "Current file: " + wxString::FromUTF8(frModel.DocumentTitle);
        // The file has a swatch of the curve's colour when overlays are shown, each overlay one
        // of its own.
        items.push_back({file, !visible.empty(), colors.plot1, margin, y});
        char stamp[64];
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d  %H:%M:%S", &local);
        items.push_back({stamp, false, 0, margin + width - probe.GetTextExtent(stamp).x, y});
        y += line;
        if (!visible.empty()) {
            int x = margin;
            items.push_back({"Overlay files: ", false, 0, x, y});
            x += probe.GetTextExtent("Overlay files: ").x;
            for (const CSavedFr* overlay : visible) {
                const wxString name = wxString::FromUTF8(overlay->Name) + "  ";
                const int needed = 16 + probe.GetTextExtent(name).x;
                if (x + needed > margin + width && x > margin) {
                    x = margin;
                    y += line;
                }
                const ColorRef colour = colors.individualOverlayColors ? colors.overlay[std::clamp(overlay->ColorSlot, 0, 14)]
                                                                       : colors.overlay[0];
                items.push_back({name, true, colour, x, y});
                x += needed;
            }
            y += line;
        }
        height = y + 4;
    }

    wxBitmap bitmap(graph.GetWidth(), graph.GetHeight() + height, 24);
    wxMemoryDC dc(bitmap);
    dc.DrawBitmap(graph, 0, 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(0, graph.GetHeight(), graph.GetWidth(), height);
    dc.SetFont(font);
    dc.SetTextForeground(ToWxColour(LabelText()));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const Item& item : items) {
        const int y = graph.GetHeight() + item.y;
        int x = item.x;
        if (item.swatch) {
            dc.SetBrush(wxBrush(ToWxColour(item.colour)));
            dc.DrawRectangle(x, y + dc.GetTextExtent("A").y / 2 - 1, 12, 3);
            x += 16;
        }
        dc.DrawText(item.text, x, y);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

bool CFrView::CopyImage(const GraphCopyRequest& request) {
    // The legend strip rides along with the captioned copy.
    return DeliverCopy(MakeLegendBitmap(request, std::time(nullptr)), request.target);
}

void CFrView::ExportThirdOctave() {
    std::vector<std::string> lines;
    if (!FrThirdOctaveExportLines(frModel, &lines))
        return;
    wxFileDialog dialog(this, "Save As", "", "m3oct.txt", "Third Oct (*.txt)|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK)
        WriteFrExport(dialog.GetPath().utf8_string(), lines, false);
}

// ---------------------------------------------------------------------------------------
// Input

void CFrView::OnKeyDown(wxKeyEvent& event) {
    using K = FrGraphModel::FrKey;
    const int code = event.GetKeyCode();
    if (event.ControlDown() && (code == 'T' || code == 't')) {
        ExportThirdOctave();
        return;
    }
    K key;
    switch (code) {
    case WXK_LEFT: key = K::Left; break;
    case WXK_RIGHT: key = K::Right; break;
    case WXK_UP: key = K::Up; break;
    case WXK_DOWN: key = K::Down; break;
    default: event.Skip(); return;
    }
    if (frModel.OnFrKey(key, event.ControlDown()))
        Redraw();
}

void CFrView::OnKeyUp(wxKeyEvent& event) {
    frModel.OnFrKeyUp();
    event.Skip();
}

void CFrView::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    if (!frModel.CursorAtPixel(event.GetX(), event.GetY()))
        return;
    dragging_ = true;
    if (!HasCapture())
        CaptureMouse();
    Redraw();
}

void CFrView::OnLeftUp(wxMouseEvent&) {
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
}

void CFrView::OnMotion(wxMouseEvent& event) {
    if (dragging_ && frModel.CursorAtPixel(event.GetX(), event.GetY()))
        Redraw();
}

void CFrView::OnRightDown(wxMouseEvent&) {
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent setup(wxEVT_MENU, ID_FR_SETUP);
        setup.SetEventObject(this);
        wxPostEvent(parent, setup);
    }
}

void CFrView::OnWheel(wxMouseEvent& event) {
    // One division a notch, whatever the notch size.
    const int dir = event.GetWheelRotation() > 0 ? 1 : event.GetWheelRotation() < 0 ? -1 : 0;
    if (dir == 0)
        return;
    if (frModel.StepGraphTop(GetTopMagnSpinMoveGraph() ? -dir : dir))
        Redraw();
}

void CFrView::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }
