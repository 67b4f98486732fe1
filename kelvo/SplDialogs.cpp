// kelvo/SplDialogs.cpp — the sound level meters the main frame opens from its Tools menu.
#include "kelvo/SplDialogs.h"

#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "spl/DlgChLevels.h"
#include "spl/DlgSPL.h"
#include "spl/OctaveSplDlg.h"
#include "spl/ThirdOctSplDlg.h"
#include "spl/ThirdOctTimeRecDlg.h"

// Gives the main frame one opener for each of five level-meter commands. An opener builds its
// dialog on the stack under the parent it receives, and ShowModal blocks until the dialog is
// closed, so the dialog is destroyed before the opener returns.
void RegisterKelvoSplDialogs() {
    // The openers capture nothing, so they can run long after this function has returned.
    CMainFrame::SetDialogOpener(kFrameSplMeter, [](wxWindow* parent, int) {
        CDlgSPL meter(parent);
        meter.ShowModal();
        return false;
    });
    CMainFrame::SetDialogOpener(kFrameChannelLevels, [](wxWindow* parent, int) {
        CDlgChLevels meter(parent);
        meter.ShowModal();
        return false;
    });
    CMainFrame::SetDialogOpener(kFrameOctaveSpl, [](wxWindow* parent, int) {
        COctaveSplDlg meter(parent);
        meter.ShowModal();
        return false;
    });
    CMainFrame::SetDialogOpener(kFrameThirdOctaveSpl, [](wxWindow* parent, int) {
        CThirdOctSplDlg meter(parent);
        meter.ShowModal();
        return false;
    });
    CMainFrame::SetDialogOpener(kFrameThirdOctaveTimeRecord, [](wxWindow* parent, int) {
        CThirdOctTimeRecDlg recorder(parent);
        recorder.ShowModal();
        // As with the meters above, ShowModal's result is dropped and false is returned however
        // the dialog ended.
        return false;
    });
}
