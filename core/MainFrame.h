// core/MainFrame.h — Kelvo's main frame: menus, tool bar and status bar around the active view.
#pragma once

#include <wx/docview.h>

class CMainFrame : public wxDocParentFrame {
public:
    explicit CMainFrame(wxDocManager* manager);

private:
    wxMenuBar* BuildMenuBar(wxDocManager* manager);
};
