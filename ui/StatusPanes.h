// ui/StatusPanes.h — the width of a status-bar pane that shows short texts: never narrower
// than the widest of them in the bar's own font; and the level panes of Dunx's and Tarvi's
// frames.
#pragma once

#include <wx/frame.h>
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

// The message pane, the input levels of the left and right channel and their unit, at the
// widths planned for `dpi` or wider where the bar's font needs it.
inline void CreateLevelStatusPanes(wxFrame* frame, int dpi) {
    wxStatusBar* status = frame->CreateStatusBar(4);
    // A level reads up to " L:-100.0"; the planned widths cut it in most desktop fonts.
    const int level = PaneWidthForTexts(status, dpi * 50 / 96, {" L:-100.0", " R:-100.0"});
    const int widths[] = {-1, level, level, PaneWidthForTexts(status, dpi * 40 / 96, {" dBFS"})};
    status->SetStatusWidths(4, widths);
    const int styles[] = {wxSB_FLAT, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    status->SetStatusStyles(4, styles);
    frame->SetStatusText(" L:-100.0", 1);
    frame->SetStatusText(" R:-100.0", 2);
    frame->SetStatusText(" dBFS", 3);
}
