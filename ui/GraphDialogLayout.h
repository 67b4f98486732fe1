// ui/GraphDialogLayout.h — the shape the graph dialogs share, laid out by sizers so that each
// control gets at least the room the toolkit needs for it: a row across the top, the graph at
// the left with a column of controls to its right, and a row across the bottom. The column is
// as wide as its widest control, the graph takes what is left, and the dialog cannot be made
// smaller than its controls need.
#pragma once

#include <wx/sizer.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class wxDialog;
class wxMenu;
class wxWindow;

class GraphDialogLayout {
public:
    // Creates the graph's placeholder (id `graphId`) on `dialog`; the graph takes its place in
    // the layout when it attaches to it.
    GraphDialogLayout(wxWindow* dialog, int graphId);

    wxBoxSizer* Top() const { return top_; }
    wxBoxSizer* Column() const { return column_; }
    wxBoxSizer* Bottom() const { return bottom_; }

    // Column helpers: a control across the column's width, a label over what follows, a row
    // of controls side by side at their own sizes, and a gap between groups.
    void AddToColumn(wxWindow* control);
    void AddLabel(wxWindow* label);
    void AddRow(std::initializer_list<wxWindow*> controls);
    void AddGap();

    // Gives the dialog the layout: it keeps its size where that is larger than the controls
    // need and grows where it is not.
    void Apply();

private:
    wxWindow* dialog_;
    wxBoxSizer* top_;
    wxBoxSizer* column_;
    wxBoxSizer* bottom_;
    wxBoxSizer* whole_;
};

// Lays `dialog` out by its sizer: its minimum size becomes what the sizer needs, and it grows
// to that where it was made smaller.
void FitDialogToSizer(wxWindow* dialog);

// A row of buttons that each open a menu at the mouse, as a menu bar would: each
// as wide as its text, ids from `firstId` on.
wxSizer* CreateMenuButtonRow(wxDialog* dialog, int firstId,
                             const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus);
// Makes button `id` of `dialog` open the menu that `make` builds, at the mouse, with the
// dialog's update handlers run on it first.
void BindMenuButton(wxDialog* dialog, int id, std::function<wxMenu*()> make);
