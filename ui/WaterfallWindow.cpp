// ui/WaterfallWindow.cpp — painting of the waterfall and sonogram graphs.
#include "ui/WaterfallWindow.h"

#include "ui/ColorMaps.h"

namespace {
// Painting runs in two stages. DrawGraph has the model draw curves or cells into an off-screen
// pixel buffer whose origin is the client's corner, and gets back the lines and texts that belong
// on top. PaintWaterfallDrawing then puts the buffer on the DC and draws those over it, shifted to
// the client's place in the window. The palette is built beforehand by MakePalette, first in the
// constructor, and paints only read it.
constexpr int kSteppedColors = 13;
}  // namespace

CWaterfallWindow::CWaterfallWindow(wxWindow* parent, wxWindowID id) : CGraphWindow(parent, id) { MakePalette(0, false); }

void CWaterfallWindow::MakePalette(int map, bool stepped) {
    stepped_ = stepped;
    // The smooth map serves both when stepping is off and when the stepped maker returns false.
    if (!stepped || !MakeSteppedColorMap(palette_.data(), map, true, kSteppedColors))
        MakeColorMap(palette_.data(), map, true);
}

// Fills only the shared fields; axis limits, labels and periods keep their defaults until a view's
// Options() sets them.
WaterfallOptions CWaterfallWindow::CommonOptions() const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    WaterfallOptions o;
    o.range = range_;
    o.colored = colored_;
    o.stepped = stepped_;
    o.sonogramGrid = sonogramGrid_;
    o.curveColor = colors.plot1;
    o.edgeColor = colors.grid;
    o.background = colors.graphBkg;
    return o;
}

void CWaterfallWindow::DrawGraph(wxDC& dc) {
    // A paint that arrives while one is in progress (a message box of a copy) is dropped.
    if (painting_)
        return;
    painting_ = true;
    // Must precede the reads of layout, options and table, so that limits a view settles here
    // count in this same paint.
    BeforeDraw();
    const IntRect client = Model().Layout().client;
    const wxFont& axisFont = WaterfallUsesLargeAxisFont(client) ? LargeFont() : NormalFont();
    dc.SetFont(axisFont);
    const wxSize extent = dc.GetTextExtent("01234567");
    // The mean digit width, rounded down: an extent of 60 pixels gives cw = 7.
    const int cw = extent.x / 8, ch = extent.y;

    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    const WaterfallOptions options = Options();
    const WaterfallTable table = Table();
    PixelBuffer pixels(client.Width(), client.Height(), colors.graphBkg);
    const IntRect local{0, 0, client.Width(), client.Height()};
    switch (mode_) {
    case kWaterfallByPeriods:
        lastDrawing_ = DrawWaterfallByPeriods(pixels, horizon_, palette_.data(), table, options, local, cw, ch);
        break;
    case kWaterfallSonogram:
        lastDrawing_ = DrawSonogram(pixels, palette_.data(), table, options, local, cw, ch);
        break;
    // SetMode takes a plain int, so an unknown mode also lands here.
    default:
        lastDrawing_ = DrawWaterfallByFrequency(pixels, horizon_, palette_.data(), table, options, local, cw, ch);
        break;
    }
    PaintWaterfallDrawing(dc, pixels, lastDrawing_, client, Pens(), axisFont, LargeFont(), NormalFont(), colors.mapColor);
    painting_ = false;
}

void PaintWaterfallDrawing(wxDC& dc, const PixelBuffer& pixels, const WaterfallDrawing& drawing, const IntRect& client,
                           const CGraphPens& pens, const wxFont& axisFont, const wxFont& largeFont,
                           const wxFont& captionFont, ColorRef textColor) {
    DrawPixelBuffer(dc, pixels, client.left, client.top);
    const int x0 = client.left, y0 = client.top;
    dc.SetPen(pens.subGrid);
    // Sub-grid lines go first, so that grid lines cover them where they cross.
    for (const WaterfallSegment& s : drawing.subGridLines)
        dc.DrawLine(x0 + s.x0, y0 + s.y0, x0 + s.x1, y0 + s.y1);
    dc.SetPen(pens.grid);
    for (const WaterfallSegment& s : drawing.gridLines)
        dc.DrawLine(x0 + s.x0, y0 + s.y0, x0 + s.x1, y0 + s.y1);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToWxColour(textColor));
    for (const WaterfallText& t : drawing.texts) {
        dc.SetFont(t.large ? largeFont : axisFont);
        const wxString text = wxString::FromUTF8(t.text);
        const wxSize size = dc.GetTextExtent(text);
        int x = x0 + t.x;
        if (t.anchor == TextAnchor::Center)
            x -= size.x / 2;
        else if (t.anchor == TextAnchor::Right)
            x -= size.x;
        // The shift truncates toward zero: dy = -0.5 with a 15 pixel high text gives -7.
        dc.DrawText(text, x, y0 + t.y + static_cast<int>(t.dy * size.y));
    }
    DrawVerticalText(dc, captionFont, textColor, x0 + drawing.caption.x, y0 + drawing.caption.y, true);
}
