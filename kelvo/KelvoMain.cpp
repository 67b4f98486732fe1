// kelvo/KelvoMain.cpp — the kelvo program's entry point.
#include "kelvo/AnalyzerMode.h"
#include "kelvo/DirectivityDialogs.h"
#include "kelvo/RtaApp.h"
#include "kelvo/FrameDialogs.h"
#include "kelvo/RoomDialogs.h"
#include "kelvo/SplDialogs.h"
#include "platform/TerminationSignal.h"

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

int main(int argc, char** argv) {
    // Before the toolkit starts its own threads, so only our watcher receives them.
    BlockTerminationSignals();
    RegisterKelvoFrameDialogs();
    RegisterAnalyzerMode();
    RegisterKelvoRoomDialogs();
    RegisterKelvoSplDialogs();
    RegisterKelvoDirectivityDialogs();
    return wxEntry(argc, argv);
}
