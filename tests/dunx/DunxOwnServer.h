// tests/dunx/DunxOwnServer.h — Dunx started whole in a child process with a sound server of
// the child's own chosen, for the tests that shut that server down or stop it.
#pragma once

#include "DunxAppStart.h"

#include "impedance/DunxSettings.h"

#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"

#include <functional>

using OwnServerBody =
    std::function<int(CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages, jacktest::PrivateServer& own)>;

// Dunx started whole in a child process on fresh settings, with a server of the child's own
// chosen in its devices dialog, for a test that stops that server. After a body that passed,
// the document is let go unsaved and the program closed. The child's exit code.
inline int RunDunxOnOwnServer(const OwnServerBody& body) {
    return InChildOnOwnServer("sl_dunx", [&](jacktest::PrivateServer& own, RecordingMessages& messages) {
        return RunDunxChoosing(own.Name(), [&](CDunxApp* app, dunx::CMainFrame* frame) {
            return body(app, frame, messages, own);
        });
    });
}

// The stepped sine at the server's rate from 100 Hz to 10 kHz, with steps of these times.
inline void UseSteps(float integration, float transit) {
    dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
    s.SampleRate = 48000;
    s.LowCutOffHz = 100;
    s.HighCutOffHz = 10000;
    s.IntgTime = integration;
    s.TransitTime = transit;
}
