// core/MainFrame.cpp — the frame and its File and Help menus.
#include "core/MainFrame.h"

#include "core/RtaApp.h"

#include <wx/menu.h>

// Ties a top-level window to the document manager, which handles the stock New, Open and Save ids;
// `manager` must not be null, since building the menus dereferences it.
CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Kelvo", wxDefaultPosition, wxSize(1000, 700)) {
    SetMenuBar(BuildMenuBar(manager));
    CreateStatusBar();
}

wxMenuBar* CMainFrame::BuildMenuBar(wxDocManager* manager) {
    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    // Registering the menu lets later history changes update it; the next call adds the files
    // already known, below Exit.
    manager->FileHistoryUseMenu(file);
    manager->FileHistoryAddFilesToMenu(file);

    auto* help = new wxMenu;
    help->Append(wxID_HELP, "&Help Topics\tF1");
    help->Append(wxID_ABOUT, "&About ...");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(help, "&Help");
    return bar;
}
