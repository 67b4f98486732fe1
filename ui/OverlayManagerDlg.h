// ui/OverlayManagerDlg.h — the overlay-manager dialog every graph with overlays uses: a
// report list with one row per overlay (its name, editable in place, a swatch of its colour
// and a check box for its visible flag), the add, replace, delete, colour and check-all
// buttons and the same commands on a right click. A manager states its overlays through an
// OverlayListAdapter (ui/OverlayManagerModel.h) and passes its dialog id, title and column.
#pragma once

#include "core/GraphColors.h"
#include "ui/OverlayManagerModel.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxImageList;
class wxListCtrl;
class wxListEvent;

// How a manager differs from the others: whether it offers the add-at-cursor commands and a
// "Check All" button, and whether it stays open beside its graph (modeless: its OK button,
// labelled `okLabel`, takes the edited names and repaints without closing, and Cancel or
// the close box destroy it).
struct OverlayManagerOptions {
    bool cursorAdds = true;
    bool checkAllButton = true;
    bool modeless = false;
    const char* okLabel = "OK";
};

class COverlayManagerDlg : public wxDialog {
public:
    enum : int {
        IDC_LIST = 1239,
        IDC_ADD = 1241,
        IDC_REPLACE = 1238,
        IDC_ADD_ABOVE = 1249,
        IDC_ADD_BELOW = 1251,
        IDC_DELETE_SELECTED = 1286,
        IDC_DELETE_ALL = 1240,
        IDC_COLOR = 1242,
        IDC_CHECK_ALL = 1253,
    };
    // `colors` gives the colour set the graph draws with at the moment.
    COverlayManagerDlg(wxWindow* parent, int dialogId, const wxString& title, OverlayListAdapter& list,
                       const wxString& nameColumn, std::function<const GraphColors&()> colors,
                       OverlayManagerOptions options = {});
    ~COverlayManagerDlg() override;

    // Every row's swatch in the colour set the graph now draws with.
    void UpdateColors();

    wxListCtrl* List() const { return list_; }
    OverlayManagerModel& Model() { return model_; }
    std::vector<int> SelectedRows() const;
    // The command of a button or of the right-click menu.
    void RunCommand(int id);

    // Stands in for the overlay-colour dialog (tests answer it): the chosen slot, or false.
    std::function<bool(int slot, int* chosen)> PickColorSlot;

private:
    void FillRows();
    void AppendRow(int i);
    void ShowRow(int i);
    void DeselectAll();
    int SwatchImage(int i);
    void OnCommand(wxCommandEvent& event);
    void OnChecked(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnRightClick(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    OverlayManagerModel model_;
    OverlayManagerOptions options_;
    std::function<const GraphColors&()> colors_;
    wxListCtrl* list_ = nullptr;
    wxImageList* swatches_ = nullptr;
    bool filling_ = false;
};
