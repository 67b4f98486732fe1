// fr/FrDlg.cpp — the smoothed frequency-response window: its controls, menus and commands.
#include "fr/FrDlg.h"

#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/FrDialogControls.h"
#include "fr/FrExport.h"
#include "fr/FrOvrMngDlg.h"
#include "fr/FrPar.h"
#include "fr/FrWindowDocument.h"
#include "fr/ImpedanceFiles.h"
#include "fr/SfoFile.h"
#include "fr/TargetCurveData.h"
#include "fr/TargetDialogs.h"
#include "ir/ResponseGating.h"
#include "ir/ResponseHost.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

namespace {

// Buttons that pop up the window's menus, and labels: ids no command names.
constexpr int kFirstMenuButton = 30301;

}  // namespace

FrWindowDialogs& GetFrWindowDialogs() {
    static FrWindowDialogs dialogs;
    return dialogs;
}

CFrDlg::CFrDlg(wxWindow* parent, IResponseHost* host)
    : CGraphHostDialog(parent, IDD_FR, "Smoothed Frequency Response", wxDefaultPosition, wxSize(900, 560)),
      host_(host), document_(host ? host->ResponseDocument() : nullptr) {
    const wxSize client = GetClientSize();
    const int column = client.x - 140;
    const int bottomRow = client.y - 34;
    new wxWindow(this, IDC_FR_GRAPH, wxPoint(5, 5), wxSize(column - 15, bottomRow - 10));
    AddControl(IDC_FR_GRAPH, kAnchorStretchX | kAnchorStretchY);
    view_ = new CFrView(this, wxID_ANY, GetFrViewSettings());
    SetGraph(view_);

    // Menu buttons, three then two.
    const std::pair<const char*, std::function<wxMenu*()>> menus[] = {
        {"&File", [this] { return CreateFileMenu(); }},     {"&Edit", [this] { return CreateEditMenu(); }},
        {"&Overlay", [this] { return CreateOverlayMenu(); }}, {"&View", [this] { return CreateViewMenu(); }},
        {"&Smooth", [this] { return CreateSmoothingMenu(); }},
    };
    for (int i = 0; i < 5; ++i) {
        const int id = kFirstMenuButton + i;
        new wxButton(this, id, menus[i].first, wxPoint(column + 45 * (i % 3), 5 + 30 * (i / 3)), wxSize(44, 26));
        AddControl(id, kAnchorMoveRight);
        Bind(
            wxEVT_BUTTON,
            [this, make = menus[i].second](wxCommandEvent&) {
                std::unique_ptr<wxMenu> menu(make());
                UpdateMenuCommandUI(this, menu.get());
                TrackContextMenu(menu.get(), this);
            },
            id);
    }

    int y = 75;
    auto label = [&](int id, const char* text) {
        new wxStaticText(this, id, text, wxPoint(column, y));
        AddControl(id, kAnchorMoveRight);
        y += 18;
    };
    auto spin = [&](int id, bool horizontal) {
        auto* s = new wxSpinButton(this, id, wxPoint(column, y), wxDefaultSize, horizontal ? wxSP_HORIZONTAL : wxSP_VERTICAL);
        s->SetRange(-1000, 1000);
        AddControl(id, kAnchorMoveRight);
        y += s->GetSize().y + 8;
        Bind(wxEVT_SPIN_UP, &CFrDlg::OnSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CFrDlg::OnSpin, this, id);
    };
    label(IDC_FR_TOP_LABEL, "Top");
    spin(IDC_FR_TOP_SPIN, false);
    label(IDC_FR_RANGE_LABEL, "Range");
    spin(IDC_FR_RANGE_SPIN, false);
    new wxButton(this, IDC_FR_FIT, "Fit", wxPoint(column, y), wxSize(60, -1));
    new wxButton(this, IDC_FR_SET, "Set", wxPoint(column + 64, y), wxSize(60, -1));
    AddControl(IDC_FR_FIT, kAnchorMoveRight);
    AddControl(IDC_FR_SET, kAnchorMoveRight);
    y += 40;
    label(IDC_FR_SMOOTHING_LABEL, "Smoothing");
    const wxArrayString smoothings = FrSmoothingChoices();
    smoothing_ = new wxChoice(this, IDC_FR_SMOOTHING, wxPoint(column, y), wxSize(124, -1), smoothings);
    AddControl(IDC_FR_SMOOTHING, kAnchorMoveRight);
    y += smoothing_->GetSize().y + 12;
    label(IDC_FR_HIGH_LABEL, "High Fr");
    spin(IDC_FR_HIGH_SPIN, true);
    label(IDC_FR_LOW_LABEL, "Low Fr");
    spin(IDC_FR_LOW_SPIN, true);

    // The bottom row.
    int x = 5;
    const struct { int id; const char* text; } radios[4] = {
        {IDC_FR_MAG, "&Mag"}, {IDC_FR_MAG_PHASE, "M&+P"}, {IDC_FR_PHASE, "&Ph"}, {IDC_FR_GROUP_DELAY, "&Gd"}};
    for (int i = 0; i < 4; ++i) {
        kinds_[i] = new wxRadioButton(this, radios[i].id, radios[i].text, wxPoint(x, bottomRow + 4), wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        x += kinds_[i]->GetSize().x + 8;
        AddControl(radios[i].id, kAnchorMoveDown);
        Bind(wxEVT_RADIOBUTTON, &CFrDlg::OnRadio, this, radios[i].id);
    }
    x += 10;
    const struct { int id; const char* text; } buttons[4] = {
        {IDC_FR_RECORD, "&Record"}, {IDC_FR_COPY, "&Copy"}, {IDC_FR_OVERLAY, "Overla&y"}, {IDC_FR_BW, "&B/W"}};
    for (const auto& b : buttons) {
        auto* button = new wxButton(this, b.id, b.text, wxPoint(x, bottomRow), wxSize(70, 28));
        x += button->GetSize().x + 6;
        AddControl(b.id, kAnchorMoveDown);
    }
    thickLine_ = new wxCheckBox(this, IDC_FR_THICK_LINE, "Thick line", wxPoint(x + 10, bottomRow + 4));
    x += 10 + thickLine_->GetSize().x + 8;
    thickGrid_ = new wxCheckBox(this, IDC_FR_THICK_GRID, "Thick grid", wxPoint(x, bottomRow + 4));
    AddControl(IDC_FR_THICK_LINE, kAnchorMoveDown);
    AddControl(IDC_FR_THICK_GRID, kAnchorMoveDown);

    Bind(wxEVT_CHOICE, &CFrDlg::OnSmoothingChoice, this, IDC_FR_SMOOTHING);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(IDC_FR_FIT); }, IDC_FR_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_FR_SETUP); }, IDC_FR_SET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_FR_REPEAT); }, IDC_FR_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCopy(e); }, IDC_FR_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_FR_MANAGE_OVERLAYS); }, IDC_FR_OVERLAY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBwBackground(e); }, IDC_FR_BW);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickLines(e); }, IDC_FR_THICK_LINE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnThickGrid(e); }, IDC_FR_THICK_GRID);
    const int commands[] = {ID_FR_EXPORT_TEXT, ID_FR_EXPORT_CSV, ID_FR_REPEAT, ID_FR_SAVE_PIR, ID_FR_SET_OVERLAY,
                            ID_FR_OVERLAY_BELOW, ID_FR_OVERLAY_ABOVE, ID_FR_LOAD_OVERLAYS, ID_FR_SAVE_OVERLAYS,
                            ID_FR_EXPORT_OVERLAYS, ID_FR_MANAGE_OVERLAYS, ID_FR_DELETE_LAST_OVERLAY,
                            ID_FR_DELETE_ALL_OVERLAYS, ID_FR_GENERATE_TARGET, ID_FR_LOAD_TARGET, ID_FR_DELETE_TARGET,
                            ID_FR_LOAD_IMPEDANCE, ID_FR_DELETE_IMPEDANCE, ID_FR_COLORS, ID_FR_CUT_BELOW,
                            ID_FR_CUT_ABOVE, ID_FR_SCALE_LEVEL, ID_FR_BOX_DIFFRACTION, ID_FR_SUBTRACT_OVERLAY,
                            ID_FR_SUBTRACT_FROM_OVERLAY, ID_FR_POWER_AVERAGE, ID_FR_MERGE_BELOW, ID_FR_MERGE_ABOVE,
                            ID_FR_PHASE_DELAY, ID_FR_MAGNITUDE, ID_FR_MAGN_PHASE, ID_FR_PHASE_VIEW,
                            ID_FR_GROUP_DELAY_VIEW, ID_FR_UNWRAP, ID_FR_MINIMUM_PHASE, ID_FR_EXCESS_PHASE,
                            ID_FR_EXCESS_GROUP_DELAY, ID_FR_PHASE_INTERCEPT, ID_FR_UNIT_20UPA, ID_FR_UNIT_283V,
                            ID_FR_UNIT_1PA, ID_FR_SETUP, ID_FR_TIME_BANDWIDTH};
    for (int id : commands) {
        Bind(wxEVT_MENU, &CFrDlg::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CFrDlg::OnUpdateCommand, this, id);
    }
    for (int i = 0; i < 7; ++i) {
        Bind(wxEVT_MENU, &CFrDlg::OnCommand, this, FrSmoothingCommand(i));
        Bind(wxEVT_UPDATE_UI, &CFrDlg::OnUpdateCommand, this, FrSmoothingCommand(i));
    }
}

bool CFrDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    if (!view_->AttachToDlgItem(IDC_FR_GRAPH, this)) {
        ShowMessage("Can't create FrView object...\n");
        return false;
    }
    FrViewSettings& s = *GetFrViewSettings();
    UpdatePlotKindChecks(s.PlotKind);
    view_->RefreshPens();
    if (document_) {
        if (float* spectrum = GetGeneratorWorkBuffer())
            Fr().InitResponse(document_->Header, spectrum, *GetPirAnalysisSettings());
        Fr().DocumentTitle = document_->GetUserReadableName().utf8_string();
    }
    SetCaption();
    smoothing_->SetSelection(FrSmoothingIndexOf(s.Smoothing));
    UpdateThickChecks();
    view_->SetFocus();
    return false;
}

void CFrDlg::SetCaption() {
    SetTitle("Smoothed frequency response (" + wxString::FromUTF8(Fr().DocumentTitle) + ")");
}

void CFrDlg::Redraw() { view_->Redraw(); }

// ---------------------------------------------------------------------------------------
// Checks

void CFrDlg::UpdatePlotKindChecks(int kind) {
    FrViewSettings& s = *GetFrViewSettings();
    FrResponse& r = Fr().Response();
    r.ExcessGroupDelay = FrExcessGroupDelaySetting(s) != 0;
    r.Unwrap = FrUnwrapSetting(s) != 0;
    r.PhaseKind = std::clamp(FrPhaseKindSetting(s), 0, 3);
    const int radio = kind == kFrMagnitude ? 0 : kind == kFrMagnitudePhase ? 1 : kind == kFrPhase ? 2 : 3;
    for (int i = 0; i < 4; ++i)
        kinds_[i]->SetValue(i == radio);
}

void CFrDlg::UpdateThickChecks() {
    const FrViewSettings& s = *GetFrViewSettings();
    thickLine_->SetValue(s.ThickLines != 0);
    thickGrid_->SetValue(s.ThickGrid != 0);
    view_->RefreshPens();
}

void CFrDlg::OnUpdateCommand(wxUpdateUIEvent& event) {
    const FrGraphModel& m = Fr();
    const FrResponse& r = m.Response();
    const int id = event.GetId();
    switch (id) {
    case ID_FR_MAGNITUDE: event.Check(m.PlotKind() == kFrMagnitude); break;
    case ID_FR_MAGN_PHASE: event.Check(m.PlotKind() == kFrMagnitudePhase); break;
    case ID_FR_PHASE_VIEW: event.Check(m.PlotKind() == kFrPhase); break;
    case ID_FR_GROUP_DELAY_VIEW: event.Check(m.PlotKind() == kFrGroupDelay); break;
    case ID_FR_UNWRAP: event.Check(r.Unwrap); break;
    case ID_FR_MINIMUM_PHASE: event.Check(r.PhaseKind == kFrMinimumPhase); break;
    case ID_FR_EXCESS_PHASE: event.Check(r.PhaseKind == kFrExcessPhase); break;
    case ID_FR_PHASE_INTERCEPT: event.Check(r.PhaseKind == kFrPhaseIntercept); break;
    case ID_FR_EXCESS_GROUP_DELAY: event.Check(r.ExcessGroupDelay); break;
    case ID_FR_UNIT_20UPA: event.Check(r.PressureUnit == kFrDbRe20uPaPerV); break;
    case ID_FR_UNIT_283V: event.Check(r.PressureUnit == kFrDbRe20uPaPer283V); break;
    case ID_FR_UNIT_1PA: event.Check(r.PressureUnit == kFrDbRe1PaPerV); break;
    case ID_FR_TIME_BANDWIDTH: event.Check(m.TimeBandwidth()); break;
    default:
        for (int i = 0; i < 7; ++i)
            if (id == FrSmoothingCommand(i))
                event.Check(r.Smoothing == kFrSmoothings[i]);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Menus

wxMenu* CFrDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    auto* exports = new wxMenu;
    exports->Append(ID_FR_EXPORT_TEXT, "&ASCII file");
    exports->Append(ID_FR_EXPORT_CSV, "&CSV file");
    menu->AppendSubMenu(exports, "&Export...");
    menu->AppendSeparator();
    menu->Append(ID_FR_REPEAT, "&Repeat PIR measurment");
    menu->Append(ID_FR_SAVE_PIR, "&Save PIR as..");
    menu->AppendSeparator();
    menu->Append(ID_FR_LOAD_TARGET, "Load &target response");
    menu->Append(ID_FR_LOAD_IMPEDANCE, "Load &impedance overlay");
    return menu;
}

wxMenu* CFrDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_FR_COPY, "&Copy\tCtrl+C");
    menu->AppendSeparator();
    menu->Append(ID_FR_CUT_BELOW, "Cut &below cursor");
    menu->Append(ID_FR_CUT_ABOVE, "Cut &above cursor");
    menu->Append(ID_FR_SCALE_LEVEL, "&Scale level");
    menu->Append(ID_FR_BOX_DIFFRACTION, "&LF box  diffraction");
    menu->AppendSeparator();
    menu->Append(ID_FR_SUBTRACT_OVERLAY, "Subtract overla&y ");
    menu->Append(ID_FR_SUBTRACT_FROM_OVERLAY, "Subtract from o&verlay");
    menu->Append(ID_FR_POWER_AVERAGE, "&Power average with overlays");
    menu->Append(ID_FR_MERGE_BELOW, "&Merge overlay below cursor");
    menu->Append(ID_FR_MERGE_ABOVE, "Mer&ge overlay above cursor");
    menu->AppendSeparator();
    menu->Append(ID_FR_PHASE_DELAY, "&Delay for phase estimation");
    return menu;
}

wxMenu* CFrDlg::CreateOverlayMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_FR_SET_OVERLAY, "Set as overl&ay\tCtrl+A");
    menu->Append(ID_FR_OVERLAY_BELOW, "Set as overlay &Below cursor");
    menu->Append(ID_FR_OVERLAY_ABOVE, "Set as overlay Abo&ve cursor");
    menu->AppendSeparator();
    menu->Append(ID_FR_LOAD_OVERLAYS, "&Load  overlays");
    menu->Append(ID_FR_SAVE_OVERLAYS, "&Save overlays");
    menu->Append(ID_FR_EXPORT_OVERLAYS, "E&xport overlays to ASCII files");
    menu->Append(ID_FR_MANAGE_OVERLAYS, "&Manage overlays\tCtrl+M");
    menu->Append(ID_FR_DELETE_LAST_OVERLAY, "Delete last &overlay");
    menu->Append(ID_FR_DELETE_ALL_OVERLAYS, "&Delete all overlays");
    menu->AppendSeparator();
    menu->Append(ID_FR_GENERATE_TARGET, "&Generate target response");
    menu->Append(ID_FR_DELETE_TARGET, "Delete targ&et response");
    menu->Append(ID_FR_DELETE_IMPEDANCE, "Delete impeda&nce overlays");
    return menu;
}

wxMenu* CFrDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    menu->AppendCheckItem(ID_FR_MAGNITUDE, "&Magnitude");
    menu->AppendCheckItem(ID_FR_MAGN_PHASE, "M&agn+Phase");
    menu->AppendCheckItem(ID_FR_PHASE_VIEW, "&Phase");
    menu->AppendCheckItem(ID_FR_GROUP_DELAY_VIEW, "&Group delay");
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_FR_UNWRAP, "&Unwrap Phase");
    menu->AppendCheckItem(ID_FR_MINIMUM_PHASE, "M&inimum phase");
    menu->AppendCheckItem(ID_FR_EXCESS_PHASE, "&Excess phase");
    menu->AppendCheckItem(ID_FR_EXCESS_GROUP_DELAY, "E&xcess group delay");
    menu->AppendCheckItem(ID_FR_PHASE_INTERCEPT, "Phase intercept &distortion");
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_FR_UNIT_20UPA, "dB re &20 uPa/V");
    menu->AppendCheckItem(ID_FR_UNIT_283V, "dB re 20 uPa/2.8&3V");
    menu->AppendCheckItem(ID_FR_UNIT_1PA, "dB re &1 Pa/V");
    menu->AppendSeparator();
    menu->Append(ID_FR_SETUP, "&Setup");
    menu->AppendCheckItem(ID_FR_TIME_BANDWIDTH, "Time-Bandwith &Requirement");
    menu->Append(ID_FR_COLORS, "C&olors and grid style ");
    menu->Append(ID_FR_BW, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(ID_FR_THICK_LINES, "Thick &Lines");
    menu->AppendCheckItem(ID_FR_THICK_GRID, "Thick &Grid");
    return menu;
}

wxMenu* CFrDlg::CreateSmoothingMenu() {
    auto* menu = new wxMenu;
    AppendFrSmoothingItems(menu);
    return menu;
}

// ---------------------------------------------------------------------------------------
// Controls

void CFrDlg::OnSpin(wxSpinEvent& event) {
    // The up arrow of a vertical spin and the right arrow of a horizontal one step by -1.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    FrGraphModel& m = Fr();
    switch (event.GetId()) {
    case IDC_FR_TOP_SPIN: m.StepGraphTop(GetTopMagnSpinMoveGraph() ? delta : -delta); break;
    case IDC_FR_RANGE_SPIN: m.StepGraphRange(delta); break;
    case IDC_FR_HIGH_SPIN: m.StepHighFrequency(delta); break;
    case IDC_FR_LOW_SPIN: m.StepLowFrequency(delta); break;
    default: break;
    }
    if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinButton))
        spin->SetValue(0);
    Redraw();
}

void CFrDlg::OnSmoothingChoice(wxCommandEvent&) {
    const int index = smoothing_->GetSelection();
    if (index >= 0 && index < 7)
        SetSmoothing(kFrSmoothings[index]);
}

void CFrDlg::OnRadio(wxCommandEvent& event) {
    switch (event.GetId()) {
    case IDC_FR_MAG: SetPlotKind(kFrMagnitude); break;
    case IDC_FR_MAG_PHASE: SetPlotKind(kFrMagnitudePhase); break;
    case IDC_FR_PHASE: SetPlotKind(kFrPhase); break;
    default: SetPlotKind(kFrGroupDelay); break;
    }
}

void CFrDlg::SetPlotKind(int kind) {
    Fr().SetPlotKind(kind);
    UpdatePlotKindChecks(kind);
    Redraw();
}

void CFrDlg::SetSmoothing(int b) {
    if (Fr().SetSmoothing(b))
        smoothing_->SetSelection(FrSmoothingIndexOf(b));
    else
        smoothing_->SetSelection(FrSmoothingIndexOf(Fr().Response().Smoothing));
    Redraw();
}

void CFrDlg::OnThickLines(wxCommandEvent&) {
    FrViewSettings& s = *GetFrViewSettings();
    s.ThickLines = s.ThickLines ? 0 : 1;
    UpdateThickChecks();
    Redraw();
}

void CFrDlg::OnThickGrid(wxCommandEvent&) {
    FrViewSettings& s = *GetFrViewSettings();
    s.ThickGrid = s.ThickGrid ? 0 : 1;
    UpdateThickChecks();
    Redraw();
}

void CFrDlg::OnBwBackground(wxCommandEvent&) {
    if (view_->IsBw())
        view_->UseNormalColors();
    else
        view_->UseBwColors();
    Redraw();
}

void CFrDlg::OnCopy(wxCommandEvent&) {
    CUserInpStr dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        view_->CopyImage(dialog.Request());
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Commands

std::string CFrDlg::ChoosePath(const wxString& message, const wxString& name, const wxString& filter, bool save) {
    if (AskPath)
        return AskPath(message, name, filter, save);
    wxFileDialog dialog(this, message, "", name, filter,
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

void CFrDlg::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

void CFrDlg::RunCommand(int id) {
    FrGraphModel& m = Fr();
    switch (id) {
    case ID_FR_EXPORT_TEXT:
        if (m.PlotKind() == kFrMagnitudePhase && AskYesNo("Press OK if you want export in plain .FRD format!")) {
            const std::string path = ChoosePath("Save As", "magph.frd", "Plain .FRD Files (*.frd)|*.frd", true);
            if (!path.empty())
                WriteFrExport(path, FrFrdExportLines(m), false);
        } else {
            const std::string path = ChoosePath("Save As", "stf.txt", "Txt Files (*.txt)|*.txt", true);
            if (!path.empty())
                WriteFrExport(path, FrTextExportLines(m), false);
        }
        break;
    case ID_FR_EXPORT_CSV: {
        const std::string path = ChoosePath("Save As", "frs.csv", "CSV Excel Files (*.csv)|*.csv", true);
        if (!path.empty())
            WriteFrExport(path, FrCsvExportLines(m), true);
        break;
    }
    case ID_FR_REPEAT: RepeatMeasurement(); break;
    case ID_FR_SAVE_PIR: SavePir(); break;
    case ID_FR_SET_OVERLAY: m.AddOverlayWhole(); break;
    case ID_FR_OVERLAY_BELOW: m.AddOverlayToCursor(); break;
    case ID_FR_OVERLAY_ABOVE: m.AddOverlayFromCursor(); break;
    case ID_FR_LOAD_OVERLAYS: {
        const std::string path = ChoosePath("Open", "*.sfo", "Smoothed FR overlay files(*.sfo)|*.sfo", false);
        if (!path.empty())
            LoadFrOverlays(path, m.PlotKind());
        break;
    }
    case ID_FR_SAVE_OVERLAYS: {
        if (m.GetOverlayCount() == 0) {
            ShowMessage("Overlays not defined!");
            break;
        }
        const char* name = m.PlotKind() == kFrPhase ? "ph-overlays.sfo"
                           : m.PlotKind() == kFrGroupDelay ? "gd-overlays.sfo"
                                                           : "mag-overlays.sfo";
        const std::string path = ChoosePath("Save As", name, "Smoothed FR overlay files(*.sfo)|*.sfo", true);
        if (!path.empty())
            SaveFrOverlays(path, m.PlotKind());
        break;
    }
    case ID_FR_EXPORT_OVERLAYS: ExportOverlaysToText(); break;
    case ID_FR_MANAGE_OVERLAYS: {
        CFrOvrMngDlg dialog(this, view_);
        dialog.ShowModal();
        break;
    }
    case ID_FR_DELETE_LAST_OVERLAY: m.DeleteLastOverlay(); break;
    case ID_FR_DELETE_ALL_OVERLAYS: m.DeleteAllOverlays(); break;
    case ID_FR_GENERATE_TARGET: GenerateTargetResponse(); break;
    case ID_FR_LOAD_TARGET: LoadTargetResponse(); break;
    case ID_FR_DELETE_TARGET: m.DeleteAllTargets(); break;
    case ID_FR_LOAD_IMPEDANCE: LoadImpedanceOverlay(); break;
    case ID_FR_DELETE_IMPEDANCE: DeleteImpedanceOverlays(); break;
    case ID_FR_COLORS: {
        CColorDlg dialog(view_->IsBw(), this);
        if (dialog.ShowModal() == wxID_OK) {
            if (view_->IsBw())
                view_->UseBwColors();
            else
                view_->UseNormalColors();
        }
        break;
    }
    case ID_FR_CUT_BELOW: m.CutBelowCursor(); break;
    case ID_FR_CUT_ABOVE: m.CutAboveCursor(); break;
    case ID_FR_SCALE_LEVEL: {
        FrMScaleDlg dialog(this, view_);
        dialog.ShowModal();
        break;
    }
    case ID_FR_BOX_DIFFRACTION: {
        float width = 0;
        int form = 0;
        const FrWindowDialogs& dialogs = GetFrWindowDialogs();
        if (dialogs.BoxDiffraction && dialogs.BoxDiffraction(this, &width, &form))
            m.ApplyBoxDiffraction(width, form);
        break;
    }
    case ID_FR_SUBTRACT_OVERLAY: m.SubtractOverlay(); break;
    case ID_FR_SUBTRACT_FROM_OVERLAY: m.SubtractFromOverlay(); break;
    case ID_FR_POWER_AVERAGE: m.PowerAverageOverlays(); break;
    case ID_FR_MERGE_BELOW: m.MergeOverlayBelow(); break;
    case ID_FR_MERGE_ABOVE: m.MergeOverlayAbove(); break;
    case ID_FR_PHASE_DELAY: {
        const FrWindowDialogs& dialogs = GetFrWindowDialogs();
        if (dialogs.PhaseDelay && dialogs.PhaseDelay(this, view_))
            view_->Refresh(false);  // the drawing recomputes: the stored delay changed
        break;
    }
    case ID_FR_MAGNITUDE: SetPlotKind(kFrMagnitude); break;
    case ID_FR_MAGN_PHASE: SetPlotKind(kFrMagnitudePhase); break;
    case ID_FR_PHASE_VIEW: SetPlotKind(kFrPhase); break;
    case ID_FR_GROUP_DELAY_VIEW: SetPlotKind(kFrGroupDelay); break;
    case ID_FR_UNWRAP: m.SetUnwrap(!m.Response().Unwrap); break;
    case ID_FR_MINIMUM_PHASE: m.TogglePhaseKind(kFrMinimumPhase); break;
    case ID_FR_EXCESS_PHASE: m.TogglePhaseKind(kFrExcessPhase); break;
    case ID_FR_PHASE_INTERCEPT: m.TogglePhaseKind(kFrPhaseIntercept); break;
    case ID_FR_EXCESS_GROUP_DELAY: m.SetExcessGroupDelay(!m.Response().ExcessGroupDelay); break;
    case ID_FR_UNIT_20UPA: m.SetPressureUnit(kFrDbRe20uPaPerV); break;
    case ID_FR_UNIT_283V: m.SetPressureUnit(kFrDbRe20uPaPer283V); break;
    case ID_FR_UNIT_1PA: m.SetPressureUnit(kFrDbRe1PaPerV); break;
    case ID_FR_SETUP: {
        CFrPar dialog(this, view_, [this] {
            UpdateThickChecks();
            Redraw();
        });
        dialog.ShowModal();
        UpdateThickChecks();
        break;
    }
    case ID_FR_TIME_BANDWIDTH: m.SetTimeBandwidth(!m.TimeBandwidth()); break;
    case IDC_FR_FIT: m.FitCurrent(); break;
    default:
        for (int i = 0; i < 7; ++i)
            if (id == FrSmoothingCommand(i))
                SetSmoothing(kFrSmoothings[i]);
        break;
    }
    Redraw();
}

void CFrDlg::ExportOverlaysToText() {
    std::string folder;
    if (AskFolder) {
        folder = AskFolder();
    } else {
        wxDirDialog dialog(this, "Export visible overlay(s) as ASCII file(s) in folder:\n(file name will contain overlay "
                                 "name and prefix OvrN-)");
        if (dialog.ShowModal() == wxID_OK)
            folder = dialog.GetPath().utf8_string();
    }
    if (folder.empty()) {
        ShowMessage("Export works only if destination folder is selected!");
        return;
    }
    ExportOverlaysText(Fr(), folder);
}

void CFrDlg::LoadImpedanceOverlay() {
    const std::string path = ChoosePath("Open", "", "Impedance files (*.zcv;*.zma)|*.zcv;*.zma", false);
    if (path.empty())
        return;
    std::vector<float> freq, magnitude;
    bool read = false;
    switch (ImpedanceFileTypeOf(path)) {
    case ImpedanceFileType::Zcv: read = ReadZcvImpedance(path, &freq, &magnitude); break;
    case ImpedanceFileType::Zma: read = ReadZmaImpedance(path, &freq, &magnitude); break;
    case ImpedanceFileType::Other: ShowMessage("Wrong impedance file type!"); break;
    }
    if (read)
        Fr().AddImpedanceOverlay(freq, magnitude);
}

void CFrDlg::LoadTargetResponse() {
    const std::string path = ChoosePath("Open", "", "Target FR files (*.txt;*.frd)|*.txt;*.frd", false);
    if (path.empty())
        return;
    CTargetCurveData target;
    target.ReferenceLevel = 80;
    target.LowerCrossover = 3500;
    target.UpperCrossover = 7500;
    target.Q = 0.707f;
    target.FilterKind = 0;
    target.BandType = 0;
    target.PointCount = 20;
    if (target.LoadText(path, true))
        Fr().AddUserTargetResponse(target.Freq, target.Magnitude, target.Phase);
}

void CFrDlg::GenerateTargetResponse() {
    CFiltRespDlg dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CTargetCurveData target;
    target.TakeSettings(*GetFilterResponseSettings());
    target.PointCount = 20;
    const FrResponse& r = Fr().Response();
    target.GenerateFilterResponseAt(r.Freq(), r.Count());
    Fr().AddTargetResponse(target.Magnitude, target.Phase);
}

void CFrDlg::SavePir() {
    if (!document_)
        return;
    const std::string path = ChoosePath("Save As", "untitled.pir", "Pir Files (*.Pir)|*.pir", true);
    if (path.empty())
        return;
    if (SaveDocumentAs(*document_, path)) {
        Fr().DocumentTitle = document_->GetUserReadableName().utf8_string();
        SetCaption();
    }
}

bool CFrDlg::RegateSingle() {
    float* work = GetGeneratorWorkBuffer();
    if (!document_ || !host_ || !work)
        return false;
    PirAnalysisSettings& settings = *GetPirAnalysisSettings();
    if (!GateSingle(HostGateSource(*document_, *host_), settings, kLongGateQuestionWindow, work))
        return false;
    return Fr().SetResponse(document_->Header, work, settings.FftLength, settings.GateLength);
}

bool CFrDlg::RegateDual() {
    float* work = GetGeneratorWorkBuffer();
    if (!document_ || !host_ || !work)
        return false;
    PirAnalysisSettings& settings = *GetPirAnalysisSettings();
    if (!GateDual(HostGateSource(*document_, *host_), settings, work))
        return false;
    return Fr().SetResponse(document_->Header, work, settings.DualGateFftLength, settings.GateLength);
}

void CFrDlg::RepeatMeasurement() {
    if (!host_ || !document_)
        return;
    const RepeatOutcome outcome = RepeatPirMeasurement(this, host_);
    if (outcome == RepeatOutcome::Cancelled)
        return;
    if (outcome == RepeatOutcome::NewRecord) {
        Fr().DocumentTitle = document_->GetUserReadableName().utf8_string();
        SetCaption();
    }
    // A page without a new record regates the document as it is.
    if (GetPirAnalysisSettings()->DualGate)
        RegateDual();
    else
        RegateSingle();
}

void RunSmoothedFrWindow(wxWindow* parent, IResponseHost* host) {
    CFrDlg dialog(parent, host);
    dialog.ShowModal();
}
