// ui/GraphPrinting.cpp — printing and previewing a graph window.
#include "ui/GraphPrinting.h"

#include "platform/UserMessages.h"
#include "ui/GraphWindow.h"

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/printdlg.h>

namespace {

// The printer chosen last, so that a second print goes where the first went.
wxPrintDialogData& PrintChoice() {
    static wxPrintDialogData data;
    return data;
}

}  // namespace

CGraphPrintout::CGraphPrintout(CGraphWindow* window, const wxString& title) : wxPrintout(title), window_(window) {}

void CGraphPrintout::GetPageInfo(int* minPage, int* maxPage, int* selectionFrom, int* selectionTo) {
    *minPage = *maxPage = *selectionFrom = *selectionTo = 1;
}

bool CGraphPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (page != 1 || !dc || !window_)
        return false;
    wxSize size = window_->GetClientSize();
    // A window not laid out yet has no size; the page then gets the graph at a usual one.
    if (size.x < 50 || size.y < 50)
        size = wxSize(800, 600);
    FitThisSizeToPage(size);
    const wxRect fitted = GetLogicalPageRect();
    OffsetLogicalOrigin((fitted.width - size.x) / 2, (fitted.height - size.y) / 2);
    window_->Render(*dc, wxRect(0, 0, size.x, size.y));
    return true;
}

bool RunGraphPrintCommand(int command, CGraphWindow* window, wxWindow* parent, const wxString& title) {
    if (!window)
        return false;
    if (command == kCmdPrintPreview) {
        auto* preview = new wxPrintPreview(new CGraphPrintout(window, title), new CGraphPrintout(window, title),
                                           &PrintChoice());
        if (!preview->IsOk()) {
            delete preview;
            ShowMessage("There is no printer to preview for.");
            return false;
        }
        auto* frame = new wxPreviewFrame(preview, parent, title + " - Print Preview");
        frame->Initialize();
        frame->Show();
        return true;
    }
    wxPrinter printer(&PrintChoice());
    CGraphPrintout printout(window, title);
    if (printer.Print(parent, &printout, command != kCmdPrintDirect)) {
        PrintChoice() = printer.GetPrintDialogData();
        return true;
    }
    if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        ShowMessage("The graph could not be printed.");
    return false;
}
