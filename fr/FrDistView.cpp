// fr/FrDistView.cpp — painting and input of the distortion graph.
#include "fr/FrDistView.h"

#include "core/GraphColors.h"
#include "core/ViewSettingsRecords.h"

#include <wx/dcclient.h>

// Paints the distortion curves through the graph-window base class and adds a percentage scale in
// the right margin when the model is in that mode. DrawGraph prepares the model, lets the base
// draw, then covers the margin with labels and legend, while the axis and curve overrides add the
// percentage ticks and strokes. LegendRows supplies names and colour slots for the legends of both
// modes. The model holder is the first base class, so the model exists before the view base
// receives its address.
CFrDistView::CFrDistView(wxWindow* parent, wxWindowID id, FrViewSettings* settings)
    : GatedModelHolder(settings),
      CGatedFrView(parent, id, &model, &FrViewSettings::ThickLines, &FrViewSettings::ThickGrid, kSetupCommand) {}

// Slot 0 takes the main plot colour and slot n takes overlay[n - 1], so slot 2 reads overlay[1].
ColorRef CFrDistView::LegendColour(int slot) const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    return slot == 0 ? colors.plot1 : colors.overlay[slot - 1];
}

// ---------------------------------------------------------------------------------------
// Painting

void CFrDistView::DrawGraph(wxDC& dc) {
    // A paint asked for while one runs (a message box of a recomputation) is skipped.
    if (painting_)
        return;
    // Set before PrepareDrawing, so that a paint arriving during the preparation already meets the
    // check above.
    painting_ = true;
    model.PrepareDrawing();
    CFrequencyGraphWindow::DrawGraph(dc);
    if (model.PercentMode()) {
        // The percentage labels take the right margin, where the family writes the name:
        // the margin is cleared, labelled and the name moves into the plot.
        const GraphLayout& g = model.Layout();
        const IntRect& p = g.plot;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
        dc.DrawRectangle(p.right, p.top, g.client.right - p.right, p.Height());
        dc.SetFont(NormalFont());
        dc.SetTextForeground(ToWxColour(LabelText()));
        for (const AxisTick& label : model.MakePercentAxis().labels) {
            const wxString text = wxString::FromUTF8(label.label);
            // Centres the label on its tick: a tick at pixel 100 with text 14 pixels high starts
            // at 93.
            dc.DrawText(text, p.right + 3, label.pixel - dc.GetTextExtent(text).y / 2);
        }
        DrawPercentLegend(dc);
        const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
        DrawVerticalText(dc, NormalFont(), colors.Entry(13), p.right - 1 - 15, p.top + 1, true);
    }
    painting_ = false;
}

void CFrDistView::DrawAxes(wxDC& dc) {
    CFrequencyGraphWindow::DrawAxes(dc);
    if (!model.PercentMode())
        return;
    dc.SetPen(Pens().tick);
    for (const IntSegment& tick : model.MakePercentAxis().ticks)
        dc.DrawLine(tick.x0, tick.y0, tick.x1, tick.y1);
}

void CFrDistView::DrawCurve(wxDC& dc) {
    const IntRect& p = model.Layout().plot;
    DrawUnresolvedBand(dc);
    CFrequencyGraphWindow::DrawCurve(dc);
    if (!model.PercentMode())
        return;
    const PercentAxis axis = model.MakePercentAxis();
    // The clip lasts until the function returns and begins after the base curves are drawn, so it
    // limits only the percentage strokes. Both end rows count: yHigh 200 and yLow 299 give a
    // height of 100.
    wxDCClipper band(dc, wxRect(p.left, axis.yHigh, p.Width(), axis.yLow - axis.yHigh + 1));
    for (const GraphStroke& stroke : model.PercentStrokes(axis)) {
        dc.SetPen(PenOf(stroke.pen));
        for (const IntSegment& s : stroke.lines)
            dc.DrawLine(s.x0, s.y0, s.x1, s.y1);
    }
}

std::vector<LegendEntry> CFrDistView::LegendEntries() const {
    // The percentage mode's legend runs down from the plot's top (DrawPercentLegend).
    if (model.PercentMode())
        return {};
    std::vector<LegendEntry> entries;
    for (const auto& [name, slot] : model.LegendRows())
        entries.push_back({name, LegendColour(slot)});
    return entries;
}

void CFrDistView::DrawPercentLegend(wxDC& dc) {
    const IntRect& p = model.Layout().plot;
    dc.SetFont(NormalFont());
    const int row = dc.GetTextExtent("A").y;
    const auto rows = model.LegendRows();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    // DrawGraph calls this after writing the percentage labels, so the rectangle blanks those that
    // fall within the legend rows. Four rows of 16 pixels clear 64 pixels from the plot's top.
    dc.DrawRectangle(p.right + 1, p.top, model.Layout().client.right - p.right - 1,
                     row * static_cast<int>(rows.size()));
    int y = p.top;
    for (const auto& [name, slot] : rows) {
        dc.SetBrush(wxBrush(ToWxColour(LegendColour(slot))));
        // The 6 pixel colour square is centred in its row: a row of 16 pixels puts it 5 below the
        // row's top.
        dc.DrawRectangle(p.right + 6, y + (row - 6) / 2, 6, 6);
        dc.SetTextForeground(ToWxColour(LabelText()));
        dc.DrawText(wxString::FromUTF8(name), p.right + 16, y);
        y += row;
    }
}
