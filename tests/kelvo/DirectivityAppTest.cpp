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
#include "support/FrameCommands.h"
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

namespace {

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
        CHILD_CHECK_OR_EXIT(port > 0 && server.Start("127.0.0.2", port, true));
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        wxMenuBar* bar = frame->GetMenuBar();
        CHILD_CHECK_OR_EXIT(bar->FindItem(kFramePirRotatingTurntable) != nullptr);
        CHILD_CHECK_OR_EXIT(bar->FindItem(kFramePirRotatingTurntable)->GetItemLabel() == "&Rotating turntable");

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
        FrameCommand(kFramePirRotatingTurntable);
        WaitUntilIdle();
        CHILD_CHECK_OR_EXIT(opened);
        CHILD_CHECK_OR_EXIT(messages.shown.empty());
        CHILD_CHECK_OR_EXIT(device.Position() == -900);
        CHILD_CHECK_OR_EXIT(GetEt250Link().IsOpen());
        const TurntableSettings* settings = GetTurntableSettings();
        CHILD_CHECK_OR_EXIT(settings->DriverType == kTurntableNetworkDriver);
        CHILD_CHECK_OR_EXIT(settings->Port == port);
        CHILD_CHECK_OR_EXIT(settings->TurntableAddress == "127.0.0.2");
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
