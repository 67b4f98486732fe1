// Dunx as a whole program, on a measured curve: every window its menus open closes by Esc and
// by its close box without storing a setting, gives every control its minimum size at its own
// size and at its smallest, and makes the toolkit print no critical or warning. Windows behind
// a setup dialog are reached through the setup's OK.
#include "impedance/DunxApp.h"
#include "impedance/DunxMainFrame.h"
#include "impedance/DunxSettingsPersistence.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/init.h>

#include <cstdlib>
#include <set>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// Commands that open no window of the program's own: measuring (it would open the sound
// devices), the files' own dialogs, the clipboard and the exit.
const std::set<int> kNoWindow = {32772, 32774, 57634, wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_CLOSE, wxID_EXIT,
                                 wxID_FILE1, wxID_FILE2, wxID_FILE3, wxID_FILE4};

// Windows whose fixed layout still gives a control less than its minimum size.
const std::set<std::string> kStillToLayOut = {};

bool StartDunx(CDunxApp*& app) {
    app = new CDunxApp;
    wxApp::SetInstance(app);
    static int argc = 1;
    static char name[] = "dunx";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv) && app->CallOnInit();
}

}  // namespace

TEST(DunxWindowWalkApp, EveryWindowClosesByEscAndCloseBoxWithItsControlsWhole) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CDunxApp* app = nullptr;
        CHILD_CHECK(StartDunx(app));
        CHILD_CHECK(app->DocManager()->CreateDocument(KELVO_TESTS_DIR "/impedance/fixtures/woofer.zcv", wxDOC_SILENT));
        dunx::CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        WaitUntilIdle();
        SettingsSnapshot settings(dunx::DunxSettingBindings());
        const WalkSummary summary = WalkMenus(frame, kNoWindow, &settings);
        CHILD_CHECK(summary.windows > 0);
        const int failures = ReportWalk(summary, kStillToLayOut, "");
        if (auto* doc = app->DocManager()->GetCurrentDocument())
            doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return failures == 0 ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
