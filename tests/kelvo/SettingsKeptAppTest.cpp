// Kelvo started whole in a child process per start: what a setup dialog accepted is in the
// settings file at once, so a program killed right afterwards starts again with it (and a
// cancelled dialog leaves the file alone); a termination signal while the error box of a
// damaged document is up ends the program at once with its settings written.
#include "audio/AudioDevicesDlg.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "fr/AnalysisParamDialogs.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "platform/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TerminationInBox.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

void Type(wxWindow& dialog, int id, const char* text) {
    auto* edit = wxDynamicCast(dialog.FindWindow(id), wxTextCtrl);
    CHILD_CHECK_OR_EXIT(edit);
    edit->SetValue(text);
}

std::filesystem::path SettingsFile(const TempFolder& config) {
    return config.Path() / "KelvoSoftware" / "Kelvo.reg";
}

}  // namespace

TEST(SettingsKeptApp, AcceptedSetupDialogsOutliveAKilledProgram) {
    TempFolder config;
    const int killed = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        // A cancelled dialog is no choice: nothing is written for it.
        CHILD_CHECK(WithCommandDialog<CDlgSoundSpeed>(kFrameEnvironment, [](CDlgSoundSpeed& d) {
            Type(d, CDlgSoundSpeed::ID_TEMPERATURE, "30");
            Click(d, wxID_CANCEL);
        }));
        CHILD_CHECK(!std::filesystem::exists(SettingsFile(config)));

        CHILD_CHECK(WithCommandDialog<mmdevice>(kFrameAudioDevices, [](mmdevice& d) {
            Type(d, mmdevice::kLineInFS, "2000");
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(WithCommandDialog<CDlgSoundSpeed>(kFrameEnvironment, [](CDlgSoundSpeed& d) {
            Type(d, CDlgSoundSpeed::ID_TEMPERATURE, "25");
            Type(d, CDlgSoundSpeed::ID_HUMIDITY, "40");
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(GetDeviceSettings()->LineInFSmV == 2000.0f && GetEnvironmentSettings()->Temperature == 25);
        CHILD_CHECK(messages.shown.empty());
        raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(killed, kKilledChild);

    const int restarted = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CHILD_CHECK(GetDeviceSettings()->LineInFSmV == 2000.0f);
        CHILD_CHECK(GetEnvironmentSettings()->Temperature == 25 && GetEnvironmentSettings()->Humidity == 40);
        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(restarted, 0);
}

TEST(SettingsKeptApp, TerminationSignalInTheErrorBoxOfADamagedResponseEndsTheProgramWithItsSettings) {
    TempFolder config;
    // A response whose header declares 2^20 samples, which the file does not hold.
    const std::filesystem::path damaged = config.Path() / "damaged.pir";
    std::filesystem::copy_file(std::string(KELVO_TESTS_DIR) + "/core/fixtures/current_no_note.pir", damaged);
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        const std::int32_t count = 1 << 20;
        file.seekp(20 + 8);  // the file header, then the rate fields before the count
        file.write(reinterpret_cast<const char*>(&count), sizeof count);
    }
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        TerminateInMessageBox terminate("Error: This is not valid .pir file!");
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        // Changed in the records only: the termination writes it as a close would.
        GetEnvironmentSettings()->Temperature = 31;
        app->DocManager()->CreateDocument(damaged.string(), 0);  // as File > Open does
        std::fprintf(stderr, "no error box came up\n");
        return 1;
    });
    ASSERT_EQ(code, 0);
    SettingsStore saved(SettingsFile(config));
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetProfileDouble("Settings", "EnvironmentTemperature", 0), 31);
    EXPECT_TRUE(saved.Contains("Devices", "LineInFSmV"));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
