// ui/WaterfallHostDialog.cpp — controls and commands of the decay dialogs.
#include "ui/WaterfallHostDialog.h"

#include "platform/UserMessages.h"
#include "ui/GraphDialogLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

namespace {
// The position in this array is the number kept in the settings record and handed to MakePalette,
// so the order must stay as it is. OnInitDialog clamps the selection to 0..4, which fits these
// five names; a sixth needs that bound raised too.
const char* const kPalettes[] = {"Jet", "Grey", "Copper", "Hot", "Cool"};
}  // namespace

// Builds and binds the controls but leaves them without values; OnInitDialog fills them in. The
// settings hold pointers into the view's record, and the handlers write through them, so the
// record must outlive the dialog.
CWaterfallHostDialog::CWaterfallHostDialog(wxWindow* parent, int dialogId, const wxString& title, int graphId,
                                           WaterfallDialogSettings settings)
    : CGraphHostDialog(parent, dialogId, title, wxDefaultPosition, wxSize(900, 620)), settings_(std::move(settings)),
      graphId_(graphId) {
    // The graph across the window, two rows of controls under it.
    GraphDialogLayout layout(this, graphId_);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row1, 0, wxBOTTOM, 4);
    rows->Add(row2);
    layout.Bottom()->Add(rows);
    // Hands the control back so that it can be created, placed and stored in one statement. The
    // caller casts it to the type it has just created, which is why a static_cast is enough.
    auto place = [](wxSizer* row, wxWindow* w, int gap = 8) {
        row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        return w;
    };
    place(row1, new wxButton(this, IDC_WF_EDIT_MENU, "&Edit"));
    place(row1, new wxButton(this, IDC_WF_COPY, "Copy"));
    place(row1, new wxButton(this, IDC_WF_BW, "B/W"));
    thickGrid_ = static_cast<wxCheckBox*>(place(row1, new wxCheckBox(this, IDC_WF_THICK_GRID, "Thick grid"), 20));
    place(row1, new wxStaticText(this, wxID_ANY, "Range(dB)"), 4);
    rangeEdit_ = static_cast<wxTextCtrl*>(
        place(row1, new wxTextCtrl(this, IDC_WF_RANGE_EDIT, "", wxDefaultPosition, wxSize(50, -1), wxTE_READONLY), 2));
    place(row1, new wxSpinButton(this, IDC_WF_RANGE_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL));

    place(row2, new wxStaticText(this, wxID_ANY, "Mode"), 4);
    wxArrayString modes;
    // The selection index of this combo is used to look up settings_.viewModes, so modes and
    // viewModes must run in the same order and have the same length.
    for (const std::string& m : settings_.modes)
        modes.Add(m);
    mode_ = static_cast<wxChoice*>(place(row2, new wxChoice(this, IDC_WF_MODE, wxDefaultPosition, wxDefaultSize, modes)));
    place(row2, new wxStaticText(this, wxID_ANY, "Palette"), 4);
    wxArrayString palettes;
    for (const char* p : kPalettes)
        palettes.Add(p);
    palette_ = static_cast<wxChoice*>(
        place(row2, new wxChoice(this, IDC_WF_PALETTE, wxDefaultPosition, wxDefaultSize, palettes), 16));
    colored_ = static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_WF_COLORED, "Colored curves")));
    stepped_ = static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_WF_STEPPED, "Stepped colors")));
    sonogramGrid_ =
        static_cast<wxCheckBox*>(place(row2, new wxCheckBox(this, IDC_WF_SONOGRAM_GRID, "Sonogram grid")));
    layout.Apply();

    // CreateGraphMenu returns a menu that the caller owns; the unique_ptr deletes it once tracking
    // has ended. The command states are updated before the menu is shown.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        std::unique_ptr<wxMenu> menu(CreateGraphMenu());
        UpdateMenuCommandUI(this, menu.get());
        TrackContextMenu(menu.get(), this);
    }, IDC_WF_EDIT_MENU);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_WF_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_WF_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickGrid(e); }, IDC_WF_THICK_GRID);
    Bind(wxEVT_CHOICE, &CWaterfallHostDialog::OnMode, this, IDC_WF_MODE);
    Bind(wxEVT_CHOICE, &CWaterfallHostDialog::OnPalette, this, IDC_WF_PALETTE);
    Bind(wxEVT_CHECKBOX, &CWaterfallHostDialog::OnCheck, this, IDC_WF_COLORED);
    Bind(wxEVT_CHECKBOX, &CWaterfallHostDialog::OnCheck, this, IDC_WF_STEPPED);
    Bind(wxEVT_CHECKBOX, &CWaterfallHostDialog::OnCheck, this, IDC_WF_SONOGRAM_GRID);
    // Only the direction of the arrow is used. StepRange starts from the view's own range, not
    // from the position of the spin button.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRange(+1); }, IDC_WF_RANGE_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRange(-1); }, IDC_WF_RANGE_SPIN);
}

// Must run before OnInitDialog: with view_ still null, the dialog takes the path of a failed
// attachment.
void CWaterfallHostDialog::SetView(CWaterfallWindow* view) {
    view_ = view;
    SetGraph(view);
}

wxMenu* CWaterfallHostDialog::CreateGraphMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}

// Attaches the view, brings it to the state of the settings record, then sets the controls. After
// a failed attachment view_ may still be non-null, so the handlers test attached_ before they
// touch the view.
bool CWaterfallHostDialog::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    attached_ = view_ && view_->AttachToDlgItem(graphId_, this);
    if (!attached_) {
        ShowMessage(AttachFailureText());
        // Without a graph the dialog's commands have nothing to act on.
        SetGraph(nullptr);
    }
    if (attached_) {
        // Colours, range, grids and mode are set before ComputeView, so an override finds them in
        // place; the palette follows the computed table.
        view_->SetColored(*settings_.colored != 0);
        view_->SetRange(InitialRange());
        view_->SetSonogramGrid(*settings_.sonogramGrid != 0);
        view_->SetThickLines(*settings_.thickLines != 0);
        view_->SetThickGrid(*settings_.thickGrid != 0);
        if (GetIsBWBkgColor())
            view_->UseBwColors();
        else
            view_->UseNormalColors();
        // A stored mode outside the list falls back to the nearest entry: 7 with three modes gives
        // 2. The list must not be empty, since the upper bound would then be -1, below the lower
        // one, which std::clamp does not allow.
        const int modeIndex = std::clamp(*settings_.drawMode, 0, static_cast<int>(settings_.viewModes.size()) - 1);
        view_->SetMode(settings_.viewModes[static_cast<std::size_t>(modeIndex)]);
        ComputeView();
        view_->MakePalette(*settings_.palette, *settings_.contoured != 0);
    }
    // Taken from the view and not from the record, so the box stays unchecked when no view is
    // attached.
    thickGrid_->SetValue(attached_ && view_->ThickGrid());
    SetTitle(Caption());
    mode_->SetSelection(std::clamp(*settings_.drawMode, 0, static_cast<int>(settings_.modes.size()) - 1));
    palette_->SetSelection(std::clamp(*settings_.palette, 0, 4));
    colored_->SetValue(*settings_.colored != 0);
    stepped_->SetValue(*settings_.contoured != 0);
    sonogramGrid_->SetValue(*settings_.sonogramGrid != 0);
    ShowRange();
    if (attached_)
        view_->Refresh(false);
    return false;
}

void CWaterfallHostDialog::ShowRange() {
    // ChangeValue, unlike SetValue, sends no text event. %g drops trailing zeros, so 50.0 is shown
    // as 50.
    rangeEdit_->ChangeValue(wxString::Format("%g", attached_ ? view_->Range() : InitialRange()));
}

void CWaterfallHostDialog::StepRange(int direction) {
    if (!attached_)
        return;
    view_->SetRange(StepWaterfallRange(view_->Range(), direction));
    // Reads the range back from the view, so the field shows what the view really holds.
    ShowRange();
    view_->Redraw();
}

void CWaterfallHostDialog::OnThickGrid(wxCommandEvent&) {
    if (!attached_)
        return;
    // Toggles the view's own flag instead of reading the check box, so the handler does not depend
    // on the box having changed first. The box is then set to match.
    view_->SetThickGrid(!view_->ThickGrid());
    *settings_.thickGrid = view_->ThickGrid() ? 1 : 0;
    thickGrid_->SetValue(view_->ThickGrid());
    view_->UpdatePens();
    view_->Redraw();
}

void CWaterfallHostDialog::OnMode(wxCommandEvent&) {
    const int index = mode_->GetSelection();
    // GetSelection gives -1 when nothing is selected. The record receives the combo index, while
    // the view receives the mode number found under that index.
    if (index < 0 || index >= static_cast<int>(settings_.viewModes.size()))
        return;
    *settings_.drawMode = index;
    if (!attached_)
        return;
    view_->SetMode(settings_.viewModes[static_cast<std::size_t>(index)]);
    view_->Redraw();
}

void CWaterfallHostDialog::OnPalette(wxCommandEvent&) {
    const int index = palette_->GetSelection();
    if (index < 0)
        return;
    *settings_.palette = index;
    if (!attached_)
        return;
    // The view's present stepping is passed on, so a new palette does not change the stepped look.
    view_->MakePalette(index, view_->Stepped());
    view_->Redraw();
}

// Serves three check boxes, told apart by id. The record is written even without an attached view;
// an unknown id returns before the redraw.
void CWaterfallHostDialog::OnCheck(wxCommandEvent& event) {
    const bool on = event.IsChecked();
    switch (event.GetId()) {
    case IDC_WF_COLORED:
        *settings_.colored = on;
        if (attached_)
            view_->SetColored(on);
        break;
    case IDC_WF_STEPPED:
        *settings_.contoured = on;
        // Stepping is a property of the palette, so the current palette is built again with the
        // new flag.
        if (attached_)
            view_->MakePalette(*settings_.palette, on);
        break;
    case IDC_WF_SONOGRAM_GRID:
        *settings_.sonogramGrid = on;
        if (attached_)
            view_->SetSonogramGrid(on);
        break;
    default: return;
    }
    if (attached_)
        view_->Redraw();
}
