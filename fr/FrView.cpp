// fr/FrView.cpp — painting, input and the captioned copy of the smoothed response graph.
#include "fr/FrView.h"

#include "core/SettingsRecords.h"
#include "fr/FrExport.h"
#include "ui/GraphImage.h"
#include "ui/SaveFileDialog.h"

#include <wx/dcmemory.h>
#include <wx/filedlg.h>

#include <algorithm>

// Paints the model's curves, makes a copy of the graph with a legend strip below it, and exports
// the third-octave table on Ctrl+T. DrawGraph has the model prepared first, and DrawCurve then
// turns its polylines into device points. CopyImage delivers the bitmap that MakeLegendBitmap
// composes from the plain graph copy, the document title, the date and the visible overlays of the
// current plot kind.
CFrView::CFrView(wxWindow* parent, wxWindowID id, FrViewSettings* settings)
    : GatedModelHolder(settings),
      CGatedFrView(parent, id, &model, &FrViewSettings::ThickLines, &FrViewSettings::ThickGrid, ID_FR_SETUP) {
    // Bound after the shared handlers, so that Ctrl+T is taken before the arrow keys.
    Bind(wxEVT_KEY_DOWN, &CFrView::OnKeyDown, this);
}

// ---------------------------------------------------------------------------------------
// Painting

void CFrView::DrawGraph(wxDC& dc) {
    // The model is prepared before any drawing, with the pre-delay read anew from the settings at
    // each paint.
    model.PrepareDrawing(GetPirAnalysisSettings()->PreDelay);
    DrawWithRightLabels(dc);
}

void CFrView::DrawCurve(wxDC& dc) {
    for (const FrGraphModel::Curve& curve : model.Curves()) {
        dc.SetPen(PenOf(curve.pen));
        for (const FrPolyline& line : curve.lines) {
            // A line needs two points; a polyline with a single point has nothing to join and is
            // left out.
            if (line.size() < 2)
                continue;
            std::vector<wxPoint> points(line.size());
            for (std::size_t i = 0; i < line.size(); ++i)
                points[i] = wxPoint(line[i].x, line[i].y);
            dc.DrawLines(static_cast<int>(points.size()), points.data());
        }
    }
    // Comes after the curves, so it lies on top of them.
    DrawUnresolvedBand(dc);
}

// ---------------------------------------------------------------------------------------
// Copy with the legend

wxBitmap CFrView::MakeLegendBitmap(const GraphCopyRequest& request, std::time_t now) {
    GraphCopyRequest graphOnly = request;
    // The strip below carries the file name and the date, so the graph itself must not show them a
    // second time.
    graphOnly.addFileNameAndDate = false;
    const wxBitmap graph = MakeCopyBitmap(graphOnly, now);

    // Borrowed pointers into the overlay array, used only within this call.
    std::vector<const CSavedFr*> visible;
    if (const FrOverlayArray* overlays = GetFrOverlayArray(model.PlotKind()))
        for (const auto& overlay : *overlays)
            if (overlay->Visible)
                visible.push_back(overlay.get());
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    // The text grows with the picture: 1800 pixels give size 20, while widths below 720 stay at 8.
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
        // Text can only be measured with a bitmap selected, and the real one cannot be made before
        // the height is known. A one-pixel bitmap stands in, with the same font as the final
        // drawing so that the positions fit.
        wxMemoryDC probe;
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(font);
        const int line = probe.GetTextExtent("Overlay files: ").y + 2;
        const int margin = 10;
        const int width = graph.GetWidth() - 2 * margin;
        int y = 4;
        const wxString file = "Current file: " + wxString::FromUTF8(model.DocumentTitle);
        // The file has a swatch of the curve's colour when overlays are shown, each overlay one
        // of its own.
        items.push_back({file, !visible.empty(), colors.plot1, margin, y});
        char stamp[64];
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d  %H:%M:%S", &local);
        // Right-aligned on the first line: the text ends at the right margin.
        items.push_back({stamp, false, 0, margin + width - probe.GetTextExtent(stamp).x, y});
        y += line;
        if (!visible.empty()) {
            int x = margin;
            items.push_back({"Overlay files: ", false, 0, x, y});
            x += probe.GetTextExtent("Overlay files: ").x;
            for (const CSavedFr* overlay : visible) {
                const wxString name = wxString::FromUTF8(overlay->Name) + "  ";
                const int needed = 16 + probe.GetTextExtent(name).x;
                // Wraps an entry that would cross the right margin. In a 900-pixel graph the edge
                // is 890, so an entry of 60 at x = 850 moves to the next line. The test against
                // the left margin keeps a name wider than the whole strip from leaving an empty
                // line before it.
                if (x + needed > margin + width && x > margin) {
                    x = margin;
                    y += line;
                }
                // The slot is held to 0..14, so an odd stored value cannot index past the colours.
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
        // Item positions count from the top of the strip, so the graph's height is added.
        const int y = graph.GetHeight() + item.y;
        int x = item.x;
        if (item.swatch) {
            dc.SetBrush(wxBrush(ToWxColour(item.colour)));
            dc.DrawRectangle(x, y + dc.GetTextExtent("A").y / 2 - 1, 12, 3);
            // 12 pixels of swatch and a gap of 4, the same 16 the layout reserved for each overlay
            // name.
            x += 16;
        }
        dc.DrawText(item.text, x, y);
    }
    // The bitmap must leave the DC before others may use or select it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

bool CFrView::CopyImage(const GraphCopyRequest& request) {
    // The legend strip rides along with the captioned copy.
    return DeliverCopy(MakeLegendBitmap(request, std::time(nullptr)), request.target);
}

void CFrView::ExportThirdOctave() {
    std::vector<std::string> lines;
    // The table is built before the dialog opens, so no path is asked for when there is nothing to
    // write.
    if (!FrThirdOctaveExportLines(model, &lines))
        return;
    const std::string path = AskSaveFilePath(this, "Save As", "m3oct.txt", "txt", "Third Oct (*.txt)|*.txt");
    if (!path.empty())
        WriteFrExport(path, lines, false);
}

// ---------------------------------------------------------------------------------------
// Input

void CFrView::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // Without Skip the key ends here; every other key goes on to the handlers bound earlier.
    if (event.ControlDown() && (code == 'T' || code == 't'))
        ExportThirdOctave();
    else
        event.Skip();
}
