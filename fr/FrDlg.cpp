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
#include "ir/ResponseHost.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/menu.h>

#include <algorithm>

namespace {

// Buttons that pop up the window's menus, and labels: ids no command names.
constexpr int kFirstMenuButton = 30301;

}  // namespace

// The one shared set of dialog hooks, built on the first call. Its members are empty functions
// until they are assigned, which is why RunCommand tests each one before calling it.
FrWindowDialogs& GetFrWindowDialogs() {
    static FrWindowDialogs dialogs;
    return dialogs;
}

// A null host is accepted and gives the base class a null document, which TakeDocument checks for.
CFrDlg::CFrDlg(wxWindow* parent, IResponseHost* host)
    : CGatedFrDlg(parent, IDD_FR, "Smoothed Frequency Response", "Smoothed frequency response (",
                  host ? host->ResponseDocument() : nullptr, host) {
    // view_ is null until this line, and Fr() and ShownSmoothing() dereference it, so the graph is
    // placed before the other controls.
    view_ = PlaceGraph<CFrView>(IDC_FR_GRAPH);
    // Menu buttons, three then two.
    AddMenuButtons(kFirstMenuButton,
                   {{"&File", [this] { return CreateFileMenu(); }},
                    {"&Edit", [this] { return CreateEditMenu(); }},
                    {"&Overlay", [this] { return CreateOverlayMenu(); }},
                    {"&View", [this] { return CreateViewMenu(); }},
                    {"&Smooth", [this] { return CreateSmoothingMenu(); }}},
                   3);
    AddLevelSteps(IDC_FR_TOP_LABEL, IDC_FR_RANGE_LABEL);
    AddSmoothingList();
    AddFrequencySteps(IDC_FR_HIGH_LABEL, IDC_FR_LOW_LABEL, false);
    AddPlotKindRadios();
    AddBottomButtons({{IDC_FR_RECORD, "&Record"}, {IDC_FR_COPY, "&Copy"}, {IDC_FR_OVERLAY, "Overla&y"}, {IDC_FR_BW, "&B/W"}});
    AddThickChecks();
    // The Overlay button takes the same path as the menu's manage command, including the redraw at
    // the end of RunCommand.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_FR_MANAGE_OVERLAYS); }, IDC_FR_OVERLAY);
    // Each id here either has its own case in RunCommand or reaches RunSharedCommand through the
    // default branch, as the repeat, save, plot kind, unit and time-bandwidth commands do. A new
    // menu command needs an entry here as well as its case.
    BindCommands({ID_FR_EXPORT_TEXT, ID_FR_EXPORT_CSV, ID_FR_REPEAT, ID_FR_SAVE_PIR, ID_FR_SET_OVERLAY,
                  ID_FR_OVERLAY_BELOW, ID_FR_OVERLAY_ABOVE, ID_FR_LOAD_OVERLAYS, ID_FR_SAVE_OVERLAYS,
                  ID_FR_EXPORT_OVERLAYS, ID_FR_MANAGE_OVERLAYS, ID_FR_DELETE_LAST_OVERLAY, ID_FR_DELETE_ALL_OVERLAYS,
                  ID_FR_GENERATE_TARGET, ID_FR_LOAD_TARGET, ID_FR_DELETE_TARGET, ID_FR_LOAD_IMPEDANCE,
                  ID_FR_DELETE_IMPEDANCE, ID_FR_COLORS, ID_FR_CUT_BELOW, ID_FR_CUT_ABOVE, ID_FR_SCALE_LEVEL,
                  ID_FR_BOX_DIFFRACTION, ID_FR_SUBTRACT_OVERLAY, ID_FR_SUBTRACT_FROM_OVERLAY, ID_FR_POWER_AVERAGE,
                  ID_FR_MERGE_BELOW, ID_FR_MERGE_ABOVE, ID_FR_PHASE_DELAY, ID_FR_MAGNITUDE, ID_FR_MAGN_PHASE,
                  ID_FR_PHASE_VIEW, ID_FR_GROUP_DELAY_VIEW, ID_FR_UNWRAP, ID_FR_MINIMUM_PHASE, ID_FR_EXCESS_PHASE,
                  ID_FR_EXCESS_GROUP_DELAY, ID_FR_PHASE_INTERCEPT, ID_FR_UNIT_20UPA, ID_FR_UNIT_283V,
                  ID_FR_UNIT_1PA, ID_FR_SETUP, ID_FR_TIME_BANDWIDTH});
    BindSmoothingCommands();
}

void CFrDlg::TakeDocument() {
    // The stored plot kind and phase options go into the response before InitResponse runs on the
    // spectrum. They are applied even when there is no document.
    ShowPlotKind(GetFrViewSettings()->PlotKind);
    view_->RefreshPens();
    if (document_) {
        // Without a work buffer the response is not initialised, but the window is still named
        // after the document.
        if (float* spectrum = GetGeneratorWorkBuffer())
            Fr().InitResponse(document_->Header, spectrum, *GetPirAnalysisSettings());
        NameDocument();
    }
}

bool CFrDlg::RegatesDual() const { return GetPirAnalysisSettings()->DualGate != 0; }

std::optional<std::string> CFrDlg::AnsweredPath(const wxString& message, const wxString& name, const wxString& filter,
                                                bool save) {
    if (!AskPath)
        return std::nullopt;
    return AskPath(message, name, filter, save);
}

// ---------------------------------------------------------------------------------------
// Checks

void CFrDlg::ShowPlotKind(int kind) {
    // The phase options are copied from the settings into the response first, so they are already
    // in place when the base class switches the plot kind.
    FrViewSettings& s = *GetFrViewSettings();
    FrResponse& r = Fr().Response();
    r.ExcessGroupDelay = FrExcessGroupDelaySetting(s) != 0;
    r.Unwrap = FrUnwrapSetting(s) != 0;
    // Keeps a stored value within the four phase kinds: 7 becomes 3 and -1 becomes 0.
    r.PhaseKind = std::clamp(FrPhaseKindSetting(s), 0, 3);
    CGatedFrDlg::ShowPlotKind(kind);
}

void CFrDlg::UpdateOwnCommand(wxUpdateUIEvent& event) {
    // The check marks are read from the response, not from a copy kept by the menu, so they follow
    // changes made elsewhere. The three phase kind items compare the same field, and with plain
    // phase none of them is checked.
    const FrResponse& r = Fr().Response();
    switch (event.GetId()) {
    case ID_FR_UNWRAP: event.Check(r.Unwrap); break;
    case ID_FR_MINIMUM_PHASE: event.Check(r.PhaseKind == kFrMinimumPhase); break;
    case ID_FR_EXCESS_PHASE: event.Check(r.PhaseKind == kFrExcessPhase); break;
    case ID_FR_PHASE_INTERCEPT: event.Check(r.PhaseKind == kFrPhaseIntercept); break;
    case ID_FR_EXCESS_GROUP_DELAY: event.Check(r.ExcessGroupDelay); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------
// Menus

wxMenu* CFrDlg::CreateFileMenu() {
    // Like the other menu builders, this makes a new menu on each call and keeps no pointer to it.
    // The constructor hands the builders over as functions, so a menu is built when its button
    // asks for it.
    auto* menu = new wxMenu;
    AppendExportItems(menu, ID_FR_EXPORT_CSV);
    AppendDocumentItems(menu, "&Repeat PIR measurment");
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
    AppendPlotKindItems(menu);
    menu->AppendSeparator();
    // These five items are added without a state; UpdateOwnCommand supplies their check marks.
    menu->AppendCheckItem(ID_FR_UNWRAP, "&Unwrap Phase");
    menu->AppendCheckItem(ID_FR_MINIMUM_PHASE, "M&inimum phase");
    menu->AppendCheckItem(ID_FR_EXCESS_PHASE, "&Excess phase");
    menu->AppendCheckItem(ID_FR_EXCESS_GROUP_DELAY, "E&xcess group delay");
    menu->AppendCheckItem(ID_FR_PHASE_INTERCEPT, "Phase intercept &distortion");
    menu->AppendSeparator();
    AppendUnitItems(menu);
    menu->AppendSeparator();
    AppendStyleItems(menu, "C&olors and grid style ");
    return menu;
}

wxMenu* CFrDlg::CreateSmoothingMenu() {
    auto* menu = new wxMenu;
    AppendFrSmoothingItems(menu);
    return menu;
}

// ---------------------------------------------------------------------------------------
// Controls

void CFrDlg::SetSmoothing(int b) {
    // A refused value must not stay visible in the list, so the selection returns to the smoothing
    // the response still has. If 24 is refused while the response is at 12, the list shows the
    // entry for 12 again.
    if (Fr().SetSmoothing(b))
        smoothing_->SetSelection(FrSmoothingIndexOf(b));
    else
        smoothing_->SetSelection(FrSmoothingIndexOf(Fr().Response().Smoothing));
    Redraw();
}

void CFrDlg::OnCopy(wxCommandEvent&) {
    CUserInpStr dialog(this);
    // The image request is read only after OK. The redraw below runs after a cancel too.
    if (dialog.ShowModal() == wxID_OK)
        view_->CopyImage(dialog.Request());
    Redraw();
}

// ---------------------------------------------------------------------------------------
// Commands

void CFrDlg::RunCommand(int id) {
    // Central dispatch for menu and button commands. The cases leave the switch with break and
    // none returns, so the Redraw at the end also follows a cancelled dialog or an empty path.
    FrGraphModel& m = Fr();
    switch (id) {
    case ID_FR_EXPORT_TEXT:
        // The plain format is offered only in the magnitude and phase plot, since the question is
        // not asked when the first test fails. Cancel here does not end the export: it leads on to
        // the text file chooser below.
        if (m.PlotKind() == kFrMagnitudePhase && AskOkCancel("Press OK if you want export in plain .FRD format!")) {
            const std::string path = ChooseFile("Save As", "magph.frd", "Plain .FRD Files (*.frd)|*.frd", true);
            if (!path.empty())
                WriteFrExport(path, FrFrdExportLines(m), false);
        } else {
            const std::string path = ChooseFile("Save As", "stf.txt", "Txt Files (*.txt)|*.txt", true);
            if (!path.empty())
                WriteFrExport(path, FrTextExportLines(m), false);
        }
        break;
    case ID_FR_EXPORT_CSV: {
        const std::string path = ChooseFile("Save As", "frs.csv", "CSV Excel Files (*.csv)|*.csv", true);
        if (!path.empty())
            WriteFrExport(path, FrCsvExportLines(m), true);
        break;
    }
    case ID_FR_SET_OVERLAY: m.AddOverlayWhole(); break;
    case ID_FR_OVERLAY_BELOW: m.AddOverlayToCursor(); break;
    case ID_FR_OVERLAY_ABOVE: m.AddOverlayFromCursor(); break;
    case ID_FR_LOAD_OVERLAYS: {
        const std::string path = ChooseFile("Open", "*.sfo", "Smoothed FR overlay files(*.sfo)|*.sfo", false);
        // The file is loaded for the plot kind on display, so the same command serves different
        // overlay sets depending on the plot.
        if (!path.empty())
            LoadFrOverlays(path, m.PlotKind());
        break;
    }
    case ID_FR_SAVE_OVERLAYS: {
        // Checked before the file chooser opens, so the user is not asked for a name when there is
        // nothing to save.
        if (m.GetOverlayCount() == 0) {
            ShowMessage("Overlays not defined!");
            break;
        }
        // Phase and group delay get their own suggested names. The remaining kinds, magnitude with
        // or without phase, share the magnitude name.
        const char* name = m.PlotKind() == kFrPhase ? "ph-overlays.sfo"
                           : m.PlotKind() == kFrGroupDelay ? "gd-overlays.sfo"
                                                           : "mag-overlays.sfo";
        const std::string path = ChooseFile("Save As", name, "Smoothed FR overlay files(*.sfo)|*.sfo", true);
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
    case ID_FR_COLORS: ChooseColors(); break;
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
        // The hook fills width and form through the pointers, and they are used only when it
        // returns true. With no hook installed, or after a cancel, the response stays as it was.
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
        // The hook gets the view as well, because it repaints the graph while the delay is being
        // edited.
        if (dialogs.PhaseDelay && dialogs.PhaseDelay(this, view_))
            view_->Refresh(false);  // the drawing recomputes: the stored delay changed
        break;
    }
    // The new state is the opposite of the response's present one, so the command works as a
    // toggle without a flag of its own.
    case ID_FR_UNWRAP: m.SetUnwrap(!m.Response().Unwrap); break;
    // The phase kinds go through one toggle call each because they share a single field, unlike
    // unwrap and excess group delay, which are separate switches.
    case ID_FR_MINIMUM_PHASE: m.TogglePhaseKind(kFrMinimumPhase); break;
    case ID_FR_EXCESS_PHASE: m.TogglePhaseKind(kFrExcessPhase); break;
    case ID_FR_PHASE_INTERCEPT: m.TogglePhaseKind(kFrPhaseIntercept); break;
    case ID_FR_EXCESS_GROUP_DELAY: m.SetExcessGroupDelay(!m.Response().ExcessGroupDelay); break;
    case ID_FR_SETUP: ShowSetup<CFrPar>(view_); break;
    default: RunSharedCommand(id); break;
    }
    Redraw();
}

void CFrDlg::ExportOverlaysToText() {
    std::string folder;
    // An installed AskFolder replaces the folder dialog completely. Both routes leave the folder
    // empty when nothing is chosen, so the one check below covers them.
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
    // Which overlays are written, and the message when none is visible, are left to
    // ExportOverlaysText.
    ExportOverlaysText(Fr(), folder);
}

void CFrDlg::LoadImpedanceOverlay() {
    const std::string path = ChooseFile("Open", "", "Impedance files (*.zcv;*.zma)|*.zcv;*.zma", false);
    if (path.empty())
        return;
    std::vector<float> freq, magnitude;
    // Stays false for an unknown file type and for a failed read, so an overlay is added only from
    // arrays that a reader reported as filled.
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
    const std::string path = ChooseFile("Open", "", "Target FR files (*.txt;*.frd)|*.txt;*.frd", false);
    if (path.empty())
        return;
    // Every parameter gets a fixed value here instead of coming from the filter settings, so
    // loading a file does not depend on what was last entered in the target dialog.
    CTargetCurveData target;
    target.ReferenceLevel = 80;
    target.LowerCrossover = 3500;
    target.UpperCrossover = 7500;
    target.Q = 0.707f;
    target.FilterKind = 0;
    target.BandType = 0;
    target.PointCount = 20;
    // A loaded target brings its own frequencies, so they are passed along with magnitude and
    // phase. A failed load adds nothing.
    if (target.LoadText(path, true))
        Fr().AddUserTargetResponse(target.Freq, target.Magnitude, target.Phase);
}

void CFrDlg::GenerateTargetResponse() {
    CFiltRespDlg dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CTargetCurveData target;
    // The filter settings are read only after the dialog has closed with OK, so a cancel adds no
    // target.
    target.TakeSettings(*GetFilterResponseSettings());
    target.PointCount = 20;
    const FrResponse& r = Fr().Response();
    // The filter is evaluated at the response's own frequency points. Magnitude and phase
    // therefore match the response index by index, and AddTargetResponse needs no frequency array,
    // unlike the call for loaded targets.
    target.GenerateFilterResponseAt(r.Freq(), r.Count());
    Fr().AddTargetResponse(target.Magnitude, target.Phase);
}

void RunSmoothedFrWindow(wxWindow* parent, IResponseHost* host) {
    // The dialog lives on the stack: ShowModal blocks until it is closed, and the window and its
    // graph are destroyed on return.
    CFrDlg dialog(parent, host);
    dialog.ShowModal();
}
