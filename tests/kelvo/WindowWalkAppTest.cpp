// Kelvo as a whole program: every window its menus open, in each mode, on a loaded impulse
// response, closes by Esc and by its close box without storing a setting, gives every control
// its minimum size at its own size and at its smallest, and makes the toolkit print no
// critical or warning. Windows behind a setup dialog are reached through the setup's OK.
#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <cstdio>
#include <cstdlib>
#include <set>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// Commands that open no window of the program's own: the modes, measuring and generating
// (they would open the sound devices), the files' own dialogs, printing and the exit.
const std::set<int> kNoWindow = {kModeImpulseResponse, kModeSpectrumAnalyzer, kModeDualChannelFr, kModeSingleChannelFr,
                                 32772, 32774, 32779, 32780, wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_CLOSE,
                                 wxID_EXIT, wxID_PRINT, 57607, 57634, wxID_FILE1, wxID_FILE2, wxID_FILE3, wxID_FILE4};

std::vector<SettingBinding> KelvoBindings() {
    static int page = 0;
    std::vector<SettingBinding> all = CoreSettingBindings(&page);
    for (auto more : {GraphColorBindings(), GraphOptionBindings(), ViewSettingBindings(), MeterSettingBindings()})
        all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Walks every window of `mode`'s menus; the child's exit code, with each finding on standard
// error.
int WalkMode(int mode) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        if (mode == kModeImpulseResponse)
            CHILD_CHECK(app->DocManager()->CreateDocument(KELVO_TESTS_DIR "/ir/fixtures/response_48k.pir", wxDOC_SILENT));
        wxCommandEvent choose(wxEVT_MENU, mode);
        frame->ProcessWindowEvent(choose);
        CHILD_CHECK(frame->Mode == mode);
        WaitUntilIdle();
        SettingsSnapshot settings(KelvoBindings());
        const WalkSummary summary = WalkMenus(frame, kNoWindow, &settings);
        CHILD_CHECK(frame->Mode == mode);
        CHILD_CHECK(summary.windows > 0);
        const int failures = ReportWalk(summary, "mode " + std::to_string(mode) + ": ");
        if (auto* doc = app->DocManager()->GetCurrentDocument())
            doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return failures == 0 ? 0 : 2;
    });
}

TEST(WindowWalkApp, ImpulseResponseModeWindowsCloseByEscAndCloseBox) {
    EXPECT_EQ(WalkMode(kModeImpulseResponse), 0);
}

TEST(WindowWalkApp, AnalyzerModeWindowsCloseByEscAndCloseBox) {
    EXPECT_EQ(WalkMode(kModeSpectrumAnalyzer), 0);
}

TEST(WindowWalkApp, DualChannelModeWindowsCloseByEscAndCloseBox) {
    EXPECT_EQ(WalkMode(kModeDualChannelFr), 0);
}

TEST(WindowWalkApp, SingleChannelModeWindowsCloseByEscAndCloseBox) {
    EXPECT_EQ(WalkMode(kModeSingleChannelFr), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
