// Dunx started whole in a child process per start: what a setup dialog accepted is in the
// settings file at once, so a program killed right afterwards starts again with it; a
// termination signal while Dunx asks whether to save an unsaved measurement ends the program
// at once, asking nothing more, with its settings written.
#include "DunxAppStart.h"
#include "dunx/AnalysisSetupDlg.h"
#include "dunx/CableCompDlg.h"
#include "dunx/DunxApp.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxMainFrame.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxSettings.h"
#include "platform/SettingsStore.h"
#include "support/KeptSettings.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

TEST(DunxSettingsKeptApp, AcceptedSetupDialogsOutliveAKilledProgram) {
    TempFolder config;
    const int killed = KilledAfter(config, [&] {
        RecordingMessages messages;
        CDunxApp* app = nullptr;
        CHILD_CHECK(StartDunx(app));
        dunx::CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        // A cancelled dialog is no choice: nothing is written for it.
        CHILD_CHECK(InNextModal<dunx::CDlgCableComp>([&] { Command(frame, dunx::ID_CABLE_COMPENSATION); },
                                                     [](dunx::CDlgCableComp& d) {
                                                         TypeInto(d, d.IDC_CABLE_RESISTANCE, "0.7");
                                                         Click(d, wxID_CANCEL);
                                                     }));
        CHILD_CHECK(!std::filesystem::exists(SettingsFileIn(config, "Dunx")));

        CHILD_CHECK(InNextModal<dunx::CDunxDevicesDlg>([&] { Command(frame, dunx::CMainFrame::ID_AUDIO_DEVICES); },
                                                       [](dunx::CDunxDevicesDlg& d) {
                                                           CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
                                                           Choose(&d, dunx::CDunxDevicesDlg::kWaveFormat, 2);  // 32-bit
                                                           Click(d, wxID_OK);
                                                       }));
        CHILD_CHECK(InNextModal<dunx::CAnalysisSetup>([&] { Command(frame, dunx::ID_MEASUREMENT_SETUP); },
                                                      [](dunx::CAnalysisSetup& d) {
                                                          TypeInto(d, d.IDC_REFERENCE_RESISTOR, "47");
                                                          Click(d, wxID_OK);
                                                      }));
        CHILD_CHECK(InNextModal<dunx::CDlgCableComp>([&] { Command(frame, dunx::ID_CABLE_COMPENSATION); },
                                                     [](dunx::CDlgCableComp& d) {
                                                         TypeInto(d, d.IDC_CABLE_RESISTANCE, "0.5");
                                                         Click(d, wxID_OK);
                                                     }));
        CHILD_CHECK(dunx::GetImpDeviceSettings()->WDMSampleFormat == 4);
        CHILD_CHECK(dunx::GetImpMeasurementSettings()->ReferenceResistor == 47.0f);
        CHILD_CHECK(dunx::GetCableCompSettings()->CableR == 0.5);
        // The measure bar's own generator list is a choice too (the stepped sine at the start).
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->GeneratorType == 5);
        Choose(frame, dunx::ID_GENERATOR_TYPE, 2);  // "PN Pink"
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->GeneratorType == 4);
        CHILD_CHECK(messages.shown.empty());
        return 0;
    });
    ASSERT_EQ(killed, kKilledChild);

    const int restarted = InChildOnSettings(config, [&] {
        RecordingMessages messages;
        CDunxApp* app = nullptr;
        CHILD_CHECK(StartDunx(app));
        CHILD_CHECK(dunx::GetImpDeviceSettings()->WDMSampleFormat == 4);
        CHILD_CHECK(dunx::GetImpMeasurementSettings()->ReferenceResistor == 47.0f);
        CHILD_CHECK(dunx::GetCableCompSettings()->CableR == 0.5);
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->GeneratorType == 4);
        app->MainFrame()->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(restarted, 0);
}

TEST(DunxSettingsKeptApp, TerminationSignalWhileAskingToSaveEndsTheProgramWithItsSettings) {
    TempFolder config;
    const int code = InChildOnSettings(config, [&] {
        TerminateInMessageBox terminate("Do you want to save changes to Untitled?");
        CDunxApp* app = nullptr;
        CHILD_CHECK(StartDunx(app));
        // Changed in the records only: the termination writes it as a close would.
        dunx::GetImpMeasurementSettings()->ReferenceResistor = 33.0f;
        app->DocManager()->GetCurrentDocument()->Modify(true);
        app->MainFrame()->Close();  // as the window's close button does
        std::fprintf(stderr, "the close asked nothing\n");
        return 1;
    });
    ASSERT_EQ(code, 0);
    SettingsStore saved(SettingsFileIn(config, "Dunx"));
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetProfileFloat("Settings", "ReferenceResistor", 0), 33.0f);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
