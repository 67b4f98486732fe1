// tarvi/TarviMain.cpp — the tarvi program's entry point.
#include "platform/TerminationSignal.h"
#include "tarvi/TarviApp.h"

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

int main(int argc, char** argv) {
    // Before the toolkit starts its own threads, so only our watcher receives them.
    BlockTerminationSignals();
    return wxEntry(argc, argv);
}
