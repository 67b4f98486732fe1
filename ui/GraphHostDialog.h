// ui/GraphHostDialog.h — the pattern every graph's dialog follows: a resizable dialog that
// owns one graph window, with the graph menu, the accelerators and the common commands.
#pragma once

#include "ui/DialogHelpers.h"
#include "ui/GraphWindow.h"

class wxMenu;

// Command numbers of the graph dialogs, used as the wx ids as they are (the program lets
// ids above 32767 through the toolkit's portability check).
constexpr int WxCommandId(int command) { return command; }
enum GraphCommand {
    kCmdThickLines = WxCommandId(37689),
    kCmdThickGrid = WxCommandId(37878),
    kCmdBwBackground = WxCommandId(37545),
    kCmdCopy = WxCommandId(57634),
    kCmdCopyDialogWindow = WxCommandId(37736),
    kCmdSaveDialogWindow = WxCommandId(37866),
    kCmdManageOverlays = WxCommandId(37721),
    kCmdSetAsOverlay = WxCommandId(37542),
    kCmdColors = WxCommandId(37690),
};

// A derived host creates its graph (and its own controls), calls SetGraph, registers the
// anchors with AddControl (the graph stretches both ways, buttons and labels move right)
// and calls OnInitDialog. Enter never closes the dialog; it closes through its close box
// or Escape. Erasing the dialog's background leaves the graph's rectangle out: the graph
// paints every pixel itself, and an erase under it would show as flicker on each resize.
class CGraphHostDialog : public CResizingDialog {
public:
    CGraphHostDialog(wxWindow* parent, int dialogId, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetGraph(CGraphWindow* graph);
    CGraphWindow* Graph() const { return graph_; }
    bool OnInitDialog() override;

    // The graph menu (checks set from the graph's flags); hosts add their own items.
    virtual wxMenu* CreateGraphMenu();
    void ShowGraphMenu();

protected:
    virtual void OnThickLines(wxCommandEvent& event);
    virtual void OnThickGrid(wxCommandEvent& event);
    virtual void OnBwBackground(wxCommandEvent& event);
    virtual void OnCopy(wxCommandEvent& event);
    virtual void OnCopyDialogWindow(wxCommandEvent& event);
    virtual void OnSaveDialogWindow(wxCommandEvent& event);

private:
    void OnUpdateThickLines(wxUpdateUIEvent& event);
    void OnUpdateThickGrid(wxUpdateUIEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    CGraphWindow* graph_ = nullptr;
};
