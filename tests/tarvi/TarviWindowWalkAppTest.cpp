// Tarvi as a whole program, on a measured response: every window its menus open closes by Esc and by
// its close box without storing a setting, gives every control its minimum size, a place
// inside the window and room for its whole text, at its own size and at its smallest, and
// makes the toolkit print no critical or warning. Windows behind a setup dialog are reached
// through the setup's OK. Its menus open from the keyboard, and each item by a key of its own.
#include "tarvi/TarviApp.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettingsPersistence.h"
#include "TarviAppStart.h"
#include "support/ProgramWalk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

namespace {

// Commands that open no window of the program's own: measuring (it would open the sound
// devices), the files' own dialogs, the clipboard and the exit.
const std::set<int> kNoWindow = {32775, 32776, 57634, wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_CLOSE, wxID_EXIT,
                                 wxID_FILE1, wxID_FILE2, wxID_FILE3, wxID_FILE4};

}  // namespace

TEST(TarviWindowWalkApp, EveryWindowClosesByEscAndCloseBoxWithItsControlsWhole) {
    EXPECT_EQ(WalkProgramInChild(StartTarvi, KELVO_TESTS_DIR "/steppedsine/fixtures/record-v261.hsw", tarvi::TarviSettingBindings(), kNoWindow),
              0);
}

TEST(TarviWindowWalkApp, EveryMenuOpensByItsAltKeyAndShowsWhereTheArrowKeysAre) {
    EXPECT_EQ(MenuKeysOfProgramInChild(StartTarvi, KELVO_TESTS_DIR "/steppedsine/fixtures/record-v261.hsw", "Tarvi"), 0);
}

TEST(TarviWindowWalkApp, EveryMenuItemHasAMnemonicOfItsOwn) {
    EXPECT_EQ(MnemonicsOfProgramInChild(StartTarvi, KELVO_TESTS_DIR "/steppedsine/fixtures/record-v261.hsw", "Tarvi"), 0);
}

TEST(TarviWindowWalkApp, AudioDevicesClosesByTheEscKey) {
    for (bool byTool : {false, true})
        EXPECT_EQ(EscapeClosesInChild(StartTarvi, KELVO_TESTS_DIR "/steppedsine/fixtures/record-v261.hsw",
                                      tarvi::ID_AUDIO_DEVICES, byTool),
                  0)
            << (byTool ? "opened by its tool bar button" : "opened from its menu");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
