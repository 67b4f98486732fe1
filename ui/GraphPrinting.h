// ui/GraphPrinting.h — a graph of the graph-window family on paper: the printout that draws
// the graph as the window shows it, fitted to the page, and the three ways of starting it
// (with the print dialog, straight to the printer, and as a preview).
#pragma once

#include <wx/print.h>
#include <wx/weakref.h>

class CGraphWindow;
class wxWindow;

// The print commands of the views that offer printing, numbered as the program numbers them.
enum GraphPrintCommand : int {
    kCmdPrint = 57607,
    kCmdPrintDirect = 57608,
    kCmdPrintPreview = 57609,
};

// One page: the graph painted at the window's client size, scaled to fit the printable
// area and centred on it. Drawing goes through the window's own Render, so the page shows
// exactly what the screen shows.
class CGraphPrintout : public wxPrintout {
public:
    CGraphPrintout(CGraphWindow* window, const wxString& title);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selectionFrom, int* selectionTo) override;

private:
    wxWeakRef<CGraphWindow> window_;
};

// Runs one of the print commands for the window; false when nothing was printed or shown
// (cancelled, no printer, or the window is gone). A failure other than a cancel is reported
// with a message.
bool RunGraphPrintCommand(int command, CGraphWindow* window, wxWindow* parent, const wxString& title);
