// tests/tarvi/TarviOwnServer.h — Tarvi started whole in a child process with a sound server
// of the child's own chosen in its audio-devices dialog, for the tests that shut that server
// down or stop it, and its stepped sine losing that server.
#pragma once

#include "DialogControls.h"
#include "TarviAppStart.h"
#include "audio/AudioDevicesDlg.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviDoc.h"
#include "support/CloseUnsaved.h"
#include "support/ModalDialogs.h"
#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"
#include "support/DeviceListsShown.h"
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
            CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
            auto* driver = Control<wxChoice>(d, mmdevice::kDriver);
            const int index = driver ? driver->FindString(own.Name(), true) : wxNOT_FOUND;
            if (index == wxNOT_FOUND)
                return;
            Choose(d, mmdevice::kDriver, index);
            CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
            Click(d, wxID_OK);
            chosen = !d.IsModal();
        }));
        CHILD_CHECK(chosen);
        return RunThenCloseUnsaved(app, frame, [&] { return body(app, frame, messages, own); });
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

// How a test takes the server away under a run, and brings it back: `lose` does it once
// `recording` holds and is true when the run then `stopped` and said so once; `bringBack`
// is true when the server is back to measure through.
struct ServerLossKind {
    std::function<bool(jacktest::PrivateServer& server, const std::function<bool()>& recording,
                       const std::function<bool()>& stopped, const RecordingMessages& messages)>
        lose;
    std::function<bool(jacktest::PrivateServer& server)> bringBack;
};

// Tarvi's stepped sine in steps of a second on the server `own`, lost while a step after the
// first records: the run ends, keeps the steps it measured and says so once; with the server
// back, a run of short steps measures and nothing more is said. Tarvi is on the server under
// its own name. 0 when all held, else the failed check's 1.
inline int SteppedSineLosesItsServer(CTarviApp* app, CMainFrame* frame, const RecordingMessages& messages,
                                     jacktest::PrivateServer& own, const ServerLossKind& loss) {
    TarviSettings& s = UseSteps(1.0f);
    auto* doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
    CHILD_CHECK(doc);

    Command(frame, ID_RUN);
    CHILD_CHECK(MeasurementRunning == 1);
    CHILD_CHECK(jacktest::HasClient(own.Name(), "tarvi") == jacktest::OnServer::Yes);
    CHILD_CHECK(jacktest::HasClient(own.Name(), "kelvo") == jacktest::OnServer::No);
    // A step after the first one records.
    int measured = 0;
    CHILD_CHECK(loss.lose(
        own,
        [&] {
            measured = doc->m_current.count;
            return measured >= 1 && SoundIsInputOpen() != 0;
        },
        [&] { return MeasurementRunning == 0 && !SoundIsInputOpen() && !SoundIsOutputOpen(); }, messages));
    CHILD_CHECK(doc->m_current.count == measured);
    CHILD_CHECK(messages.shown.size() == 1);

    CHILD_CHECK(loss.bringBack(own));
    s.TarviIntgTime = 0.05f;
    Command(frame, ID_RUN);
    CHILD_CHECK(MeasurementRunning == 1);
    CHILD_CHECK(WaitUntil([&] { return doc->m_current.count >= 2; }, 20000));
    Command(frame, ID_STOP);
    CHILD_CHECK(WaitUntil([&] { return MeasurementRunning == 0 && !SoundIsInputOpen(); }, 10000));
    CHILD_CHECK(messages.shown.size() == 1);
    return 0;
}

}  // namespace tarvi
