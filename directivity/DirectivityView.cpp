// directivity/DirectivityView.cpp — painting of the directivity view.
#include "directivity/DirectivityView.h"

#include "core/ViewSettingsRecords.h"
#include "platform/UserMessages.h"
#include "ui/ColorMaps.h"
#include "ui/GraphDrawing.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kSteppedLevels = 10;
}  // namespace

// Copies the stored settings into State once; afterwards State is changed on its own. The colour
// table must be filled here too, because DrawGraph hands it to the drawing code.
CDirectivityView::CDirectivityView(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id) {
    const DirectivitySettings& settings = *GetDirectivitySettings();
    // A stored mode outside the known ones is pulled to the nearest valid mode.
    State.DrawMode = std::clamp(settings.DrawMode, 0, kDirectivityModeCount - 1);
    State.ColoredCurves = settings.ColouredWaterfall != 0;
    State.Range = settings.DbRange;
    State.RefTo0dB = settings.PolarNormalizeZeroDeg != 0;
    State.SonogramGrid = settings.ShowSonogramGrid != 0;
    State.ThickLine = settings.PolarThickLine != 0;
    State.ThickGrid = settings.PolarThickGrid != 0;
    State.ShowDI = settings.ShowDI != 0;
    SetThickLines(State.ThickLine);
    SetThickGrid(State.ThickGrid);
    SetColorMap(settings.Palette);
    set_contour_label_format("%.1f");
}

// The palette number is kept beside the table because MakePalette needs it to look up the paired
// colour.
void CDirectivityView::SetColorMap(int palette) {
    palette_ = palette;
    MakeColorMap(table_.data(), palette, true);
    State.Stepped = false;
}

// If no stepped table can be made for this palette, the smooth one fills the table instead.
// State.Stepped is set in both cases.
void CDirectivityView::SetSteppedColorMap(int palette) {
    palette_ = palette;
    if (!MakeSteppedColorMap(table_.data(), palette, true, kSteppedLevels))
        MakeColorMap(table_.data(), palette, true);
    State.Stepped = true;
}

void CDirectivityView::BuildContourGrid() { map_.BuildContourGrid(GetDirectivityData()); }

// Contours are traced over the grid held in map_, so BuildContourGrid has to run first for a new
// set. A count above zero is reported to the user.
void CDirectivityView::BuildContours(double range) {
    const int open = map_.BuildContours(GetDirectivityData(), range);
    if (open > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%d open", open);
        ShowMessage(text);
    }
}

// The leading :: selects the free function; without it the name would resolve to this member and
// the call would not compile.
bool CDirectivityView::AddPolarOverlay() {
    return ::AddPolarOverlay(GetPolarCurves(), GetDirectivityData(), State.BandIndex);
}

bool CDirectivityView::ReplacePolarOverlay(int index) {
    return ::ReplacePolarOverlay(GetPolarCurves(), index, GetDirectivityData(), State.BandIndex);
}

// Built afresh for each paint, so a change of colours or of black-and-white mode shows at the next
// repaint. Table points into table_ rather than copying it, so the result must not outlive the
// view.
DirectivityPalette CDirectivityView::MakePalette() const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    DirectivityPalette p;
    p.Table = table_.data();
    p.Paired = GetColorMapPairedColor(palette_, true);
    p.Background = colors.graphBkg;
    p.Text = colors.mapColor;
    p.Plot = colors.plot1;
    p.Grid = colors.grid;
    p.SubGrid = colors.subGrid;
    std::copy(std::begin(colors.overlay), std::end(colors.overlay), p.Overlay);
    p.IndividualOverlayColors = colors.individualOverlayColors != 0;
    return p;
}

// Paints in two layers: the model fills a pixel buffer and returns a list of shapes, the buffer
// goes to the DC in one transfer, and the shapes are drawn over it. The transfer has to come
// first, or it would cover the lines and texts.
void CDirectivityView::DrawGraph(wxDC& dc) {
    // A paint that arrives while one is in progress (a message box of a copy) is dropped.
    if (painting_)
        return;
    painting_ = true;
    const IntRect client = Model().Layout().client;
    const wxRect clientRect(client.left, client.top, client.Width(), client.Height());
    const wxFont& small = CGraphFonts::Instance().GetSmallFont(clientRect);
    const wxFont& axisFont = IsSmallDirectivityGraph(client) ? NormalFont() : LargeFont();
    DirectivityMetrics metrics;
    dc.SetFont(NormalFont());
    const wxSize extent = dc.GetTextExtent("01234567");
    // The average over eight digits is used as the character width, so an extent of 56 gives 7.
    // The lower bound of 1 keeps the layout from working with a zero size.
    metrics.Cw = std::max(extent.x / 8, 1);
    metrics.Ch = std::max(extent.y, 1);
    dc.SetFont(small);
    const wxSize smallExtent = dc.GetTextExtent("0");
    metrics.SmallCw = std::max(smallExtent.x, 1);
    metrics.SmallCh = std::max(smallExtent.y, 1);

    const DirectivityPalette palette = MakePalette();
    // A window shrunk to nothing still gets a buffer of one pixel.
    PixelBuffer pixels(std::max(client.Width(), 1), std::max(client.Height(), 1), palette.Background);
    const IntRect local{0, 0, client.Width(), client.Height()};
    lastDrawing_ = DrawDirectivityView(pixels, horizon_, GetDirectivityData(), map_, GetPolarCurves(), State, palette,
                                       local, metrics);
    DrawPixelBuffer(dc, pixels, client.left, client.top);

    // The drawing is laid out from 0,0, so the client corner is added to every position that goes
    // to the DC.
    const int x0 = client.left, y0 = client.top;
    auto penOf = [&](int pen) -> const wxPen& {
        if (pen == kDirPenGrid)
            return Pens().grid;
        if (pen == kDirPenSubGrid)
            return Pens().subGrid;
        if (pen == kDirPenPlot)
            return Pens().plot1;
        // Other pens are overlay numbers counted from 1: pen 1 uses overlay[0], and numbers out of
        // range are held to the first or last colour.
        return Pens().overlay[std::clamp(pen - 1, 0, kOverlayColorCount - 1)];
    };
    for (const DirectivityLine& l : lastDrawing_.Lines) {
        dc.SetPen(penOf(l.Pen));
        dc.DrawLine(x0 + l.X0, y0 + l.Y0, x0 + l.X1, y0 + l.Y1);
    }
    // Without the transparent brush each circle would be filled and hide what is already drawn
    // inside it.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const DirectivityRing& r : lastDrawing_.Rings) {
        dc.SetPen(penOf(r.Pen));
        // The arc runs counterclockwise from three o'clock, so 0 to 180 degrees is the upper half
        // of the ring.
        if (r.Half)
            dc.DrawEllipticArc(x0 + r.Cx - r.Radius, y0 + r.Cy - r.Radius, 2 * r.Radius, 2 * r.Radius, 0, 180);
        else
            dc.DrawCircle(x0 + r.Cx, y0 + r.Cy, r.Radius);
    }
    for (const DirectivityCurve& c : lastDrawing_.Curves) {
        // A polyline needs at least two points.
        if (c.Points.size() < 2)
            continue;
        dc.SetPen(penOf(c.Pen));
        std::vector<wxPoint> points;
        points.reserve(c.Points.size());
        for (const IntPoint& p : c.Points)
            points.emplace_back(x0 + p.x, y0 + p.y);
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
    // With no pen the squares get no outline in the colour of the last curve.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const DirectivitySquare& s : lastDrawing_.Squares) {
        dc.SetBrush(wxBrush(ToWxColour(s.Color)));
        dc.DrawRectangle(x0 + s.X, y0 + s.Y, s.Side, s.Side);
    }
    dc.SetTextForeground(ToWxColour(palette.Text));
    dc.SetTextBackground(ToWxColour(palette.Background));
    for (const DirectivityText& t : lastDrawing_.Texts) {
        // The font must be chosen before the text is measured below, because the offsets depend on
        // its size.
        switch (t.Font) {
        case DirFont::Small: dc.SetFont(small); break;
        case DirFont::Normal: dc.SetFont(NormalFont()); break;
        case DirFont::Large: dc.SetFont(LargeFont()); break;
        case DirFont::Axis: dc.SetFont(axisFont); break;
        }
        dc.SetBackgroundMode(t.Opaque ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
        const wxString text = wxString::FromUTF8(t.Text);
        const wxSize size = dc.GetTextExtent(text);
        // Ax shifts the text left by a share of its width and Dy moves it down by a share of its
        // height. With Ax = 0.5 a text 40 pixels wide starts 20 pixels to the left, centred on X.
        dc.DrawText(text, x0 + t.X - static_cast<int>(t.Ax * size.x), y0 + t.Y + static_cast<int>(t.Dy * size.y));
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (lastDrawing_.CaptionVisible)
        DrawVerticalText(dc, NormalFont(), palette.Text, x0 + lastDrawing_.Caption.x, y0 + lastDrawing_.Caption.y, true);
    // The only return above comes before the flag is set. An early exit added in between would
    // have to clear it, or later paints would be dropped.
    painting_ = false;
}
