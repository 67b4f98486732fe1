// kelvo/DirectivityDialogs.cpp — the turntable and directivity windows the impulse-response
// view opens.
#include "kelvo/DirectivityDialogs.h"

#include "directivity/DirectivityPlotDlg.h"
#include "directivity/GroupExportDlg.h"
#include "directivity/MakeDirectivityDlg.h"
#include "directivity/SeriesDlg.h"
#include "directivity/TurntableSetupDlg.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"

// Connects the directivity windows to the commands that open them, with lambdas that fit each
// window's function to the signature its table expects. The patterns opener reports true whatever
// happened in the window. CMainFrame::BuildMenuBar leaves out commands without an opener, so this
// has to run before the frame builds its menus.
void RegisterKelvoDirectivityDialogs() {
    SetPirAnalysisOpener(kFramePirRotatingTurntable, [](CPirView* view) { RunTurntableSetup(view->Canvas()); });
    CMainFrame::SetDialogOpener(kFrameDirectivityPatterns, [](wxWindow* parent, int) {
        RunDirectivityPlot(parent);
        return true;
    });
    SetMakeDirectivityRunner(RunMakeDirectivity);
    SetPirAnalysisOpener(kFramePirSeriesRecord, [](CPirView* view) { RunSpatialIrRecording(view); });
    SetPirAnalysisOpener(kFramePirSeriesFrExport, [](CPirView* view) { RunGroupFrExport(view); });
}
