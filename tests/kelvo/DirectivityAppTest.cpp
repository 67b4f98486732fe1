// Kelvo with a simulated turntable on the network: the impulse-response mode's "&Rotating
// turntable" opens the setup, which opens the link, turns the table and stores the settings on
// OK; the link stays open after the dialog closes. A screenshot of the dialog as it opens goes
// to artifacts/.
#include "support/SoundServer.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "directivity/SeriesDlg.h"
#include "directivity/SeriesPirFile.h"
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
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

// Drives the whole program in a child process against a turntable simulated on loopback addresses.
// Each test queues a lambda with CallAfter before it sends the menu command, because the command
// opens a modal dialog and the lambda has to run in that dialog's event loop. The lambda works the
// controls by id; afterwards the test compares the device's position, the settings records and,
// for the series, the files written. The turntable link is reached through a global accessor and
// outlives the dialogs, so each test closes it before stopping the server at its far end.
wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// The event goes straight to the dialog's handlers and is processed before this returns, so the
// next step can rely on its result. The button's enabled state plays no part.
void Click(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

// ChangeValue sends no text event, so handlers that listen for edits do not run. The cast is
// unchecked: the id must belong to a text control.
void Type(wxDialog& dialog, int id, const std::string& text) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
}

} // namespace

TEST(DirectivityApp, TurntableSetupFromTheMenuTurnsTheSimulatedTable) {
    TempFolder config;
    const int code = InChild([&] {
        // Set before the application starts, so that it looks for its settings in the temporary
        // folder instead of the user's own. The folder belongs to the parent's scope and outlasts
        // the child.
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        TurntableDevice device;
        device.SetSpeed(0);
        TurntableServer server(device);
        // Both ends use the same port number, the dialog having a single port field, so the port
        // must be free on both addresses. Two loopback addresses let table and computer share it
        // on one machine.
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
            // Stays false when the expected dialog does not come up, which the check after the
            // command turns into a failure.
            opened = true;
            SaveScreenshot(d, "turntable-setup.png", KELVO_BINARY_DIR); // as it opens
            static_cast<wxRadioButton*>(d->FindWindow(CDlgTurntableSetup::ID_INTERNAL_DRIVER))->SetValue(true);
            Type(*d, CDlgTurntableSetup::ID_TURNTABLE_ADDRESS, "127.0.0.2");
            Type(*d, CDlgTurntableSetup::ID_PC_ADDRESS, "127.0.0.1");
            Type(*d, CDlgTurntableSetup::ID_PORT, std::to_string(port));
            // The addresses and the port are in their fields before the link is initialised, and
            // the link is initialised before the rotation is asked for.
            Click(*d, CDlgTurntableSetup::ID_INIT_NETWORK);
            Type(*d, CDlgTurntableSetup::ID_TEST_ANGLE, "-90");
            Click(*d, CDlgTurntableSetup::ID_ROTATE);
            Click(*d, wxID_OK);
        });
        FrameCommand(kFramePirRotatingTurntable);
        WaitUntilIdle();
        CHILD_CHECK_OR_EXIT(opened);
        CHILD_CHECK_OR_EXIT(messages.shown.empty());
        // Positions count tenths of a degree: the test angle of -90 becomes -900.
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
    // The exit code is the child's only verdict here; any value but 0 fails the test.
    EXPECT_EQ(code, 0);
}

// A whole automatic MLS series through the sound server: the loopback simulator passes the MLS
// through a known response, the simulated turntable turns between the steps. Every angle gets
// its file, in order, each holding the simulator's response as the MLS measures it,
// ((L + 1) h - sum h) / L with the first tap at sample 300, and the table ends at the last angle.
TEST(DirectivityApp, AutomaticMlsSeriesThroughTheServerSavesEachAngle) {
    const std::string jackServer = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(jackServer);
    TempFolder config;
    TempFolder output;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        TurntableDevice device;
        device.SetSpeed(0);
        TurntableServer server(device);
        const int port = FindFreeUdpPort("127.0.0.1", "127.0.0.2");
        CHILD_CHECK_OR_EXIT(port > 0 && server.Start("127.0.0.2", port, true));
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        CHILD_CHECK_OR_EXIT(frame->GetMenuBar()->FindItem(kFramePirSeriesRecord) != nullptr);
        const int index = jacktest::DriverIndexOf(jackServer);
        // Only a check that the server is among the drivers; the device itself is selected by name
        // below.
        CHILD_CHECK_OR_EXIT(index >= 0);
        SoundSetDriverType(1);
        AsioSetDevice(jackServer, 0, 0);
        GetDeviceSettings()->PcmFormat = 5;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        // 16383 is 2^14 - 1, a full MLS period. The files must hold the same number of samples,
        // and it is the L of the expected response.
        s.MlsLength = 16383;
        s.SampleRate = 48000;
        s.NumAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        TurntableSettings& table = *GetTurntableSettings();
        // This test skips the setup dialog, so the link's settings are written directly into the
        // record.
        table.DriverType = kTurntableNetworkDriver;
        table.TurntableAddress = "127.0.0.2";
        table.ComputerAddress = "127.0.0.1";
        table.Port = port;
        SpatialRecordingSettings& series = *GetSpatialRecordingSettings();
        series.DestinationDir = output.Path().string();
        series.FileBaseName = "spk_hor";
        // From 0 to 30 degrees in steps of 15 gives three angles, 0, 15 and 30, and so the three
        // file names expected below.
        series.FirstCount = 0;
        series.AngleValue = 30;
        series.SecondValue = 15;
        series.PauseTime = 0;
        series.GenType = 2;
        series.AutoMode = 1;

        const auto& h = jacktest::SparseResponse::kTaps;
        const auto& at = jacktest::SparseResponse::kAt;
        const double sum = jacktest::SparseResponse::TapSum();
        const std::string argument = jacktest::SparseResponse::FirArgument();
        jacktest::Simulator simulator(jackServer, {"--fir", argument, "--watch", "kelvo"});
        CHILD_CHECK_OR_EXIT(simulator.Ready());

        const std::vector<std::string> names = {"spk_hor_deg0.pir", "spk_hor_deg15.pir", "spk_hor_deg30.pir"};
        std::vector<std::string> order; // as the files appear
        // An MLS correlates with itself to L at lag 0 and to -1 at every other lag, so after
        // division by L a tap reads h - (sum - h) / L, which is the formula used here. A tap of
        // 0.5 among taps summing to 1 would read 8191 / 16383, about 0.49997.
        auto holdsResponse = [&](const std::string& name) {
            PirHeader header{};
            std::vector<float> x;
            if (!ReadSeriesPirFile((output / name).string(), &header, &x) || header.NumSamples != 16383)
                return false;
            const double L = 16383;
            for (int i = 0; i < 6; ++i)
                if (std::fabs(x[static_cast<std::size_t>(300 + at[i])] - ((L + 1) * h[i] - sum) / L) > 1e-3)
                    return false;
            return true;
        };
        // The whole series, from a table standing at 0; true when it ended with every file.
        auto runSeries = [&] {
            // The series may be run more than once. Files left by an earlier attempt would count
            // as saved at once, and old requests would add to the moves compared below.
            for (const std::string& name : names)
                std::filesystem::remove(output / name);
            order.clear();
            messages.shown.clear();
            device.SetPosition(0);
            device.ClearRequests();
            bool opened = false, ended = false;
            wxTheApp->CallAfter([&] {
                auto* d = Modal<CDlgSpatialIrRec>();
                if (!d)
                    return;
                opened = true;
                Click(*d, CDlgSpatialIrRec::ID_RECORD);
                // Each poll notes the files that are new since the last one, so the list follows
                // their appearance; two found in the same poll go in by name order. A series that
                // stops short of a file keeps this waiting until the time limit, and then counts
                // as not ended.
                ended = WaitUntil([&] {
                    for (const std::string& name : names)
                        if (std::find(order.begin(), order.end(), name) == order.end() &&
                            std::filesystem::exists(output / name)) {
                            order.push_back(name);
                        }
                    return !d->Series().Running() && order.size() == names.size();
                }, 120000);
                // A series that ran out of time is broken off before its dialog is closed.
                if (!ended)
                    Click(*d, CDlgSpatialIrRec::ID_BREAK_STOP);
                d->Close();
            });
            FrameCommand(kFramePirSeriesRecord);
            WaitUntilIdle();
            CHILD_CHECK_OR_EXIT(opened);
            return ended;
        };
        // A lost server cycle on a loaded machine spoils a measurement of the series: only a
        // series during which the server lost no cycle is judged.
        jacktest::UndisturbedRuns runs(jackServer);
        const bool ended = runs.Run(runSeries);
        if (!ended)
            std::fputs(runs.Story().c_str(), stderr);
        CHILD_CHECK_OR_EXIT(ended);
        CHILD_CHECK_OR_EXIT(order == names);
        // Standing at 0 already, the table got two moves of 15 degrees the positive way.
        std::vector<std::vector<std::uint8_t>> moves;
        // Requests starting with 1 or 2 are both kept, so one starting with 2 would spoil the
        // comparison instead of passing unnoticed. Only the first four bytes are compared.
        for (const auto& request : device.Requests())
            if (request.size() >= 4 && (request[0] == 1 || request[0] == 2))
                moves.emplace_back(request.begin(), request.begin() + 4);
        // 150 is 15 degrees in tenths.
        const Et250Frame step = MakeEt250Frame(1, 150);
        const std::vector<std::uint8_t> stepBytes(step.Bytes, step.Bytes + 4);
        CHILD_CHECK_OR_EXIT((moves == std::vector<std::vector<std::uint8_t>>{stepBytes, stepBytes}));
        // Two steps of 150 from position 0 end at 300, which is 30 degrees.
        CHILD_CHECK_OR_EXIT(device.Position() == 300);
        for (const std::string& name : names)
            CHILD_CHECK_OR_EXIT(holdsResponse(name));
        CHILD_CHECK_OR_EXIT(messages.shown.empty());
        // The document holds the last response under its file's name.
        auto* doc = wxDocManager::GetDocumentManager()->GetCurrentDocument();
        CHILD_CHECK_OR_EXIT(doc && std::filesystem::path(doc->GetFilename().utf8_string()).filename() == "spk_hor_deg30.pir");
        CHILD_CHECK_OR_EXIT(GetSpatialRecordingSettings()->FileBaseName == "spk_hor");
        // The streams are closed before the driver type is switched back, and the frame is
        // destroyed before OnExit.
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        frame->Destroy();
        app->OnExit();
        GetEt250Link().Close();
        server.Stop();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The parent only runs the tests; the application is started inside each child.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
