// ui/StatusPanes.h — the width of a status-bar pane that shows short texts: never narrower
// than the widest of them in the bar's own font.
#pragma once

#include <wx/statusbr.h>

#include <algorithm>
#include <initializer_list>

// The pane's planned width, widened to the widest of `texts` in `bar`'s font plus the pane's
// border and its margins on both sides, which the desktop's status font often needs.
inline int PaneWidthForTexts(wxStatusBar* bar, int planned, std::initializer_list<wxString> texts) {
    int widest = 0;
    for (const wxString& text : texts)
        widest = std::max(widest, bar->GetTextExtent(text).x);
    const int margins = 2 * (bar->GetBorderX() + bar->GetTextExtent("M").x);
    return std::max(planned, widest + margins);
}
