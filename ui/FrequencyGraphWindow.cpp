// ui/FrequencyGraphWindow.cpp — painting of the level-over-frequency graphs.
#include "ui/FrequencyGraphWindow.h"

#include "core/GraphColors.h"

#include <algorithm>

// Paints a level-over-frequency graph from its FrequencyGraphModel: the model answers in client
// pixels, and the window adds fonts, pens and colours. DrawGraph has the margins measured first,
// because the later steps read the layout that comes out of them, and then paints from back to
// front: backgrounds, axes, curves and cursor line, texts and legend. The curves and legend rows
// come from Strokes and LegendEntries, which a derived window overrides. The model is handed to
// the base class and also kept here under its full type, so it must stay valid for as long as the
// window uses it.
CFrequencyGraphWindow::CFrequencyGraphWindow(wxWindow* parent, wxWindowID id, FrequencyGraphModel* model)
    : CGraphWindow(parent, id, wxDefaultPosition, wxDefaultSize, model), frequency_(model) {}

const wxPen& CFrequencyGraphWindow::PenOf(const GraphPenRef& pen) const {
    const CGraphPens& pens = Pens();
    switch (pen.kind) {
    case GraphPenRef::Plot1: return pens.plot1;
    case GraphPenRef::Plot2: return pens.plot2;
    case GraphPenRef::Plot3: return pens.plot3;
    case GraphPenRef::Target: return pens.target;
    case GraphPenRef::Overlay: break;
    }
    // Overlay pens are picked by index, held within the array: -1 gives the first pen and an index
    // past the end gives the last.
    return pens.overlay[std::clamp(pen.overlayIndex, 0, kOverlayColorCount - 1)];
}

void CFrequencyGraphWindow::ComputeMargins(wxDC& dc) {
    // GetTextExtent measures in the font that is set, so this must come first; the axis labels are
    // drawn in the same font. A text height of 16 makes the top margin 2 * 16 + 12 = 44 pixels and
    // the bottom one 3 * 16 + 12 = 60.
    dc.SetFont(NormalFont());
    const wxSize extent = dc.GetTextExtent("01234567");
    frequency_->SetLabelWidth(dc.GetTextExtent("0000000").x);
    frequency_->ComputeMargins(frequency_->Layout().client, extent.x, extent.y);
}

void CFrequencyGraphWindow::DrawGraph(wxDC& dc) {
    ComputeMargins(dc);
    const GraphLayout& g = frequency_->Layout();
    // Without a pen the rectangles get no outline and show the brush colour right up to their
    // edges.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(MarginBkg())));
    dc.DrawRectangle(g.client.left, g.client.top, g.client.Width(), g.client.Height());
    dc.SetBrush(wxBrush(ToWxColour(GraphBkg())));
    dc.DrawRectangle(g.plot.left, g.plot.top, g.plot.Width(), g.plot.Height());

    DrawAxes(dc);
    {
        // Curve points may lie up to 2 pixels outside the plot, and the clip cuts them at its
        // edge. The block ends the clip before the read-out and legend, which lie outside the plot
        // and would otherwise vanish.
        wxDCClipper clip(dc, wxRect(g.plot.left, g.plot.top, g.plot.Width(), g.plot.Height()));
        DrawCurve(dc);
        int cursorX = 0;
        if (frequency_->CursorLineX(&cursorX)) {
            dc.SetPen(Pens().cursor);
            dc.DrawLine(cursorX, g.plot.top, cursorX, g.plot.bottom - 1);
        }
    }
    DrawCursorAndMarker(dc);
    const std::vector<int> legend = DrawLegend(dc);
    if (frequency_->SideCaptionFits(legend))
        DrawVerticalText(dc, NormalFont(), LabelText(), g.plot.right - 1 + g.textCx / 3, g.plot.top, true);
    DrawReadoutLine(dc);
}

void CFrequencyGraphWindow::DrawAxes(wxDC& dc) {
    const FrequencyGraphModel& m = *frequency_;
    const GraphLayout& g = m.Layout();
    const IntRect& p = g.plot;
    const int cy = g.textCy;
    const int right = p.right - 1;  // the plot's last column and row
    const int bottom = p.bottom - 1;

    dc.SetTextForeground(ToWxColour(TitleText()));
    dc.SetFont(LargeFont());
    const wxString title = wxString::FromUTF8(m.TitleText());
    const wxSize titleSize = dc.GetTextExtent(title);
    dc.DrawText(title, g.client.left + (g.client.Width() - titleSize.x) / 2, g.client.top + cy / 4);
    dc.SetTextForeground(ToWxColour(LabelText()));
    const wxString caption = wxString::FromUTF8(m.LevelCaption());
    // The title's large font is still set here. A caption wider than two thirds of the plot, 200
    // pixels of 300, changes to the normal font; its height is then measured again, so that it
    // still ends 2 pixels above the plot.
    if (dc.GetTextExtent(caption).x > 2 * p.Width() / 3)
        dc.SetFont(NormalFont());
    dc.DrawText(caption, p.left, p.top - dc.GetTextExtent(caption).y - 2);
    dc.SetFont(NormalFont());
    const wxString corner = wxString::FromUTF8(m.CornerText());
    dc.DrawText(corner, right - dc.GetTextExtent(corner).x, p.top - cy - 2);
    const wxString unit = wxString::FromUTF8(m.XUnitText());
    dc.DrawText(unit, right - dc.GetTextExtent(unit).x, bottom + cy + 2);

    // Drawn before the main grid, so that grid lines cover the sub-grid where they meet.
    if (GetGraphVertSubGrid() != 0) {
        dc.SetPen(Pens().subGrid);
        for (int y : m.LevelSubGrid())
            dc.DrawLine(p.left, y, right, y);
    }
    dc.SetPen(Pens().grid);
    for (const AxisTick& tick : m.YAxisTicks()) {
        dc.DrawLine(p.left, tick.pixel, right, tick.pixel);
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, p.left - dc.GetTextExtent(label).x - 2, tick.pixel - cy / 2);
    }
    for (const AxisTick& tick : m.XAxisTicks()) {
        // Both kinds of line come mixed in one list, so the pen is chosen for each tick.
        dc.SetPen(tick.subGrid ? Pens().subGrid : Pens().grid);
        dc.DrawLine(tick.pixel, p.top, tick.pixel, bottom);
        if (!tick.label.empty()) {
            const wxString label = wxString::FromUTF8(tick.label);
            dc.DrawText(label, tick.pixel - dc.GetTextExtent(label).x / 2, bottom + 2);
        }
    }
    dc.SetPen(Pens().tick);
    if (m.HasTickMarks() && GetGraphTickMarks() != 0)
        for (const IntSegment& s : m.TickMarks())
            dc.DrawLine(s.x0, s.y0, s.x1, s.y1);
    // The frame goes over the finished grid; with a filling brush it would wipe the grid out. It
    // uses the tick pen, which is set even when no tick marks are drawn.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(p.left, p.top, p.Width(), p.Height());
}

void CFrequencyGraphWindow::DrawCurve(wxDC& dc) {
    // Band bars are outlines only: a filling brush would hide the grid and the strokes drawn
    // before them.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const GraphStroke& stroke : Strokes()) {
        dc.SetPen(PenOf(stroke.pen));
        for (const IntRect& r : stroke.outlines)
            dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
        for (const IntSegment& s : stroke.lines)
            dc.DrawLine(s.x0, s.y0, s.x1, s.y1);
    }
}

void CFrequencyGraphWindow::DrawCursorAndMarker(wxDC& dc) {
    const GraphLayout& g = frequency_->Layout();
    const std::string text = frequency_->CursorReadout();
    if (text.empty())
        return;
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    // One text row below the frequency labels, on the same row as the axis unit, which is aligned
    // to the right.
    dc.DrawText(wxString::FromUTF8(text), g.plot.left, g.plot.bottom - 1 + g.textCy + 2);
}

std::vector<int> CFrequencyGraphWindow::DrawLegend(wxDC& dc) {
    const std::vector<LegendEntry> entries = LegendEntries();
    if (entries.empty())
        return {};
    dc.SetFont(NormalFont());
    const int row = dc.GetTextExtent("Magn").y + 2;
    // A third of the row but at least 5 pixels: a row of 18 gives 6, a row of 12 gives 5.
    const int square = std::max(5, row / 3);
    const std::vector<int> tops = frequency_->LegendRowTops(static_cast<int>(entries.size()), row);
    const int x = frequency_->LegendX();
    // Runs over the tops, not the entries: tops holds just the rows that fit, so in a low window
    // the last entries are left out.
    for (std::size_t i = 0; i < tops.size(); ++i) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(entries[i].colour)));
        dc.DrawRectangle(x, tops[i] + (row - square) / 2, square, square);
        dc.SetTextForeground(ToWxColour(LabelText()));
        dc.DrawText(wxString::FromUTF8(entries[i].text), x + square + 3, tops[i]);
    }
    return tops;
}

void CFrequencyGraphWindow::DrawReadoutLine(wxDC& dc) {
    const GraphLayout& g = frequency_->Layout();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(AccentText()));
    int x = g.plot.left;
    for (const std::string& text : frequency_->ReadoutTexts()) {
        const wxString line = wxString::FromUTF8(text);
        dc.DrawText(line, x, g.client.bottom - 1 - g.textCy - 2);
        x += dc.GetTextExtent(line).x + 12;
    }
}
