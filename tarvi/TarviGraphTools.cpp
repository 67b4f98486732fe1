// tarvi/TarviGraphTools.cpp — graph fonts, pens, the name mark and popup menu state.
#include "tarvi/TarviGraphTools.h"

#include "steppedsine/TarviFormat.h"
#include "steppedsine/TarviSettings.h"

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <algorithm>

namespace tarvi {

namespace {

// Supplies what the graphs draw with: fonts picked by graph size, pens built from a colour set,
// and the name mark. The sizes here are tenths of a point and share their index with fonts_, so
// the position of a size in this table picks its font. One font set serves the whole process,
// while each CGraphPens holds its own pens, which keep their colours and widths until Create runs
// again.
constexpr int kTenths[8] = {80, 90, 100, 115, 125, 140, 160, 180};

wxColour ToColour(ColorRef c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

int GetScreenDpi() {
    const wxSize ppi = wxGetDisplayPPI();
    return std::max(96, ppi.x > 0 ? ppi.x : 96);
}

CGraphFonts::CGraphFonts() : dpi_(GetScreenDpi()) {
    for (int i = 0; i < 8; ++i) {
        fonts_[i] = wxFont(wxFontInfo(kTenths[i] / 10.0).FaceName("Arial").Family(wxFONTFAMILY_SWISS));
    }
}

const wxFont& CGraphFonts::FontOfTenths(int tenths) const {
    const int* at = std::find(std::begin(kTenths), std::end(kTenths), tenths);
    // 115 is found at index 3. A size that is not in the table falls back to index 0, the 8 pt
    // font.
    return fonts_[at == std::end(kTenths) ? 0 : at - std::begin(kTenths)];
}

const wxFont& CGraphFonts::GetNormalFont(const wxSize& graph) const {
    return FontOfTenths(NormalFontTenths(graph.x, graph.y, dpi_));
}

const wxFont& CGraphFonts::GetLargeFont(const wxSize& graph) const {
    return FontOfTenths(LargeFontTenths(graph.x, graph.y, dpi_));
}

CGraphFonts& GetGraphFonts() {
    // The constructor queries the display and makes fonts, so the first call has to come after
    // wxWidgets has started.
    static CGraphFonts fonts;
    return fonts;
}

wxPenStyle GridPenStyle(int gridStyle) {
    switch (gridStyle) {
    case 1: return wxPENSTYLE_LONG_DASH;
    case 2: return wxPENSTYLE_DOT;
    case 3:
    case 4: return wxPENSTYLE_DOT_DASH;
    // Any other stored value, 0 included, draws solid lines.
    default: return wxPENSTYLE_SOLID;
    }
}

bool CGraphPens::Create(bool blackAndWhite, int gridStyle, bool thickPen, bool thickGrid) {
    const TarviColors& c = blackAndWhite ? *GetBwGraphColors() : *GetGraphColors();
    const int gridWidth = thickGrid ? 2 : 1, penWidth = thickPen ? 2 : 1;
    const wxPenStyle style = GridPenStyle(gridStyle);
    pens_[kGrid] = wxPen(ToColour(c.word[TarviColors::kGrid]), gridWidth, style);
    pens_[kSubGrid] = wxPen(ToColour(c.word[TarviColors::kSubGrid]), gridWidth, style);
    // Tick and cursor pens take the grid's width but not its style, so they stay solid on a dashed
    // grid.
    pens_[kTick] = wxPen(ToColour(c.word[TarviColors::kTick]), gridWidth);
    pens_[kCursor] = wxPen(ToColour(c.word[TarviColors::kCursor]), gridWidth);
    for (int i = 0; i < 6; ++i)
        pens_[i] = wxPen(ToColour(c.word[TarviColors::kCurve + i]), penWidth);
    // Without individual colours every overlay takes the first overlay colour.
    const bool individual = c.word[TarviColors::kIndividualOverlays] != 0;
    for (int i = 0; i < 15; ++i)
        pens_[kOverlay + i] = wxPen(ToColour(c.word[TarviColors::kOverlay + (individual ? i : 0)]), penWidth);
    // Pen 10 is never assigned and so is not IsOk; without the exception this check would fail
    // every time.
    for (int i = 0; i < kCount; ++i)
        if (i != 10 && !pens_[i].IsOk())
            return false;
    return true;
}

void DrawProgramMark(wxDC& dc, const wxFont& font, const wxColour& colour, int x, int y, int vertical) {
    const wxFont oldFont = dc.GetFont();
    const wxColour oldColour = dc.GetTextForeground();
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    const wxString name = "TARVI";
    if (!vertical) {
        dc.DrawText(name, x, y);
    } else {
        // Measured after SetFont, so the step fits the mark's own font: with h = 16 the letters
        // stand 14 pixels apart and the fifth starts at y + 56.
        const int h = dc.GetTextExtent(name).y;
        for (size_t i = 0; i < name.length(); ++i)
            dc.DrawText(name.Mid(i, 1), x, y + static_cast<int>(i) * (h - 2));
    }
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldColour);
}

}  // namespace tarvi
