// dunx/DunxMainFrame.cpp — the frame's menus, panes and placement.
#include "dunx/DunxMainFrame.h"

#include "ui/StatusPanes.h"
#include "audio/SoundMessagesWx.h"
#include "dunx/AnalysisSetupDlg.h"
#include "dunx/CableCompDlg.h"
#include "dunx/DunxApp.h"
#include "dunx/DunxCalibrateDlg.h"
#include "dunx/DunxColorDlg.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxDoc.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxFrameRules.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxSettings.h"
#include "dunx/DunxView.h"
#include "dunx/EstimationDialogs.h"
#include "dunx/GenDlg.h"
#include "dunx/ImpedanceDialogs.h"
#include "ui/GraphImage.h"
#include "ui/GraphPrinting.h"
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dunx {

namespace {

// RestorePlacement and SavePlacement must name the same section, or a saved placement would not be
// found again.
constexpr const char* kSettings = "Settings";
constexpr int kAboutCommand = 57664;

// Takes the horizontal resolution with 96 as the floor: a display reporting 72 is treated as 96,
// one reporting 144 stays 144. The frame's minimum size, status panes and toolbar images are
// scaled by it.
int ScreenDpi() { return std::max(96, wxGetDisplayPPI().x); }

ColorRef ToColorRef(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

// Builds the frame from the outside in: menus, toolbar and status panes, then the two bars, then
// the placement, and last the handlers. Commands on the curve itself are not bound here; they
// reach the document and its view through the framework's event routing.
CMainFrame::CMainFrame(wxDocManager* manager, SettingsStore* profile)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Dunx", wxDefaultPosition, wxSize(900, 640)), profile_(profile) {
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
    CreateMenus();
    CreateToolBarButtons();
    CreateStatusPanes();
    measureBar_ = new CMeasureBar(this);
    rangeBar_ = new CRangeBar(this);
    // The minimum follows from the width of display 0 and the resolution. It is set before the
    // stored placement is restored, so that the limit is already in force then.
    const FrameSize minimum = MinimumFrameSize(wxDisplay(0u).GetGeometry().GetWidth(), ScreenDpi());
    SetMinSize(wxSize(minimum.width, minimum.height));
    RestorePlacement();
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
    Bind(wxEVT_SIZE, &CMainFrame::LayoutClientArea, this);
    Bind(wxEVT_SOUND_ENGINE_MESSAGE, &CMainFrame::OnEngineMessage, this);
    // A server gone or samples lost under a measurement end it as Stop does: the points
    // measured before stay. Under the stepped sine, samples lost under a step spoil that step,
    // which is measured again; under an average, the frame they fell in, captured again.
    StopRunsOnStreamTrouble(
        *this, [this] { return MeasurementActive(); },
        [this] {
            // The same two calls as OnStop, with a redraw added because the trouble is not
            // reported by a user command on a view.
            measurement_.Stop();
            SetRunning(false);
            if (CDunxDoc* doc = Document())
                doc->UpdateAllViews();
        },
        [this] {
            const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
            return MeasurementActive() && (s.SteppedSineMode == 1 || s.AvgType != 0);
        });
    Bind(wxEVT_MENU, &CMainFrame::OnStart, this, ID_RECORD_START);
    Bind(wxEVT_MENU, &CMainFrame::OnStop, this, ID_RECORD_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnCalibrate, this, ID_CALIBRATE);
    Bind(wxEVT_MENU, &CMainFrame::OnAudioDevices, this, ID_AUDIO_DEVICES);
    Bind(wxEVT_MENU, &CMainFrame::OnGeneratorMonitor, this, ID_GENERATOR_MONITOR);
    // Ctrl+P takes a picture of the whole window for the clipboard; Ctrl+Alt+P also saves it.
    BindWindowImageKeys(this, ID_COPY_WINDOW, ID_COPY_AND_SAVE_WINDOW);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateStart, this, ID_RECORD_START);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateStop, this, ID_RECORD_STOP);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateWhileIdle, this, ID_CALIBRATE);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateWhileIdle, this, ID_AUDIO_DEVICES);
    // Set-up changes and analyses wait until no stream is open: a running measurement still
    // reads the set-up and writes the curve.
    for (int id : {int(ID_MEASUREMENT_SETUP), int(ID_CABLE_COMPENSATION), int(ID_ANALYZE_CLOSED_BOX),
                   int(ID_ANALYZE_ADDED_MASS), int(ID_ANALYZE_FIXED_MASS), int(ID_ANALYZE_RLC)})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateWhileIdle, this, id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        CAnalysisSetup dialog(this);
        if (dialog.ShowModal() != wxID_OK)
            return;
        // The order matters: the buffer size is worked out from the sample rate that the first
        // call has just stored, and the bar then shows the new settings.
        ApplyMeasurementSetup(dialog.Setup(), *GetImpMeasurementSettings(), *GetDunxFlags());
        SetBufferSizeForRate(GetImpMeasurementSettings()->SampleRate);
        measureBar_->Fill();
    }, ID_MEASUREMENT_SETUP);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CDlgCableComp(this).ShowModal(); }, ID_CABLE_COMPENSATION);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The dialog edits the colour set that is in use now: any nonzero flag means
        // black-and-white.
        CColorDlg dialog(this, GetIsBwBkgColor() != 0);
        if (dialog.ShowModal() != wxID_OK)
            return;
        // After OK the view is told to take its current set again so that the new colours reach
        // the graph. There may be no view, and then the frame is only repainted.
        if (CDunxView* view = View())
            GetIsBwBkgColor() ? view->UseBwColors() : view->UseNormalColors();
        Refresh();
    }, ID_COLORS_AND_GRID);
    Bind(wxEVT_CHOICE, &CMainFrame::OnGeneratorType, this, ID_GENERATOR_TYPE);
    Bind(wxEVT_CHOICE, &CMainFrame::OnAveragingType, this, ID_AVERAGING_TYPE);
    Bind(wxEVT_BUTTON, &CMainFrame::OnAveragingReset, this, ID_AVERAGING_RESET);
    // This form of Bind covers a range of ids, first to last, so ID_STOP_SPIN must not be greater
    // than ID_START_SPIN. The four range spins below are bound one at a time and need no
    // particular order.
    Bind(wxEVT_SPIN_UP, &CMainFrame::OnFrequencySpin, this, ID_STOP_SPIN, ID_START_SPIN);
    Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnFrequencySpin, this, ID_STOP_SPIN, ID_START_SPIN);
    for (int id : {ID_RANGE_MAX_SPIN, ID_RANGE_MIN_SPIN, ID_RANGE_HIGH_SPIN, ID_RANGE_LOW_SPIN}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnRangeSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnRangeSpin, this, id);
    }
}

void CMainFrame::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...");
    file->AppendSeparator();
    AppendImpedanceFileCommands(this, GetDocumentManager(), file);
    file->AppendSeparator();
    file->Append(kCmdPrint, "&Print...");
    file->Append(kCmdPrintPreview, "Print Pre&view");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    // The menu has to be registered with the history before the stored file names can be added to
    // it. They come after Exit, the last entry appended.
    GetDocumentManager()->FileHistoryUseMenu(file);
    GetDocumentManager()->FileHistoryAddFilesToMenu(file);

    auto* edit = new wxMenu;
    edit->Append(ID_EDIT_COPY, "&Copy\tCtrl+C");
    edit->AppendSeparator();
    edit->Append(ID_OVERLAY_SET, "&Set as overlay curve\tCtrl+A");
    edit->Append(ID_OVERLAY_LOAD, "&Load overlay curve");
    edit->Append(ID_OVERLAY_DELETE, "&Delete overlay curve");
    edit->AppendSeparator();
    edit->Append(ID_TARGET_SET, "Set &as target curve");
    edit->Append(ID_TARGET_LOAD, "Load &target curve");
    edit->Append(ID_TARGETS_DELETE, "Delete ta&rget curves");
    edit->Append(ID_TARGET_FROM_TSP, "&Make target curve from TSP\tF3");
    edit->AppendSeparator();
    edit->Append(ID_EDIT_ADD_OVERLAY, "Add &overlay");
    edit->Append(ID_EDIT_SUBTRACT_OVERLAY, "S&ubtract overlay");

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_MAGNITUDE, "&Magnitude");
    view->AppendCheckItem(ID_VIEW_MAGNITUDE_PHASE, "Magnitude+&Phase");
    view->AppendSeparator();
    view->Append(ID_FIT_GRAPH_RANGE, "&Fit graph range");
    view->Append(ID_GRAPH_SETUP, "G&raph ");
    view->AppendSeparator();
    view->Append(ID_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    view->AppendCheckItem(ID_THICK_PEN, "&Thick pen");
    view->AppendCheckItem(ID_THICK_GRID, "Thick &Grid");

    auto* record = new wxMenu;
    record->Append(ID_RECORD_START, "&Start");
    record->Append(ID_RECORD_STOP, "Sto&p");

    auto* setup = new wxMenu;
    setup->AppendCheckItem(ID_CALIBRATE, "&Calibrate measurement system");
    setup->Append(ID_AUDIO_DEVICES, "&Audio devices");
    setup->Append(ID_MEASUREMENT_SETUP, "&Measurement");
    setup->Append(ID_GENERATOR_MONITOR, "&Generator and Input Monitor");
    setup->AppendCheckItem(ID_CABLE_COMPENSATION, "Ca&ble compensation");
    setup->Append(ID_CSV_FORMAT, "CSV &format");
    setup->Append(ID_COLORS_AND_GRID, "C&olors and grid style");

    auto* help = new wxMenu;
    help->Append(kAboutCommand, "&About ...");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(record, "&Record");
    // The helpers need the document manager as well as the frame. The RLC command is added to the
    // same menu, so this result has to be kept until then.
    wxMenu* analyze = CreateAnalyzeMenu(this, GetDocumentManager());
    AppendRlcCommand(this, GetDocumentManager(), analyze);
    bar->Append(analyze, "&Analyze");
    bar->Append(setup, "&Setup");
    bar->Append(help, "&Help");
    // From here the frame owns the menu bar, and the bar owns its menus; nothing here deletes
    // them.
    SetMenuBar(bar);
}

void CMainFrame::CreateStatusPanes() {
    CreateLevelStatusPanes(this, ScreenDpi());
}

void CMainFrame::ShowPeakLevels(float left, float right) {
    // Pane 0 stays free for the framework's help texts; left and right levels have panes 1 and 2.
    SetStatusText(PeakPaneText('L', left), 1);
    SetStatusText(PeakPaneText('R', right), 2);
}

// "MainFrmMax" stands on its own: a maximised start needs no stored rectangle.
void CMainFrame::RestorePlacement() {
    // Without a settings store the frame opens at its default size, and SavePlacement likewise
    // does nothing.
    if (profile_)
        RestoreFramePlacement(this, *profile_, kSettings, false);
}

void CMainFrame::SavePlacement() {
    if (profile_)
        SaveFramePlacement(this, *profile_, kSettings);
}

void CMainFrame::StopForExit() {
    // The streams stop before anything is written, so no callback outlives the frame.
    measurement_.Stop();
    SetRunning(false);
    SavePlacement();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // This runs before the question about unsaved changes, so a measurement is already stopped
    // when the question appears, and cancelling the close does not resume it.
    StopForExit();
    event.Skip();  // the framework asks about unsaved changes and closes
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
    // The colours that follow the desktop take its new button face and text.
    const ColorRef face = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const ColorRef text = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // The default set is changed along with the one in use, so going back to the defaults also
    // gives the desktop's present colours.
    for (GraphColors* set : {GetGraphColors(), GetDefaultGraphColors()}) {
        set->extra1 = face;
        set->extra2 = set->extra3 = text;
        // Black text gets a dark red, 192, 0, 0, for this colour; with any other text colour, such
        // as white on a dark desktop, the text colour itself is used.
        set->extra4 = text == Rgb(0, 0, 0) ? Rgb(192, 0, 0) : text;
    }
    // The view is made to take its colour set again, since the values inside the set have changed
    // while the choice of set has not.
    if (auto* view = dynamic_cast<CDunxView*>(GetDocumentManager()->GetCurrentView()))
        GetIsBwBkgColor() ? view->UseBwColors() : view->UseNormalColors();
    Refresh();
    event.Skip();
}

void CMainFrame::CreateToolBarButtons() {
    wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY);
    // The image size follows the resolution and must be set before the tools are added and
    // realised.
    const ToolBarSizes sizes = ToolBarSizesFor(ScreenDpi());
    const wxSize image(sizes.image.width, sizes.image.height);
    tools->SetToolBitmapSize(image);
    // The larger images come with more separators, between the groups that grew apart.
    const bool large = sizes.image.width > 24;
    auto bitmap = [&](const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, image); };
    tools->AddTool(wxID_OPEN, "Open", bitmap(wxART_FILE_OPEN), "Open");
    tools->AddTool(wxID_SAVE, "Save", bitmap(wxART_FILE_SAVE), "Save");
    tools->AddSeparator();
    tools->AddTool(ID_EDIT_COPY, "Copy", bitmap(wxART_COPY), "Copy");
    if (large)
        tools->AddSeparator();
    tools->AddTool(ID_BW_BACKGROUND, "B/W", bitmap(wxART_TICK_MARK), "B/W background color");
    tools->AddCheckTool(ID_THICK_PEN, "Thick pen", bitmap(wxART_PLUS), wxNullBitmap, "Thick pen");
    tools->AddCheckTool(ID_THICK_GRID, "Thick grid", bitmap(wxART_LIST_VIEW), wxNullBitmap, "Thick Grid");
    tools->AddSeparator();
    tools->AddTool(ID_RECORD_START, "Start", bitmap(wxART_GO_FORWARD), "Start");
    if (large)
        tools->AddSeparator();
    tools->AddTool(ID_RECORD_STOP, "Stop", bitmap(wxART_CROSS_MARK), "Stop");
    tools->AddSeparator();
    tools->AddTool(ID_CALIBRATE, "Calibrate", bitmap(wxART_TIP), "Calibrate measurement system");
    if (large)
        tools->AddSeparator();
    tools->AddCheckTool(ID_CABLE_COMPENSATION, "Cable compensation", bitmap(wxART_MINUS), wxNullBitmap,
                        "Cable compensation");
    tools->AddSeparator();
    tools->AddTool(ID_MEASUREMENT_SETUP, "Measurement setup", bitmap(wxART_EXECUTABLE_FILE), "Measurement setup");
    tools->AddTool(ID_GENERATOR_MONITOR, "Generator", bitmap(wxART_EXECUTABLE_FILE), "Generator and Input Monitor");
    tools->AddSeparator();
    tools->AddTool(ID_ANALYZE_RLC, "RLC", bitmap(wxART_REPORT_VIEW), "RLC values");
    tools->AddSeparator();
    tools->AddCheckTool(ID_VIEW_MAGNITUDE, "Magnitude", bitmap(wxART_GO_DOWN), wxNullBitmap, "Magnitude");
    tools->AddCheckTool(ID_VIEW_MAGNITUDE_PHASE, "Magnitude+Phase", bitmap(wxART_GO_UP), wxNullBitmap,
                        "Magnitude+Phase");
    // Tools added to a wxToolBar appear properly only after Realize, so it has to follow the last
    // of them.
    tools->Realize();
}

// The measurement bar spans the top, the range bar the right side; the view's canvas,
// the frame's other child, takes what is left.
void CMainFrame::LayoutClientArea(wxSizeEvent&) {
    if (!measureBar_ || !rangeBar_)
        return;
    // With a client area of 900 by 600, a measurement bar 40 high and a range bar 100 wide, the
    // range bar goes to x 800, y 40 with size 100 by 560, and the canvas to x 0, y 40 with size
    // 800 by 560. The limits at 0 keep a very small window from giving negative sizes.
    const wxSize client = GetClientSize();
    const int barHeight = measureBar_->GetBestSize().y;
    const int barWidth = rangeBar_->GetBestSize().x;
    measureBar_->SetSize(0, 0, client.x, barHeight);
    rangeBar_->SetSize(std::max(0, client.x - barWidth), barHeight, barWidth, std::max(0, client.y - barHeight));
    for (wxWindow* child : GetChildren()) {
        // Dialogs are children of the frame too, so top-level windows are passed over; otherwise
        // an open dialog would be moved and stretched like the canvas. The status bar and the
        // toolbar are placed by the frame itself.
        if (child == measureBar_ || child == rangeBar_ || child == GetStatusBar() || child == GetToolBar() ||
            child->IsTopLevel())
            continue;
        child->SetSize(0, barHeight, std::max(0, client.x - barWidth), std::max(0, client.y - barHeight));
    }
}

// Null when there is no current document or it is of another type; callers have to test for it.
CDunxDoc* CMainFrame::Document() const {
    return dynamic_cast<CDunxDoc*>(GetDocumentManager()->GetCurrentDocument());
}

CDunxView* CMainFrame::View() const {
    CDunxDoc* doc = Document();
    // This is the document's first view. With several views on one document, the others are
    // reached through UpdateAllViews instead.
    return doc ? dynamic_cast<CDunxView*>(doc->GetFirstView()) : nullptr;
}

void CMainFrame::SetRunning(bool running) {
    // Sets a flag for the rest of the application. OnStart raises it only for the stepped sine, so
    // an FFT measurement cannot be recognised by it; MeasurementActive asks the measurement and
    // the input stream instead.
    if (auto* app = dynamic_cast<CDunxApp*>(wxTheApp))
        app->MeasurementRunning = running ? 1 : 0;
}

bool CMainFrame::MeasurementActive() const { return measurement_.Running() || SoundIsInputOpen(); }

void CMainFrame::ClearDocumentForMeasurement() {
    if (CDunxDoc* doc = Document()) {
        // The measurement is about to replace the curve, so the document loses its file name and
        // counts as modified. Save then asks for a name and cannot overwrite the file that was
        // open. The false holds back the notice to the views, because the title is set only
        // afterwards; the view is told below, when both are right.
        doc->SetFilename(wxString(), false);
        doc->SetTitle("Untitled");
        doc->Modify(true);
        if (CDunxView* view = View())
            view->OnChangeFilename();
    }
}

// Both the frame's frame counter and the view's averages start again.
void CMainFrame::ResetAveraging() {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    // Neither the stepped sine nor a measurement with averaging type 0 has averages to reset, so
    // nothing is sent to the view.
    if (s.SteppedSineMode != 0 || s.AvgType == 0)
        return;
    measurement_.ResetAveraging();
    if (CDunxView* view = View()) {
        // QueueEvent takes ownership of the event, so it must come from the heap and is not
        // deleted here. The view handles it later from the event loop, after the caller has
        // finished its own work.
        auto* reset = new wxCommandEvent(wxEVT_MENU, ID_AVERAGING_RESET);
        view->QueueEvent(reset);
    }
}

// Starts one of two kinds of measurement by generator type. Both make their checks before the
// document is cleared, so a refused start leaves the old curve and its file name alone. Results
// arrive later in OnEngineMessage, which calls are made possible by passing the frame along.
void CMainFrame::OnStart(wxCommandEvent&) {
    CDunxDoc* doc = Document();
    if (!doc)
        return;
    const int type = GetImpGeneratorSettings()->GeneratorType;
    if (type == 5) {
        // The mode is set together with the type because other handlers test the mode alone, among
        // them ResetAveraging and OnAveragingType.
        GetImpMeasurementSettings()->SteppedSineMode = 1;
        if (!measurement_.BuildSteppedSineTable())
            return;
        ClearDocumentForMeasurement();
        // The flag takes the result of the start, so a start that fails does not leave the program
        // marked as measuring.
        SetRunning(measurement_.StartSteppedSine(*doc, this));
        doc->UpdateAllViews();
        return;
    }
    if (!measurement_.CheckFftCutOffs())
        return;
    ClearDocumentForMeasurement();
    measurement_.StartFftMeasurement(*doc, this);
    // The averaging is reset once the measurement has been started, and the view's part of it
    // follows through the event queue.
    ResetAveraging();
    doc->UpdateAllViews();
}

void CMainFrame::OnStop(wxCommandEvent&) {
    // The document is not touched, so the points measured so far stay in it.
    measurement_.Stop();
    SetRunning(false);
}

// Only an open input blocks Start. A generator that is merely playing does not, whereas the set-up
// commands in OnUpdateWhileIdle wait for the output as well.
void CMainFrame::OnUpdateStart(wxUpdateUIEvent& event) { event.Enable(!SoundIsInputOpen()); }

void CMainFrame::OnUpdateStop(wxUpdateUIEvent& event) { event.Enable(MeasurementActive()); }

void CMainFrame::OnUpdateWhileIdle(wxUpdateUIEvent& event) {
    event.Enable(!SoundIsInputOpen() && !SoundIsOutputOpen());
    // The tick means that the calibration was made for the present FFT length. After calibrating
    // at 32768, choosing 16384 removes the tick, and going back to 32768 brings it again.
    if (event.GetId() == ID_CALIBRATE)
        event.Check(GetImpMeasurementSettings()->FFTLength == GetChannelCalibration()->fftSize);
    if (event.GetId() == ID_CABLE_COMPENSATION)
        event.Check(IsCableCompEnabled());
}

void CMainFrame::OnCalibrate(wxCommandEvent&) { RunCalibrateDialog(this); }

void CMainFrame::OnAudioDevices(wxCommandEvent&) { ShowDunxDevicesDialog(this); }

void CMainFrame::OnEngineMessage(wxThreadEvent& event) {
    CDunxDoc* doc = Document();
    // Peak messages are handled before the test for a document, so the level panes work even when
    // none is open.
    if (event.GetInt() == WM_SOUND_PEAKS) {
        ShowPeakLevels(SoundGetLeftPeak(), SoundGetRightPeak());
        return;
    }
    if (event.GetInt() != WM_SOUND_BLOCK_READY || !doc)
        return;
    if (GetImpGeneratorSettings()->GeneratorType == 5) {
        if (!measurement_.Running())
            return;  // a step that was stopped while its capture ran
        // The result tells whether the measurement goes on; after the last step it is false and
        // clears the flag.
        SetRunning(measurement_.OnSteppedSineStep(*doc));
    } else {
        // A frame that arrives after Stop closed the input must not start the next one.
        if (!SoundIsInputOpen())
            return;
        measurement_.OnFftFrame(*doc);
    }
    // These peaks belong to the frame or step just processed, while the peak message above reads
    // them from the sound engine.
    ShowPeakLevels(measurement_.LeftPeak(), measurement_.RightPeak());
    doc->UpdateAllViews();
}

void CMainFrame::OnGeneratorType(wxCommandEvent& event) {
    // The streams are closed before the type changes, since what they play and capture belongs to
    // the old one. Nothing is restarted here.
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    const int selection = event.GetSelection();
    // Entry 0 stores type 5, entry 1 type 6 and any other entry type 4. The stepped sine mode must
    // agree with this: entry 0 sets it to 1 and disables averaging, while entry 1 sets it to 0 and
    // enables averaging.
    GetImpGeneratorSettings()->GeneratorType = selection == 0 ? 5 : selection == 1 ? 6 : 4;
    GetImpMeasurementSettings()->SteppedSineMode = selection == 0 ? 1 : 0;
    measureBar_->EnableAveraging(selection != 0);
}

void CMainFrame::OnAveragingType(wxCommandEvent& event) {
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    if (s.SteppedSineMode == 1)
        return;
    // Both states are noted before the streams are closed, because afterwards there would be no
    // telling what has to be started again.
    const bool outputWasOpen = SoundIsOutputOpen(), inputWasOpen = SoundIsInputOpen();
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    s.AvgType = event.GetSelection();
    // This has to come after the new type is stored: ResetAveraging tests it and returns early for
    // type 0.
    ResetAveraging();
    if (outputWasOpen)
        RestartGenerator();
    if (inputWasOpen) {
        // OnStart does not look at its event, so a local one is enough. It is a full start, so the
        // document is cleared and loses its name again.
        wxCommandEvent start(wxEVT_MENU, ID_RECORD_START);
        OnStart(start);
    }
}

// The excitation of the current generator type again, at the measurement's rate and size.
void CMainFrame::RestartGenerator() {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    g.channels = 2;
    // Rate, length and format are copied from the measurement every time, so that the excitation
    // fits the frames to be captured even if the settings have changed since it last played.
    g.sampleRate = s.SampleRate;
    g.sequenceLength = s.FFTLength;
    g.sampleFormat = s.StreamSampleFormat;
    GenerateSignal(g);
    ResetAveraging();
}

// The monitor plays on its own: what ran before is stopped, and after OK started again
// with the generator the user chose there.
void CMainFrame::OnGeneratorMonitor(wxCommandEvent&) {
    const bool outputWasOpen = SoundIsOutputOpen(), inputWasOpen = SoundIsInputOpen();
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    GenMonitorFields chosen;
    const int result = RunGenDialog(this, &chosen);
    // The streams are closed again whatever the answer, so that nothing opened while the dialog
    // was up goes on. After Cancel everything stays stopped, including what ran before.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    if (result != wxID_OK)
        return;
    // The choice goes into the settings first, because the bar fills from them and the type tested
    // below must be the new one.
    ApplyGeneratorChoice(chosen);
    measureBar_->Fill();
    // The stepped sine has no looped excitation to restart: its steps play their own bursts.
    if (outputWasOpen && GetImpGeneratorSettings()->GeneratorType != 5)
        RestartGenerator();
    if (inputWasOpen) {
        wxCommandEvent start(wxEVT_MENU, ID_RECORD_START);
        OnStart(start);
    }
}

void CMainFrame::OnAveragingReset(wxCommandEvent&) {
    // Unlike ResetAveraging of the frame, this does not look at the mode or the averaging type.
    // ProcessEvent also handles the event at once, so a local object will do and the view has
    // finished when it returns.
    measurement_.ResetAveraging();
    if (CDunxView* view = View()) {
        wxCommandEvent reset(wxEVT_MENU, ID_AVERAGING_RESET);
        view->ProcessEvent(reset);
    }
}

void CMainFrame::OnFrequencySpin(wxSpinEvent& event) {
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const bool up = event.GetEventType() == wxEVT_SPIN_UP;
    float value = 0;
    if (event.GetId() == ID_STOP_SPIN) {
        // A new frequency is stored only if the step function accepts the step; otherwise the
        // setting keeps its value. The bar is refreshed in both cases.
        if (StepStopFrequency(up, s.LowCutOffHz, s.HighCutOffHz, s.SampleRate, value))
            s.HighCutOffHz = value;
    } else if (StepStartFrequency(up, s.LowCutOffHz, s.HighCutOffHz, value)) {
        s.LowCutOffHz = value;
    }
    measureBar_->ShowFrequencies();
    event.Veto();  // the spin keeps no value of its own
}

void CMainFrame::OnRangeSpin(wxSpinEvent& event) {
    CDunxView* view = View();
    if (!view)
        return;
    const bool up = event.GetEventType() == wxEVT_SPIN_UP;
    const int delta = up ? -1 : 1;  // an up press steps like the graph's own keys upwards
    ImpedanceGraphModel& graph = view->Graph();
    bool changed = false;
    switch (event.GetId()) {
    case ID_RANGE_HIGH_SPIN: changed = graph.StepHighFrequency(delta); break;
    case ID_RANGE_LOW_SPIN: changed = graph.StepLowFrequency(delta); break;
    case ID_RANGE_MAX_SPIN: changed = graph.StepMagnitudeMax(delta); break;
    // The lower magnitude limit steps with the opposite sign: an up press gives delta -1, so this
    // call gets 1 while the other three get -1.
    case ID_RANGE_MIN_SPIN: changed = graph.StepMagnitudeMin(-delta); break;
    default: break;
    }
    // A step that changed nothing, for instance one the graph refused, costs no redraw.
    if (changed)
        view->OnUpdate(nullptr);
    // As for the frequency spins, the veto keeps the control's own position fixed, so it cannot
    // reach an end and stop responding; the limits live in the graph model.
    event.Veto();
}

}  // namespace dunx
