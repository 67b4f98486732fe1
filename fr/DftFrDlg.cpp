// fr/DftFrDlg.cpp — the DFT frequency-response window: its controls, menus and commands.
#include "fr/DftFrDlg.h"

#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/DftFrPar.h"
#include "fr/FrDlg.h"
#include "fr/FrWindowDocument.h"
#include "ir/ResponseHost.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"

#include <wx/menu.h>

namespace {

// Buttons that pop up the window's menus, and labels: ids no command names.
constexpr int kFirstMenuButton = 30401;
// Four labels count up from here, two for the level steps and two for the frequency steps, so the
// menu buttons must stay below this number.
constexpr int kFirstLabel = 30411;

}  // namespace

CDftFrDlg::CDftFrDlg(wxWindow* parent, IResponseHost* host)
    : CGatedFrDlg(parent, IDD_DFT_FR, "Frequency Response", "DFT frequency response (",
                  host ? host->ResponseDocument() : nullptr, host) {
    // The graph comes first: Dft() and KindModel() reach the model through view_, which is null
    // until this line has run.
    view_ = PlaceGraph<CDftFrView>(IDC_DFT_GRAPH);
    AddMenuButtons(kFirstMenuButton,
                   {{"&File", [this] { return CreateFileMenu(); }},
                    {"&Edit", [this] { return CreateEditMenu(); }},
                    {"&Overlay", [this] { return CreateOverlayMenu(); }},
                    {"&View", [this] { return CreateViewMenu(); }}},
                   2);
    AddLevelSteps(kFirstLabel, kFirstLabel + 1);
    AddFrequencySteps(kFirstLabel + 2, kFirstLabel + 3, false);
    AddPlotKindRadios();
    AddBottomButtons({{IDC_DFT_RECORD, "&Record"}, {IDC_DFT_COPY, "&Copy"}, {IDC_DFT_BW, "&B/W"}});
    AddThickChecks();
    // A command of this window's own needs both its id in this list and a case in RunCommand; ids
    // without a case there go to RunSharedCommand.
    BindCommands({ID_DFT_EXPORT_TEXT, ID_DFT_EXPORT_CSV, ID_DFT_REPEAT, ID_DFT_SAVE_PIR, ID_DFT_SET_OVERLAY,
                  ID_DFT_SET_OVERLAY_KEY, ID_DFT_DELETE_OVERLAY, ID_DFT_COLORS, ID_DFT_PHASE_DELAY, ID_DFT_MAGNITUDE,
                  ID_DFT_MAGN_PHASE, ID_DFT_PHASE_VIEW, ID_DFT_GROUP_DELAY_VIEW, ID_DFT_UNIT_20UPA, ID_DFT_UNIT_283V,
                  ID_DFT_UNIT_1PA, ID_DFT_SETUP, ID_DFT_TIME_BANDWIDTH});
}

// The spectrum is not handed over but read from the generator work buffer, so the host must have
// filled that buffer before this runs. Without a document only the pens are refreshed; without a
// buffer the window still gets its document's name.
void CDftFrDlg::TakeDocument() {
    view_->RefreshPens();
    if (document_) {
        if (float* spectrum = GetGeneratorWorkBuffer())
            Dft().TakeData(document_->Header, spectrum, *GetPirAnalysisSettings());
        NameDocument();
    }
}

// No value means that nobody answered, while an empty string is an answer: no file was chosen, and
// Export then writes nothing. Opening and saving are answered alike, as the save flag is not used.
std::optional<std::string> CDftFrDlg::AnsweredPath(const wxString& message, const wxString& name,
                                                   const wxString& filter, bool /*save*/) {
    if (!AskSavePath)
        return std::nullopt;
    return AskSavePath(message, name, filter);
}

void CDftFrDlg::UpdateStateChecks() {
    ShowPlotKind(Dft().PlotKind());
    CGatedFrDlg::UpdateStateChecks();
}

// ---------------------------------------------------------------------------------------
// Menus

wxMenu* CDftFrDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    // The CSV id is passed in because it is this window's own number, while the text export uses
    // the id shared by the gated windows.
    AppendExportItems(menu, ID_DFT_EXPORT_CSV);
    AppendDocumentItems(menu, "&Repeat PIR measurement");
    return menu;
}

wxMenu* CDftFrDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_DFT_COPY, "&Copy\tCtrl+C");
    menu->AppendSeparator();
    menu->Append(ID_DFT_PHASE_DELAY, "&Delay for phase estimation");
    return menu;
}

wxMenu* CDftFrDlg::CreateOverlayMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_DFT_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    menu->Append(ID_DFT_DELETE_OVERLAY, "&Delete overlay");
    return menu;
}

wxMenu* CDftFrDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    AppendPlotKindItems(menu);
    menu->AppendSeparator();
    AppendUnitItems(menu);
    menu->AppendSeparator();
    AppendStyleItems(menu, "C&olors and grid style");
    return menu;
}

// ---------------------------------------------------------------------------------------
// Commands

void CDftFrDlg::RunCommand(int id) {
    DftFrGraphModel& m = Dft();
    switch (id) {
    case ID_DFT_EXPORT_TEXT: Export(false); break;
    case ID_DFT_EXPORT_CSV: Export(true); break;
    case ID_DFT_SET_OVERLAY:
    case ID_DFT_SET_OVERLAY_KEY:
        // With no response bound, the overlay set earlier stays as it is.
        if (m.Response().Bound())
            SetDftOverlay(m.Response());
        break;
    case ID_DFT_DELETE_OVERLAY: DeleteDftOverlay(); break;
    case ID_DFT_COLORS: ChooseColors(); break;
    case ID_DFT_PHASE_DELAY: {
        // The delay is read from the settings at the next paint.
        const FrWindowDialogs& dialogs = GetFrWindowDialogs();
        // The delay dialog is reached through a function that may be unset; the command then only
        // repaints.
        if (dialogs.PhaseDelay)
            dialogs.PhaseDelay(this, view_);
        break;
    }
    case ID_DFT_SETUP: ShowSetup<CDftFrPar>(view_); break;
    default: RunSharedCommand(id); break;
    }
    // Each command ends in a repaint, even a cancelled one. The paint is also where a new delay or
    // a pending recompute takes effect, so returning early from a case would leave the old curves
    // on screen.
    Redraw();
}

void CDftFrDlg::Export(bool csv) {
    const DftFrResponse& r = Dft().Response();
    // Tested before the file dialog opens, so nobody is asked for a name when there is nothing to
    // write.
    if (!r.Bound())
        return;
    const std::string path = csv ? ChooseFile("Save As", "dft.csv", "CSV Excel Files (*.csv)|*.csv", true)
                                 : ChooseFile("Save As", "dtf.txt", "Txt Files (*.txt)|*.txt", true);
    // The lines are built only once a path is known; an empty path ends the export without a file.
    if (!path.empty())
        WriteDftExport(path, csv ? DftCsvExportLines(r) : DftTextExportLines(r), csv);
}

// The dialog lives on the stack and ShowModal blocks until it closes, so parent and host must stay
// valid for the whole call. The graph's model goes with the window, but an overlay set in it
// remains for the next one.
void RunDftFrWindow(wxWindow* parent, IResponseHost* host) {
    CDftFrDlg dialog(parent, host);
    dialog.ShowModal();
}
