// Dunx as a whole program, on a measured curve: every window its menus open closes by Esc and by
// its close box without storing a setting, gives every control its minimum size, a place
// inside the window and room for its whole text, at its own size and at its smallest, and
// makes the toolkit print no critical or warning. Windows behind a setup dialog are reached
// through the setup's OK. Its menus open from the keyboard, and each item by a key of its own.
#include "dunx/DunxApp.h"
#include "dunx/DunxMainFrame.h"
#include "impedance/DunxSettingsPersistence.h"
#include "DunxAppStart.h"
#include "support/ProgramWalk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// Commands that open no window of the program's own: measuring (it would open the sound
// devices), the files' own dialogs, the clipboard and the exit.
const std::set<int> kNoWindow = {32772, 32774, 57634, wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_CLOSE, wxID_EXIT,
                                 wxID_FILE1, wxID_FILE2, wxID_FILE3, wxID_FILE4};

}  // namespace

TEST(DunxWindowWalkApp, EveryWindowClosesByEscAndCloseBoxWithItsControlsWhole) {
    EXPECT_EQ(WalkProgramInChild(StartDunx, KELVO_TESTS_DIR "/impedance/fixtures/woofer.zcv", dunx::DunxSettingBindings(), kNoWindow),
              0);
}

TEST(DunxWindowWalkApp, EveryMenuOpensByItsAltKeyAndShowsWhereTheArrowKeysAre) {
    EXPECT_EQ(MenuKeysOfProgramInChild(StartDunx, KELVO_TESTS_DIR "/impedance/fixtures/woofer.zcv", "Dunx"), 0);
}

TEST(DunxWindowWalkApp, EveryMenuItemHasAMnemonicOfItsOwn) {
    EXPECT_EQ(MnemonicsOfProgramInChild(StartDunx, KELVO_TESTS_DIR "/impedance/fixtures/woofer.zcv", "Dunx"), 0);
}

TEST(DunxWindowWalkApp, AudioDevicesClosesByTheEscKey) {
    EXPECT_EQ(EscapeClosesInChild(StartDunx, KELVO_TESTS_DIR "/impedance/fixtures/woofer.zcv", dunx::CMainFrame::ID_AUDIO_DEVICES), 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
