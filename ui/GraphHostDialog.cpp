// ui/GraphHostDialog.cpp — accelerators and common commands of the graph dialogs.
#include "ui/GraphHostDialog.h"

#include "ui/GraphImage.h"

#include <wx/accel.h>
#include <wx/dc.h>
#include <wx/region.h>
#include <wx/menu.h>

// Routes the shared commands of a graph dialog to the graph it was given. Accelerators and menu
// items send the same command ids, the constructor binds those ids to handlers, and the handlers
// change the graph's flags, copy the graph or copy the whole dialog. The handlers share one graph
// pointer, which may be null; the graph commands then do nothing. SetGraph has to come before
// OnInitDialog, which gives the graph its colours.
CGraphHostDialog::CGraphHostDialog(wxWindow* parent, int dialogId, const wxString& title, const wxPoint& pos,
                                   const wxSize& size)
    : CResizingDialog(parent, dialogId, title, pos, size) {
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'P', kCmdCopyDialogWindow}, {wxACCEL_CTRL | wxACCEL_ALT, 'P', kCmdSaveDialogWindow},
        {wxACCEL_CTRL, 'C', kCmdCopy},             {wxACCEL_CTRL, 'M', kCmdManageOverlays},
        {wxACCEL_CTRL, 'A', kCmdSetAsOverlay},     {wxACCEL_CTRL, 'B', kCmdBwBackground},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));
    // Several handlers are virtual, and a pointer to a virtual member still calls the override, so
    // a host changes such a command by overriding it, without a second Bind.
    Bind(wxEVT_MENU, &CGraphHostDialog::OnThickLines, this, kCmdThickLines);
    Bind(wxEVT_MENU, &CGraphHostDialog::OnThickGrid, this, kCmdThickGrid);
    Bind(wxEVT_MENU, &CGraphHostDialog::OnBwBackground, this, kCmdBwBackground);
    Bind(wxEVT_MENU, &CGraphHostDialog::OnCopy, this, kCmdCopy);
    Bind(wxEVT_MENU, &CGraphHostDialog::OnCopyDialogWindow, this, kCmdCopyDialogWindow);
    Bind(wxEVT_MENU, &CGraphHostDialog::OnSaveDialogWindow, this, kCmdSaveDialogWindow);
    Bind(wxEVT_UPDATE_UI, &CGraphHostDialog::OnUpdateThickLines, this, kCmdThickLines);
    Bind(wxEVT_UPDATE_UI, &CGraphHostDialog::OnUpdateThickGrid, this, kCmdThickGrid);
    Bind(wxEVT_CHAR_HOOK, &CGraphHostDialog::OnCharHook, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CGraphHostDialog::OnEraseBackground, this);
    SetAffirmativeId(wxID_NONE);
}

void CGraphHostDialog::OnEraseBackground(wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    if (!dc || !graph_ || !graph_->IsShown()) {
        event.Skip();
        return;
    }
    // The graph's rectangle is taken through screen coordinates, so it is right even when the
    // graph sits inside another child window. What remains is the area around it, cut into
    // rectangles.
    wxRegion background(wxRect(wxPoint(0, 0), GetClientSize()));
    background.Subtract(wxRect(ScreenToClient(graph_->GetScreenPosition()), graph_->GetSize()));
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(wxBrush(GetBackgroundColour()));
    for (wxRegionIterator part(background); part; ++part)
        dc->DrawRectangle(part.GetRect());
}

// Only the pointer is kept: a graph destroyed before the dialog has to be taken out with a null
// pointer first, as the handlers follow it.
void CGraphHostDialog::SetGraph(CGraphWindow* graph) { graph_ = graph; }

bool CGraphHostDialog::OnInitDialog() {
    CResizingDialog::OnInitDialog();
    if (graph_)
        graph_->InitColors();
    return false;
}

wxMenu* CGraphHostDialog::CreateGraphMenu() {
    auto* menu = new wxMenu;
    menu->AppendCheckItem(kCmdThickLines, "Thick Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick Grid");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendSeparator();
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(kCmdCopyDialogWindow, "Copy dialog window\tCtrl+P");
    menu->Append(kCmdSaveDialogWindow, "Copy and save dialog window\tCtrl+Alt+P");
    return menu;
}

void CGraphHostDialog::ShowGraphMenu() {
    // CreateGraphMenu hands over ownership, and being virtual it brings in a host's own items; the
    // menu is deleted after tracking returns.
    std::unique_ptr<wxMenu> menu(CreateGraphMenu());
    TrackContextMenu(menu.get(), this);
}

void CGraphHostDialog::OnUpdateThickLines(wxUpdateUIEvent& event) {
    event.Enable(graph_ != nullptr);
    event.Check(graph_ && graph_->ThickLines());
}

void CGraphHostDialog::OnUpdateThickGrid(wxUpdateUIEvent& event) {
    event.Enable(graph_ != nullptr);
    event.Check(graph_ && graph_->ThickGrid());
}

void CGraphHostDialog::OnThickLines(wxCommandEvent&) {
    if (!graph_)
        return;
    // The flag changes before UpdatePens, so that the pens are rebuilt for the new width; the
    // repaint comes last and skips the background erase.
    graph_->SetThickLines(!graph_->ThickLines());
    graph_->UpdatePens();
    graph_->Refresh(false);
}

void CGraphHostDialog::OnThickGrid(wxCommandEvent&) {
    if (!graph_)
        return;
    graph_->SetThickGrid(!graph_->ThickGrid());
    graph_->UpdatePens();
    graph_->Refresh(false);
}

void CGraphHostDialog::OnBwBackground(wxCommandEvent&) {
    if (!graph_)
        return;
    if (graph_->IsBw())
        graph_->UseNormalColors();
    else
        graph_->UseBwColors();
    graph_->Refresh(false);
}

void CGraphHostDialog::OnCopy(wxCommandEvent&) {
    if (!graph_)
        return;
    CUserInpStr dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        graph_->CopyToClipboard(dialog.Request());
}

void CGraphHostDialog::OnCopyDialogWindow(wxCommandEvent&) { CopyWindowToClipboard(this); }

void CGraphHostDialog::OnSaveDialogWindow(wxCommandEvent&) {
    // The picture travels through the clipboard: the save reads back what the copy put there, and
    // it stays there if the user cancels the file dialog.
    CopyWindowToClipboard(this);
    SaveClipboardImage(this);
}

void CGraphHostDialog::OnCharHook(wxKeyEvent& event) {
    // The toolkit turns Escape into a Cancel button's click, and these dialogs have none:
    // Escape closes them as their close box does.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    // Enter belongs to the graph and the controls, never to closing the dialog.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        // A focused child gets the key through Skip. With the focus on the dialog itself or
        // nowhere, the event ends here, so no default button can react.
        if (wxWindow* focus = FindFocus(); focus && focus != this) {
            event.Skip();
            return;
        }
        return;
    }
    event.Skip();
}
