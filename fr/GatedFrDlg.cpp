// fr/GatedFrDlg.cpp — layout, shared handlers and shared commands of the gated-response windows.
#include "fr/GatedFrDlg.h"

#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/FrDialogControls.h"
#include "fr/FrWindowDocument.h"
#include "fr/PlotKindGraphModel.h"
#include "ir/ResponseGating.h"
#include "ir/ResponseHost.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/ColorDialogs.h"
#include "ui/GraphDialogLayout.h"
#include "ui/SaveFileDialog.h"
#include "ui/SaveFileName.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// Builds the controls shared by the gated-response windows and routes buttons, radios, spins and
// menu commands to the graph model. A window calls AddGraphPlaceholder first, because it creates
// the layout the other Add methods fill, and TakeView before OnInitDialog attaches the view.
// Commands come in through OnCommand, and RunSharedCommand handles those the windows have in
// common. KindModel may give null, and the plot-kind parts are then skipped. A repeated
// measurement ends in Regate, which cuts the gate again and gives the model the new spectrum.
constexpr int kRadioIds[4] = {IDC_GATED_MAG, IDC_GATED_MAG_PHASE, IDC_GATED_PHASE, IDC_GATED_GROUP_DELAY};
// The three tables share one index, and AddPlotKindRadios lists its texts in the same order. That
// order differs from the kind numbers: index 1 is magnitude and phase, kind 3, and index 2 is
// phase, kind 2. A change to one table must be made in all.
constexpr int kRadioKinds[4] = {kFrMagnitude, kFrMagnitudePhase, kFrPhase, kFrGroupDelay};
constexpr int kKindCommands[4] = {ID_GATED_MAGNITUDE, ID_GATED_MAGN_PHASE, ID_GATED_PHASE_VIEW,
                                  ID_GATED_GROUP_DELAY_VIEW};

}  // namespace

CGatedFrDlg::CGatedFrDlg(wxWindow* parent, int dialogId, const wxString& title, const wxString& captionPrefix,
                         CRtaDoc* document, IResponseHost* host)
    : CGraphHostDialog(parent, dialogId, title, wxDefaultPosition, wxSize(900, 560)), document_(document),
      host_(host), captionPrefix_(captionPrefix) {}

CGatedFrDlg::~CGatedFrDlg() = default;

// ---------------------------------------------------------------------------------------
// Building

void CGatedFrDlg::AddGraphPlaceholder(int id) {
    layout_ = std::make_unique<GraphDialogLayout>(this, id);
    // Kept for OnInitDialog, which attaches the view to the control with this id.
    graphId_ = id;
}

void CGatedFrDlg::TakeView(CGatedFrView* view) {
    // The handlers use this pointer without a test, so the view must be set before the dialog
    // opens.
    gatedView_ = view;
    SetGraph(view);
}

std::vector<std::pair<wxString, std::unique_ptr<wxMenu>>> CGatedFrDlg::MakeMenus() {
    std::vector<std::pair<wxString, std::unique_ptr<wxMenu>>> menus;
    for (const MenuButton& button : menuButtons_) {
        // Each call makes new menus and sets their check marks at once; the caller owns them.
        std::unique_ptr<wxMenu> menu(button.make());
        UpdateMenuCommandUI(this, menu.get());
        menus.emplace_back(button.label, std::move(menu));
    }
    return menus;
}

void CGatedFrDlg::AddMenuButtons(int firstId, const std::vector<MenuButton>& menus, int perRow) {
    // Appended rather than replaced, so MakeMenus covers the buttons of several calls.
    menuButtons_.insert(menuButtons_.end(), menus.begin(), menus.end());
    // Each button as wide as its text; the grid's columns as wide as their widest button.
    auto* grid = new wxFlexGridSizer(perRow, 1, 1);
    for (int i = 0; i < static_cast<int>(menus.size()); ++i) {
        // The ids run on from firstId: three menus from 100 take 100, 101 and 102, which no other
        // control may use.
        const int id = firstId + i;
        grid->Add(new wxButton(this, id, menus[i].label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxEXPAND);
        // The handler keeps its own copy of the make function, since the caller's list may be gone
        // by the time of a click.
        Bind(
            wxEVT_BUTTON,
            [this, make = menus[i].make](wxCommandEvent&) {
                // Built anew for each click, so the check marks show the state of that moment;
                // freed when the handler ends.
                std::unique_ptr<wxMenu> menu(make());
                UpdateMenuCommandUI(this, menu.get());
                TrackContextMenu(menu.get(), this);
            },
            id);
    }
    layout_->Column()->Add(grid, 0, wxBOTTOM, 4);
    layout_->AddGap();
}

void CGatedFrDlg::AddLabel(int id, const char* text) { layout_->AddLabel(new wxStaticText(this, id, text)); }

void CGatedFrDlg::AddSpin(int id, bool horizontal) {
    auto* spin = new wxSpinButton(this, id, wxDefaultPosition, wxDefaultSize, horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL);
    // The range spans zero so that both arrows can move from the rest position. With a minimum of
    // 0 the downward arrow would have no room and send no event.
    spin->SetRange(-1000, 1000);
    layout_->AddRow({spin});
    Bind(wxEVT_SPIN_UP, &CGatedFrDlg::OnSpin, this, id);
    Bind(wxEVT_SPIN_DOWN, &CGatedFrDlg::OnSpin, this, id);
}

void CGatedFrDlg::AddLevelSteps(int topLabelId, int rangeLabelId) {
    AddLabel(topLabelId, "Top");
    AddSpin(IDC_GATED_TOP_SPIN, false);
    AddLabel(rangeLabelId, "Range");
    AddSpin(IDC_GATED_RANGE_SPIN, false);
    layout_->AddRow({new wxButton(this, IDC_GATED_FIT, "Fit", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                     new wxButton(this, IDC_GATED_SET, "Set", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT)});
    layout_->AddGap();
    // Fit has no menu item among the shared ones, but takes the same path through RunCommand; Set
    // runs the Setup command of the menu.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(IDC_GATED_FIT); }, IDC_GATED_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_GATED_SETUP); }, IDC_GATED_SET);
}

void CGatedFrDlg::AddSmoothingList() {
    AddLabel(IDC_GATED_SMOOTHING_LABEL, "Smoothing");
    const wxArrayString smoothings = FrSmoothingChoices();
    // The pointer is tested elsewhere, as a window may do without the list. The choices must keep
    // the order of kFrSmoothings, because OnSmoothingChoice uses the selection as an index into
    // it.
    smoothing_ = new wxChoice(this, IDC_GATED_SMOOTHING, wxDefaultPosition, wxDefaultSize, smoothings);
    layout_->AddToColumn(smoothing_);
    layout_->AddGap();
    Bind(wxEVT_CHOICE, &CGatedFrDlg::OnSmoothingChoice, this, IDC_GATED_SMOOTHING);
}

void CGatedFrDlg::AddColumnCheck(wxCheckBox* check) {
    layout_->AddToColumn(check);
    layout_->AddGap();
}

void CGatedFrDlg::AddFrequencySteps(int highLabelId, int lowLabelId, bool atBottom) {
    // The stretching space takes up the free height and pushes the frequency steps to the lower
    // end of the column.
    if (atBottom)
        layout_->Column()->AddStretchSpacer();
    AddLabel(highLabelId, "High Fr");
    AddSpin(IDC_GATED_HIGH_SPIN, true);
    AddLabel(lowLabelId, "Low Fr");
    AddSpin(IDC_GATED_LOW_SPIN, true);
}

void CGatedFrDlg::AddPlotKindRadios() {
    const char* const texts[4] = {"&Mag", "M&+P", "&Ph", "&Gd"};
    for (int i = 0; i < 4; ++i) {
        // The group style on the first button makes the four exclude each other; the ones after it
        // join its group.
        kinds_[i] = new wxRadioButton(this, kRadioIds[i], texts[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        layout_->Bottom()->Add(kinds_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        Bind(wxEVT_RADIOBUTTON, &CGatedFrDlg::OnRadio, this, kRadioIds[i]);
    }
    layout_->Bottom()->AddSpacer(10);
}

void CGatedFrDlg::AddBottomButtons(const std::vector<BottomButton>& buttons) {
    for (const BottomButton& b : buttons)
        layout_->Bottom()->Add(new wxButton(this, b.id, b.text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                               wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // These handlers go by id, whatever the order of the list. A button with an id other than
    // these three gets no handler here.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_GATED_REPEAT); }, IDC_GATED_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_GATED_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_GATED_BW);
}

void CGatedFrDlg::AddThickChecks() {
    // UpdateStateChecks uses both boxes without a test, so a window must call this before it
    // opens.
    thickLine_ = new wxCheckBox(this, IDC_GATED_THICK_LINE, "Thick line");
    thickGrid_ = new wxCheckBox(this, IDC_GATED_THICK_GRID, "Thick grid");
    layout_->Bottom()->AddSpacer(10);
    layout_->Bottom()->Add(thickLine_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    layout_->Bottom()->Add(thickGrid_, 0, wxALIGN_CENTER_VERTICAL);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickLines(e); }, IDC_GATED_THICK_LINE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickGrid(e); }, IDC_GATED_THICK_GRID);
}

void CGatedFrDlg::BindCommands(const std::vector<int>& ids) {
    for (int id : ids) {
        // Each id gets a pair of handlers, one to run the command and one to keep its check mark
        // up to date.
        Bind(wxEVT_MENU, &CGatedFrDlg::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CGatedFrDlg::OnUpdateCommand, this, id);
    }
}

void CGatedFrDlg::BindSmoothingCommands() {
    std::vector<int> ids;
    for (int i = 0; i < kFrSmoothingCount; ++i)
        ids.push_back(FrSmoothingCommand(i));
    BindCommands(ids);
}

// ---------------------------------------------------------------------------------------
// Menus

void CGatedFrDlg::AppendExportItems(wxMenu* menu, int csvCommand) {
    // The submenu belongs to the menu once appended, so it is not deleted separately.
    auto* exports = new wxMenu;
    exports->Append(ID_GATED_EXPORT_TEXT, "&ASCII file");
    exports->Append(csvCommand, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
}

void CGatedFrDlg::AppendDocumentItems(wxMenu* menu, const char* repeatText) {
    menu->AppendSeparator();
    menu->Append(ID_GATED_REPEAT, repeatText);
    menu->Append(ID_GATED_SAVE_PIR, "&Save PIR as..");
}

void CGatedFrDlg::AppendPlotKindItems(wxMenu* menu) {
    // The marks are not set here: OnUpdateCommand sets them from the model's current kind.
    menu->AppendCheckItem(ID_GATED_MAGNITUDE, "&Magnitude");
    menu->AppendCheckItem(ID_GATED_MAGN_PHASE, "M&agn+Phase");
    menu->AppendCheckItem(ID_GATED_PHASE_VIEW, "&Phase");
    menu->AppendCheckItem(ID_GATED_GROUP_DELAY_VIEW, "&Group delay");
}

void CGatedFrDlg::AppendUnitItems(wxMenu* menu) {
    menu->AppendCheckItem(ID_GATED_UNIT_20UPA, "dB re &20 uPa/V");
    menu->AppendCheckItem(ID_GATED_UNIT_283V, "dB re 20 uPa/2.8&3V");
    menu->AppendCheckItem(ID_GATED_UNIT_1PA, "dB re &1 Pa/V");
}

void CGatedFrDlg::AppendStyleItems(wxMenu* menu, const char* colorsText) {
    menu->Append(ID_GATED_SETUP, "&Setup");
    menu->AppendCheckItem(ID_GATED_TIME_BANDWIDTH, "Time-Bandwith &Requirement");
    menu->Append(ID_GATED_COLORS, colorsText);
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
}

// ---------------------------------------------------------------------------------------
// Opening and states

bool CGatedFrDlg::OnInitDialog() {
    // The controls are arranged before the base class starts the dialog and before the view takes
    // its place at the placeholder.
    layout_->Apply();
    CGraphHostDialog::OnInitDialog();
    if (!gatedView_->AttachToDlgItem(graphId_, this)) {
        // The dialog stays usable without its graph.
        ShowMessage("Can't create FrView object...\n");
        return false;
    }
    // SetCaption reads the title held in the model, so a title set by TakeDocument shows only in
    // this order.
    TakeDocument();
    SetCaption();
    if (smoothing_)
        smoothing_->SetSelection(FrSmoothingIndexOf(GetFrViewSettings()->Smoothing));
    UpdateStateChecks();
    // Keys go to the graph from the start, not to the first button.
    gatedView_->SetFocus();
    return false;
}

void CGatedFrDlg::SetCaption() {
    // Adds just the closing bracket; the prefix has to bring the opening one. "Response (" and
    // "box.pir" give "Response (box.pir)".
    SetTitle(captionPrefix_ + wxString::FromUTF8(gatedView_->Gated().DocumentTitle) + ")");
}

void CGatedFrDlg::NameDocument() {
    // The document is not tested here; the callers in SavePir and RepeatMeasurement have done so.
    // The title goes into the model first, because SetCaption reads it from there.
    gatedView_->Gated().DocumentTitle = document_->GetUserReadableName().utf8_string();
    SetCaption();
}

void CGatedFrDlg::Redraw() { gatedView_->Redraw(); }

void CGatedFrDlg::UpdateStateChecks() {
    // The boxes follow the flags, never the other way round, so a change from the menu and one
    // from a box end in the same state. The pens are renewed too, but drawing is left to the
    // caller.
    thickLine_->SetValue(gatedView_->ThickLinesFlag() != 0);
    thickGrid_->SetValue(gatedView_->ThickGridFlag() != 0);
    gatedView_->RefreshPens();
}

void CGatedFrDlg::ShowPlotKind(int kind) {
    // Setting a radio button from code sends no event, so this does not lead back into OnRadio.
    for (int i = 0; i < 4; ++i)
        kinds_[i]->SetValue(kRadioKinds[i] == kind);
    // A kind out of the four shows as the magnitude.
    if (kind < 1 || kind > 4)
        kinds_[0]->SetValue(true);
}

void CGatedFrDlg::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    // Without a plot-kind model these ids fall through to the window's own update.
    if (const PlotKindGraphModel* m = KindModel()) {
        for (int i = 0; i < 4; ++i)
            if (id == kKindCommands[i]) {
                event.Check(m->PlotKind() == kRadioKinds[i]);
                return;
            }
        if (id == ID_GATED_TIME_BANDWIDTH) {
            event.Check(m->TimeBandwidth());
            return;
        }
        // The three unit ids must be consecutive and in the order of FrPressureUnit, since the
        // distance from the first is the unit: the 2.83 V command gives 1. RunSharedCommand relies
        // on the same order.
        if (id >= ID_GATED_UNIT_20UPA && id <= ID_GATED_UNIT_1PA) {
            event.Check(m->PressureUnit() == id - ID_GATED_UNIT_20UPA);
            return;
        }
    }
    if (smoothing_)
        for (int i = 0; i < kFrSmoothingCount; ++i)
            if (id == FrSmoothingCommand(i)) {
                event.Check(ShownSmoothing() == kFrSmoothings[i]);
                return;
            }
    // Whatever is not shared goes to the window itself.
    UpdateOwnCommand(event);
}

// ---------------------------------------------------------------------------------------
// Controls

void CGatedFrDlg::OnSpin(wxSpinEvent& event) {
    // The up arrow of a vertical spin and the right arrow of a horizontal one step by -1.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    GatedFrGraphModel& m = gatedView_->Gated();
    switch (event.GetId()) {
    // The option turns the direction round: with it the up arrow passes -1, without it +1. The
    // other three spins pass the step as it is.
    case IDC_GATED_TOP_SPIN: m.StepGraphTop(GetTopMagnSpinMoveGraph() ? delta : -delta); break;
    case IDC_GATED_RANGE_SPIN: m.StepGraphRange(delta); break;
    case IDC_GATED_HIGH_SPIN: m.StepHighFrequency(delta); break;
    case IDC_GATED_LOW_SPIN: m.StepLowFrequency(delta); break;
    default: break;
    }
    // Back to the rest position after each step, so that the control never reaches an end of its
    // range however often it is clicked.
    if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinButton))
        spin->SetValue(0);
    Redraw();
}

void CGatedFrDlg::OnSmoothingChoice(wxCommandEvent&) {
    const int index = smoothing_->GetSelection();
    // With nothing selected the index is -1, and the smoothing stays as it is.
    if (index >= 0 && index < kFrSmoothingCount)
        SetSmoothing(kFrSmoothings[index]);
}

void CGatedFrDlg::OnRadio(wxCommandEvent& event) {
    for (int i = 0; i < 4; ++i)
        if (event.GetId() == kRadioIds[i])
            SetPlotKind(kRadioKinds[i]);
}

void CGatedFrDlg::SetPlotKind(int kind) {
    // Radios and menu items both come through here, so ShowPlotKind keeps the buttons in step when
    // the kind was chosen from the menu.
    if (PlotKindGraphModel* m = KindModel())
        m->SetPlotKind(kind);
    ShowPlotKind(kind);
    Redraw();
}

void CGatedFrDlg::OnThickLines(wxCommandEvent&) {
    // A reference to the view's flag, so the toggle changes the flag itself. The pens must be
    // renewed by UpdateStateChecks before the redraw, or the old width would be drawn.
    int& flag = gatedView_->ThickLinesFlag();
    flag = flag ? 0 : 1;
    UpdateStateChecks();
    Redraw();
}

void CGatedFrDlg::OnThickGrid(wxCommandEvent&) {
    int& flag = gatedView_->ThickGridFlag();
    flag = flag ? 0 : 1;
    UpdateStateChecks();
    Redraw();
}

void CGatedFrDlg::OnBwBackground(wxCommandEvent&) {
    // This graph only: the stored "IsBWBkgColor" stays.
    if (gatedView_->IsBw())
        gatedView_->UseNormalColors();
    else
        gatedView_->UseBwColors();
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Commands

void CGatedFrDlg::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

bool CGatedFrDlg::RunSharedCommand(int id) {
    // True means the command is dealt with, false that the id is not a shared one. Without a
    // plot-kind model its commands, Fit included, count as not shared.
    if (PlotKindGraphModel* m = KindModel()) {
        for (int i = 0; i < 4; ++i)
            if (id == kKindCommands[i]) {
                SetPlotKind(kRadioKinds[i]);
                return true;
            }
        switch (id) {
        // The unit, requirement and fit cases change the model only; unlike SetPlotKind they do
        // not call Redraw here.
        case ID_GATED_TIME_BANDWIDTH: m->SetTimeBandwidth(!m->TimeBandwidth()); return true;
        case ID_GATED_UNIT_20UPA:
        case ID_GATED_UNIT_283V:
        case ID_GATED_UNIT_1PA: m->SetPressureUnit(id - ID_GATED_UNIT_20UPA); return true;
        case IDC_GATED_FIT: m->FitCurrent(); return true;
        default: break;
        }
    }
    switch (id) {
    // These need no plot-kind model and so stand outside the block above.
    case ID_GATED_REPEAT: RepeatMeasurement(); return true;
    case ID_GATED_SAVE_PIR: SavePir(); return true;
    default: break;
    }
    for (int i = 0; i < kFrSmoothingCount; ++i)
        if (id == FrSmoothingCommand(i)) {
            SetSmoothing(kFrSmoothings[i]);
            return true;
        }
    return false;
}

std::string CGatedFrDlg::ChooseFile(const wxString& message, const wxString& name, const wxString& filter, bool save) {
    // A ready answer takes the place of the dialog, even an empty one. An empty path stands for
    // cancelled, and the callers must test for it.
    if (std::optional<std::string> answer = AnsweredPath(message, name, filter, save))
        return *answer;
    // The default extension comes from the first entry of the filter; opening instead insists on
    // an existing file.
    if (save)
        return AskSaveFilePath(this, message, name, FirstFilterExtension(filter.utf8_string()), filter);
    wxFileDialog dialog(this, message, "", name, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

void CGatedFrDlg::ChooseColors() {
    CColorDlg dialog(gatedView_->IsBw(), this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The colour set in use is applied again, so the view takes over the values just edited and
    // stays in its current mode.
    if (gatedView_->IsBw())
        gatedView_->UseBwColors();
    else
        gatedView_->UseNormalColors();
}

void CGatedFrDlg::SavePir() {
    if (!document_)
        return;
    const std::string path = ChooseFile("Save As", "untitled.pir", "Pir Files (*.Pir)|*.pir", true);
    // The name is refreshed only after a successful save, because the document then bears the new
    // path; a cancelled or failed one leaves the caption alone.
    if (!path.empty() && SaveDocumentAs(*document_, path))
        NameDocument();
}

bool CGatedFrDlg::Regate(bool dual) {
    // The gated result passes through this shared buffer, so SetResponse must read it before
    // anything else writes there.
    float* work = GetGeneratorWorkBuffer();
    PlotKindGraphModel* model = KindModel();
    if (!document_ || !host_ || !work || !model)
        return false;
    // A reference, not a copy: the gating gets the same object, and the lengths are read from it
    // only after the gate has run.
    PirAnalysisSettings& settings = *GetPirAnalysisSettings();
    const GateSource source = HostGateSource(*document_, *host_);
    // When the gating reports failure the model is not touched and keeps its previous response.
    if (!(dual ? GateDual(source, settings, work) : GateSingle(source, settings, kLongGateQuestionWindow, work)))
        return false;
    // The FFT length must match the kind of gate just cut, as it tells the model how many values
    // to take from the buffer.
    return model->SetResponse(document_->Header, work, dual ? settings.DualGateFftLength : settings.FftLength,
                              settings.GateLength);
}

void CGatedFrDlg::RepeatMeasurement() {
    if (!host_ || !document_)
        return;
    const RepeatOutcome outcome = RepeatPirMeasurement(this, host_);
    // Only a cancelled sheet stops here; an OK without a new record still regates the existing
    // one.
    if (outcome == RepeatOutcome::Cancelled)
        return;
    // A new record may change the document's name, so the title is taken over before the gate is
    // cut again.
    if (outcome == RepeatOutcome::NewRecord)
        NameDocument();
    Regate(RegatesDual());
}
