// steppedsine/DisplaceView.cpp — draws the distortion-and-displacement graph.
#include "steppedsine/DisplaceView.h"

#include "steppedsine/DisplaceViewModel.h"
#include "steppedsine/DisplaceViewPar.h"
#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"
#include "ui/GraphImage.h"
#include "ui/GraphWindow.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace tarvi {

namespace {

// Draws distortion and displacement curves over voltage, with grids, legend, cursor and read-out,
// and lets mouse and keys move the cursor. The data and the graph settings are shared records
// fetched anew for each drawing, so a change shows after a repaint. DrawGraph is the one drawing
// path for both the window and the copied image: it runs Layout, which sets the plot rectangle and
// text height, and then DrawPlot, which relies on them. The mouse handlers use the rectangle left
// by the last drawing to turn a pixel into a voltage.
wxColour ColourOf(ColorRef c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

const TarviColors& ColorsFor(bool bw) { return bw ? *GetBwGraphColors() : *GetGraphColors(); }

// One axis in world units (decimal logarithms on a logarithmic axis) mapped onto pixels.
struct AxisMap {
    double low = 0, high = 1;
    int from = 0, to = 1;  // pixel of low and of high
    double ToPixel(double world) const {
        // Linear interpolation: with low 0, high 2, from 50 and to 250, world 1 lands on pixel
        // 150. An axis of zero length returns its start pixel instead of dividing by zero.
        return high == low ? from : from + (world - low) / (high - low) * (to - from);
    }
    // The inverse of ToPixel. The pixel is not limited, so one beyond the axis gives a value
    // beyond low or high.
    double ToWorld(double pixel) const { return to == from ? low : low + (pixel - from) / (to - from) * (high - low); }
};

// The floor of 1e-30 keeps the logarithm finite: zero and negative values become -30, far below a
// usual axis.
double World(double value, bool log) { return log ? std::log10(std::max(value, 1e-30)) : value; }

AxisMap VoltageMap(const DisplaceAxes& a, const wxRect& plot) {
    return {World(a.voltageLow, a.logVoltage), World(a.voltageHigh, a.logVoltage), plot.GetLeft(), plot.GetRight()};
}
AxisMap DistortionMap(const DisplaceAxes& a, const wxRect& plot) {
    // The low end maps to the bottom edge and the high end to the top, because pixel rows grow
    // downwards.
    return {World(a.distortionLow, a.logY), World(a.distortionHigh, a.logY), plot.GetBottom(), plot.GetTop()};
}
AxisMap DisplacementMap(const DisplaceAxes& a, const wxRect& plot) {
    return {World(a.displacementLow, a.logY), World(a.displacementHigh, a.logY), plot.GetBottom(), plot.GetTop()};
}

// The colour words from kCurve on must stand in the order of the DisplaceCurve values, as the enum
// value is the offset.
int CurveColorIndex(DisplaceCurve c) { return TarviColors::kCurve + static_cast<int>(c); }

}  // namespace

// wxWANTS_CHARS lets the arrow keys reach OnKeyDown instead of moving the focus in a dialog. The
// full repaint on resize is needed because the whole layout follows the client size.
CDisplaceView::CDisplaceView(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(480, 320), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE) {
    // wxAutoBufferedPaintDC requires this style; it also stops the system from erasing the
    // background before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const DisplacementGraphSettings& g = *GetDisplacementGraphSettings();
    // The line flags are copies of the settings; SetThickPen and SetThickGrid write both, so the
    // two stay in step.
    thickPen_ = g.DisplacementThickLines != 0;
    thickGrid_ = g.DisplacementThickGrid != 0;
    bw_ = GetIsBWBkgColor() != 0;
    Bind(wxEVT_PAINT, &CDisplaceView::OnPaint, this);
    Bind(wxEVT_KEY_DOWN, &CDisplaceView::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CDisplaceView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CDisplaceView::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CDisplaceView::OnMouseMove, this);
    Bind(wxEVT_CONTEXT_MENU, &CDisplaceView::OnContextMenu, this);
}

void CDisplaceView::Setup() {
    bw_ ? SetBwColors() : SetNormalColors();
    Redraw();
    // Update paints at once instead of waiting for the event loop.
    Update();
}

void CDisplaceView::ApplySettings() { Refresh(); }

void CDisplaceView::FitVoltageRange() {
    if (FitDisplaceVoltageRange(GetDisplacementData(), *GetDisplacementGraphSettings()))
        ApplySettings();
}

void CDisplaceView::SetNormalColors() { bw_ = false; }
void CDisplaceView::SetBwColors() { bw_ = true; }
void CDisplaceView::ToggleBw() {
    bw_ ? SetNormalColors() : SetBwColors();
    Redraw();
}

void CDisplaceView::SetThickPen(bool on) {
    thickPen_ = on;
    GetDisplacementGraphSettings()->DisplacementThickLines = on ? 1 : 0;
    Redraw();
}

void CDisplaceView::SetThickGrid(bool on) {
    thickGrid_ = on;
    GetDisplacementGraphSettings()->DisplacementThickGrid = on ? 1 : 0;
    Redraw();
}

// No erase is asked for, since DrawGraph clears the whole area itself.
void CDisplaceView::Redraw() { Refresh(false); }

// Reserves equal margins for labels and titles. With a text extent of 56 by 16, side is 58 and
// band 56, so a 480 by 320 client gets a 364 by 208 plot at (58, 56). The minimum of 10 keeps
// width and height positive in a tiny window.
void CDisplaceView::Layout(wxDC& dc, const wxSize& size) {
    const wxSize extent = dc.GetTextExtent("12345678");
    textHeight_ = extent.y;
    const int side = extent.x + 2, band = static_cast<int>(3.5 * extent.y);
    plot_ = wxRect(side, band, std::max(size.x - 2 * side, 10), std::max(size.y - 2 * band, 10));
}

void CDisplaceView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawGraph(dc, GetClientSize());
}

void CDisplaceView::DrawGraph(wxDC& dc, const wxSize& size) {
    const TarviColors& colors = ColorsFor(bw_);
    // The font has to be set before Layout, which measures text with it.
    dc.SetFont(GetFont());
    Layout(dc, size);
    dc.SetBackground(wxBrush(ColourOf(colors.word[TarviColors::kWindowBkg])));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ColourOf(colors.word[TarviColors::kGraphBkg])));
    dc.DrawRectangle(plot_);
    DrawPlot(dc);
}

void CDisplaceView::DrawPlot(wxDC& dc) {
    const TarviColors& colors = ColorsFor(bw_);
    const DisplacementData& record = GetDisplacementData();
    const DisplacementGraphSettings& g = *GetDisplacementGraphSettings();
    const DisplaceAxes axes = DisplaceAxesFromSettings(g);
    const AxisMap xMap = VoltageMap(axes, plot_), dMap = DistortionMap(axes, plot_), mMap = DisplacementMap(axes, plot_);
    const wxColour text = ColourOf(colors.word[TarviColors::kGraphText]);
    dc.SetTextForeground(text);
    dc.SetTextBackground(ColourOf(colors.word[TarviColors::kWindowBkg]));
    const wxPen grid(ColourOf(colors.word[TarviColors::kGrid]), thickGrid_ ? 2 : 1);
    const wxPen subGrid(ColourOf(colors.word[TarviColors::kSubGrid]), 1, wxPENSTYLE_DOT);
    const bool withDisplacement = record.displacementMeasured != 0;

    auto hLine = [&](double y) { dc.DrawLine(plot_.GetLeft(), int(y), plot_.GetRight(), int(y)); };
    auto vLine = [&](double x) { dc.DrawLine(int(x), plot_.GetTop(), int(x), plot_.GetBottom()); };
    // Y grid and labels.
    if (axes.logY) {
        // One main line per decade, starting at the low end: from -2 to 1 the labels stand for
        // 0.01, 0.1, 1 and 10. The 1e-9 keeps rounding from dropping the top line.
        for (double d = dMap.low; d <= dMap.high + 1e-9; d += 1) {
            const double y = dMap.ToPixel(d);
            dc.SetPen(grid);
            hLine(y);
            const wxString left = FormatAdaptive(static_cast<float>(std::pow(10.0, d)));
            dc.DrawText(left, plot_.GetLeft() - dc.GetTextExtent(left).x - 3, int(y) - textHeight_ / 2);
            if (withDisplacement) {
                // The right label belongs to the same grid line, equally many decades above its
                // own low end: with lows of -2 and -3, the line at d = -1 is marked 0.01 on the
                // right. This fits the displacement curve as long as both axes span the same
                // number of decades.
                const double m = mMap.low + (d - dMap.low);
                dc.DrawText(FormatAdaptive(static_cast<float>(std::pow(10.0, m))), plot_.GetRight() + 3,
                            int(y) - textHeight_ / 2);
            }
            dc.SetPen(subGrid);
            // Lines for 2 to 9 times the decade; none are drawn above the top decade.
            for (int k = 2; k <= 9 && d < dMap.high - 1e-9; ++k)
                hLine(dMap.ToPixel(d + std::log10(k)));
        }
    } else {
        for (int i = 0; i <= 10; ++i) {
            const double y = plot_.GetBottom() + (plot_.GetTop() - plot_.GetBottom()) * i / 10.0;
            dc.SetPen(grid);
            hLine(y);
            const wxString left = FormatAdaptive(static_cast<float>(axes.distortionHigh * i / 10));
            dc.DrawText(left, plot_.GetLeft() - dc.GetTextExtent(left).x - 3, int(y) - textHeight_ / 2);
            if (withDisplacement)
                dc.DrawText(FormatAdaptive(static_cast<float>(axes.displacementHigh * i / 10)), plot_.GetRight() + 3,
                            int(y) - textHeight_ / 2);
        }
    }
    // X grid and labels.
    auto xLabel = [&](double x, double value) {
        const wxString label = FormatAdaptive(static_cast<float>(value));
        dc.DrawText(label, int(x) - dc.GetTextExtent(label).x / 2, plot_.GetBottom() + 3);
    };
    if (axes.logVoltage) {
        // Starting at the whole decade below the low end gives a range that begins inside a decade
        // its lines too. From 0.5 V the low end is -0.301 and d starts at -1; k = 1 to 4 fall
        // below it and are skipped, and k = 5 is the first line.
        for (double d = std::floor(xMap.low); d <= xMap.high + 1e-9; d += 1) {
            for (int k = 1; k <= 9; ++k) {
                const double w = d + std::log10(k);
                if (w < xMap.low - 1e-9 || w > xMap.high + 1e-9)
                    continue;
                const double x = xMap.ToPixel(w);
                dc.SetPen(k == 1 ? grid : subGrid);
                vLine(x);
                // Labels for 2 and 5 appear only from a plot width of 300 pixels, so that they do
                // not crowd a narrow graph.
                if (k == 1 || ((k == 2 || k == 5) && plot_.GetWidth() > 299))
                    xLabel(x, std::pow(10.0, w));
            }
        }
    } else {
        dc.SetPen(grid);
        // Six lines at fifths of the width: a range of 0 to 10 V is labelled 0, 2, 4, 6, 8 and 10.
        for (int i = 0; i <= 5; ++i) {
            const double x = plot_.GetLeft() + plot_.GetWidth() * i / 5.0;
            vLine(x);
            xLabel(x, axes.voltageLow + (axes.voltageHigh - axes.voltageLow) * i / 5);
        }
    }
    // Titles.
    wxFont large = dc.GetFont().Larger();
    // The normal font is kept to be restored after the titles; the x title, legend and read-out
    // use it and are placed by textHeight_, which was measured with it.
    const wxFont normal = dc.GetFont();
    dc.SetFont(large);
    dc.DrawText("Distortion (%)", plot_.GetLeft(), plot_.GetTop() - 2 * textHeight_ - 4);
    if (withDisplacement) {
        const wxString title = "Displacement (mm peak)";
        dc.DrawText(title, plot_.GetRight() - dc.GetTextExtent(title).x, plot_.GetTop() - 2 * textHeight_ - 4);
    }
    dc.SetFont(normal);
    const wxString xTitle = "Voltage (Vrms)";
    const wxSize client = GetClientSize();
    dc.DrawText(xTitle, client.x - dc.GetTextExtent(xTitle).x - 2, client.y - textHeight_ - 2);

    // Curves, clipped to the plot.
    {
        // The clipping ends with this block, so the legend and read-out drawn later are not cut
        // off at the plot's edge.
        wxDCClipper clip(dc, plot_);
        for (DisplaceCurve curve : DisplaceCurvesShown(record, g)) {
            // Displacement runs on the right-hand scale, the other curves on the left one.
            const AxisMap& yMap = curve == DisplaceCurve::Displacement ? mMap : dMap;
            // The points are mapped straight to pixels, so they must already be in world units,
            // logarithms on a logarithmic axis.
            const auto points = DisplaceCurvePoints(record, curve, axes);
            dc.SetPen(wxPen(ColourOf(colors.word[CurveColorIndex(curve)]), thickPen_ ? 2 : 1));
            // Each point is joined to the one before it, so an empty or single-point curve draws
            // nothing.
            for (size_t i = 1; i < points.size(); ++i)
                dc.DrawLine(int(xMap.ToPixel(points[i - 1].x)), int(yMap.ToPixel(points[i - 1].y)),
                            int(xMap.ToPixel(points[i].x)), int(yMap.ToPixel(points[i].y)));
        }
        // Cursor line at the cursor's voltage.
        if (record.count > 0 && record.cursor >= 0 && record.cursor < record.count) {
            dc.SetPen(wxPen(ColourOf(colors.word[TarviColors::kCursor])));
            // The record holds the plain voltage, so it goes through World first, unlike the curve
            // points.
            vLine(xMap.ToPixel(World(record.voltage[record.cursor], axes.logVoltage)));
        }
    }
    DrawLegend(dc);
    // Readout and frame.
    const DisplaceReadout readout = DisplaceCursorReadout(record, g);
    dc.SetTextForeground(text);
    dc.DrawText(wxString::FromUTF8(readout.first), 2, client.y - 2 * textHeight_ - 4);
    dc.DrawText(wxString::FromUTF8(readout.second), 2, client.y - textHeight_ - 2);
    dc.SetPen(wxPen(ColourOf(colors.word[TarviColors::kTick])));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The frame comes last, over the ends of grid and curves; without the transparent brush it
    // would fill the plot.
    dc.DrawRectangle(plot_);
}

void CDisplaceView::DrawLegend(wxDC& dc) {
    const TarviColors& colors = ColorsFor(bw_);
    // The colour square is a third of the text height but at least 5 pixels: text 18 high gives a
    // side of 6, set 6 pixels down to sit in the middle of its row.
    const int side = std::max(dc.GetTextExtent("T").y / 3, 5);
    int y = plot_.GetTop() + 4;
    dc.SetTextForeground(ColourOf(colors.word[TarviColors::kGrid]));
    dc.SetTextBackground(ColourOf(colors.word[TarviColors::kGraphBkg]));
    for (const DisplaceLegendRow& row : DisplaceLegend(GetDisplacementData(), *GetDisplacementGraphSettings())) {
        const wxColour c = ColourOf(colors.word[CurveColorIndex(row.curve)]);
        dc.SetPen(wxPen(c));
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(plot_.GetLeft() + 4, y + (textHeight_ - side) / 2, side, side);
        dc.DrawText(row.text, plot_.GetLeft() + 8 + side, y);
        y += textHeight_;
    }
}

// Turns the pixel into a world value with the plot_ of the last drawing and passes on whether the
// axis is logarithmic, so the value can be matched to the record. True when a cursor index came
// back.
bool CDisplaceView::SetCursorFromX(int x) {
    const DisplaceAxes axes = DisplaceAxesFromSettings(*GetDisplacementGraphSettings());
    const double world = VoltageMap(axes, plot_).ToWorld(x);
    return SetDisplaceCursorFromWorldX(GetDisplacementData(), world, axes.logVoltage) >= 0;
}

void CDisplaceView::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_LEFT || key == WXK_RIGHT) {
        // Only an actual move repaints, and Update shows it at once while a key is held down. The
        // arrow keys are consumed even when the cursor did not move; other keys are passed on.
        if (MoveDisplaceCursor(GetDisplacementData(), key == WXK_LEFT ? -1 : +1)) {
            Redraw();
            Update();
        }
        return;
    }
    event.Skip();
}

void CDisplaceView::OnLeftDown(wxMouseEvent& event) {
    if (!plot_.Contains(event.GetPosition()))
        return;
    SetFocus();
    dragging_ = true;
    // With the mouse captured, moves and the button release still arrive when the pointer leaves
    // the window during a drag.
    CaptureMouse();
    SetCursorFromX(event.GetX());
    Redraw();
}

void CDisplaceView::OnLeftUp(wxMouseEvent&) {
    // ReleaseMouse may be called only while this window holds the capture, which can have been
    // lost during the drag.
    if (dragging_ && HasCapture())
        ReleaseMouse();
    dragging_ = false;
}

void CDisplaceView::OnMouseMove(wxMouseEvent& event) {
    if (!dragging_)
        return;
    SetCursorFromX(event.GetX());
    Redraw();
}

void CDisplaceView::OnContextMenu(wxContextMenuEvent&) {
    // The callback lets the dialog repaint the graph while it is still open.
    CDisplaceViewPar dialog(this, [this] { ApplySettings(); });
    if (dialog.ShowModal() == wxID_OK)
        ApplySettings();
}

// Draws the graph at window size into a bitmap, adds caption lines below it and sends it to the
// clipboard, a file or both, as the request's target says.
void CDisplaceView::CopyImage(const GraphCopyRequest& request) {
    const wxSize size = GetClientSize();
    wxMemoryDC probe;
    probe.SetFont(GetFont());
    const int line = probe.GetTextExtent("12346").y + 4;
    // Each caption line makes the bitmap taller, not the graph smaller: with 16-pixel text a line
    // takes 20, so date and title add 40.
    int lines = (request.addFileNameAndDate ? 1 : 0) + (request.title.empty() ? 0 : 1);
    wxBitmap bitmap(size.x, size.y + lines * line);
    {
        // The inner block destroys this DC and so releases the bitmap, which must happen before
        // the clipboard or the file writer uses it.
        wxMemoryDC dc(bitmap);
        DrawGraph(dc, size);
        const TarviColors& colors = ColorsFor(bw_);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ColourOf(colors.word[TarviColors::kWindowBkg])));
        dc.DrawRectangle(0, size.y, size.x, lines * line);
        dc.SetTextForeground(ColourOf(colors.word[TarviColors::kGraphText]));
        int y = size.y;
        if (request.addFileNameAndDate) {
            const std::string file = std::filesystem::path(GetDisplacementData().path).filename().string();
            const wxString name = "File: " + wxString::FromUTF8(file);
            dc.DrawText(name, plot_.GetLeft(), y);
            char date[64];
            const std::time_t now = std::time(nullptr);
            std::strftime(date, sizeof date, "%Y-%m-%d  %H:%M:%S", std::localtime(&now));
            // The date ends at the plot's right edge unless the file name reaches too far. With
            // the edge at 420 and a date 120 wide it would start at 300, but a name 260 wide
            // starting at 58 pushes it to 326.
            const int dateX = std::max(plot_.GetRight() - dc.GetTextExtent(date).x,
                                       plot_.GetLeft() + dc.GetTextExtent(name).x + 8);
            dc.DrawText(date, dateX, y);
            y += line;
        }
        if (!request.title.empty())
            dc.DrawText(wxString::FromUTF8(request.title), plot_.GetLeft(), y);
    }
    // Target 0 is the clipboard, 1 a file and 2 both.
    if (request.target == 0 || request.target == 2) {
        if (wxTheClipboard->Open()) {
            // The clipboard takes ownership of the data object, so it is not deleted here.
            wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
            wxTheClipboard->Close();
        }
    }
    if (request.target == 1 || request.target == 2)
        SaveBitmapAsImage(bitmap, this);
    // Drawing the bitmap ran Layout on another DC; the repaint sets plot_ and textHeight_ from the
    // window's own again.
    Refresh();
}

}  // namespace tarvi
