// Kelvo with a simulated turntable on the network: the impulse-response mode's "&Rotating
// turntable" opens the setup, which opens the link, turns the table and stores the settings on
// OK; the link stays open after the dialog closes. A screenshot of the dialog as it opens goes
// to artifacts/.
#include "core/MeterSettingsRecords.h"
#include "directivity/TurntableSetupDlg.h"
#include "ir/PirCommandIds.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "turntable/TurntableServer.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

#define ROAD_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush(nullptr);                                                                \
            _exit(1);                                                                            \
        }                                                                                        \
    } while (0)

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

void Click(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

void Type(wxDialog& dialog, int id, const std::string& text) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
}

} // namespace

TEST(DirectivityApp, TurntableSetupFromTheMenuTurnsTheSimulatedTable) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        TurntableDevice device;
        device.SetSpeed(0);
        TurntableServer server(device);
        const int port = FindFreeUdpPort("127.0.0.1", "127.0.0.2");
        ROAD_CHECK(port > 0 && server.Start("127.0.0.2", port, true));
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        ROAD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        wxMenuBar* bar = frame->GetMenuBar();
        ROAD_CHECK(bar->FindItem(kFramePirRotatingTurntable) != nullptr);
        ROAD_CHECK(bar->FindItem(kFramePirRotatingTurntable)->GetItemLabel() == "&Rotating turntable");

        bool opened = false;
        wxTheApp->CallAfter([&] {
            auto* d = Modal<CDlgTurntableSetup>();
            if (!d)
                return;
            opened = true;
            SaveScreenshot(d, "turntable-setup.png", KELVO_BINARY_DIR); // as it opens
            static_cast<wxRadioButton*>(d->FindWindow(CDlgTurntableSetup::ID_INTERNAL_DRIVER))->SetValue(true);
            Type(*d, CDlgTurntableSetup::ID_TURNTABLE_ADDRESS, "127.0.0.2");
            Type(*d, CDlgTurntableSetup::ID_PC_ADDRESS, "127.0.0.1");
            Type(*d, CDlgTurntableSetup::ID_PORT, std::to_string(port));
            Click(*d, CDlgTurntableSetup::ID_INIT_NETWORK);
            Type(*d, CDlgTurntableSetup::ID_TEST_ANGLE, "-90");
            Click(*d, CDlgTurntableSetup::ID_ROTATE);
            Click(*d, wxID_OK);
        });
        Command(kFramePirRotatingTurntable);
        WaitUntilIdle();
        ROAD_CHECK(opened);
        ROAD_CHECK(messages.shown.empty());
        ROAD_CHECK(device.Position() == -900);
        ROAD_CHECK(GetEt250Link().IsOpen());
        const TurntableSettings* settings = GetTurntableSettings();
        ROAD_CHECK(settings->DriverType == kTurntableNetworkDriver);
        ROAD_CHECK(settings->Port == port);
        ROAD_CHECK(settings->TurntableAddress == "127.0.0.2");
        frame->Destroy();
        app->OnExit();
        GetEt250Link().Close();
        server.Stop();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
