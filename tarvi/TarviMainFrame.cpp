// tarvi/TarviMainFrame.cpp — the frame's menus, bars and placement.
#include "tarvi/TarviMainFrame.h"

#include "ui/StatusPanes.h"
#include "fr/FrCompData.h"
#include "fr/FrCompDlg.h"
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "audio/SoundMessagesWx.h"
#include "tarvi/DisplaceDlg.h"
#include "tarvi/DistDlg.h"
#include "tarvi/DistLimitDlg.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviCsvFormatDlg.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviCalibrateDlg.h"
#include "tarvi/DistortionVStepDlg.h"
#include "tarvi/LinearityDlg.h"
#include "steppedsine/SteppedRunSteps.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMeasureBar.h"
#include "tarvi/TarviSetupDlg.h"
#include "tarvi/TarviTimeRecordDlg.h"
#include "tarvi/TarviOverlayCommands.h"
#include "tarvi/TarviGraphBar.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviView.h"
#include "tarvi/TarviGraphWindow.h"
#include "platform/UserMessages.h"
#include "ui/BarCommands.h"
#include "ui/GraphImage.h"
#include "ui/GraphPrinting.h"
#include "ui/HelpBook.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarvi {

namespace {

// Builds the main window and turns its commands into calls on the document, the view and the
// measurement run. Menu items and tool buttons carry the same command ids, so one handler and one
// update handler serve both. OnRun starts run_ on the current document; block messages from the
// sound engine then come to OnEngineMessage, which passes them to run_ and refreshes the level
// panes and the views. The global MeasurementRunning decides which commands are enabled, and
// several handlers test it again, since the enabled state is refreshed only in idle time and a
// command can arrive before that.
constexpr const char* kSettings = "Settings";
constexpr int kAboutCommand = 57664;
constexpr int kFrCompensationCommand = 32779;
constexpr int kDisplacementDistortionCommand = 32862;  // "Lo&udspeaker displacement/distortion"
constexpr int kLinearityCommand = 32861;  // "&Linearity function "

// Horizontal pixels per inch, never below 96, so a display that reports 72 or 0 counts as 96 and
// gets the smallest images and window limits.
int ScreenDpi() { return std::max(96, wxGetDisplayPPI().x); }

ColorRef ToColorRef(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

// The order matters: the menus, panes and both bars exist before the placement is restored and
// before the size handler that arranges the bars is bound. The profile may be null; the frame then
// opens at the size given here and its placement is not kept.
CMainFrame::CMainFrame(wxDocManager* manager, SettingsStore* profile)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Tarvi", wxDefaultPosition, wxSize(900, 640)), profile_(profile),
      help_(std::make_unique<CHelpBook>(HelpBookBesideProgram("tarvi.htb"))) {
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
    CreateMenus();
    CreateToolBarButtons();
    CreateStatusPanes();
    // The frame, as wx parent, deletes this bar and the graph bar with itself, so the two pointers
    // only refer to them.
    measureBar_ = new CTarviMeasureBar(this);
    // The forwarder lives as long as the process (it stops itself at exit): a frame that goes
    // later than another came must not take it away from the newer one.
    InstallWxSoundMessageForwarder();
    graphBar_ = new CGraphBar(this);
    RouteBarButtonsAsCommands(graphBar_, this);
    // The smallest useful window, larger on big high-resolution screens.
    const int dpi = ScreenDpi();
    // The steps apply only when the first display is at least 1600 pixels wide: 1920 pixels at 144
    // dpi give 600 by 480, since 144 is over 140 but not over 190, while 1366 pixels keep 450 by
    // 350 at any dpi. At 115 dpi or less a wide display keeps it too.
    wxSize minimum(450, 350);
    if (wxDisplay(0u).GetGeometry().GetWidth() >= 1600)
        minimum = dpi > 190 ? wxSize(800, 640) : dpi > 140 ? wxSize(600, 480) : dpi > 115 ? wxSize(500, 400) : minimum;
    SetMinSize(minimum);
    RestorePlacement();
    Bind(wxEVT_MENU, &CMainFrame::OnFrCompensation, this, kFrCompensationCommand);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateFrCompensation, this, kFrCompensationCommand);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    BindOverlayManagerCommands(this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
    Bind(wxEVT_MENU, &CMainFrame::OnRun, this, ID_RUN);
    Bind(wxEVT_MENU, &CMainFrame::OnStop, this, ID_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnMeasurements, this, ID_MEASUREMENTS);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, ID_RUN);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, ID_MEASUREMENTS);
    Bind(wxEVT_MENU, &CMainFrame::OnDistortionVsAmplitude, this, ID_DISTORTION_VS_AMPLITUDE);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, ID_DISTORTION_VS_AMPLITUDE);
    Bind(wxEVT_MENU, &CMainFrame::OnPercentDistortion, this, ID_PERCENT_DISTORTION);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, ID_PERCENT_DISTORTION);
    Bind(wxEVT_MENU, &CMainFrame::OnApplyToAllGraphs, this, ID_APPLY_TO_ALL_GRAPHS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { help_->ShowContents(); }, wxID_HELP);
    BindWindowCaptures();
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateStop, this, ID_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnTimeRecord, this, ID_TIME_RECORD);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateTimeRecord, this, ID_TIME_RECORD);
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CMainFrame::OnEngineMessage, this);
    // A server gone under a run ends it as a failed step does: the points measured before stay.
    // Samples lost under a step spoil that step, which is measured again.
    StopRunsOnStreamTrouble(*this, [] { return MeasurementRunning != 0; }, [this] { run_.StopAtOnce(); },
                            [] { return MeasurementRunning != 0; });
    Bind(wxEVT_SIZE, &CMainFrame::LayoutClientArea, this);
    // The spin events come from controls inside the graph bar and travel up the parent chain to
    // the frame, so one handler takes all four and tells them apart by id.
    for (int id : {ID_SPIN_TOP, ID_SPIN_RANGE, ID_SPIN_FR_HIGH, ID_SPIN_FR_LOW}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnGraphBarSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnGraphBarSpin, this, id);
    }
}

// Defined here rather than in the header because help_ is a unique_ptr to CHelpBook, which the
// header only declares; deleting it needs the full class.
CMainFrame::~CMainFrame() = default;

// Pictures of the whole window: Ctrl+P for the clipboard, Ctrl+Alt+P also into a file. They
// have no menu item.
void CMainFrame::BindWindowCaptures() {
    BindWindowImageKeys(this, ID_COPY_FRAME, ID_COPY_AND_SAVE_FRAME);
}

// Some handlers are bound right beside their item; others, such as those of Run and Stop, are
// bound in the constructor. A new item needs a binding as well as its line here.
void CMainFrame::CreateMenus() {
    auto* exports = new wxMenu;
    exports->Append(ID_EXPORT_MAGN_PHASE_TXT, "&Magnitude + Phase (commented .TXT)", "Export in textual format");
    exports->Append(ID_EXPORT_MAGN_PHASE_FRD, "Magnitude + Phase (plain .&FRD)", "Export in .FRD format");
    exports->Append(ID_EXPORT_MAGN_DIST_TXT, "Magnitude + &Distortion (.TXT)", "Export in textual format");
    exports->Append(ID_EXPORT_MAGN_PHASE_CSV, "Magnitude + Phase (&CSV - Excel format)");
    exports->Append(ID_EXPORT_MAGN_DIST_CSV, "Magnitude + Distortion (CSV - &Excel format)");

    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...");
    file->AppendSeparator();
    file->AppendSubMenu(exports, "&Export ...");
    file->Append(ID_FILE_INFO, "File &Info", "Get file info");
    file->AppendSeparator();
    file->Append(kCmdPrint, "&Print...");
    file->Append(kCmdPrintPreview, "Print Pre&view");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    // The first call registers the menu, so files opened later are added to it; the second lists
    // those already in the history. Both come after Exit is appended, which puts the recent files
    // at the end of the menu.
    GetDocumentManager()->FileHistoryUseMenu(file);
    GetDocumentManager()->FileHistoryAddFilesToMenu(file);

    auto* smooth = new wxMenu;
    smooth->Append(ID_SMOOTH_1, "1/&1 octave", "Smooth in 1/1 octave");
    smooth->Append(ID_SMOOTH_2, "1/&2 octave", "Smooth in 1/2 octave");
    smooth->Append(ID_SMOOTH_3, "1/&3 octave", "Smooth in 1/3 octave");

    auto* edit = new wxMenu;
    edit->Append(ID_UNDO, "&Undo\tCtrl+Z");
    edit->AppendSeparator();
    edit->Append(ID_EDIT_COPY, "&Copy\tCtrl+C");
    edit->AppendSeparator();
    edit->AppendSubMenu(smooth, "&Smooth Magnitude");
    edit->Append(ID_CUT_BELOW_CURSOR, "Cut &below cursor", "Cut below cursor point");
    edit->Append(ID_CUT_ABOVE_CURSOR, "Cut &above cursor", "Cut above cursor point");
    edit->Append(ID_SCALE_LEVEL, "Scale &Level", "Scale level");
    edit->AppendSeparator();
    edit->Append(ID_BOX_DIFFRACTION, "LF box &Diffraction", "Equa");
    edit->Append(ID_APPLY_FR_COMPENSATION, "Apply &FR  compensation", "Apply FR compensation");

    auto* overlay = new wxMenu;
    overlay->Append(ID_SET_AS_OVERLAY, "&Set as overlay\tCtrl+A", "Set current plot as overlay");
    overlay->Append(ID_LOAD_OVERLAY, "&Load overlay");
    overlay->Append(ID_DELETE_ALL_OVERLAYS, "&Delete all", "Remove all overlays");
    overlay->Append(ID_DELETE_LAST_OVERLAY, "Delete las&t", "Remove laste entered overlay");
    AppendOverlayManagerItems(overlay);

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_MAGNITUDE, "&Magnitude");
    view->AppendCheckItem(ID_VIEW_PHASE, "&Phase");
    view->AppendCheckItem(ID_VIEW_MAGNITUDE_PHASE, "M&agnitude+Phase");
    view->AppendCheckItem(ID_VIEW_MAGNITUDE_DISTORTION, "Magnitude+&Distortion");
    view->Append(ID_PERCENT_DISTORTION, "P&ercentage distortion");
    view->AppendSeparator();
    view->AppendCheckItem(ID_UNITS_20UPA_V, "dB re 20 uPa/&V");
    view->AppendCheckItem(ID_UNITS_20UPA_283V, "dB re 20 uPa/2.&83V");
    view->AppendCheckItem(ID_UNITS_1PA_V, "dB re &1 Pa/V");
    view->AppendSeparator();
    view->Append(ID_COLORS, "C&olors and grid style");
    view->Append(ID_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    view->AppendCheckItem(ID_THICK_PEN, "&Thick pen");
    view->AppendCheckItem(ID_THICK_GRID, "Thick &Grid");
    view->Append(ID_APPLY_TO_ALL_GRAPHS, "App&ly  to all graphs");
    view->AppendSeparator();
    view->Append(ID_FIT_GRAPH_TOP, "&Fit graph top");

    auto* measure = new wxMenu;
    measure->Append(ID_RUN, "&Run");
    measure->Append(ID_STOP, "&Stop\tEsc");
    measure->AppendSeparator();
    measure->Append(ID_DISTORTION_VS_AMPLITUDE, "&Distortion vs. amplitude");
    measure->Append(kLinearityCommand, "&Linearity function ");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CLinearityDlg(this).ShowModal(); }, kLinearityCommand);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, kLinearityCommand);
    measure->Append(kDisplacementDistortionCommand, "Lo&udspeaker displacement/distortion");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CDisplaceDlg(this).ShowModal(); }, kDisplacementDistortionCommand);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, kDisplacementDistortionCommand);
    constexpr int kDistLimitedSplCommand = 32876;
    measure->Append(kDistLimitedSplCommand, "Loudspeaker distortio&n limited SPL");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CDlgDistLimitInput(this).ShowModal(); }, kDistLimitedSplCommand);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, kDistLimitedSplCommand);
    // Its own mnemonic: "&Run" above takes R.
    measure->Append(ID_TIME_RECORD, "&Time Record");

    auto* setup = new wxMenu;
    setup->Append(ID_GRAPH_SETUP, "&Graph");
    setup->Append(ID_MEASUREMENTS, "&Measurements");
    setup->Append(ID_AUDIO_DEVICES, "&Audio devices");
    setup->Append(ID_CALIBRATE_DEVICES, "&Calibrate devices");
    setup->AppendCheckItem(kFrCompensationCommand, "&FR compensation");
    setup->Append(ID_CSV_FORMAT, "C&SV format");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowTarviCsvFormatDialog(this); }, ID_CSV_FORMAT);
    BindDeviceDialogs();

    auto* help = new wxMenu;
    help->Append(wxID_HELP, "&User manual");
    help->Append(kAboutCommand, "&About ...");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(overlay, "&Overlay");
    bar->Append(measure, "&Measure");
    bar->Append(setup, "&Setup");
    bar->Append(help, "&Help");
    // The frame takes over the menu bar, and the bar its menus and submenus, so nothing made with
    // new above is deleted here.
    SetMenuBar(bar);
}

// The tool bar: the document, the view's line and colour options, the run, the device and
// compensation set-up, the time record and the plot types, in groups.
void CMainFrame::CreateToolBarButtons() {
    // Image sizes by resolution: up to 140 dpi 24 by 20, from 141 to 190 dpi 36 by 30, from 191
    // dpi 48 by 40. A 144 dpi screen thus gets the middle size. The limits 140 and 190 are used
    // for the window's minimum size too.
    const int dpi = ScreenDpi();
    const wxSize image = dpi >= 191 ? wxSize(48, 40) : dpi < 141 ? wxSize(24, 20) : wxSize(36, 30);
    wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    tools->SetToolBitmapSize(image);
    struct Tool {
        int id;  // 0: a separator
        const char* help;
        wxArtID art;
        wxItemKind kind;
    };
    // The order here is the order on the bar. The ids are those of the menu items, so a tool needs
    // no handler of its own, and a check tool follows the same update handler as its check item.
    const Tool entries[] = {
        {wxID_OPEN, "Open", wxART_FILE_OPEN, wxITEM_NORMAL},
        {wxID_SAVE, "Save", wxART_FILE_SAVE, wxITEM_NORMAL},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_EDIT_COPY, "Copy", wxART_COPY, wxITEM_NORMAL},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_BW_BACKGROUND, "B/W background color", wxART_TICK_MARK, wxITEM_NORMAL},
        {ID_THICK_PEN, "Thick pen", wxART_PLUS, wxITEM_CHECK},
        {ID_THICK_GRID, "Thick Grid", wxART_LIST_VIEW, wxITEM_CHECK},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_RUN, "Run", wxART_GO_FORWARD, wxITEM_NORMAL},
        {ID_STOP, "Stop", wxART_CROSS_MARK, wxITEM_NORMAL},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_MEASUREMENTS, "Measurements", wxART_EXECUTABLE_FILE, wxITEM_NORMAL},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_AUDIO_DEVICES, "Audio devices", wxART_HARDDISK, wxITEM_NORMAL},
        {kFrCompensationCommand, "FR compensation", wxART_NORMAL_FILE, wxITEM_CHECK},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_TIME_RECORD, "Time Record", wxART_HELP_PAGE, wxITEM_NORMAL},
        {0, nullptr, wxArtID(), wxITEM_SEPARATOR},
        {ID_VIEW_MAGNITUDE, "Magnitude", wxART_GO_DOWN, wxITEM_CHECK},
        {ID_VIEW_PHASE, "Phase", wxART_REDO, wxITEM_CHECK},
        {ID_VIEW_MAGNITUDE_PHASE, "Magnitude+Phase", wxART_GO_UP, wxITEM_CHECK},
        {ID_VIEW_MAGNITUDE_DISTORTION, "Magnitude+Distortion", wxART_REPORT_VIEW, wxITEM_CHECK},
        {ID_PERCENT_DISTORTION, "Percentage distortion", wxART_FIND, wxITEM_NORMAL},
    };
    for (const Tool& t : entries) {
        // The kind decides, not the id: an entry with id 0 but another kind would be added as a
        // tool.
        if (t.kind == wxITEM_SEPARATOR)
            tools->AddSeparator();
        else
            tools->AddTool(t.id, t.help, wxArtProvider::GetBitmap(t.art, wxART_TOOLBAR, image), t.help, t.kind);
    }
    // Must follow the last AddTool: tools added later do not appear until Realize is called again.
    tools->Realize();
}

void CMainFrame::CreateStatusPanes() {
    CreateLevelStatusPanes(this, ScreenDpi());
}

// Places the children by hand on each size change. With a client area of 900 by 600, a measurement
// bar 40 high and a graph bar 80 wide, the measurement bar gets 900 by 40 at the top, the graph
// bar 80 by 560 at x 820, y 40, and the canvas 820 by 560 at x 0, y 40.
void CMainFrame::LayoutClientArea(wxSizeEvent& event) {
    event.Skip();
    const wxSize client = GetClientSize();
    // The measurement bar across the top, the graph bar down the right below it, and the
    // view's canvas in what is left.
    const int barHeight = measureBar_ ? measureBar_->GetBestSize().y : 0;
    if (measureBar_)
        measureBar_->SetSize(0, 0, client.x, barHeight);
    const int barWidth = graphBar_ ? graphBar_->GetBestSize().x : 0;
    // A window smaller than its bars would give a negative size here, and SetSize reads -1 as a
    // default rather than a length, so the sizes stop at 0.
    const int height = std::max(0, client.y - barHeight);
    if (graphBar_)
        graphBar_->SetSize(std::max(0, client.x - barWidth), barHeight, barWidth, height);
    // Whatever is not a bar or a top-level window such as a dialog counts as the view's canvas. A
    // new child of the frame has to be excluded here, or it is stretched over the same rectangle.
    for (wxWindow* child : GetChildren()) {
        if (child == graphBar_ || child == measureBar_ || child == GetStatusBar() || child == GetToolBar() ||
            child->IsTopLevel())
            continue;
        child->SetSize(0, barHeight, std::max(0, client.x - barWidth), height);
    }
}

// The spins step the view's limits; the Top spin's direction follows "TopMagnSpinMoveGraph".
void CMainFrame::OnGraphBarSpin(wxSpinEvent& event) {
    auto* view = dynamic_cast<CTarviView*>(GetDocumentManager()->GetCurrentView());
    if (!view)
        return;
    const int delta = SpinDelta(event.GetEventType() == wxEVT_SPIN_UP);
    switch (event.GetId()) {
    case ID_SPIN_FR_HIGH: view->StepFrequencyHigh(delta); break;
    case ID_SPIN_FR_LOW: view->StepFrequencyLow(delta); break;
    case ID_SPIN_RANGE: view->StepRange(delta); break;
    // With the setting at 1 the step goes through as it is; with any other value it is reversed,
    // so a step of 1 becomes -1.
    case ID_SPIN_TOP: view->StepTop(GetTopMagnSpinMoveGraph() == 1 ? delta : -delta); break;
    }
}

// A rectangle of any other length than 16 bytes is ignored, and "MainFrmMax" with it.
void CMainFrame::RestorePlacement() {
    if (profile_)
        RestoreFramePlacement(this, *profile_, kSettings, true);
}

void CMainFrame::SavePlacement() {
    if (profile_)
        SaveFramePlacement(this, *profile_, kSettings);
}

// The microphone compensation curve the measurements and "Apply FR compensation" use.
void CMainFrame::OnFrCompensation(wxCommandEvent&) {
    CFrCompDlg dialog(this, TarviFrCompDialogConfig());
    dialog.ShowModal();
}

// The check mark shows the stored UseForResponses flag, not the last click, so it is right again
// after the dialog changes the flag.
void CMainFrame::OnUpdateFrCompensation(wxUpdateUIEvent& event) {
    event.Enable(MeasurementRunning == 0);
    event.Check(GetMicFrComp().UseForResponses != 0);
}

// The order counts: the run is stopped first, so the input and output do not close under it, and
// the placement is saved last, while the window still exists.
void CMainFrame::StopForExit() {
    run_.Stop();
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    SavePlacement();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    StopForExit();
    event.Skip();  // the framework asks about unsaved changes and closes
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
    // The window colours of the normal set follow the desktop.
    const ColorRef face = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const ColorRef text = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // The colours go straight into the shared graph colour set: entry 12 takes the button face, 13
    // and 14 the button text. Entry 15 is dark red (192, 0, 0) only when the text is pure black;
    // with white text, as on a dark desktop, it is white too.
    ColorRef* w = GetGraphColors()->word;
    w[12] = face;
    w[13] = w[14] = text;
    w[15] = text == Rgb(0, 0, 0) ? Rgb(192, 0, 0) : text;
    Refresh();
    event.Skip();
}

// Null when there is no manager, no current document or one of another class, so the callers test
// the result.
CTarviDoc* CMainFrame::Document() const {
    return dynamic_cast<CTarviDoc*>(GetDocumentManager() ? GetDocumentManager()->GetCurrentDocument() : nullptr);
}

void CMainFrame::OnRun(wxCommandEvent&) {
    CTarviDoc* doc = Document();
    if (!doc || MeasurementRunning)
        return;
    run_.Start(*doc, this);
    // Asked after Start, since Start may leave the document as it was; its name, title and
    // modified flag then stay too.
    if (run_.DocumentRenewed()) {
        // The run renewed the document: a new, unsaved measurement.
        doc->SetFilename(wxString(), false);
        doc->SetTitle("Untitled");
        doc->Modify(true);
        doc->UpdateAllViews();
    }
}

void CMainFrame::OnStop(wxCommandEvent&) { run_.Stop(); }

void CMainFrame::OnMeasurements(wxCommandEvent&) {
    CTarviSetup dialog(this);
    // The bar holds its own copy of the settings as text, so it is filled again once the dialog
    // was accepted.
    if (dialog.ShowModal() == wxID_OK && measureBar_)
        measureBar_->UpdateBar();
}

void CMainFrame::OnDistortionVsAmplitude(wxCommandEvent&) {
    if (MeasurementRunning)
        return;
    CDistortionVStepDlg dialog(this);
    dialog.ShowModal();
}

void CMainFrame::OnPercentDistortion(wxCommandEvent&) {
    CTarviDoc* doc = Document();
    if (!doc)
        return;
    // The window's cursor moves over the distortion points only; the view gets its own back
    // when the record still has that point.
    TarviData& record = doc->m_current;
    // Example: with the cursor at 50, nD2 at 40 and count at 60, the dialog opens with the cursor
    // at 39, and 50 comes back afterwards. If the record then has 50 points or fewer, the saved
    // index no longer exists and the cursor stays where the dialog left it. With nD2 at 0 there is
    // no distortion point to move to, so the cursor is not touched beforehand.
    const int savedCursor = record.cursor;
    if (record.nD2 > 0)
        record.cursor = std::min(record.cursor, record.nD2 - 1);
    {
        CDistDlg dialog(this, doc, doc->GetFilename().utf8_string());
        dialog.ShowModal();
    }
    if (savedCursor >= 0 && savedCursor < record.count)
        record.cursor = savedCursor;
    // The window may have switched the colour set: the view's pens follow the stored choice.
    if (auto* view = dynamic_cast<CTarviView*>(GetDocumentManager()->GetCurrentView()); view && view->Canvas())
        view->Canvas()->UseTarviColors(GetIsBWBkgColor() != 0);
    doc->UpdateAllViews();
}

void CMainFrame::OnApplyToAllGraphs(wxCommandEvent&) {
    ShowMessage("Apply setup for thickness of lines and grid to all other graphs", MessageKind::Information);
    ApplyThicknessToAllGraphs();
}

// Shared by the commands whose only condition is that no measurement runs. It is bound to each id
// separately, so a new measuring command needs its own line in the constructor or beside its menu
// item.
void CMainFrame::OnUpdateIdle(wxUpdateUIEvent& event) { event.Enable(MeasurementRunning == 0); }

// The devices and their calibration change only while nothing plays or records.
void CMainFrame::BindDeviceDialogs() {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!MeasurementRunning)
            ShowTarviAudioDevicesDialog(this);
    }, ID_AUDIO_DEVICES);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, ID_AUDIO_DEVICES);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!MeasurementRunning)
            OpenTarviCalibrateDlg(this);
    }, ID_CALIBRATE_DEVICES);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateIdle, this, ID_CALIBRATE_DEVICES);
}

void CMainFrame::OnUpdateStop(wxUpdateUIEvent& event) { event.Enable(MeasurementRunning != 0); }

// The last step's capture of both inputs; there is none before the first step.
void CMainFrame::OnTimeRecord(wxCommandEvent&) {
    // The same condition as in OnUpdateTimeRecord; the two must change together.
    if (MeasurementRunning || run_.CaptureLength() == 0)
        return;
    TimeRecordSource source;
    source.captureLength = run_.CaptureLength();
    source.sampleRate = GetTarviSettings()->SampleRate;
    // Left and right have their own scales, taken from the run that made the capture. Only the
    // length, rate and scales are set here, not the samples.
    source.leftVoltsPerUnit = run_.LeftScale();
    source.rightVoltsPerUnit = run_.RightScale();
    CTarviTimeRecordDlg dialog(this, source);
    dialog.ShowModal();
}

void CMainFrame::OnUpdateTimeRecord(wxUpdateUIEvent& event) {
    event.Enable(MeasurementRunning == 0 && run_.CaptureLength() != 0);
}

void CMainFrame::OnEngineMessage(wxThreadEvent& event) {
    if (event.GetInt() != WM_SOUND_BLOCK_READY)
        return;  // the frame shows no live peaks: its panes follow the analysed steps
    CTarviDoc* doc = Document();
    // Without a document there is nowhere to put the points, so the run ends instead of measuring
    // on.
    if (!doc) {
        run_.Stop();
        return;
    }
    // The callback captures doc, a local, by reference, so it is good only during this call;
    // OnStepReady must not keep it for later. The run decides whether and when to call it, so a
    // block message alone refreshes nothing.
    run_.OnStepReady(*doc, [&] {
        SetStatusText(LevelPaneText('L', run_.Levels().leftDb), 1);
        SetStatusText(LevelPaneText('R', run_.Levels().rightDb), 2);
        doc->Modify(true);
        doc->UpdateAllViews(nullptr);
        // Paints the invalid areas at once instead of waiting for the event loop to get to them,
        // so the step's result can be seen as it comes in.
        Update();
    });
}


}  // namespace tarvi
