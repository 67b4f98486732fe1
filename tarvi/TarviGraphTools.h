// tarvi/TarviGraphTools.h — the drawing objects every Tarvi graph shares: the graph font
// set chosen by graph size and screen resolution, the pen set built from a colour set, the
// program's name mark, and the command state of context menus.
#pragma once

#include <wx/font.h>
#include <wx/pen.h>

class wxDC;
class wxWindow;

namespace tarvi {

// The screen's horizontal dots per inch, 96 when it cannot be read, never below 96.
int GetScreenDpi();

// Eight Arial fonts: a normal set of 8, 10, 12.5 and 16 pt and a large set of 9, 11.5, 14 and
// 18 pt, the step chosen by the graph's width and height against thresholds scaled by the
// screen resolution.
class CGraphFonts {
public:
    CGraphFonts();
    const wxFont& GetNormalFont(const wxSize& graph) const;
    const wxFont& GetLargeFont(const wxSize& graph) const;

private:
    const wxFont& FontOfTenths(int tenths) const;
    int dpi_;
    wxFont fonts_[8];
};
// The process-wide set, made on first use.
CGraphFonts& GetGraphFonts();

// 26 pens: 0..5 curves, 6 grid, 7 sub-grid, 8 tick, 9 cursor, 10 unused, 11..25 overlays.
class CGraphPens {
public:
    static constexpr int kCount = 26, kGrid = 6, kSubGrid = 7, kTick = 8, kCursor = 9, kOverlay = 11;

    // From the live black-and-white or normal colour set; false when a pen cannot be made.
    bool Create(bool blackAndWhite, int gridStyle, bool thickPen, bool thickGrid);
    bool CreateFromNormalColors(int gridStyle, bool thickPen, bool thickGrid) {
        return Create(false, gridStyle, thickPen, thickGrid);
    }
    bool CreateFromBwColors(int gridStyle, bool thickPen, bool thickGrid) {
        return Create(true, gridStyle, thickPen, thickGrid);
    }
    const wxPen& Pen(int index) const { return pens_[index]; }

private:
    wxPen pens_[kCount];
};

// The grid pen style of a stored "GridStyle" (0 solid, 1 dash, 2 dot, 3 and 4 dash-dot).
wxPenStyle GridPenStyle(int gridStyle);

// "TARVI" at (x, y) in the font and colour, or with `vertical` one letter below the other,
// (h - 2) pixels apart; the device context's font and colour are restored after.
void DrawProgramMark(wxDC& dc, const wxFont& font, const wxColour& colour, int x, int y, int vertical);

}  // namespace tarvi
