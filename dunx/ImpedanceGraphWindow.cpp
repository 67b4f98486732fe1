// dunx/ImpedanceGraphWindow.cpp — the drawing sequence of the impedance graph.
#include "dunx/ImpedanceGraphWindow.h"

#include "impedance/DunxDocData.h"
#include "dunx/GraphFonts.h"
#include "ui/PaintGuard.h"

#include <wx/dc.h>

#include <algorithm>

// Paints the impedance graph in layers from a model that supplies the layout, ticks, strokes and
// texts. A paint computes the margins, fills the background areas, draws the magnitude part with
// its axes, and adds the phase part when the model is in phase view. The same model pointer goes
// to the base class and to a typed member, so both work on one state. The document may be null;
// then the axes are drawn without curves, cursor or readout.
CImpedanceGraphWindow::CImpedanceGraphWindow(wxWindow* parent, dunx::ImpedanceGraphModel* model)
    : CFrequencyGraphWindow(parent, wxID_ANY, model), impedance_(model) {}

void CImpedanceGraphWindow::ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const {
    const dunx::CGraphFonts& fonts = dunx::CGraphFonts::Instance();
    *normal = fonts.GetNormalFont(client);
    *large = fonts.GetLargeFont(client);
}

void CImpedanceGraphWindow::DrawGraph(wxDC& dc) {
    if (painting_)
        return;
    PaintGuard guard(painting_);
    ComputeMargins(dc);
    const GraphLayout& g = impedance_->Layout();
    auto fill = [&dc](const IntRect& r, ColorRef color) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWxColour(color)));
        dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
    };
    fill(g.left, MarginBkg());
    fill(g.right, MarginBkg());
    fill(g.top, MarginBkg());
    fill(g.bottom, MarginBkg());
    fill(g.plot, GraphBkg());
    // The empty brush matters later: DrawMagnitude ends with a rectangle around the plot, which
    // would otherwise be filled over the curves.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawMagnitude(dc);
    if (impedance_->PhaseView())
        DrawPhase(dc);
}

// Does not clip by itself; both callers switch the plot clip on first. The last stroke's pen stays
// selected, so later drawing has to set its own.
void CImpedanceGraphWindow::DrawStrokes(wxDC& dc, const std::vector<GraphStroke>& strokes) {
    for (const GraphStroke& stroke : strokes) {
        dc.SetPen(PenOf(stroke.pen));
        for (const IntSegment& line : stroke.lines)
            dc.DrawLine(line.x0, line.y0, line.x1, line.y1);
    }
}

void CImpedanceGraphWindow::DrawMagnitude(wxDC& dc) {
    dunx::ImpedanceGraphModel& m = *impedance_;
    const GraphLayout& g = m.Layout();
    const IntRect& p = g.plot;

    dc.SetFont(LargeFont());
    dc.SetTextForeground(ToWxColour(TitleText()));
    const wxString title = wxString::FromUTF8(m.TitleText());
    const wxSize titleSize = dc.GetTextExtent(title);
    const int titleY = p.top - titleSize.y - 2;
    dc.DrawText(title, (p.left + p.right - titleSize.x) / 2, titleY);
    dc.DrawText(wxString::FromUTF8(m.LevelCaption()), g.top.left, titleY);

    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    const wxString unit = wxString::FromUTF8(m.XUnitText());
    const wxSize unitSize = dc.GetTextExtent(unit);
    // Puts the unit below the tick labels: with text 14 high those run from 3 to 17 below the
    // plot, and the unit starts at 21.
    dc.DrawText(unit, p.right - unitSize.x, p.bottom + unitSize.y + unitSize.y / 2);
    // The program's name runs down beside the plot and ends near its bottom.
    const int nameHeight = 4 * (unitSize.y - 2);
    // With text 14 high the name is taken as 48 long and starts 55 above the plot's bottom; max
    // keeps it from starting above the top of a low plot.
    DrawVerticalText(dc, NormalFont(), LabelText(), p.right + 6, std::max(p.top, p.bottom - nameHeight - unitSize.y / 2),
                     true, "DUNX");

    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    dc.SetPen(Pens().grid);
    for (const AxisTick& tick : m.YAxisTicks()) {
        dc.DrawLine(p.left, tick.pixel, p.right, tick.pixel);
        const wxString label = wxString::FromUTF8(tick.label);
        const wxSize size = dc.GetTextExtent(label);
        dc.DrawText(label, p.left - 4 - size.x, tick.pixel - size.y / 2);
    }
    for (const AxisTick& tick : m.XAxisTicks()) {
        dc.SetPen(tick.subGrid ? Pens().subGrid : Pens().grid);
        dc.DrawLine(tick.pixel, p.top, tick.pixel, p.bottom);
        if (tick.label.empty())
            continue;
        const wxString label = wxString::FromUTF8(tick.label);
        const wxSize size = dc.GetTextExtent(label);
        dc.DrawText(label, tick.pixel - size.x / 2, p.bottom + 3);
    }

    // The axis labels lie outside the plot, so clipping starts after them and ends before the
    // texts in the margins.
    clip.ClipOn();
    if (doc_) {
        DrawStrokes(dc, m.MagnitudeStrokes(*doc_));
        int x = 0;
        if (m.CursorLineX(doc_->m_measured, &x)) {
            dc.SetPen(wxPen(Pens().cursor.GetColour(), 1));
            dc.DrawLine(x, p.top, x, p.bottom);
        }
    }
    clip.ClipOff();

    // Calling an empty std::function would throw, so an unset callback is skipped.
    if (AveragingText)
        dc.DrawText(wxString::FromUTF8(AveragingText()), p.right + 2, (p.top + p.bottom) / 2);
    if (doc_)
        dc.DrawText(wxString::FromUTF8(m.CursorReadout(doc_->m_measured, doc_->m_statusText)), g.client.left + 4,
                    g.client.bottom - 3 * g.textCy / 2);

    // A rectangle of width w ends at left + w - 1, so the + 1 puts the far edges at left + Width()
    // and top + Height(). The frame comes after the clip is off and lies over the grid ends and
    // the magnitude curves.
    dc.SetPen(Pens().tick);
    dc.DrawRectangle(p.left, p.top, p.Width() + 1, p.Height() + 1);
}

void CImpedanceGraphWindow::DrawPhase(wxDC& dc) {
    dunx::ImpedanceGraphModel& m = *impedance_;
    const IntRect& p = m.Layout().plot;
    dc.SetFont(NormalFont());
    dc.SetTextForeground(ToWxColour(LabelText()));
    const wxString title = wxString::FromUTF8(dunx::ImpedanceGraphModel::PhaseTitle());
    const wxSize titleSize = dc.GetTextExtent(title);
    dc.DrawText(title, p.right - titleSize.x, p.top - titleSize.y - 2);
    for (const AxisTick& tick : m.PhaseTicks()) {
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, p.right + 2, tick.pixel - dc.GetTextExtent(label).y / 2);
    }
    // Without a document the phase title and scale above are still drawn.
    if (!doc_)
        return;
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    clip.ClipOn();
    DrawStrokes(dc, m.PhaseStrokes(*doc_));
    clip.ClipOff();
}
