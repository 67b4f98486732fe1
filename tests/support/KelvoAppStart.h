// tests/support/KelvoAppStart.h — starts Kelvo's application object inside a test process.
#pragma once

#include "kelvo/AnalyzerMode.h"
#include "kelvo/DirectivityDialogs.h"
#include "kelvo/RtaApp.h"
#include "kelvo/FrameDialogs.h"
#include "kelvo/RoomDialogs.h"
#include "kelvo/SplDialogs.h"

#include <wx/init.h>

// Installs a new CRtaApp, starts the toolkit and runs its start-up; true when the main
// frame is up. Call it in a child process (tests/support/ChildProcess.h).
inline bool StartApplication(CRtaApp*& app) {
    RegisterKelvoFrameDialogs();
    RegisterAnalyzerMode();
    RegisterKelvoRoomDialogs();
    RegisterKelvoSplDialogs();
    RegisterKelvoDirectivityDialogs();
    app = new CRtaApp;
    wxApp::SetInstance(app);
    static int argc = 1;
    static char name[] = "kelvo";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv) && app->CallOnInit();
}
