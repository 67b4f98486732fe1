// Tarvi as a whole program, on a measured response: every window its menus open closes by Esc and
// by its close box without storing a setting, gives every control its minimum size at its own
// size and at its smallest, and makes the toolkit print no critical or warning. Windows behind
// a setup dialog are reached through the setup's OK.
#include "steppedsine/TarviApp.h"
#include "steppedsine/TarviMainFrame.h"
#include "steppedsine/TarviSettingsPersistence.h"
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

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

namespace {

// Commands that open no window of the program's own: measuring (it would open the sound
// devices), the files' own dialogs, the clipboard and the exit.
const std::set<int> kNoWindow = {32775, 32776, 57634, wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_CLOSE, wxID_EXIT,
                                 wxID_FILE1, wxID_FILE2, wxID_FILE3, wxID_FILE4};

// Windows whose fixed layout still gives a control less than its minimum size.
const std::set<std::string> kStillToLayOut = {};

bool StartTarvi(CTarviApp*& app) {
    app = new CTarviApp;
    wxApp::SetInstance(app);
    static int argc = 1;
    static char name[] = "tarvi";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv) && app->CallOnInit();
}

}  // namespace

TEST(TarviWindowWalkApp, EveryWindowClosesByEscAndCloseBoxWithItsControlsWhole) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        CHILD_CHECK(app->DocManager()->CreateDocument(KELVO_TESTS_DIR "/steppedsine/fixtures/record-v261.hsw", wxDOC_SILENT));
        tarvi::CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        WaitUntilIdle();
        SettingsSnapshot settings(tarvi::TarviSettingBindings());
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
