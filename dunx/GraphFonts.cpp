// dunx/GraphFonts.cpp — the font sets on the shared size choice.
#include "dunx/GraphFonts.h"

#include "impedance/GraphFontChoice.h"
#include "ui/GraphDrawing.h"

namespace dunx {

// Builds four label and four title fonts at the first call and keeps them for the whole run. Both
// getters turn the rectangle's size and the stored dpi into an index the same way, so a graph's
// label and title sizes match.
CGraphFonts& CGraphFonts::Instance() {
    static CGraphFonts fonts;
    return fonts;
}

CGraphFonts::CGraphFonts() : dpi_(GetScreenLogPixelsX()) {
    for (int i = 0; i < 4; ++i) {
        normal_[i] = wxFont(wxFontInfo(NormalFontPoints(i)).FaceName(kGraphFontFace));
        large_[i] = wxFont(wxFontInfo(LargeFontPoints(i)).FaceName(kGraphFontFace));
    }
}

const wxFont& CGraphFonts::GetNormalFont(const wxRect& graph) const {
    return normal_[GraphFontIndex(graph.width, graph.height, dpi_)];
}

const wxFont& CGraphFonts::GetLargeFont(const wxRect& graph) const {
    return large_[GraphFontIndex(graph.width, graph.height, dpi_)];
}

}  // namespace dunx
