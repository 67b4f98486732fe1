// Tarvi's stepped sine and a sound server that shuts down in the middle of it: the run ends
// at once with the engine's text, said once, the points measured stay, and with a server of
// that name back the next Run measures. Tarvi is on the server under its own name.
#include "audio/AudioDevicesDlg.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviDoc.h"
#include "TarviAppStart.h"
#include "support/ModalDialogs.h"
#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

#include <string>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

TEST(TarviServerLossApp, AServerThatShutsDownDuringASteppedSineEndsItAndIsSaidOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        jacktest::PrivateServer own("sl_tarvi");
        CHILD_CHECK(own.Running());
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        CHILD_CHECK(WaitUntilIdle());

        // The server, chosen in the audio-devices dialog.
        bool chosen = false;
        CHILD_CHECK(InNextModal<mmdevice>([&] { Command(frame, ID_AUDIO_DEVICES); }, [&](mmdevice& d) {
            auto* driver = Control<wxChoice>(d, mmdevice::kDriver);
            const int index = driver ? driver->FindString(own.Name(), true) : wxNOT_FOUND;
            if (index == wxNOT_FOUND)
                return;
            driver->SetSelection(index);
            wxCommandEvent event(wxEVT_CHOICE, mmdevice::kDriver);
            event.SetInt(index);
            event.SetEventObject(driver);
            driver->GetEventHandler()->ProcessEvent(event);
            Click(d, wxID_OK);
            chosen = !d.IsModal();
        }));
        CHILD_CHECK(chosen);

        // Steps of a second's integration: the server goes while a step records.
        TarviSettings& s = *GetTarviSettings();
        s.SampleRate = 48000;
        s.TarviStartFr = 500;
        s.TarviStopFr = 4000;
        s.TarviResolution = 6;
        s.TarviIntgTime = 1.0f;
        s.TarviIntraPause = 0;
        auto* doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);

        Command(frame, ID_RUN);
        CHILD_CHECK(MeasurementRunning == 1);
        CHILD_CHECK(jacktest::HasClient(own.Name(), "tarvi") == jacktest::OnServer::Yes);
        CHILD_CHECK(jacktest::HasClient(own.Name(), "kelvo") == jacktest::OnServer::No);
        // A step after the first one records.
        int measured = 0;
        CHILD_CHECK(ShutDownWhileRecording(
            own,
            [&] {
                measured = doc->m_current.count;
                return measured >= 1 && SoundIsInputOpen() != 0;
            },
            [&] { return MeasurementRunning == 0 && !SoundIsInputOpen() && !SoundIsOutputOpen(); }, messages));
        CHILD_CHECK(doc->m_current.count == measured);
        CHILD_CHECK(messages.shown.size() == 1);

        CHILD_CHECK(own.Restart());
        s.TarviIntgTime = 0.05f;
        Command(frame, ID_RUN);
        CHILD_CHECK(MeasurementRunning == 1);
        CHILD_CHECK(WaitUntil([&] { return doc->m_current.count >= 2; }, 20000));
        Command(frame, ID_STOP);
        CHILD_CHECK(WaitUntil([&] { return MeasurementRunning == 0 && !SoundIsInputOpen(); }, 10000));
        CHILD_CHECK(messages.shown.size() == 1);

        doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
