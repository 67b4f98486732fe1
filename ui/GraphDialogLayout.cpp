// ui/GraphDialogLayout.cpp — the graph dialogs' sizers.
#include "ui/GraphDialogLayout.h"

#include "ui/DialogHelpers.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

namespace {

// The smallest graph worth reading: room for the axes' labels and a few grid lines.
const wxSize kLeastGraph(240, 160);
// Space around the parts, and between the column's groups.
constexpr int kBorder = 4;
// Comes on top of the border below the previous control or row, so groups stand 8 + 4 = 12 pixels
// apart.
constexpr int kGroupGap = 8;

}  // namespace

// The top, column and bottom sizers are nested in whole_, which belongs to no window until Apply
// hands it to the dialog; from then on the dialog deletes them all.
GraphDialogLayout::GraphDialogLayout(wxWindow* dialog, int graphId)
    : dialog_(dialog), top_(new wxBoxSizer(wxHORIZONTAL)), column_(new wxBoxSizer(wxVERTICAL)),
      bottom_(new wxBoxSizer(wxHORIZONTAL)), whole_(new wxBoxSizer(wxVERTICAL)) {
    auto* placeholder = new wxWindow(dialog, graphId, wxDefaultPosition, kLeastGraph);
    placeholder->SetMinSize(kLeastGraph);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    // The share of 1 here and for the middle row below sends all spare room to the graph; the
    // parts with 0 keep the size they need.
    middle->Add(placeholder, 1, wxEXPAND | wxALL, kBorder);
    middle->Add(column_, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, kBorder);
    whole_->Add(top_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kBorder);
    whole_->Add(middle, 1, wxEXPAND);
    whole_->Add(bottom_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
}

void GraphDialogLayout::AddToColumn(wxWindow* control) { column_->Add(control, 0, wxEXPAND | wxBOTTOM, kBorder); }

void GraphDialogLayout::AddLabel(wxWindow* label) { column_->Add(label, 0, wxBOTTOM, 2); }

void GraphDialogLayout::AddRow(std::initializer_list<wxWindow*> controls) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* control : controls)
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBorder);
    column_->Add(row, 0, wxBOTTOM, kBorder);
}

void GraphDialogLayout::AddGap() { column_->AddSpacer(kGroupGap); }

void GraphDialogLayout::Apply() {
    // Must come first, as FitDialogToSizer reads the sizer back from the dialog.
    dialog_->SetSizer(whole_);
    FitDialogToSizer(dialog_);
}

void FitDialogToSizer(wxWindow* dialog) {
    wxSizer* sizer = dialog->GetSizer();
    if (!sizer)
        return;
    // This size includes the window's frame, so it compares directly with GetSize. Each direction
    // grows by itself: a 400 x 300 dialog that needs 450 x 250 becomes 450 x 300.
    const wxSize least = sizer->ComputeFittingWindowSize(dialog);
    dialog->SetMinSize(least);
    const wxSize size = dialog->GetSize();
    if (size.x < least.x || size.y < least.y)
        dialog->SetSize(size.x < least.x ? least.x : size.x, size.y < least.y ? least.y : size.y);
    // Needed when the size did not change, since no size event then places the controls.
    dialog->Layout();
}

wxSizer* CreateMenuButtonRow(wxDialog* dialog, int firstId,
                             const std::vector<std::pair<wxString, std::function<wxMenu*()>>>& menus) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    int id = firstId;
    for (const auto& [text, make] : menus) {
        auto* button = new wxButton(dialog, id, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        row->Add(button, 0, wxRIGHT, 2);
        // The handler keeps its own copy of make, so the list of menus need not outlive this call.
        BindMenuButton(dialog, id, make);
        ++id;
    }
    return row;
}

void BindMenuButton(wxDialog* dialog, int id, std::function<wxMenu*()> make) {
    // Bound on the dialog, because button events travel up to the parent; the id limits the
    // handler to this button.
    dialog->Bind(
        wxEVT_BUTTON,
        [dialog, make = std::move(make)](wxCommandEvent&) {
            // Built anew at each click and deleted when the handler ends.
            std::unique_ptr<wxMenu> menu(make());
            UpdateMenuCommandUI(dialog, menu.get());
            TrackContextMenu(menu.get(), dialog);
        },
        id);
}
