// tarvi/TarviGraphWindow.cpp — the drawing sequence of Tarvi's view.
#include "tarvi/TarviGraphWindow.h"

#include "steppedsine/TarviData.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviGraphColors.h"
#include "ui/PaintGuard.h"

#include <wx/dc.h>

#include <algorithm>

using tarvi::TarviColors;
using tarvi::TarviGraphModel;
using tarvi::TarviStroke;
using tarvi::TarviLegendEntry;
using tarvi::ProgramMarkPlace;
using tarvi::kPlotMagnitudePhase;

namespace {

// The set's text colours: labels, title and the program's name.
constexpr int kLabelWord = TarviColors::kWindowBkg + 1;
constexpr int kTitleWord = TarviColors::kWindowBkg + 2;

}  // namespace

CTarviGraphWindow::CTarviGraphWindow(wxWindow* parent, TarviGraphModel* model)
    : CFrequencyGraphWindow(parent, wxID_ANY, model), tarvi_(model) {
    // Starts with the colour set remembered in the settings and builds the pens before anything is
    // painted.
    UseTarviColors(tarvi::GetIsBWBkgColor() != 0);
}

// Looked up on each call, whereas the pens hold colours copied by Create. A colour changed within
// a set therefore reaches fills and text at the next paint, but lines only after UseTarviColors.
const TarviColors& CTarviGraphWindow::ColorSet() const {
    return bwColors_ ? *tarvi::GetBwGraphColors() : *tarvi::GetGraphColors();
}

wxColour CTarviGraphWindow::Word(int index) const { return ToWxColour(ColorSet().word[index]); }

void CTarviGraphWindow::UseTarviColors(bool bw) {
    bwColors_ = bw;
    tarvi::SetIsBWBkgColor(bw ? 1 : 0);
    tarvi::ShareColorsWithGraphFamily();
    tarviPens_.Create(bw, tarvi::GetGridStyle(), tarvi::GetUseThickPen() != 0, tarvi::GetUseThickGrid() != 0);
    // The family's part of the window (the copy's caption strip) follows the same set.
    SetThickLines(tarvi::GetUseThickPen() != 0);
    SetThickGrid(tarvi::GetUseThickGrid() != 0);
    if (bw)
        UseBwColors();
    else
        UseNormalColors();
}

// Both fonts follow the whole client area, not the plot: the plot's margins are themselves
// measured in the normal font, so its size is not yet known here.
void CTarviGraphWindow::ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const {
    const tarvi::CGraphFonts& fonts = tarvi::GetGraphFonts();
    *normal = fonts.GetNormalFont(client.GetSize());
    *large = fonts.GetLargeFont(client.GetSize());
}

void CTarviGraphWindow::ComputeMargins(wxDC& dc) {
    dc.SetFont(NormalFont());
    // Eight digits serve as the sample whose width and height the model sizes the margins by; the
    // actual labels are not measured.
    const wxSize extent = dc.GetTextExtent("12345678");
    tarvi_->ComputeMargins(tarvi_->Layout().client, extent.x, extent.y);
}

// Without a document the list is empty. The colour index is held to 0..14, the range of the
// overlay colours, so 20 takes the last one and a negative index the first.
std::vector<CopyHeaderName> CTarviGraphWindow::CopyHeaderOverlays() const {
    std::vector<CopyHeaderName> names;
    if (const TarviDocData* doc = tarvi_->Document())
        for (const TarviData& overlay : doc->m_overlays)
            if (overlay.visible)
                names.push_back({overlay.name, ColorSet().word[TarviColors::kOverlay + std::clamp(overlay.colorIndex, 0, 14)]});
    return names;
}

// Paints from back to front: backgrounds, grid, curves and cursor, then the readout and right-hand
// axes, and last the frame and labels. Later steps cover earlier ones, so the order decides what
// stays visible.
void CTarviGraphWindow::DrawGraph(wxDC& dc) {
    if (painting_)
        return;
    PaintGuard guard(painting_);
    TarviGraphModel& m = *tarvi_;
    m.PrepareForPaint();
    // Text extents depend on the device context, so the margins are measured again for each paint,
    // before the layout's rectangles are used.
    ComputeMargins(dc);
    const GraphLayout& g = m.Layout();
    auto fill = [&dc](const IntRect& r, const wxColour& colour) {
        // Without an outline pen the rectangle is filled edge to edge in the one colour.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
    };
    const wxColour margin = Word(TarviColors::kWindowBkg);
    fill(g.left, margin);
    fill(g.right, margin);
    fill(g.top, margin);
    fill(g.bottom, margin);
    fill(g.plot, Word(TarviColors::kGraphBkg));
    // The last fill leaves its brush selected; it is cleared so that later shapes are not filled
    // by accident.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const IntRect& p = g.plot;
    DrawLogGrid(dc);
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    // Curves may run beyond the level or frequency range; clipping keeps them and the cursor line
    // out of the margins.
    clip.ClipOn();
    for (const TarviStroke& stroke : m.Strokes())
        DrawStroke(dc, stroke);
    int x = 0;
    if (m.CursorLineX(&x)) {
        dc.SetPen(tarviPens_.Pen(tarvi::CGraphPens::kCursor));
        dc.DrawLine(x, p.top, x, p.bottom);
    }
    // The readout lies below the plot and would be cut away if the clip were still on.
    clip.ClipOff();
    DrawReadout(dc);
    if (m.PlotType() == kPlotMagnitudePhase)
        DrawPhaseAxisRight(dc);
    if (m.ShowsImpedanceAxis())
        DrawImpedanceAxisRight(dc);
    dc.SetPen(tarviPens_.Pen(tarvi::CGraphPens::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The brush must be transparent here or the frame would cover the curves. The extra pixel puts
    // the right and bottom edges just outside the filled area: a plot filled over x = 50..349 gets
    // its right edge at 350.
    dc.DrawRectangle(p.left, p.top, p.Width() + 1, p.Height() + 1);
    DrawLabels(dc);
}

void CTarviGraphWindow::DrawStroke(wxDC& dc, const TarviStroke& stroke) {
    dc.SetPen(tarviPens_.Pen(stroke.pen));
    for (const IntSegment& line : stroke.lines)
        dc.DrawLine(line.x0, line.y0, line.x1, line.y1);
}

// Draws the sub-grid first so that main lines lie over it where they cross, then the edge ticks,
// and finally the labels, which stand outside the plot and so need the clip off.
void CTarviGraphWindow::DrawLogGrid(wxDC& dc) {
    const TarviGraphModel& m = *tarvi_;
    const IntRect& p = m.Plot();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(kLabelWord));
    const int h = dc.GetTextExtent("0").y;
    const std::vector<AxisTick> xTicks = m.XAxisTicks();
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    clip.ClipOn();
    dc.SetPen(tarviPens_.Pen(tarvi::CGraphPens::kSubGrid));
    // This setting governs only the horizontal sub-grid lines; the vertical ones below are drawn
    // whenever the model marks a tick as sub-grid.
    if (tarvi::GetGraphVertSubGrid())
        for (int y : m.LevelSubGrid())
            dc.DrawLine(p.left, y, p.right, y);
    for (const AxisTick& tick : xTicks)
        if (tick.subGrid)
            dc.DrawLine(tick.pixel, p.top, tick.pixel, p.bottom);
    dc.SetPen(tarviPens_.Pen(tarvi::CGraphPens::kGrid));
    const std::vector<AxisTick> yTicks = m.YAxisTicks();
    for (const AxisTick& tick : yTicks)
        dc.DrawLine(p.left, tick.pixel, p.right, tick.pixel);
    for (const AxisTick& tick : xTicks)
        if (!tick.subGrid)
            dc.DrawLine(tick.pixel, p.top, tick.pixel, p.bottom);
    if (tarvi::GetGraphTickMarks()) {
        dc.SetPen(tarviPens_.Pen(tarvi::CGraphPens::kTick));
        for (const IntSegment& t : m.EdgeTicks())
            dc.DrawLine(t.x0, t.y0, t.x1, t.y1);
    }
    clip.ClipOff();
    for (const AxisTick& tick : yTicks) {
        const wxString label = wxString::FromUTF8(tick.label);
        const wxSize size = dc.GetTextExtent(label);
        // Right-aligned with a gap of a third of the text height: with p.left = 50, h = 12 and a
        // label 20 wide, the text starts at 26. Half its height is subtracted to centre it on the
        // line.
        dc.DrawText(label, p.left - h / 3 - size.x, tick.pixel - size.y / 2);
    }
    for (const AxisTick& tick : xTicks) {
        // A tick without a label still had its line drawn above; only the text is skipped.
        if (tick.label.empty())
            continue;
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, tick.pixel - dc.GetTextExtent(label).x / 2, p.bottom + h / 2);
    }
}

void CTarviGraphWindow::DrawReadout(wxDC& dc) {
    const TarviGraphModel& m = *tarvi_;
    const GraphLayout& g = m.Layout();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(kLabelWord));
    const int h = dc.GetTextExtent("0").y;
    const std::vector<std::string> lines = m.ReadoutLines();
    // Lines are placed up from the client's bottom edge: with h = 15 and a bottom of 400 they
    // start at 370 and 385. The index is cast to int to keep the subtraction signed.
    for (std::size_t i = 0; i < lines.size(); ++i)
        dc.DrawText(wxString::FromUTF8(lines[i]), g.plot.left, g.client.bottom - (2 - static_cast<int>(i)) * h);
}

void CTarviGraphWindow::DrawPhaseAxisRight(wxDC& dc) {
    const TarviGraphModel& m = *tarvi_;
    const IntRect& p = m.Plot();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(kLabelWord));
    for (const AxisTick& tick : m.RightPhaseTicks()) {
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, p.right + 2, tick.pixel - dc.GetTextExtent(label).y / 2);
    }
    dc.SetFont(LargeFont());
    dc.SetTextForeground(Word(kTitleWord));
    const wxString title = wxString::FromUTF8(TarviGraphModel::PhaseAxisTitle());
    const wxSize size = dc.GetTextExtent(title);
    dc.DrawText(title, p.right - size.x, p.top - size.y);
    // Only the curve is clipped; the tick labels and the title lie outside the plot and are drawn
    // before the clip goes on.
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    clip.ClipOn();
    DrawStroke(dc, m.RightPhaseStroke());
    clip.ClipOff();
}

// Built like the phase axis, but the title stays in the normal font and the label colour, and
// there may be several curves.
void CTarviGraphWindow::DrawImpedanceAxisRight(wxDC& dc) {
    const TarviGraphModel& m = *tarvi_;
    const IntRect& p = m.Plot();
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(kLabelWord));
    for (const AxisTick& tick : m.ImpedanceTicks()) {
        const wxString label = wxString::FromUTF8(tick.label);
        dc.DrawText(label, p.right + 5, tick.pixel - dc.GetTextExtent(label).y / 2);
    }
    const wxString title = "Z(ohm)";
    const wxSize size = dc.GetTextExtent(title);
    dc.DrawText(title, p.right - 1 - size.x, p.top - 2 - size.y);
    CPlotMap clip;
    clip.SetDeviceRect(&dc, p.left, p.top, p.right, p.bottom);
    clip.ClipOn();
    for (const TarviStroke& stroke : m.ImpedanceStrokes())
        DrawStroke(dc, stroke);
    clip.ClipOff();
}

void CTarviGraphWindow::DrawLabels(wxDC& dc) {
    const TarviGraphModel& m = *tarvi_;
    const GraphLayout& g = m.Layout();
    const IntRect& p = g.plot;

    const wxString title = wxString::FromUTF8(m.TitleText());
    dc.SetFont(LargeFont());
    // A title wider than two thirds of the plot drops to the normal font: on a 600 pixel plot the
    // limit is 400. The height is measured afterwards, so its position fits the font finally
    // chosen.
    if (dc.GetTextExtent(title).x > p.Width() * 2 / 3)
        dc.SetFont(NormalFont());
    const int titleHeight = dc.GetTextExtent(title).y;
    dc.SetTextForeground(Word(kTitleWord));
    dc.DrawText(title, g.top.left + 2, p.top - titleHeight - titleHeight / 5);

    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(kLabelWord));
    const int h = dc.GetTextExtent("0").y;
    const wxString unit = wxString::FromUTF8(m.XUnitText());
    // Two text heights above the client's bottom is also where the first readout line starts, so
    // the unit shares its row at the right.
    dc.DrawText(unit, p.right - dc.GetTextExtent(unit).x, g.client.bottom - 2 * h);

    const std::vector<TarviLegendEntry> legend = m.Legend();
    // The colour square is a third of the text height but at least 5 pixels. With h = 18 it is 6
    // wide, starts 6 to the right of the plot, and its text follows at 16.
    const int q = std::max(h / 3, 5);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        // Entries stack upwards from the plot's bottom edge, so the first one is the lowest.
        const int lineTop = p.bottom - static_cast<int>(i + 1) * h;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Word(legend[i].colourWord)));
        dc.DrawRectangle(p.right + q, lineTop + (h - q) / 2, q, q);
        dc.DrawText(wxString::FromUTF8(legend[i].text), p.right + 3 * q - 2, lineTop);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    const wxColour markColour = Word(TarviColors::kGraphText);
    // The model picks the place from the text height and the number of legend entries, because the
    // legend shares the right margin with the mark.
    switch (m.MarkPlace(h, static_cast<int>(legend.size()))) {
    case ProgramMarkPlace::InsidePlot:
        // On the graph's background the text colours of the margins may not show; the frame's do.
        tarvi::DrawProgramMark(dc, NormalFont(), Word(TarviColors::kTick), p.right - dc.GetTextExtent("S").x - 6, p.top + 4, 1);
        break;
    case ProgramMarkPlace::BesidePlot:
        tarvi::DrawProgramMark(dc, NormalFont(), markColour, p.right + 4, p.top, 1);
        break;
    case ProgramMarkPlace::AbovePlot:
        // The normal font is still selected, so the measured width is that of the mark as drawn
        // and its right end meets the plot's right edge.
        tarvi::DrawProgramMark(dc, NormalFont(), markColour, p.right - dc.GetTextExtent("TARVI").x, p.top - h, 0);
        break;
    }
}
