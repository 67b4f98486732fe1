// Kelvo as a whole program: every window its menus open, in each mode, on a loaded impulse
// response, closes by Esc and by its close box without storing a setting, gives every control
// its minimum size, a place inside the window and room for its whole text, at its own size and
// at its smallest, and makes the toolkit print no critical or warning. Windows behind a setup
// dialog are reached through the setup's OK. The menus of each mode open from the keyboard, and
// each item by a key of its own.
#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/KeyboardUse.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/menu.h>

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

// Starts Kelvo in `mode` (on a loaded response in the impulse-response mode); its frame, or
// null when it did not start.
CMainFrame* StartInMode(int mode, CRtaApp*& app) {
    if (!StartApplication(app))
        return nullptr;
    CMainFrame* frame = CMainFrame::Get();
    if (mode == kModeImpulseResponse &&
        !app->DocManager()->CreateDocument(KELVO_TESTS_DIR "/ir/fixtures/response_48k.pir", wxDOC_SILENT))
        return nullptr;
    wxCommandEvent choose(wxEVT_MENU, mode);
    frame->ProcessWindowEvent(choose);
    WaitUntilIdle();
    return frame->Mode == mode ? frame : nullptr;
}

// Runs `act` on Kelvo's frame in `mode`, started in a child process with a fresh settings
// folder; the child's exit code is act's, 1 when Kelvo did not start in that mode.
template <class Act>
int InKelvoChild(int mode, const Act& act) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CMainFrame* frame = StartInMode(mode, app);
        CHILD_CHECK(frame);
        const int code = act(frame);
        if (auto* doc = app->DocManager()->GetCurrentDocument())
            doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return code;
    });
}

// Walks every window of `mode`'s menus; the child's exit code, with each finding on standard
// error.
int WalkMode(int mode) {
    return InKelvoChild(mode, [mode](CMainFrame* frame) {
        SettingsSnapshot settings(KelvoBindings());
        const WalkSummary summary = WalkMenus(frame, kNoWindow, &settings);
        CHILD_CHECK(frame->Mode == mode);
        CHILD_CHECK(summary.windows > 0);
        return ReportWalk(summary, "mode " + std::to_string(mode) + ": ") == 0 ? 0 : 2;
    });
}

// Opens each menu of `mode` from the keyboard; the child's exit code, with each fault on
// standard error.
int MenuKeysOfMode(int mode) {
    return InKelvoChild(kModeImpulseResponse, [mode](CMainFrame* frame) {
        // The mode is chosen as a user chooses it: from its menu by keys.
        CHILD_CHECK(TakeKeyboard(frame));
        if (mode != kModeImpulseResponse) {
            CHILD_CHECK(ChooseByKeys(frame, mode));
            CHILD_CHECK(WaitUntil([&] { return frame->Mode == mode; }, 5000));
            WaitUntilIdle();
        }
        const std::vector<std::string> problems = MenuKeyProblems(frame, "mode " + std::to_string(mode));
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        CHILD_CHECK(frame->Mode == mode);
        return problems.empty() ? 0 : 2;
    });
}

TEST(WindowWalkApp, EveryMenuOfEveryModeOpensByItsAltKeyAndShowsWhereTheArrowKeysAre) {
    for (int mode : {kModeImpulseResponse, kModeSpectrumAnalyzer, kModeDualChannelFr, kModeSingleChannelFr})
        EXPECT_EQ(MenuKeysOfMode(mode), 0) << "mode " << mode;
}

TEST(WindowWalkApp, EveryMenuItemOfEveryModeHasAMnemonicOfItsOwn) {
    for (int mode : {kModeImpulseResponse, kModeSpectrumAnalyzer, kModeDualChannelFr, kModeSingleChannelFr})
        EXPECT_EQ(InKelvoChild(mode,
                               [mode](CMainFrame* frame) {
                                   const std::vector<std::string> problems =
                                       MnemonicProblems(frame->GetMenuBar(), "mode " + std::to_string(mode));
                                   for (const std::string& problem : problems)
                                       std::fprintf(stderr, "%s\n", problem.c_str());
                                   return problems.empty() ? 0 : 2;
                               }),
                  0)
            << "mode " << mode;
}

// Audio devices is a command, not a check box, whether or not the microphone is in use;
// Alt+S, then its letter, opens the devices dialog itself, which closes by Esc.
TEST(WindowWalkApp, AudioDevicesIsACommandThatOpensByItsKeysAndClosesByTheEscKey) {
    EXPECT_EQ(InKelvoChild(kModeImpulseResponse, [](CMainFrame* frame) {
                  wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameAudioDevices);
                  CHILD_CHECK(item && item->GetKind() == wxITEM_NORMAL);
                  for (int useMic : {1, 0}) {
                      GetDeviceSettings()->UseMic = useMic;
                      wxUpdateUIEvent event(kFrameAudioDevices);
                      event.SetEventObject(frame);
                      frame->ProcessWindowEvent(event);
                      CHILD_CHECK(!event.GetSetChecked());
                  }
                  CHILD_CHECK(TakeKeyboard(frame));
                  wxString title;
                  const bool closed = ClosesByEscapeKey([&] { CHILD_CHECK_OR_EXIT(ChooseByKeys(frame, kFrameAudioDevices)); },
                                                        &title);
                  std::fprintf(stderr, "the keys opened \"%s\"\n", title.utf8_str().data());
                  CHILD_CHECK(title == "Audio Devices Setup");
                  return closed ? 0 : 2;
              }),
              0);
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
