// room/AcParamsDlg.cpp — the room-parameter graph dialog and its overlay manager.
#include "room/AcParamsDlg.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "ir/RecordGraphWindow.h"
#include "platform/UserMessages.h"
#include "room/AcParamsOverlays.h"
#include "room/GridReportDlg.h"
#include "room/RevEstData.h"
#include "ui/GraphDialogLayout.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <tuple>

namespace {
// Shows one room parameter of a record and turns the dialog's controls into calls on the graph
// view, which does the axis work and the drawing. The constructor builds the controls and binds
// the commands; OnInitDialog then attaches the view and gives it the record and the parameter kind
// kept in the graph settings. Kind and thick grid are written back to those settings when they
// change. The rest presents the shared list of room-parameter overlays to the overlay manager, so
// an edit there acts on the very entries that the graph draws.
constexpr int kFirstMenuButton = 30201;  // ids of the menu buttons, which no command names
}  // namespace

CAcParmsViewDlg::CAcParmsViewDlg(wxWindow* parent, CRevEstData* record)
    : CGraphHostDialog(parent, IDD_AC_PARMS_VIEW, "Room Acoustical Parameters", wxDefaultPosition, wxSize(860, 540)),
      record_(record) {
    GraphDialogLayout layout(this, IDC_ACP_GRAPH);
    // The dialog's one menu heads the column of its controls, as in the other graph windows: a
    // row of its own above the graph held nothing else and stood in its top-left corner alone.
    layout.Column()->Add(CreateMenuButtonRow(this, kFirstMenuButton, {{"&Edit", [this] { return CreateEditMenu(); }}}), 0,
                         wxBOTTOM, 4);
    // The view has no id of its own: IDC_ACP_GRAPH is the place named to the layout above, and
    // OnInitDialog attaches the view to it. It must exist before a handler bound below can run.
    view_ = new CAcParamsView(this, wxID_ANY);
    SetGraph(view_);

    wxArrayString kinds;
    for (int k = 0; k < kAcParamKinds; ++k)
        kinds.Add(AcParamListText(k));
    kind_ = new wxChoice(this, IDC_ACP_KIND, wxDefaultPosition, wxDefaultSize, kinds);
    layout.AddToColumn(kind_);
    // "Range" and "Top", each beside its spin.
    auto* spins = new wxFlexGridSizer(2, 2, 6);
    // Go by the label, not the id: IDC_ACP_TOP_SPIN stands beside "Range" and calls StepAxisTop,
    // IDC_ACP_SHIFT_SPIN stands beside "Top" and calls ShiftAxis.
    for (const auto& [label, labelId, spin] : {std::tuple{"Range", 1344, int(IDC_ACP_TOP_SPIN)},
                                               std::tuple{"Top", 1480, int(IDC_ACP_SHIFT_SPIN)}}) {
        spins->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        spins->Add(new wxSpinButton(this, spin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL));
    }
    layout.Column()->Add(spins, 0, wxBOTTOM, 4);
    layout.AddGap();
    const std::pair<int, const char*> buttons[] = {{IDC_ACP_FIT, "Fit"},    {IDC_ACP_SET, "Set"},
                                                   {IDC_ACP_OVERLAYS, "Overlays"}, {IDC_ACP_TABLE, "Table"},
                                                   {IDC_ACP_COPY, "Copy"},  {IDC_ACP_BW, "B/W"}};
    for (const auto& [id, text] : buttons)
        layout.AddToColumn(new wxButton(this, id, text));
    thickGrid_ = new wxCheckBox(this, IDC_ACP_THICK_GRID, "Thick grid");
    layout.AddToColumn(thickGrid_);
    layout.AddToColumn(NewOkButton(this));
    layout.Apply();

    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectKind(kind_->GetSelection()); }, IDC_ACP_KIND);
    // The two spins use opposite signs. In AcParamsGraphModel a delta of zero or less makes
    // StepAxisTop take the next larger step but makes ShiftAxis move down, so "up" is -1 here and
    // 1 for the shift.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { view_->StepAxisTop(-1); }, IDC_ACP_TOP_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { view_->StepAxisTop(1); }, IDC_ACP_TOP_SPIN);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { view_->ShiftAxis(1); }, IDC_ACP_SHIFT_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { view_->ShiftAxis(-1); }, IDC_ACP_SHIFT_SPIN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->FitAxis(); }, IDC_ACP_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenSetup(); }, IDC_ACP_SET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->ManageOverlays(); }, IDC_ACP_OVERLAYS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenTable(); }, IDC_ACP_TABLE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_ACP_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_ACP_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleThickGrid(); }, IDC_ACP_THICK_GRID);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, wxID_OK);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->AddOverlay(); }, kCmdSetAsOverlay);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->ManageOverlays(); }, kCmdManageOverlays);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteAllOverlays(); }, ID_ACP_DELETE_ALL_OVERLAYS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->DeleteLastOverlay(); }, ID_ACP_DELETE_LAST_OVERLAY);
}

bool CAcParmsViewDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    // A failure skips all of the set-up below, so the view gets no record and the list no
    // selection.
    if (!view_->AttachToDlgItem(IDC_ACP_GRAPH, this)) {
        // The dialog stays open without its graph.
        ShowMessage("Can't create graph object...\n");
        return true;
    }
    view_->SetThickLines(true);
    view_->InitColors();
    // The record may be null; the name is then empty and the title ends in "()".
    const std::string name = record_ ? record_->name : std::string();
    view_->SetFileName(name);
    // The stored number becomes a row of the list, so one outside it is pulled to the nearest end:
    // -1 becomes 0.
    const int kind = std::clamp(GetAcParGraphSettings()->GraphType, 0, kAcParamKinds - 1);
    view_->SetData(record_, kind);
    thickGrid_->SetValue(view_->ThickGrid());
    SetTitle(wxString::FromUTF8("Room Acoustical Parameters (" + name + ")"));
    // SetData has already given the view this kind, so the list just follows. SetSelection sends
    // no choice event, and SelectKind does not run.
    kind_->SetSelection(kind);
    view_->SetFocus();
    return false;
}

// Builds a new menu at each call. The constructor binds the four overlay commands; copy,
// background and thick grid have no menu binding there.
wxMenu* CAcParmsViewDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    menu->AppendSeparator();
    menu->Append(kCmdSetAsOverlay, "&Set as overlay\tCtrl+A");
    menu->Append(kCmdManageOverlays, "&Manage overlays\tCtrl+M");
    menu->Append(ID_ACP_DELETE_ALL_OVERLAYS, "Delete &all overlays");
    menu->Append(ID_ACP_DELETE_LAST_OVERLAY, "Delete last &overlay");
    return menu;
}

void CAcParmsViewDlg::SelectKind(int kind) {
    // A list without a selection reports -1, which ends here and leaves the graph and the stored
    // kind as they were.
    if (kind < 0 || kind >= kAcParamKinds)
        return;
    // Needed when the call does not come from the list itself; after a choice by the user it
    // changes nothing.
    kind_->SetSelection(kind);
    view_->SetParameterType(kind);
    GetAcParGraphSettings()->GraphType = kind;
}

// Leads to the same toggle as the check box, so both ways also update the settings and the pens.
void CAcParmsViewDlg::OnThickGrid(wxCommandEvent&) { ToggleThickGrid(); }

void CAcParmsViewDlg::ToggleThickGrid() {
    view_->SetThickGrid(!view_->ThickGrid());
    // The view holds the state and the box copies it. A click has already flipped the box, but a
    // call from elsewhere has not, and without this line the two would drift apart.
    thickGrid_->SetValue(view_->ThickGrid());
    GetAcParGraphSettings()->ThickGrid = view_->ThickGrid() ? 1 : 0;
    // The pens are made anew from the program's colour choice, so a B/W toggle of this
    // window goes with it.
    if (GetIsBWBkgColor())
        view_->SetBwColors();
    else
        view_->SetNormalColors();
    view_->Redraw();
}

void CAcParmsViewDlg::OpenTable() {
    CDlgGridReport table(this, record_);
    table.ShowModal();
}

void CAcParmsViewDlg::OpenSetup() {
    CAcoParGraphSetup setup(this, view_);
    setup.ShowModal();
    // The result of the set-up is not looked at, so the graph is redrawn after a cancel too.
    view_->Redraw();
}

// The methods from here on read and write the shared overlay array directly. An index is not
// checked: it must lie from 0 to Count() - 1 and holds only until the array changes.
int AcParamsOverlayListAdapter::Count() const { return static_cast<int>(GetRoomParamOverlays().size()); }
std::string AcParamsOverlayListAdapter::Name(int i) const { return GetRoomParamOverlays()[std::size_t(i)]->name; }
void AcParamsOverlayListAdapter::SetName(int i, const std::string& name) { GetRoomParamOverlays()[std::size_t(i)]->name = name; }
bool AcParamsOverlayListAdapter::Visible(int i) const { return GetRoomParamOverlays()[std::size_t(i)]->overlayShown != 0; }
void AcParamsOverlayListAdapter::SetVisible(int i, bool visible) {
    GetRoomParamOverlays()[std::size_t(i)]->overlayShown = visible ? 1 : 0;
}
int AcParamsOverlayListAdapter::ColorSlot(int i) const { return GetRoomParamOverlays()[std::size_t(i)]->colorIndex; }
void AcParamsOverlayListAdapter::SetColorSlot(int i, int slot) { GetRoomParamOverlays()[std::size_t(i)]->colorIndex = slot; }

void AcParamsOverlayListAdapter::Delete(int i) {
    RoomParamOverlayArray& overlays = GetRoomParamOverlays();
    // Later overlays move down one place: after Delete(1) of three, the former number 2 is number
    // 1.
    overlays.erase(overlays.begin() + i);
}

void AcParamsOverlayListAdapter::DeleteAll() { DeleteAllRoomParamOverlays(); }
bool AcParamsOverlayListAdapter::AddWhole() { return graph_->AddOverlay(); }
bool AcParamsOverlayListAdapter::Replace(int i) { return graph_->ReplaceOverlay(i); }
void AcParamsOverlayListAdapter::Repaint() { graph_->Redraw(); }

// The holder is the first base, so the adapter is built before the manager dialog receives it and
// destroyed after that dialog's base part. The lambda asks the graph at each call, so the palette
// follows its B/W state at that moment. The graph is kept as a plain pointer and must outlive the
// dialog.
CAcParOvrMngDlg::CAcParOvrMngDlg(wxWindow* parent, CAcParamsView* graph)
    : AcParamsOverlayListHolder(graph),
      COverlayManagerDlg(parent, kDialogId, "Acoustic parameters overlays manager", overlays, "Acoustical Parameters",
                         [graph]() -> const GraphColors& { return graph->IsBw() ? *GetBwGraphColors() : *GetGraphColors(); }) {}
