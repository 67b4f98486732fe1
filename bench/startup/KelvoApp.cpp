// bench/startup/KelvoApp.cpp — Kelvo's application object with what its main registers.
#include "bench/startup/ProgramApps.h"
#include "kelvo/AnalyzerMode.h"
#include "kelvo/DirectivityDialogs.h"
#include "kelvo/FrameDialogs.h"
#include "kelvo/RoomDialogs.h"
#include "kelvo/RtaApp.h"
#include "kelvo/SplDialogs.h"

// Runs the five registrations before constructing CRtaApp, so what they register is in place by
// then; the caller receives the new object as a raw pointer.
wxApp* MakeKelvoApp() {
    RegisterKelvoFrameDialogs();
    RegisterAnalyzerMode();
    RegisterKelvoRoomDialogs();
    RegisterKelvoSplDialogs();
    RegisterKelvoDirectivityDialogs();
    return new CRtaApp;
}
