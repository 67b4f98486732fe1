// tests/directivity/TurntableSetupGuiTest.cpp — the turntable setup dialog's buttons against the
// simulated turntable, and what OK and Cancel keep.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "TurntableTestSupport.h"
#include "core/MeterSettingsRecords.h"
#include "directivity/TurntableSetupDlg.h"
#include "support/RecordingMessages.h"

namespace {

// Hands the click straight to the dialog's handlers, without a mouse or a running event loop, so
// whatever the button does is finished when this returns. The id must belong to a control of the
// dialog.
void Click(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

// ChangeValue, unlike SetValue, sends no text event, so the dialog's handlers do not see the
// typing. The id must name a wxTextCtrl, because the cast is unchecked.
void Type(wxDialog& dialog, int id, const std::string& text) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
}

// Only fills in the controls: setting a radio button from code sends no event, and the link stays
// as it was until a button is clicked.
void ChooseNetwork(CDlgTurntableSetup& dialog, int port) {
    static_cast<wxRadioButton*>(dialog.FindWindow(CDlgTurntableSetup::ID_INTERNAL_DRIVER))->SetValue(true);
    Type(dialog, CDlgTurntableSetup::ID_TURNTABLE_ADDRESS, kTurntableAddress);
    Type(dialog, CDlgTurntableSetup::ID_PC_ADDRESS, kProgramAddress);
    Type(dialog, CDlgTurntableSetup::ID_PORT, std::to_string(port));
}

} // namespace

TEST(TurntableSetupDlg, OpensTheLinkAndTurnsTheSimulatedTable) {
    SimulatedTurntable turntable;
    turntable.device.SetSpeed(0);
    RecordingMessages messages;
    CDlgTurntableSetup dialog(nullptr, turntable.link);
    ChooseNetwork(dialog, turntable.port);

    Type(dialog, CDlgTurntableSetup::ID_TEST_ANGLE, "45");
    Click(dialog, CDlgTurntableSetup::ID_ROTATE); // before the link is open
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Driver not initialized!"}));

    Click(dialog, CDlgTurntableSetup::ID_INIT_NETWORK);
    EXPECT_TRUE(turntable.link.IsOpen());
    Click(dialog, CDlgTurntableSetup::ID_ROTATE);
    // 45 degrees are 450 tenths, the unit the device counts in.
    EXPECT_EQ(turntable.device.Position(), 450);
    Click(dialog, CDlgTurntableSetup::ID_SET_ZERO);
    EXPECT_EQ(turntable.device.Position(), 0);

    turntable.device.ClearRequests();
    Type(dialog, CDlgTurntableSetup::ID_TEST_ANGLE, "361");
    Click(dialog, CDlgTurntableSetup::ID_ROTATE);
    // CommandFrames includes status queries, so an empty list means the dialog refused 361 before
    // asking the table anything.
    EXPECT_TRUE(turntable.CommandFrames().empty());
    EXPECT_EQ(messages.shown.back(), "Please enter an integer between -360 and 360.");

    // The fault comes only now because the earlier clicks needed a table that answers.
    turntable.device.SetFault(TurntableFault::NoReply);
    Type(dialog, CDlgTurntableSetup::ID_TEST_ANGLE, "10");
    Click(dialog, CDlgTurntableSetup::ID_ROTATE);
    EXPECT_EQ(messages.shown.back(), "Error in communication network.");
    // One message each for the closed link, the bad angle and the silent table; the clicks that
    // worked showed none.
    EXPECT_EQ(messages.shown.size(), 3u);
}

TEST(TurntableSetupDlg, AFailedOpenSaysWhyAndLeavesTheLinkClosed) {
    SimulatedTurntable turntable;
    // Set before the button is clicked, so the opening exchange itself gets the wrong replies.
    turntable.device.SetFault(TurntableFault::WrongReply);
    RecordingMessages messages;
    CDlgTurntableSetup dialog(nullptr, turntable.link);
    ChooseNetwork(dialog, turntable.port);
    Click(dialog, CDlgTurntableSetup::ID_INIT_NETWORK);
    EXPECT_FALSE(turntable.link.IsOpen());
    EXPECT_EQ(messages.shown, (std::vector<std::string>{
                                  "Error in description of the device in relation to the description passed as parameter."}));
}

TEST(TurntableSetupDlg, OkStoresTheSettingsAndCancelDoesNot) {
    // The settings are shared by the whole process, so they are copied here and put back at the
    // end for the tests that follow.
    const TurntableSettings saved = *GetTurntableSettings();
    *GetTurntableSettings() = TurntableSettings{};
    // Cancel goes first, while the settings still hold their defaults; after the OK round they
    // would hold port 7001 and Cancel could not be told from a store.
    for (const bool ok : {false, true}) {
        CDlgTurntableSetup dialog(nullptr);
        // ShowModal blocks until the dialog ends, so the work is queued beforehand and runs inside
        // its event loop. Holding the dialog by reference is sound because ShowModal returns only
        // after this has closed it.
        wxTheApp->CallAfter([&dialog, ok] {
            ChooseNetwork(dialog, 7001);
            static_cast<wxCheckBox*>(dialog.FindWindow(CDlgTurntableSetup::ID_USE_ACCELERATION))->SetValue(true);
            if (ok)
                Click(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        const TurntableSettings* settings = GetTurntableSettings();
        EXPECT_EQ(settings->DriverType, ok ? kTurntableNetworkDriver : TurntableSettings{}.DriverType) << ok;
        // The number is written out, unlike the other defaults, so this also pins the default
        // port.
        EXPECT_EQ(settings->Port, ok ? 7001 : 6665) << ok;
        EXPECT_EQ(settings->TurntableAddress, ok ? kTurntableAddress : TurntableSettings{}.TurntableAddress) << ok;
        EXPECT_EQ(settings->ComputerAddress, ok ? kProgramAddress : TurntableSettings{}.ComputerAddress) << ok;
        EXPECT_EQ(settings->UseAcceleration, ok ? 1 : 0) << ok;
    }
    *GetTurntableSettings() = saved;
}

TEST(TurntableSetupDlg, DriverProgramMustBeExecutable) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("turntable setup " + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path text = folder / "notes.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog looks at it. A file made this way has no execute permission.
    std::ofstream(text) << "not a program\n";
    const fs::path program = folder / "turn.sh";
    fs::copy_file(fs::path(KELVO_FIXTURE_DIR) / "turntable_driver.sh", program, fs::copy_options::overwrite_existing);

    RecordingMessages messages;
    CDlgTurntableSetup dialog(nullptr);
    EXPECT_FALSE(dialog.TakeDriverProgram(text.string()));
    // Checked before the second call, so the one message belongs to the refusal.
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(dialog.TakeDriverProgram(program.string()));
    EXPECT_EQ(dialog.DriverFolder, folder.string());
    EXPECT_EQ(static_cast<wxStaticText*>(dialog.FindWindow(CDlgTurntableSetup::ID_DRIVER_PATH))->GetLabel().utf8_string(),
              program.string());
    fs::remove_all(folder);
}
