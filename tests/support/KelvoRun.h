// tests/support/KelvoRun.h — the start and end that the whole-program tests share: a child
// process with its own settings folder and Kelvo started in it with its messages recorded;
// for the tests through the sound server, the shared server held for the run and the
// meters' input set on a server; a meter opened from Tools; and, at the end, the sound
// streams closed and the program ended.
#pragma once

#include "support/SoundServer.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/MeterRuns.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// What a test body gets: the started program and the messages it would have shown.
struct KelvoRun {
    RecordingMessages messages;
    CRtaApp* app = nullptr;
    CMainFrame* frame = nullptr;
};

enum class SoundServerUse { None, Shared };

// Runs `body` in a child process whose settings live in `config`, with Kelvo started (a
// failed start ends the child with its line); with SoundServerUse::Shared the shared server
// is held while the program runs, so that parallel tests do not rewire it. After the body
// the sound streams close, the engine gets its default driver back and the program ends.
// Returns the child's exit code: the body's, or that of the first failed check.
inline int InKelvoRun(const TempFolder& config, SoundServerUse server, const std::function<int(KelvoRun&)>& body) {
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        std::optional<jacktest::SharedServerLock> lock;
        if (server == SoundServerUse::Shared)
            lock.emplace();
        KelvoRun run;
        CHILD_CHECK_OR_EXIT(StartApplication(run.app));
        run.frame = CMainFrame::Get();
        const int code = body(run);
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        // The exit would ask to save a measurement the body put into the document.
        if (CPirView* view = CurrentPirView(run.app))
            if (auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc))
                doc->Modify(false);
        run.frame->Destroy();
        run.app->OnExit();
        return code;
    });
}

// The meters' input on the server `name`: float samples, 1000 mV full scale at unit gain and
// a 5 mV/Pa microphone on the first channel, so that full scale reads 140 dB SPL.
inline void UseServerForMeters(const std::string& name) {
    const int index = jacktest::DriverIndexOf(name);
    CHILD_CHECK_OR_EXIT(index >= 0);
    SoundSetDriverType(1);
    AsioSetDevice(name, 0, 0);
    DeviceSettings& device = *GetDeviceSettings();
    device.PcmFormat = 5;
    device.LineInFSmV = 1000;
    device.ExtLeftGain = 1;
    device.MicSens = 5;
    device.MicChannel = 0;
}

// Opens the meter of class `Meter` by the frame's command `id`; `act` runs inside it, which
// is closed afterwards as by its title bar (its choices go back to the settings) unless
// `act` closed it. True when the meter opened.
template <typename Meter>
bool WithMeterFromTools(int id, const std::function<void(Meter&)>& act) {
    return WithDialogOpenedBy<Meter>([id] { FrameCommand(id); }, [&act](Meter& meter) {
        act(meter);
        if (meter.IsModal())
            meter.CloseAndStore();
    });
}
