// Dunx's stepped sine and a sound server that shuts down in the middle of it: the run ends
// at once with the engine's text, said once, the points measured stay, and with a server of
// that name back the next Start measures. Dunx is on the server under its own name.
#include "DunxAppStart.h"

#include "dunx/DunxDoc.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"
#include "support/GuiWait.h"
#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

using OwnServerBody =
    std::function<int(CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages, jacktest::PrivateServer& own)>;

// Dunx started whole in a child process on fresh settings, with a server of the child's own
// chosen in its devices dialog, for a test that stops that server. After a body that passed,
// the document is let go unsaved and the program closed. The child's exit code.
int RunDunxOnOwnServer(const OwnServerBody& body) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        jacktest::PrivateServer own("sl_dunx");
        CHILD_CHECK(own.Running());
        RecordingMessages messages;
        CDunxApp* app = nullptr;
        CHILD_CHECK(StartDunx(app));
        dunx::CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        {
            dunx::CDunxDevicesDlg devices(frame);
            Choose(&devices, dunx::CDunxDevicesDlg::kDriver, jacktest::DriverIndexOf(own.Name()) + 1);
            devices.TakeChoice();
        }
        if (const int code = body(app, frame, messages, own); code != 0)
            return code;
        app->DocManager()->GetCurrentDocument()->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
}

}  // namespace

TEST(DunxServerLossApp, AServerThatShutsDownDuringASteppedSineEndsItAndIsSaidOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                            jacktest::PrivateServer& own) {
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.LowCutOffHz = 100;
        s.HighCutOffHz = 10000;
        // Steps of more than two seconds: the server goes while a step records.
        s.IntgTime = 1.0f;
        s.TransitTime = 1.0f;
        Choose(frame, dunx::ID_GENERATOR_TYPE, 0);  // stepped sine
        auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);
        const dunx::DunxMeasurement& run = frame->Measurement();

        // A resistor divider's loop: the simulator finds Dunx's ports under Dunx's name.
        const std::vector<std::string> divider = {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "dunx"};
        auto loop = std::make_unique<jacktest::Simulator>(own.Name(), divider);
        CHILD_CHECK(loop->Ready());
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(run.Running());
        CHILD_CHECK(jacktest::HasClient(own.Name(), "dunx") == jacktest::OnServer::Yes);
        CHILD_CHECK(jacktest::HasClient(own.Name(), "kelvo") == jacktest::OnServer::No);
        // A step after the first one records.
        int measured = 0;
        CHILD_CHECK(ShutDownWhileRecording(
            own,
            [&] {
                measured = doc->m_measured.count;
                return measured >= 1 && dunx::SoundIsInputOpen() != 0;
            },
            [&] { return !run.Running() && !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); }, messages));
        CHILD_CHECK(app->MeasurementRunning == 0);
        CHILD_CHECK(doc->m_measured.count == measured);
        CHILD_CHECK(messages.shown.size() == 1);

        loop.reset();
        CHILD_CHECK(own.Restart());
        loop = std::make_unique<jacktest::Simulator>(own.Name(), divider);
        CHILD_CHECK(loop->Ready());
        s.IntgTime = 0.2f;
        s.TransitTime = 0.1f;
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(run.Running());
        CHILD_CHECK(WaitUntil([&] { return doc->m_measured.count >= 2; }, 20000));
        Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
        CHILD_CHECK(messages.shown.size() == 1);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The chosen server stops after the devices dialog: each kind of measurement is refused at
// Start with the engine's text, once, and nothing stays open.
TEST(DunxServerLossApp, AChosenServerGoneBeforeStartIsRefusedOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                            jacktest::PrivateServer& chosen) {
        chosen.Kill();
        for (const int generator : {0, 1}) {  // stepped sine, multitone
            Choose(frame, dunx::ID_GENERATOR_TYPE, generator);
            const std::size_t before = messages.shown.size();
            Command(frame, dunx::CMainFrame::ID_RECORD_START);
            CHILD_CHECK(WaitUntilIdle());
            CHILD_CHECK(messages.shown.size() == before + 1);
            CHILD_CHECK(messages.shown.back() == "Requested output device is invalid.");
            CHILD_CHECK(!frame->Measurement().Running() && app->MeasurementRunning == 0);
            CHILD_CHECK(!dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen());
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
