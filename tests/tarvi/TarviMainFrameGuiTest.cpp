// Tarvi's main frame: its menus offer every command of the frame with its text, menu and
// accelerator, the window captures have their keys, "Apply  to all graphs" gives the other
// graphs the view's thickness, the user manual opens its book, its menus offer the
// document's commands and the device, calibration, compensation and CSV set-up, its tool bar holds its entries in order, its
// status bar has the four level panes, and a stored placement is applied only when it is
// the 16-byte rectangle (any other length is ignored, and the maximised flag with it); Run,
// Stop and Measurements follow the running flag.
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviMainFrame.h"
#include "tarvi/TarviGraphBar.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviView.h"
#include "support/GuiWait.h"
#include "support/KeyboardUse.h"
#include "support/MenuWalk.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"
#include "ui/BarCommands.h"
#include "ui/HelpBook.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/modalhook.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/toolbar.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <map>
#include <cstring>
#include <string>
#include <vector>
#include <iterator>
#include <utility>

using namespace tarvi;

namespace {

// The frame's commands with their texts; the framework's New, Open, Save and Help are the
// toolkit's stock ids.
const std::vector<MenuCommand> kFrameCommands = {
    {32775, "&Run", "Measure"},
    {32776, "&Stop\tEsc", "Measure"},
    {32777, "&Measurements", "Setup"},
    {32774, "&Audio devices", "Setup"},
    {32778, "&Calibrate devices", "Setup"},
    {32779, "&FR compensation", "Setup"},
    {32863, "C&SV format", "Setup"},
    {32853, "&Distortion vs. amplitude", "Measure"},
    {32861, "&Linearity function ", "Measure"},
    {32862, "Lo&udspeaker displacement/distortion", "Measure"},
    {32876, "Loudspeaker distortio&n limited SPL", "Measure"},
    {32827, "P&ercentage distortion"},
    {32798, "&Time Record", "Measure"},
    {32887, "App&ly  to all graphs"},
    {wxID_HELP, "&User manual", "Help"},
    // The keys of the frame's accelerator table that have a menu item.
    {wxID_NEW, "&New\tCtrl+N", "File"},
    {wxID_OPEN, "&Open...\tCtrl+O", "File"},
    {wxID_SAVE, "&Save\tCtrl+S", "File"},
    {57634, "&Copy\tCtrl+C", "Edit"},
    {57643, "&Undo\tCtrl+Z", "Edit"},
    {32771, "&Set as overlay\tCtrl+A", "Overlay"},
    {32845, "&Manage overlays\tCtrl+M", "Overlay"},
    {32782, "&B/W background color\tCtrl+B", "View"},
};

// Cancels every file dialog and counts them.
class FileDialogCanceller : public wxModalDialogHook {
public:
    FileDialogCanceller() { Register(); }
    ~FileDialogCanceller() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (!wxDynamicCast(dialog, wxFileDialog))
            return wxID_NONE;
        ++shown;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    int shown = 0;
};

bool ClipboardHasPicture() {
    if (!wxTheClipboard->Open())
        return false;
    const bool picture = wxTheClipboard->IsSupported(wxDF_BITMAP);
    wxTheClipboard->Close();
    return picture;
}

void ClearClipboard() {
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
}

}  // namespace

TEST(TarviMainFrameGui, EveryFrameCommandWithItsTextMenuAndKeys) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    for (const std::string& problem : MenuTableProblems(frame->GetMenuBar(), kFrameCommands))
        ADD_FAILURE() << problem;
    // The window captures have keys only.
    EXPECT_EQ(AcceleratorCommand(frame, wxACCEL_CTRL, 'P'), ID_COPY_FRAME);
    EXPECT_EQ(AcceleratorCommand(frame, wxACCEL_CTRL | wxACCEL_ALT, 'P'), ID_COPY_AND_SAVE_FRAME);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_COPY_FRAME), nullptr);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_COPY_AND_SAVE_FRAME), nullptr);
}

TEST(TarviMainFrameGui, ApplyToAllGraphsWindowCapturesAndTheUserManual) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    frame->Show();
    RecordingMessages messages;
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        return frame->ProcessWindowEvent(event);
    };

    // The view's thickness goes to every other graph, after the message; even while running.
    MeasurementRunning = 1;
    wxUpdateUIEvent update(ID_APPLY_TO_ALL_GRAPHS);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(!update.GetSetEnabled() || update.GetEnabled());
    MeasurementRunning = 0;
    for (auto [pen, grid] : {std::pair{1, 0}, std::pair{0, 1}}) {
        messages.shown.clear();
        tarvi::SetUseThickPen(pen);
        tarvi::SetUseThickGrid(grid);
        EXPECT_TRUE(command(ID_APPLY_TO_ALL_GRAPHS));
        EXPECT_EQ(messages.shown,
                  std::vector<std::string>{"Apply setup for thickness of lines and grid to all other graphs"});
        const std::pair<int, int> graphs[] = {
            {GetDistGraphSettings()->DistGraphThickLines, GetDistGraphSettings()->DistGraphThickGrid},
            {GetVStepDistGraphSettings()->VStepDistThickLines, GetVStepDistGraphSettings()->VStepDistThickGrid},
            {GetLinearityGraphSettings()->LinearityThickLines, GetLinearityGraphSettings()->LinearityThickGrid},
            {GetDisplacementGraphSettings()->DisplacementThickLines, GetDisplacementGraphSettings()->DisplacementThickGrid},
            {GetDLimitViewSettings()->DLimitVievThickLines, GetDLimitViewSettings()->DLimitVievThickGrid},
        };
        for (size_t i = 0; i < std::size(graphs); ++i)
            EXPECT_EQ(graphs[i], std::make_pair(pen, grid)) << "graph " << i;
    }

    // Ctrl+P puts a picture of the window on the clipboard; Ctrl+Alt+P also asks for a file.
    FileDialogCanceller files;
    ClearClipboard();
    EXPECT_TRUE(command(ID_COPY_FRAME));
    EXPECT_TRUE(ClipboardHasPicture());
    EXPECT_EQ(files.shown, 0);
    ClearClipboard();
    EXPECT_TRUE(command(ID_COPY_AND_SAVE_FRAME));
    EXPECT_TRUE(ClipboardHasPicture());
    EXPECT_EQ(files.shown, 1);

    // No book beside this program: the manual says so and names the file it looked for.
    messages.shown.clear();
    EXPECT_TRUE(command(wxID_HELP));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Can't open the help file " + frame->HelpBook().Path().utf8_string());
    EXPECT_TRUE(frame->HelpBook().Path().EndsWith("/tarvi.htb"));
}

// A book that exists opens on its contents.
TEST(TarviMainFrameGui, AHelpBookOpensOnItsContents) {
    TempFolder folder;
    const wxString path = wxString::FromUTF8((folder / "manual.htb").string());
    {
        wxFFileOutputStream file(path);
        wxZipOutputStream zip(file);
        const std::pair<const char*, const char*> entries[] = {
            {"manual.hhp", "[OPTIONS]\nContents file=contents.hhc\nTitle=Manual\nDefault topic=index.html\n\n[FILES]\nindex.html\n"},
            {"contents.hhc", "<html><body><ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Start\">"
                             "<param name=\"Local\" value=\"index.html\"></object></ul></body></html>"},
            {"index.html", "<html><body><h1>Start</h1></body></html>"},
        };
        for (auto [name, text] : entries) {
            zip.PutNextEntry(name);
            zip.Write(text, std::strlen(text));
        }
    }
    RecordingMessages messages;
    CHelpBook book(path);
    // Twice: the viewer is made anew after a close, and Esc closes the new one as well.
    for (int showing = 1; showing <= 2; ++showing) {
        book.ShowContents();
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        ASSERT_NE(book.Controller(), nullptr);
        wxTopLevelWindow* viewer = book.Controller()->GetFrame();
        ASSERT_NE(viewer, nullptr) << showing;
        EXPECT_TRUE(viewer->IsShown()) << showing;
        const wxWeakRef<wxTopLevelWindow> closing(viewer);
        PressEscape(viewer);
        EXPECT_EQ(book.Controller()->GetFrame(), nullptr) << "Esc closes the viewer, showing " << showing;
        EXPECT_TRUE(WaitUntil([&] { return !closing; }, 5000)) << showing;
    }
}

TEST(TarviMainFrameGui, MenusAndStatusPanes) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (int id : {int(ID_UNDO), int(ID_SMOOTH_1), int(ID_SMOOTH_2), int(ID_SMOOTH_3), int(ID_CUT_BELOW_CURSOR),
                   int(ID_CUT_ABOVE_CURSOR), int(ID_SCALE_LEVEL), int(ID_BOX_DIFFRACTION), int(ID_APPLY_FR_COMPENSATION),
                   int(ID_SET_AS_OVERLAY), int(ID_LOAD_OVERLAY), int(ID_DELETE_ALL_OVERLAYS),
                   int(ID_DELETE_LAST_OVERLAY), int(ID_EXPORT_MAGN_PHASE_TXT), int(ID_EXPORT_MAGN_PHASE_FRD),
                   int(ID_EXPORT_MAGN_DIST_TXT), int(ID_EXPORT_MAGN_PHASE_CSV), int(ID_EXPORT_MAGN_DIST_CSV),
                   32779, 57664, int(wxID_OPEN), int(wxID_SAVE), 32774, 32778, 32863})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    EXPECT_EQ(bar->FindItem(ID_UNDO)->GetItemLabel(), "&Undo\tCtrl+Z");
    // The device, calibration and CSV set-up sit in the Setup menu with the compensation.
    const int setup = bar->FindMenu("&Setup");
    ASSERT_NE(setup, wxNOT_FOUND);
    for (auto [id, label] : {std::pair<int, const char*>{32774, "&Audio devices"}, {32778, "&Calibrate devices"},
                             {32863, "C&SV format"}}) {
        wxMenu* owner = nullptr;
        ASSERT_NE(bar->FindItem(id, &owner), nullptr) << id;
        EXPECT_EQ(owner, bar->GetMenu(setup)) << id;
        EXPECT_EQ(bar->FindItem(id)->GetItemLabel(), label);
    }
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(status->GetStatusText(1), " L:-100.0");
    EXPECT_EQ(status->GetStatusText(3), " dBFS");
    // Each level and unit pane holds its widest text whole in the bar's font.
    frame->Show();
    for (int pane = 1; pane < 4; ++pane) {
        wxRect rect;
        ASSERT_TRUE(status->GetFieldRect(pane, rect));
        EXPECT_GT(rect.width, status->GetTextExtent(pane == 3 ? " dBFS" : " L:-100.0").x) << pane;
    }
}

namespace {

// The items of `menu` and its submenus whose mnemonic another item of the same menu has: Alt
// and that letter then only moves between them and starts nothing.
void CollectSharedMnemonics(wxMenu* menu, const std::string& path, std::vector<std::string>& shared) {
    std::map<int, std::vector<std::string>> byLetter;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const std::string label = item->GetItemLabel().utf8_string();
        if (const int letter = MenuMnemonic(item->GetItemLabel())) byLetter[letter].push_back(label);
        if (wxMenu* sub = item->GetSubMenu()) CollectSharedMnemonics(sub, path + " > " + label, shared);
    }
    for (const auto& [letter, labels] : byLetter)
        if (labels.size() > 1)
            for (const std::string& label : labels) shared.push_back(path + ": " + label);
}

}  // namespace

// Within each menu every item has a mnemonic of its own ("&Run" and "Time &Record" shared R).
TEST(TarviMainFrameGui, EveryItemOfAMenuHasAMnemonicOfItsOwn) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> shared;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectSharedMnemonics(bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string(), shared);
    EXPECT_TRUE(shared.empty()) << [&] {
        std::string all;
        for (const std::string& s : shared) all += s + "\n";
        return all;
    }();
}

TEST(TarviMainFrameGui, PlacementOnlyFromA16ByteRectangle) {
    CProgramDocManager manager;
    const std::int32_t rect[4] = {40, 30, 40 + 700, 30 + 500};
    SettingsStore good;
    good.WriteProfileBinary("Settings", "MainFrmPos", rect, sizeof rect);
    auto* placed = new CMainFrame(&manager, &good);
    EXPECT_EQ(placed->GetSize(), wxSize(700, 500));
    EXPECT_TRUE(DestroyAndWait(placed));

    SettingsStore odd;
    odd.WriteProfileBinary("Settings", "MainFrmPos", rect, 12);
    odd.WriteProfileInt("Settings", "MainFrmMax", 1);
    auto* unplaced = new CMainFrame(&manager, &odd);
    EXPECT_EQ(unplaced->GetSize(), wxSize(900, 640));
    EXPECT_FALSE(unplaced->IsMaximized());
    EXPECT_TRUE(DestroyAndWait(unplaced));
}

TEST(TarviMainFrameGui, RunStopAndMeasurementsFollowTheRunningFlag) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->FindItem(ID_STOP)->GetItemLabel(), "&Stop\tEsc");
    EXPECT_EQ(bar->FindItem(ID_RUN)->GetItemLabel(), "&Run");
    EXPECT_EQ(bar->FindItem(ID_MEASUREMENTS)->GetItemLabel(), "&Measurements");
    ASSERT_NE(bar->FindItem(32862), nullptr);
    EXPECT_EQ(bar->FindItem(32862)->GetItemLabel(), "Lo&udspeaker displacement/distortion");
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();  // no handler: the item stays enabled
    };
    for (int running : {0, 1}) {
        MeasurementRunning = running;
        EXPECT_EQ(enabled(ID_RUN), running == 0);
        EXPECT_EQ(enabled(ID_MEASUREMENTS), running == 0);
        EXPECT_EQ(enabled(ID_STOP), running == 1);
        EXPECT_EQ(enabled(32862), running == 0);  // the displacement/distortion dialog: idle only
        EXPECT_EQ(enabled(32774), running == 0);  // audio devices
        EXPECT_EQ(enabled(32778), running == 0);  // calibrate devices
        EXPECT_TRUE(enabled(32863));              // CSV format: always
    }
    // The audio-devices command opens a dialog: a plain item and button, never a check box,
    // whether or not the microphone is in use.
    ASSERT_NE(bar->FindItem(32774), nullptr);
    EXPECT_EQ(bar->FindItem(32774)->GetKind(), wxITEM_NORMAL);
    ASSERT_NE(frame->GetToolBar()->FindById(32774), nullptr);
    EXPECT_EQ(frame->GetToolBar()->FindById(32774)->GetKind(), wxITEM_NORMAL);
    for (int useMic : {1, 0}) {
        tarvi::GetDeviceSettings()->UseMic = useMic;
        wxUpdateUIEvent event(32774);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        EXPECT_FALSE(event.GetSetChecked()) << useMic;
    }
    // Stop only clears the flag.
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    frame->ProcessWindowEvent(stop);
    EXPECT_EQ(MeasurementRunning, 0);
    // The measurement bar shows the settings.
    auto* start = dynamic_cast<wxTextCtrl*>(frame->FindWindow(1085));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetValue(), wxString::Format("%8.0f", GetTarviSettings()->TarviStartFr));
}

// The tool bar's 24 entries in their order, 0 standing for a separator.
TEST(TarviMainFrameGui, ToolBarEntriesInOrder) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    const int expected[] = {wxID_OPEN, wxID_SAVE, 0, 57634, 0, 32782, 32825, 32882, 0, 32775, 32776, 0,
                            32777, 0, 32774, 32779, 0, 32798, 0, 32811, 32812, 32815, 32816, 32827};
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->GetToolsCount(), std::size(expected));
    const wxSize image = tools->GetToolBitmapSize();
    EXPECT_TRUE(image == wxSize(24, 20) || image == wxSize(36, 30) || image == wxSize(48, 40));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
        ASSERT_NE(tool, nullptr) << i;
        if (expected[i] == 0) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(tool->GetId(), expected[i]) << i;
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
        // Every button's command is also in the menus.
        EXPECT_NE(frame->GetMenuBar()->FindItem(expected[i]), nullptr) << expected[i];
    }
}

// The graph bar's spins step the view's limits (the Top spin's direction by the stored flag),
// its buttons reach the view as its commands, and the tool bar carries the view's buttons.
TEST(TarviMainFrameGui, GraphBarAndToolBarReachTheView) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    new wxDocTemplate(&manager, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.View",
                      CLASSINFO(CTarviDoc), CLASSINFO(CTarviView));
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    wxTheApp->SetTopWindow(frame);
    ASSERT_NE(manager.CreateDocument(wxString(), wxDOC_NEW), nullptr);
    auto* view = dynamic_cast<CTarviView*>(manager.GetCurrentView());
    ASSERT_NE(view, nullptr);
    for (int id : {int(ID_EDIT_COPY), int(ID_BW_BACKGROUND), int(ID_THICK_PEN), int(ID_THICK_GRID),
                   int(ID_VIEW_MAGNITUDE), int(ID_VIEW_PHASE), int(ID_VIEW_MAGNITUDE_PHASE),
                   int(ID_VIEW_MAGNITUDE_DISTORTION)}) {
        EXPECT_NE(frame->GetToolBar()->FindById(id), nullptr) << id;
        EXPECT_NE(frame->GetMenuBar()->FindItem(id), nullptr) << id;
    }
    auto spin = [&](int id, bool up) {
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    spin(ID_SPIN_FR_HIGH, true);
    EXPECT_FLOAT_EQ(view->Graph().HighFrequency(), 30000.0f);
    spin(ID_SPIN_FR_LOW, false);
    EXPECT_FLOAT_EQ(view->Graph().LowFrequency(), 10.0f);
    spin(ID_SPIN_RANGE, true);
    EXPECT_FLOAT_EQ(view->Graph().LevelRange(), 60.0f);
    const float top = view->Graph().LevelTop();
    spin(ID_SPIN_TOP, true);  // the graph's top rises with the up arrow
    EXPECT_GT(view->Graph().LevelTop(), top);
    tarvi::SetTopMagnSpinMoveGraph(1);
    const float raised = view->Graph().LevelTop();
    spin(ID_SPIN_TOP, true);  // now the up arrow moves the graph up: the top falls
    EXPECT_LT(view->Graph().LevelTop(), raised);

    wxWindow* bar = frame->FindWindow(CGraphBar::IDD);
    ASSERT_NE(bar, nullptr);
    wxWindow* fit = nullptr;
    for (wxWindow* child : bar->GetChildren())
        if (BarButtonCommand(child) == ID_FIT_GRAPH_TOP)
            fit = child;
    ASSERT_NE(fit, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, fit->GetId());
    click.SetEventObject(fit);
    fit->GetEventHandler()->ProcessEvent(click);
    EXPECT_FLOAT_EQ(view->Graph().LevelTop(), 0.0f);  // an empty record fits at 0 dB
    wxTheApp->SetTopWindow(nullptr);
    manager.CloseDocuments(true);
    // Gone at once, not at the next idle time: the frame routes events to the manager,
    // which ends with this test.
    delete frame;
}
