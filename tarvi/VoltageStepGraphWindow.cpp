// tarvi/VoltageStepGraphWindow.cpp
#include "tarvi/VoltageStepGraphWindow.h"

#include "platform/CLocaleText.h"
#include "steppedsine/TarviFormat.h"
#include "ui/AxisHelpers.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

namespace {

// Paints a measurement plot from the VoltageStepPlot that a derived class builds, and turns
// clicks, drags and arrow keys into cursor moves. Each paint fetches the plot afresh, lays out the
// rectangle and then sets the world limits; the drawing helpers and pixel conversions read these
// members, so that order matters. World coordinates are decimal logarithms on a log axis and plain
// values otherwise. Mouse handling works with the rectangle and limits that the last paint left
// behind.
double World(double v, bool log) { return log ? std::log10(std::max(v, 1e-30)) : v; }

// The grid lines of one axis: value, world position, whether labelled and whether a main line.
struct GridLine {
    double value, world;
    bool labelled, main;
};

std::vector<GridLine> AxisGridLines(const VoltageStepPlotAxis& axis, double pixelsPerWorld, int minSubGridGap) {
    std::vector<GridLine> lines;
    const double lo = World(axis.low, axis.log), hi = World(axis.high, axis.log);
    // Written as a negation so that a NaN limit, like an empty or reversed range, gives no lines.
    if (!(hi > lo))
        return lines;
    if (!axis.log) {
        // At least one division, so that the step below does not divide by zero. Limits 0 and 10
        // with 5 divisions give 0, 2, 4, 6, 8 and 10.
        const int n = std::max(axis.linearDivisions, 1);
        for (int i = 0; i <= n; ++i) {
            const double v = axis.low + (axis.high - axis.low) * i / n;
            lines.push_back({v, v, true, true});
        }
        return lines;
    }
    // Sub-grid lines 9 and 10 lie closest together: when they would merge, keep the even ones.
    const bool sparse = (1 - std::log10(9.0)) * pixelsPerWorld < minSubGridGap;
    // The decades reach past both limits and the range test below trims them. For 20 to 20000, lo
    // is 1.301 and hi 4.301, so decades 0 to 5 are tried and the lines from 20 to 20000 remain.
    for (int decade = static_cast<int>(std::floor(lo)) - 1; decade <= static_cast<int>(std::ceil(hi)); ++decade) {
        const double base = std::pow(10.0, decade);
        for (int k = 1; k <= 9; ++k) {
            if (k > 1 && sparse && k % 2)
                continue;
            const double w = decade + std::log10(static_cast<double>(k));
            // The small tolerance keeps a line that lies exactly on a limit when the logarithms
            // round differently.
            if (w < lo - 1e-9 || w > hi + 1e-9)
                continue;
            const bool labelled = k == 1 || (axis.labelSubGrid && (k == 2 || k == 5));
            lines.push_back({k * base, w, labelled, k == 1});
        }
    }
    return lines;
}

// Frequency labels win over a printf format, and the adaptive format is used when neither is set.
std::string AxisLabel(const VoltageStepPlotAxis& axis, double value) {
    if (axis.frequencyLabels)
        return FormatFrequencyLabel(value);
    if (axis.labelFormat != nullptr)
        return CFormat(axis.labelFormat, value);
    return tarvi::FormatAdaptive(static_cast<float>(value));
}

}  // namespace

CVoltageStepGraphWindow::CVoltageStepGraphWindow(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id) {
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CVoltageStepGraphWindow::UseTarviColors(bool bw, bool thickLines, bool thickGrid) {
    // ColorSet reads this flag at each call, while the pens below are created once from the same
    // value, so the two have to change together.
    bw_ = bw;
    pens_.Create(bw, tarvi::GetGridStyle(), thickLines, thickGrid);
    SetThickLines(thickLines);
    SetThickGrid(thickGrid);
    if (bw)
        UseBwColors();
    else
        UseNormalColors();
}

const tarvi::TarviColors& CVoltageStepGraphWindow::ColorSet() const {
    return bw_ ? *tarvi::GetBwGraphColors() : *tarvi::GetGraphColors();
}

wxColour CVoltageStepGraphWindow::Word(int index) const { return ToWxColour(ColorSet().word[index]); }

const wxPen& CVoltageStepGraphWindow::CurvePen(int colorIndex) const {
    // Overlay colours repeat after 15: index 17 takes the same pen as index 2. A negative index
    // takes the first plot pen.
    return pens_.Pen(colorIndex < 0 ? 0 : tarvi::CGraphPens::kOverlay + colorIndex % 15);
}

const wxPen& CVoltageStepGraphWindow::CurvePen(int colorIndex, int plotColor) const {
    // A plot colour from 0 to 5 overrides the overlay colour; anything else falls back to
    // colorIndex.
    return plotColor >= 0 && plotColor < 6 ? pens_.Pen(plotColor) : CurvePen(colorIndex);
}

void CVoltageStepGraphWindow::ChooseFonts(const wxRect& client, wxFont* normal, wxFont* large) const {
    const tarvi::CGraphFonts& fonts = tarvi::GetGraphFonts();
    *normal = fonts.GetNormalFont(client.GetSize());
    *large = fonts.GetLargeFont(client.GetSize());
}

void CVoltageStepGraphWindow::LayoutPlot(wxDC& dc, const VoltageStepPlot& plot) {
    dc.SetFont(NormalFont());
    const wxSize text = dc.GetTextExtent("12345678");
    // The family keeps the rectangle being painted (window, or the graph part of a copy).
    const IntRect& c = Model().Layout().client;
    // Eight digits of room on each side for the axis labels, and three text lines above and below
    // for titles and readouts. With text of 56 by 14 pixels in a client area of 600 by 400, side
    // is 58 and band 42, which leaves a plot of 484 by 316, or 302 high with a second readout. The
    // size never drops below 1.
    const int side = text.x + 2, band = 3 * text.y;
    const int bottomBand = plot.secondReadout.empty() ? band : band + text.y;
    plot_ = wxRect(c.left + side, c.top + band, std::max(c.Width() - 2 * side, 1),
                   std::max(c.Height() - band - bottomBand, 1));
}

int CVoltageStepGraphWindow::PixelX(double w) const {
    // Scaling by width - 1 puts the low limit on the first column and the high limit on the last:
    // x 58 and width 484 give columns 58 to 541. DrawGraph keeps the divisor above zero for finite
    // limits.
    return plot_.x + static_cast<int>(std::lround((w - xLow_) / (xHigh_ - xLow_) * (plot_.width - 1)));
}

int CVoltageStepGraphWindow::PixelY(double w) const {
    // Pixel rows grow downwards, so the low limit is on the bottom row.
    return plot_.y + plot_.height - 1 - static_cast<int>(std::lround((w - yLow_) / (yHigh_ - yLow_) * (plot_.height - 1)));
}

double CVoltageStepGraphWindow::WorldXAtPixel(int x) const {
    // The inverse of PixelX up to its rounding; a plot one pixel wide would otherwise divide by
    // zero.
    return xLow_ + (x - plot_.x) * (xHigh_ - xLow_) / std::max(plot_.width - 1, 1);
}

void CVoltageStepGraphWindow::DrawGraph(wxDC& dc) {
    const VoltageStepPlot plot = BuildPlot();
    LayoutPlot(dc, plot);
    xLow_ = World(plot.xAxis.low, plot.xAxis.log);
    xHigh_ = World(plot.xAxis.high, plot.xAxis.log);
    yLow_ = World(plot.yAxis.low, plot.yAxis.log);
    yHigh_ = World(plot.yAxis.high, plot.yAxis.log);
    // An empty range is widened by one unit for the pixel conversions only. AxisGridLines looks at
    // the limits of the axis itself, so such an axis still gets no grid lines.
    if (!(xHigh_ > xLow_))
        xHigh_ = xLow_ + 1;
    if (!(yHigh_ > yLow_))
        yHigh_ = yLow_ + 1;
    rightLow_ = World(plot.rightAxis.low, plot.rightAxis.log);
    rightHigh_ = World(plot.rightAxis.high, plot.rightAxis.log);
    if (!(rightHigh_ > rightLow_))
        rightHigh_ = rightLow_ + 1;
    // A curve of the right axis is drawn at the place its value has on that axis.
    auto leftWorld = [this](const VoltageStepPlotCurve& c, double y) {
        // The value's fraction of the right range is carried over to the left range: 5 on a right
        // axis of 0 to 10 lands at -20 on a left axis of -40 to 0.
        return c.onRightAxis ? yLow_ + (y - rightLow_) / (rightHigh_ - rightLow_) * (yHigh_ - yLow_) : y;
    };

    const IntRect& c = Model().Layout().client;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Word(tarvi::TarviColors::kWindowBkg)));
    dc.DrawRectangle(c.left, c.top, c.Width(), c.Height());
    dc.SetBrush(wxBrush(Word(tarvi::TarviColors::kGraphBkg)));
    dc.DrawRectangle(plot_);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // The grid goes down before the curves, so that curves and cursor lie on top of it.
    DrawYAxis(dc, plot);
    DrawXAxis(dc, plot.xAxis);

    // Points beyond the limits stay in the polyline and are cut here, so a curve leaves the plot
    // at its true slope.
    dc.SetClippingRegion(plot_);
    for (auto it = plot.curves.begin(); it != plot.curves.end(); ++it) {
        dc.SetPen(CurvePen(it->colorIndex, it->plotColor));
        std::vector<wxPoint> points;
        // The shorter of x and y decides how many points are drawn.
        for (size_t i = 0; i < it->x.size() && i < it->y.size(); ++i)
            points.emplace_back(PixelX(it->x[i]), PixelY(leftWorld(*it, it->y[i])));
        if (points.size() > 1)
            dc.DrawLines(static_cast<int>(points.size()), points.data());
        else if (points.size() == 1)
            dc.DrawPoint(points[0]);
    }
    if (plot.hasCursor) {
        dc.SetPen(pens_.Pen(tarvi::CGraphPens::kCursor));
        const int x = PixelX(plot.cursorX);
        dc.DrawLine(x, plot_.y, x, plot_.GetBottom() + 1);
    }
    // Titles, readouts and the program mark lie outside the plot and would be cut off if the
    // clipping stayed.
    dc.DestroyClippingRegion();

    dc.SetFont(NormalFont());
    const int h = dc.GetTextExtent("0").y;
    dc.SetTextForeground(Word(tarvi::TarviColors::kGraphText));
    if (plot.hasCursor) {
        // With h = 14 the first readout covers 23 to 37 pixels below the plot, inside the 42 that
        // LayoutPlot reserves; the second covers 37 to 51 of 56.
        dc.DrawText(plot.readout, plot_.x, plot_.GetBottom() + 1 + 3 * h / 2 + 2);
        if (!plot.secondReadout.empty())
            dc.DrawText(plot.secondReadout, plot_.x, plot_.GetBottom() + 1 + 5 * h / 2 + 2);
    }
    dc.DrawText(plot.yTitle, plot_.x, plot_.y - 3 * h / 2 - 2);
    if (!plot.topRightTitle.empty())
        dc.DrawText(plot.topRightTitle, plot_.GetRight() - dc.GetTextExtent(plot.topRightTitle).x,
                    plot_.y - 3 * h / 2 - 2);
    dc.DrawText(plot.xTitle, plot_.GetRight() - dc.GetTextExtent(plot.xTitle).x, plot_.GetBottom() + 1 + h + 2);
    if (!plot.legend.empty())
        DrawLegend(dc, plot);
    if (plot.programMark && !plot.hasRightAxis)  // the right axis's labels take its place
        tarvi::DrawProgramMark(dc, NormalFont(), Word(tarvi::TarviColors::kGraphText), plot_.GetRight() + 4, plot_.y, 1);
    // The frame comes last, over the ends of the grid lines and curves, with a transparent brush
    // so that it does not fill the plot.
    dc.SetPen(pens_.Pen(tarvi::CGraphPens::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(plot_.x, plot_.y, plot_.width + 1, plot_.height + 1);
}

void CVoltageStepGraphWindow::DrawYAxis(wxDC& dc, const VoltageStepPlot& plot) {
    const VoltageStepPlotAxis& axis = plot.yAxis;
    const double pixelsPerWorld = (plot_.height - 1) / (yHigh_ - yLow_);
    const int gap = ThickGrid() ? 5 : 4;
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(tarvi::TarviColors::kGraphText));
    const int h = dc.GetTextExtent("0").y;
    for (const GridLine& line : AxisGridLines(axis, pixelsPerWorld, gap)) {
        const int y = PixelY(line.world);
        dc.SetPen(pens_.Pen(line.main || !axis.log ? tarvi::CGraphPens::kGrid : tarvi::CGraphPens::kSubGrid));
        dc.DrawLine(plot_.x, y, plot_.GetRight() + 1, y);
        if (line.labelled) {
            const std::string text = AxisLabel(axis, line.value);
            dc.DrawText(text, plot_.x - dc.GetTextExtent(text).x - 3, y - h / 2);
        }
        if (line.labelled && plot.hasRightAxis) {
            // The reverse of the mapping used for right-axis curves: the line keeps its place and
            // the label tells what the right axis reads there. A line at 20 on a left axis of 0 to
            // 100 reads 2 on a right axis of 0 to 10, and about 3.98 on a log one of 1 to 1000.
            const double right = rightLow_ + (line.world - yLow_) / (yHigh_ - yLow_) * (rightHigh_ - rightLow_);
            const double value = plot.rightAxis.log ? std::pow(10.0, right) : right;
            dc.DrawText(AxisLabel(plot.rightAxis, value), plot_.GetRight() + 4, y - h / 2);
        }
    }
}

void CVoltageStepGraphWindow::DrawXAxis(wxDC& dc, const VoltageStepPlotAxis& axis) {
    const double pixelsPerWorld = (plot_.width - 1) / (xHigh_ - xLow_);
    const int gap = ThickGrid() ? 5 : 4;
    VoltageStepPlotAxis shown = axis;
    // The x axis decides this from the plot size and span and ignores the caller's flag, whereas
    // the y axis uses the flag as given. With the default factor of 1000, 20 to 20000 just
    // qualifies and 10 to 20000 does not.
    shown.labelSubGrid = axis.log && plot_.width >= 300 && axis.high <= axis.low * axis.subGridLabelMaxSpan &&
                         axis.low >= axis.subGridLabelMinLow;
    dc.SetFont(NormalFont());
    dc.SetTextForeground(Word(tarvi::TarviColors::kGraphText));
    for (const GridLine& line : AxisGridLines(shown, pixelsPerWorld, gap)) {
        const int x = PixelX(line.world);
        dc.SetPen(pens_.Pen(line.main || !axis.log ? tarvi::CGraphPens::kGrid : tarvi::CGraphPens::kSubGrid));
        dc.DrawLine(x, plot_.y, x, plot_.GetBottom() + 1);
        if (line.labelled) {
            const std::string text = AxisLabel(axis, line.value);
            dc.DrawText(text, x - dc.GetTextExtent(text).x / 2, plot_.GetBottom() + 3);
        }
    }
}

void CVoltageStepGraphWindow::DrawLegend(wxDC& dc, const VoltageStepPlot& plot) {
    dc.SetFont(NormalFont());
    const int h = dc.GetTextExtent("0").y;
    const int square = std::max(5, h / 3);
    int width = 0, rows = 0;
    for (const auto& row : plot.legend) {
        // Rows that do not fit in the plot are left out, and the box is sized from the others.
        // With h = 14, a plot 60 pixels high holds four rows, since 4 * 14 + 4 is 60.
        if ((rows + 1) * h + 4 > plot_.height)
            break;
        width = std::max(width, dc.GetTextExtent(row.text).x);
        ++rows;
    }
    if (rows == 0)
        return;
    const int left = plot_.x + 4, top = plot_.y + 4;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Word(tarvi::TarviColors::kGraphBkg)));
    dc.DrawRectangle(left, top, square + 6 + width + 4, rows * h + 2);
    dc.SetTextForeground(Word(tarvi::TarviColors::kGrid));
    for (int i = 0; i < rows; ++i) {
        const auto& row = plot.legend[i];
        // The square takes its colour from the pen that draws the curve, so legend and curve
        // agree.
        dc.SetBrush(wxBrush(CurvePen(row.colorIndex, row.plotColor).GetColour()));
        dc.DrawRectangle(left + 2, top + i * h + (h - square) / 2, square, square);
        dc.DrawText(row.text, left + square + 6, top + i * h);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

bool CVoltageStepGraphWindow::CopyImage(const std::string& title, int sizeIndex, int aspectCode,
                                        bool fileNameAndDate, int target) {
    GraphCopyRequest request;
    request.title = title;
    request.sizeIndex = sizeIndex;
    request.aspectCode = aspectCode;
    request.addFileNameAndDate = fileNameAndDate;
    request.target = target;
    const bool done = DeliverCopy(MakeCopyBitmap(request, std::time(nullptr)), target);
    // Drawing a copy leaves plot_ and the world limits set for the copy's rectangle; a repaint
    // sets them for the window again, as the mouse mapping needs.
    Refresh();
    return done;
}

void CVoltageStepGraphWindow::OnLeft(wxMouseEvent& event) {
    // Focus is taken before the plot test, so a click in the margin also brings the arrow keys
    // here.
    SetFocus();
    if (!plot_.Contains(event.GetPosition()))
        return;
    // A double click comes through here as well, so the mouse may already be captured. The capture
    // brings the release to this window even when it happens outside.
    if (!HasCapture())
        CaptureMouse();
    if (CursorAtWorldX(WorldXAtPixel(event.GetX())))
        Redraw();
}

void CVoltageStepGraphWindow::OnDrag(wxMouseEvent& event) {
    // Outside the plot the cursor stays where the drag last put it.
    if (event.LeftIsDown() && plot_.Contains(event.GetPosition()) && CursorAtWorldX(WorldXAtPixel(event.GetX())))
        Redraw();
}

void CVoltageStepGraphWindow::OnUp(wxMouseEvent&) {
    // A press in the margin captures nothing, and wxWidgets does not allow a release without a
    // capture.
    if (HasCapture())
        ReleaseMouse();
}

void CVoltageStepGraphWindow::OnRight(wxMouseEvent&) { OpenSetup(); }

bool CVoltageStepGraphWindow::OnKey(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code != WXK_LEFT && code != WXK_RIGHT)
        return false;
    if (MoveCursor(code == WXK_LEFT ? -1 : 1))
        Redraw();
    // An arrow key counts as handled even when the cursor could not move, so the base class does
    // not act on it.
    return true;
}

// The mouse and the arrow keys are this graph's before the family's handlers, whose rules
// belong to a time axis.
bool CVoltageStepGraphWindow::TryBefore(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    // The second press of a double click arrives as its own event type; without it here, quick
    // clicks would lose every second cursor move.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        OnLeft(static_cast<wxMouseEvent&>(event));
    else if (type == wxEVT_MOTION)
        OnDrag(static_cast<wxMouseEvent&>(event));
    else if (type == wxEVT_LEFT_UP)
        OnUp(static_cast<wxMouseEvent&>(event));
    else if (type == wxEVT_RIGHT_DOWN)
        OnRight(static_cast<wxMouseEvent&>(event));
    else if (type == wxEVT_RIGHT_UP || type == wxEVT_RIGHT_DCLICK)
        ;  // the setup dialog opened on the press
    else if (!(type == wxEVT_KEY_DOWN && OnKey(static_cast<wxKeyEvent&>(event))))
        return CGraphWindow::TryBefore(event);
    // Returning true ends the processing of the event, also for mouse events outside the plot.
    return true;
}
