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
#include "support/FrameCommands.h"
#include "support/KeptSettings.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

TEST(SettingsKeptApp, AcceptedSetupDialogsOutliveAKilledProgram) {
    TempFolder config;
    const int killed = KilledAfter(config, [&] {
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        // A cancelled dialog is no choice: nothing is written for it.
        CHILD_CHECK(WithCommandDialog<CDlgSoundSpeed>(kFrameEnvironment, [](CDlgSoundSpeed& d) {
            TypeInto(d, CDlgSoundSpeed::ID_TEMPERATURE, "30");
            Click(d, wxID_CANCEL);
        }));
        CHILD_CHECK(!std::filesystem::exists(SettingsFileIn(config, "Kelvo")));

        CHILD_CHECK(WithCommandDialog<mmdevice>(kFrameAudioDevices, [](mmdevice& d) {
            TypeInto(d, mmdevice::kLineInFS, "2000");
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(WithCommandDialog<CDlgSoundSpeed>(kFrameEnvironment, [](CDlgSoundSpeed& d) {
            TypeInto(d, CDlgSoundSpeed::ID_TEMPERATURE, "25");
            TypeInto(d, CDlgSoundSpeed::ID_HUMIDITY, "40");
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(GetDeviceSettings()->LineInFSmV == 2000.0f && GetEnvironmentSettings()->Temperature == 25);
        CHILD_CHECK(messages.shown.empty());
        return 0;
    });
    ASSERT_EQ(killed, kKilledChild);

    const int restarted = InChildOnSettings(config, [&] {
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
    const int code = InChildOnSettings(config, [&] {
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
    SettingsStore saved(SettingsFileIn(config, "Kelvo"));
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetProfileDouble("Settings", "EnvironmentTemperature", 0), 31);
    EXPECT_TRUE(saved.Contains("Devices", "LineInFSmV"));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
