// dunx/DunxMain.cpp — the dunx program's entry point.
#include "dunx/DunxApp.h"
#include "platform/TerminationSignal.h"

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

int main(int argc, char** argv) {
    // Before the toolkit starts its own threads, so only our watcher receives them.
    BlockTerminationSignals();
    return wxEntry(argc, argv);
}
