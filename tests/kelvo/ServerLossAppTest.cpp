// Kelvo's sweep measurement and a sound server that is not there: a chosen server gone before
// Record is refused with one message, and a server that shuts down during a sweep ends the
// measurement at once with the engine's text, said once; with the server back under its name
// the next Record measures.
#include "audio/AudioDevicesDlgModel.h"
#include "core/SettingsRecords.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/ServerShutdown.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr int kSweepSheet = 172;  // the measurement sheet, on its last page (the sweep)

// Opens the measurement sheet on the sweep page, presses Record and runs `during` inside the
// sheet's loop; the sheet is then cancelled unless it closed. False when no sweep page came.
bool RecordOnSweepPage(const std::function<void(CSweepPage&)>& during) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
        CPirMeasSheet* sheet = Modal<CPirMeasSheet>();
        auto* page = sheet ? dynamic_cast<CSweepPage*>(sheet->GetBookCtrl()->GetCurrentPage()) : nullptr;
        if (!page) {
            if (sheet)
                sheet->EndModal(wxID_CANCEL);
            return;
        }
        ran = true;
        auto* record = dynamic_cast<wxToggleButton*>(page->FindWindow(IDC_SWEEP_RECORD));
        record->SetValue(true);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, IDC_SWEEP_RECORD);
        toggle.SetEventObject(record);
        toggle.SetInt(1);
        record->HandleWindowEvent(toggle);
        during(*page);
        if (sheet->IsModal())
            sheet->EndModal(wxID_CANCEL);
    });
    FrameCommand(kSweepSheet);
    WaitUntilIdle();
    return ran;
}

// Kelvo started in a child with fresh settings, measuring log sweeps through `server`.
int RunKelvo(const TempFolder& config, const std::function<int(CRtaApp*, RecordingMessages&)>& body) {
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        app->LastMeasurementPage = 1;
        const int code = body(app, messages);
        CloseSoundAndExit(app);
        return code;
    });
}

// The choice as the audio devices dialog's OK makes it, for the server `name` as it listed it.
bool ChooseInDevicesDialog(const std::string& name, const std::function<void()>& beforeOk) {
    AudioDevicesModel model(*GetDeviceSettings());
    model.InitDialog(MachineAudioDevices());
    const auto& drivers = model.Drivers();
    const auto shown = std::find(drivers.begin(), drivers.end(), name);
    if (shown == drivers.end())
        return false;
    model.SelectDriver(MachineAudioDevices(), static_cast<int>(shown - drivers.begin()));
    beforeOk();
    CoreAudioDeviceRecords().Store(model);
    return true;
}

}  // namespace

// The chosen server stops between the dialog and Record: Record is refused with the engine's
// text, once, the page is ready again, and no other server gets a client.
TEST(ServerLossApp, AChosenServerGoneBeforeRecordIsRefusedOnce) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    TempFolder config;
    const int code = RunKelvo(config, [&](CRtaApp*, RecordingMessages& messages) {
        jacktest::PrivateServer chosen("sl_b");
        CHILD_CHECK(chosen.Running());
        UseServerForLogSweep(chosen.Name(), 65536, 48000);
        CHILD_CHECK(ChooseInDevicesDialog(chosen.Name(), [&] { chosen.Kill(); }));
        bool idleAgain = false;
        CHILD_CHECK(RecordOnSweepPage([&](CSweepPage& page) {
            // Long enough for a refusal repeated on any timer of the page to show.
            WaitUntil([] { return false; }, 3000);
            idleAgain = !page.Measuring();
        }));
        CHILD_CHECK(idleAgain);
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(messages.shown[0] == "Requested output device is invalid.");
        CHILD_CHECK(!GetSoundAsio().IsStreamOpen());
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The server shuts down while a sweep plays: the measurement ends at once as a failed one
// does, "The sound server has shut down (...)." is said once, and with a server of that name
// back the next Record measures.
TEST(ServerLossApp, AServerThatShutsDownDuringASweepEndsItAndIsSaidOnce) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    TempFolder config;
    const int code = RunKelvo(config, [&](CRtaApp* app, RecordingMessages& messages) {
        jacktest::PrivateServer own("sl_a");
        CHILD_CHECK(own.Running());
        // A sweep of 2^18 samples plays for more than five seconds.
        UseServerForLogSweep(own.Name(), 262144, 48000);
        CHILD_CHECK(ChooseInDevicesDialog(own.Name(), [] {}));
        bool saidOnce = false, nothingDelivered = false;
        CHILD_CHECK(RecordOnSweepPage([&](CSweepPage& page) {
            saidOnce = ShutDownWhileRecording(
                own, [&] { return page.FlowState() == PirFlowState::Running; }, [&] { return !page.Measuring(); },
                messages);
            nothingDelivered = page.ResultReady == 0;  // the sweep was not complete
        }));
        CHILD_CHECK(saidOnce);
        CHILD_CHECK(nothingDelivered);
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(!GetSoundAsio().IsStreamOpen());

        CHILD_CHECK(own.Restart());
        GetPirMeasurementSettings()->Length = 16384;
        CHILD_CHECK(MeasureWithSweepPage([] { FrameCommand(kSweepSheet); }));
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(CurrentPirView(app) != nullptr);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
