// tests/support/KelvoAppStart.h — starts Kelvo's application object inside a test process.
#pragma once

#include "kelvo/AnalyzerMode.h"
#include "kelvo/DirectivityDialogs.h"
#include "kelvo/RtaApp.h"
#include "kelvo/FrameDialogs.h"
#include "kelvo/RoomDialogs.h"
#include "kelvo/SplDialogs.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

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
    // A start that fails says where, so that a test failing on it tells the display from the
    // program's own refusal.
    if (!wxEntryStart(argc, argv)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "the toolkit did not start on display %s\n", display ? display : "(none)");
        return false;
    }
    if (!app->CallOnInit()) {
        std::fprintf(stderr, "Kelvo's start-up ended early\n");
        return false;
    }
    return true;
}
