// tests/tarvi/TarviOwnServer.h — Tarvi started whole in a child process with a sound server
// of the child's own chosen in its audio-devices dialog, for the tests that shut that server
// down or stop it.
#pragma once

#include "DialogControls.h"
#include "TarviAppStart.h"
#include "audio/AudioDevicesDlg.h"
#include "steppedsine/TarviSettings.h"
#include "support/ModalDialogs.h"
#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"
#include "tarvi/TarviAudioDevicesDlg.h"

#include <functional>

namespace tarvi {

using OwnServerBody = std::function<int(CTarviApp* app, CMainFrame* frame, RecordingMessages& messages,
                                        jacktest::PrivateServer& own)>;

// Tarvi started whole in a child process on fresh settings, with a server of the child's own
// chosen in its audio-devices dialog, for a test that stops that server. The child's exit code.
inline int RunTarviOnOwnServer(const OwnServerBody& body) {
    return InChildOnOwnServer("sl_tarvi", [&](jacktest::PrivateServer& own, RecordingMessages& messages) {
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        CHILD_CHECK(WaitUntilIdle());
        bool chosen = false;
        CHILD_CHECK(InNextModal<mmdevice>([&] { Command(frame, ID_AUDIO_DEVICES); }, [&](mmdevice& d) {
            auto* driver = Control<wxChoice>(d, mmdevice::kDriver);
            const int index = driver ? driver->FindString(own.Name(), true) : wxNOT_FOUND;
            if (index == wxNOT_FOUND)
                return;
            Choose(d, mmdevice::kDriver, index);
            Click(d, wxID_OK);
            chosen = !d.IsModal();
        }));
        CHILD_CHECK(chosen);
        if (const int code = body(app, frame, messages, own); code != 0)
            return code;
        app->DocManager()->GetCurrentDocument()->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
}

// The stepped sine at the server's rate from 500 Hz to 4 kHz, six steps an octave, each of
// `integration` seconds with no pause between them.
inline TarviSettings& UseSteps(float integration) {
    TarviSettings& s = *GetTarviSettings();
    s.SampleRate = 48000;
    s.TarviStartFr = 500;
    s.TarviStopFr = 4000;
    s.TarviResolution = 6;
    s.TarviIntgTime = integration;
    s.TarviIntraPause = 0;
    return s;
}

}  // namespace tarvi
