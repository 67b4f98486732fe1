// dunx/GraphFonts.h — Dunx's graph fonts: four label and four title sizes of the graph
// face, one pair chosen for each graph rectangle.
#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>

namespace dunx {

class CGraphFonts {
public:
    // One instance for the program, made at the first use (after the toolkit is up).
    static CGraphFonts& Instance();
    // The label font (8, 9, 11, 13 pt) and the title font (9, 10, 12, 15 pt) by the
    // rectangle's size against thresholds that grow with the screen's dots per inch.
    const wxFont& GetNormalFont(const wxRect& graph) const;
    const wxFont& GetLargeFont(const wxRect& graph) const;

private:
    CGraphFonts();
    int dpi_ = 96;
    wxFont normal_[4];
    wxFont large_[4];
};

}  // namespace dunx
