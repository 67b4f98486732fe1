// kelvo/RoomDialogs.cpp — the intelligibility windows of the room folder that the
// impulse-response view opens from its Analysis commands, and the speech and noise level
// meter that the main frame opens from its Setup menu.
#include "kelvo/RoomDialogs.h"

#include "ir/PirAnalysisOpeners.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "room/MtfDlg.h"
#include "room/RastiDlg.h"
#include "room/SpatialAcParDlg.h"
#include "room/StiDlg.h"
#include "room/StiOctSplDlg.h"

namespace {

template <typename Dialog>
void RunOnView(CPirView* view) {
    Dialog dialog(view->Canvas(), view->Document());
    dialog.ShowModal();
}

}  // namespace

void RegisterKelvoRoomDialogs() {
    SetPirAnalysisOpener(kFramePirMtf, RunOnView<CMtfDlg>);
    SetPirAnalysisOpener(kFramePirSti, RunOnView<CStiDlg>);
    SetPirAnalysisOpener(kFramePirStipa, RunOnView<CStipaDlg>);
    SetPirAnalysisOpener(kFramePirStitel, RunOnView<CSTITELDlg>);
    SetPirAnalysisOpener(kFramePirRasti, RunOnView<CRastiDlg>);
    SetPirAnalysisOpener(kFramePirSpatialParameters, OpenSpatialParameters);
    // Opened from the frame the meter hands nothing over; its result means nothing here.
    CMainFrame::SetDialogOpener(kFrameStiLevels, [](wxWindow* parent, int) {
        CStiOctSplDlg meter(parent, false);
        meter.ShowModal();
        return false;
    });
}
