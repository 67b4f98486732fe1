// Kelvo started whole in a child process per start: what a setup dialog accepted is in the
// settings file at once, so a program killed right afterwards starts again with it (and a
// cancelled dialog leaves the file alone); a termination signal while the error box of a
// damaged document is up ends the program at once with its settings written.
#include "audio/AudioDevicesDlg.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "fr/AnalysisParamDialogs.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "platform/SettingsStore.h"
#include "room/AcParamsDlg.h"
#include "room/AcParamsView.h"
#include "support/FrameCommands.h"
#include "support/KeptSettings.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "../room/StiResponses.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {
constexpr int kPirFftLengthList = 1074;  // the impulse-response bar's FFT-length list
}  // namespace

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
        // A list of the main window's own bar is a choice too.
        CHILD_CHECK(GetPirAnalysisSettings()->FftLength != GetPirFftLengthByIndex(0));
        ChooseItem(*app->MainFrame(), kPirFftLengthList, 0);
        CHILD_CHECK(GetPirAnalysisSettings()->FftLength == GetPirFftLengthByIndex(0));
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
        CHILD_CHECK(GetPirAnalysisSettings()->FftLength == GetPirFftLengthByIndex(0));
        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(restarted, 0);
}

// The ISO 3382 graph window is modal and has a setup dialog of its own: what that dialog
// accepted is kept at once, though the graph window is still up when the program is killed.
TEST(SettingsKeptApp, ASetupAcceptedInsideAGraphWindowOutlivesAKilledProgram) {
    TempFolder config;
    const int killed = InChildOnSettings(config, [&] {
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        const int fs = 48000, n = 48000;
        const std::vector<float> h = stiref::DecayResponse(fs, n, 0.5, 1e-5, 3);
        CurrentPirView(app)->TakeMeasurement(stiref::ResponseHeader(fs, n), h.data(), 0.5f, 0.5f);
        CHILD_CHECK(GetAcParGraphSettings()->RangeDb != 70);
        CHILD_CHECK(WithCommandDialog<CAcParmsViewDlg>(kFramePirIso3382GraphOctave, [](CAcParmsViewDlg& graph) {
            CHILD_CHECK_OR_EXIT(InNextModal<CAcoParGraphSetup>([&] { Click(graph, IDC_ACP_SET); },
                                                               [](CAcoParGraphSetup& setup) {
                                                                   setup.Field(IDC_ACPS_DB_RANGE)->ChangeValue("70");
                                                                   Click(setup, wxID_OK);
                                                               }));
            CHILD_CHECK_OR_EXIT(GetAcParGraphSettings()->RangeDb == 70);
            raise(SIGKILL);
        }));
        return 1;
    });
    ASSERT_EQ(killed, kKilledChild);

    const int restarted = InChildOnSettings(config, [&] {
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CHILD_CHECK(GetAcParGraphSettings()->RangeDb == 70);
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
