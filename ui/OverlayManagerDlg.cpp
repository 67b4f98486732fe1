// ui/OverlayManagerDlg.cpp — the overlay-manager dialog family.
#include "ui/OverlayManagerDlg.h"

#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDrawing.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <memory>

namespace {
// Shows an adapter's overlays as list rows and turns buttons, menu items and check boxes into
// model commands. OnCommand passes an id to RunCommand, which has the model change the overlays
// and then updates the rows to match, so row i must stay overlay i. The filling_ flag marks
// changes the code itself makes to the list, so that OnChecked does not send them back to the
// model. Typed names stay in the list until OnOK hands them over.
constexpr int kSwatchWidth = 40;
constexpr int kSwatchHeight = 12;
}  // namespace

// The adapter is held by reference and `colors` is called again for each swatch, so whatever they
// refer to must outlive the dialog. SetImageList, unlike AssignImageList, leaves the image list
// owned by the dialog, which is why the destructor deletes it.
COverlayManagerDlg::COverlayManagerDlg(wxWindow* parent, int dialogId, const wxString& title, OverlayListAdapter& list,
                                       const wxString& nameColumn, std::function<const GraphColors&()> colors,
                                       OverlayManagerOptions options)
    : wxDialog(parent, dialogId, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(list), options_(options), colors_(std::move(colors)) {
    list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(360, 240),
                           wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_HRULES | wxLC_VRULES);
    list_->EnableCheckBoxes(true);
    swatches_ = new wxImageList(kSwatchWidth, kSwatchHeight, false);
    list_->SetImageList(swatches_, wxIMAGE_LIST_SMALL);
    const int width = list_->GetClientSize().x;
    list_->AppendColumn(nameColumn, wxLIST_FORMAT_LEFT, 3 * width / 4);
    list_->AppendColumn("Color", wxLIST_FORMAT_LEFT, width / 4);

    struct Button { int id; const char* text; };
    const Button buttons[] = {{IDC_ADD, "&Add"},          {IDC_REPLACE, "&Replace sel"},  {IDC_ADD_ABOVE, "Add abo&ve crs"},
                              {IDC_ADD_BELOW, "Add &below crs"}, {IDC_DELETE_SELECTED, "D&elete sel"},
                              {IDC_DELETE_ALL, "&Delete all"}, {IDC_COLOR, "&Color"},     {IDC_CHECK_ALL, "Check All"}};
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (const Button& b : buttons) {
        const bool cursorAdd = b.id == IDC_ADD_ABOVE || b.id == IDC_ADD_BELOW;
        if ((cursorAdd && !options_.cursorAdds) || (b.id == IDC_CHECK_ALL && !options_.checkAllButton)) {
            // A command without a button keeps its menu binding: "Check All" is in the right-click
            // menu even when options_.checkAllButton is off.
            Bind(wxEVT_MENU, &COverlayManagerDlg::OnCommand, this, b.id);
            continue;
        }
        column->Add(new wxButton(this, b.id, b.text), 0, wxEXPAND | wxBOTTOM, 4);
        Bind(wxEVT_BUTTON, &COverlayManagerDlg::OnCommand, this, b.id);
        Bind(wxEVT_MENU, &COverlayManagerDlg::OnCommand, this, b.id);
    }
    column->AddStretchSpacer();
    column->Add(NewOkButton(this, options_.okLabel), 0, wxEXPAND | wxBOTTOM, 4);
    column->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    top->Add(column, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
    CentreOnParent();

    FillRows();
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, &COverlayManagerDlg::OnChecked, this);
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, &COverlayManagerDlg::OnChecked, this);
    list_->Bind(wxEVT_LIST_END_LABEL_EDIT, &COverlayManagerDlg::OnEndLabelEdit, this);
    list_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &COverlayManagerDlg::OnRightClick, this);
    Bind(wxEVT_BUTTON, &COverlayManagerDlg::OnOK, this, wxID_OK);
    // In a modeless manager the menu item "Update labels" carries wxID_OK, so it arrives here as a
    // menu event.
    Bind(wxEVT_MENU, &COverlayManagerDlg::OnOK, this, wxID_OK);
    // By default wxDialog only hides a modeless dialog on Cancel or close; these handlers destroy
    // it instead. A modal one keeps the default, which ends its modal loop.
    if (options_.modeless) {
        Bind(wxEVT_BUTTON, &COverlayManagerDlg::OnCancel, this, wxID_CANCEL);
        Bind(wxEVT_CLOSE_WINDOW, &COverlayManagerDlg::OnClose, this);
    }
}

// The lower of the two counts bounds the loop, so neither a row without an overlay nor an overlay
// without a row is asked for.
void COverlayManagerDlg::UpdateColors() {
    for (int i = 0; i < list_->GetItemCount() && i < model_.List().Count(); ++i)
        ShowRow(i);
}

void COverlayManagerDlg::OnCancel(wxCommandEvent&) { Destroy(); }

void COverlayManagerDlg::OnClose(wxCloseEvent&) { Destroy(); }

// The list is a child window and is destroyed later, by the base class, so it must let go of the
// image list before that is deleted.
COverlayManagerDlg::~COverlayManagerDlg() {
    list_->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    delete swatches_;
}

// Adds a new image and returns its index, leaving the indexes held by other rows valid. The slot
// is clamped, so -1 is drawn as slot 0; in single-colour mode each row shows overlay[0], whatever
// its slot.
int COverlayManagerDlg::SwatchImage(int i) {
    const GraphColors& colors = colors_();
    const int slot = std::clamp(model_.List().ColorSlot(i), 0, kOverlayColorCount - 1);
    const ColorRef colour = colors.individualOverlayColors ? colors.overlay[slot] : colors.overlay[0];
    wxBitmap swatch(kSwatchWidth, kSwatchHeight, 24);
    {
        // The inner scope ends the DC's hold on the bitmap before the image list reads it.
        wxMemoryDC dc(swatch);
        dc.SetBackground(wxBrush(ToWxColour(colour)));
        dc.Clear();
    }
    return swatches_->Add(swatch);
}

void COverlayManagerDlg::FillRows() {
    filling_ = true;
    list_->DeleteAllItems();
    swatches_->RemoveAll();
    for (int i = 0; i < model_.List().Count(); ++i)
        AppendRow(i);
    filling_ = false;
}

// The old filling_ value is put back rather than false, because FillRows calls this with the flag
// already set and needs it to last through its whole loop.
void COverlayManagerDlg::AppendRow(int i) {
    const bool filling = filling_;
    filling_ = true;
    const long row = list_->InsertItem(i, wxString::FromUTF8(model_.List().Name(i)));
    ShowRow(static_cast<int>(row));
    filling_ = filling;
}

// CheckItem raises the same events as a user's click; without the flag, OnChecked would set the
// visible flag again and repaint the graph for each row shown.
void COverlayManagerDlg::ShowRow(int i) {
    const bool filling = filling_;
    filling_ = true;
    list_->SetItemText(i, wxString::FromUTF8(model_.List().Name(i)));
    list_->SetItemColumnImage(i, 1, SwatchImage(i));
    list_->CheckItem(i, model_.List().Visible(i));
    filling_ = filling;
}

// Rows come in ascending order, and the list is empty when nothing is selected.
std::vector<int> COverlayManagerDlg::SelectedRows() const {
    std::vector<int> rows;
    for (long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list_->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(row));
    return rows;
}

void COverlayManagerDlg::DeselectAll() {
    for (int i = 0; i < list_->GetItemCount(); ++i)
        list_->SetItemState(i, 0, wxLIST_STATE_SELECTED);
}

void COverlayManagerDlg::RunCommand(int id) {
    OverlayListAdapter& overlays = model_.List();
    switch (id) {
    case IDC_ADD:
    case IDC_ADD_ABOVE:
    case IDC_ADD_BELOW: {
        const auto kind = id == IDC_ADD        ? OverlayManagerModel::AddKind::Whole
                          : id == IDC_ADD_ABOVE ? OverlayManagerModel::AddKind::AboveCursor
                                                : OverlayManagerModel::AddKind::BelowCursor;
        // The adapter appends at the end, so after a successful add the new overlay is the last
        // one and its row goes last too.
        if (model_.Add(kind))
            AppendRow(overlays.Count() - 1);
        DeselectAll();
        break;
    }
    case IDC_REPLACE: {
        const std::vector<int> rows = SelectedRows();
        // True means exactly one row was selected, so rows[0] exists.
        if (model_.Replace(rows)) {
            // The name is the new overlay's; the check box stays as the row had it.
            const bool checked = list_->IsItemChecked(rows[0]);
            // This must come before ShowRow, which sets the check box from the overlay's flag.
            overlays.SetVisible(rows[0], checked);
            ShowRow(rows[0]);
            DeselectAll();
        }
        break;
    }
    case IDC_DELETE_SELECTED: {
        std::vector<int> rows = SelectedRows();
        if (model_.DeleteSelected(rows)) {
            // The model sorted its own copy, so the rows are ordered again here, highest first.
            // With rows 1 and 3, removing 1 first would move 3 to position 2 and the wrong row
            // would go.
            std::sort(rows.rbegin(), rows.rend());
            for (int row : rows)
                list_->DeleteItem(row);
        }
        break;
    }
    case IDC_DELETE_ALL:
        model_.DeleteAll();
        list_->DeleteAllItems();
        break;
    case IDC_COLOR: {
        int row = -1;
        if (!model_.ColorRow(SelectedRows(), colors_().individualOverlayColors != 0, &row))
            break;
        int slot = overlays.ColorSlot(row);
        bool chosen = false;
        // When set, PickColorSlot replaces the modal dialog. In both cases the slot is applied
        // only if the choice was confirmed.
        if (PickColorSlot) {
            chosen = PickColorSlot(slot, &slot);
        } else {
            COvrClrDlg dialog(slot, colors_(), this);
            chosen = dialog.ShowModal() == wxID_OK;
            slot = dialog.Index();
        }
        if (chosen) {
            model_.SetColor(row, slot);
            ShowRow(row);
        }
        break;
    }
    case IDC_CHECK_ALL:
        // The model sets the flags and repaints once; the rows then follow under filling_, so no
        // repaint per row is added.
        model_.CheckAll();
        for (int i = 0; i < list_->GetItemCount(); ++i)
            ShowRow(i);
        DeselectAll();
        break;
    default: break;
    }
}

void COverlayManagerDlg::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

void COverlayManagerDlg::OnChecked(wxListEvent& event) {
    if (filling_)
        return;
    model_.OnCheck(static_cast<int>(event.GetIndex()), event.GetEventType() == wxEVT_LIST_ITEM_CHECKED);
}

// Only notes that a name was edited; the text itself is read from the list in OnOK. A cancelled
// edit does not set the mark.
void COverlayManagerDlg::OnEndLabelEdit(wxListEvent& event) {
    if (!event.IsEditCancelled())
        model_.OnNameEdited();
    event.Skip();
}

void COverlayManagerDlg::OnRightClick(wxListEvent&) {
    wxMenu menu;
    menu.Append(IDC_ADD, "Add overlay");
    if (options_.cursorAdds) {
        menu.Append(IDC_ADD_ABOVE, "Add above cursor");
        menu.Append(IDC_ADD_BELOW, "Add below cursor");
    }
    menu.Append(IDC_REPLACE, "Replace selected");
    menu.AppendSeparator();
    menu.Append(IDC_DELETE_SELECTED, "Delete Selection");
    menu.Append(IDC_DELETE_ALL, "Delete All");
    menu.AppendSeparator();
    menu.Append(IDC_CHECK_ALL, "Check All");
    menu.AppendSeparator();
    menu.Append(IDC_COLOR, "Change Color");
    if (options_.modeless) {
        menu.AppendSeparator();
        menu.Append(wxID_OK, "Update labels");
    }
    TrackContextMenu(&menu, this);
}

// All row texts are passed, and CommitNames picks out those that changed. The modeless case
// returns early because EndModal is valid only for a dialog shown with ShowModal.
void COverlayManagerDlg::OnOK(wxCommandEvent&) {
    std::vector<std::string> texts;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        texts.push_back(list_->GetItemText(i).utf8_string());
    model_.CommitNames(texts);
    if (options_.modeless) {
        model_.List().Repaint();
        return;
    }
    EndModal(wxID_OK);
}
