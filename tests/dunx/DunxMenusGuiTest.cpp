// tests/dunx/DunxMenusGuiTest.cpp — Dunx's main frame walked against its commands: every
// command of the frame, the document, the file exports and the view is in the menus once, with
// its text and accelerator, in the menu that holds it; the window captures have their keys.
#include "dunx/DunxDoc.h"
#include "dunx/DunxMainFrame.h"
#include "impedance/DunxSettings.h"
#include "dunx/DunxView.h"
#include "ir/ProgramStartup.h"
#include "support/GuiWait.h"
#include "support/MenuWalk.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>

#include <vector>

using namespace dunx;

namespace {

// The framework's New, Open and Save are the toolkit's stock ids.
const std::vector<MenuCommand> kDunxCommands = {
    // The frame's measurement and set-up.
    {32772, "&Start", "Record"},
    {32774, "Sto&p", "Record"},
    {32802, "&Calibrate measurement system", "Setup"},
    {32771, "&Audio devices", "Setup"},
    {32791, "&Generator and Input Monitor", "Setup"},
    {32777, "&Measurement", "Setup"},
    {40012, "Ca&ble compensation", "Setup"},
    {40004, "CSV &format", "Setup"},
    {154, "C&olors and grid style", "Setup"},
    {32819, "&Info", "File"},
    {32823, "&Fit graph range", "View"},
    // The document's curves and analyses.
    {148, "&Set as overlay curve\tCtrl+A", "Edit"},
    {150, "&Load overlay curve", "Edit"},
    {149, "&Delete overlay curve", "Edit"},
    {40008, "Set &as target curve", "Edit"},
    {40005, "Load &target curve", "Edit"},
    {40006, "Delete ta&rget curves", "Edit"},
    {40026, "&Make target curve from TSP\tF3", "Edit"},  // F3 is the view's key for it
    {40011, "Add &overlay", "Edit"},
    {40009, "S&ubtract overlay", "Edit"},
    {32811, "Loudspeaker parameters - &Closed box method", "Analyze"},
    {147, "Loudspeaker parameters - &Added mass method", "Analyze"},
    {40024, "Loudspeaker parameters - &Fixed mass method", "Analyze"},
    {32812, "&RLC impedance values at cursor position", "Analyze"},
    // The text files.
    {32827, "Commented .&TXT file", "Export as ..."},
    {32828, "Plain .&ZMA file", "Export as ..."},
    {40003, "&CSV (Excel) file", "Export as ..."},
    {40025, "I&mport from .txt or .zma file", "File"},
    // The view.
    {32776, "G&raph ", "View"},
    {57634, "&Copy\tCtrl+C", "Edit"},
    {32801, "&B/W background color\tCtrl+B", "View"},
    {32817, "&Thick pen", "View"},
    {40018, "Thick &Grid", "View"},
    {32813, "&Magnitude", "View"},
    {32814, "Magnitude+&Phase", "View"},
    // The framework's.
    {wxID_NEW, "&New\tCtrl+N", "File"},
    {wxID_OPEN, "&Open...\tCtrl+O", "File"},
    {wxID_SAVE, "&Save\tCtrl+S", "File"},
    {57664, "&About ...", "Help"},
};

}  // namespace

TEST(DunxMenusGui, EveryCommandWithItsTextMenuAndKeys) {
    InitDunxSettings();
    CProgramDocManager manager;
    new wxDocTemplate(&manager, "Impedance Files (*.zcv)", "*.zcv", "", "zcv", "Dunx.Document", "Dunx.View",
                      CLASSINFO(CDunxDoc), CLASSINFO(CDunxView));
    auto* frame = new CMainFrame(&manager, nullptr);
    const DestroyedAtScopeEnd frameGone(frame);
    for (const std::string& problem : MenuTableProblems(frame->GetMenuBar(), kDunxCommands))
        ADD_FAILURE() << problem;
    // The window captures have keys only: Ctrl+P copies the window, Ctrl+Alt+P also saves it.
    EXPECT_EQ(AcceleratorCommand(frame, wxACCEL_CTRL, 'P'), 40001);
    EXPECT_EQ(AcceleratorCommand(frame, wxACCEL_CTRL | wxACCEL_ALT, 'P'), 40015);
    for (int id : {40001, 40015})
        EXPECT_EQ(frame->GetMenuBar()->FindItem(id), nullptr) << id;
}
