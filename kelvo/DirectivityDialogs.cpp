// kelvo/DirectivityDialogs.cpp — the turntable and directivity windows the impulse-response
// view opens.
#include "kelvo/DirectivityDialogs.h"

#include "directivity/TurntableSetupDlg.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"

void RegisterKelvoDirectivityDialogs() {
    SetPirAnalysisOpener(kFramePirRotatingTurntable, [](CPirView* view) { RunTurntableSetup(view->Canvas()); });
}
