// kelvo/RoomDialogs.cpp — the intelligibility and room-acoustic windows of the room folder
// that the impulse-response view opens from its Analysis commands, and the speech and noise
// level meter that the main frame opens from its Setup menu.
#include "kelvo/RoomDialogs.h"

#include "core/MeterSettingsRecords.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "room/AcParamsDlg.h"
#include "room/GridReportDlg.h"
#include "room/MtfDlg.h"
#include "room/RastiDlg.h"
#include "room/RevAutoEstSetup.h"
#include "room/RevDlg.h"
#include "room/SpatialAcParDlg.h"
#include "room/StiDlg.h"
#include "room/StiOctSplDlg.h"

namespace {

template <typename Dialog>
void RunOnView(CPirView* view) {
    Dialog dialog(view->Canvas(), view->Document());
    dialog.ShowModal();
}

// The ISO 3382 record the view's commands compute and lend to the graph and the table: one
// for the program, as the windows over it are modal; it keeps the last band set.
CRevEstData& ViewRoomParameters() {
    static CRevEstData record;
    return record;
}

template <bool Graph, int BandsPerOctave>
void RunIso3382(CPirView* view) {
    CRtaDoc* doc = view->Document();
    CRevEstData& record = ViewRoomParameters();
    record.SetBandMode(BandsPerOctave, GetAcEstSettings()->ExtendedRange);
    record.noiseMethod = GetAcEstSettings()->Method;
    if (!record.ComputeAllBands(doc->Samples, doc->Header))
        return;  // reported; the record keeps the last response's values
    record.name = doc->GetUserReadableName().utf8_string();
    if constexpr (Graph) {
        CAcParmsViewDlg dialog(view->Canvas(), &record);
        dialog.ShowModal();
    } else {
        CDlgGridReport dialog(view->Canvas(), &record);
        dialog.ShowModal();
    }
}

}  // namespace

void RegisterKelvoRoomDialogs() {
    SetPirAnalysisOpener(kFramePirMtf, RunOnView<CMtfDlg>);
    SetPirAnalysisOpener(kFramePirSti, RunOnView<CStiDlg>);
    SetPirAnalysisOpener(kFramePirStipa, RunOnView<CStipaDlg>);
    SetPirAnalysisOpener(kFramePirStitel, RunOnView<CSTITELDlg>);
    SetPirAnalysisOpener(kFramePirRasti, RunOnView<CRastiDlg>);
    SetPirAnalysisOpener(kFramePirEnergyDecay, RunOnView<CRevDlg>);
    SetPirAnalysisOpener(kFramePirIso3382GraphOctave, RunIso3382<true, 1>);
    SetPirAnalysisOpener(kFramePirIso3382TableOctave, RunIso3382<false, 1>);
    SetPirAnalysisOpener(kFramePirIso3382GraphThird, RunIso3382<true, 3>);
    SetPirAnalysisOpener(kFramePirIso3382TableThird, RunIso3382<false, 3>);
    SetPirAnalysisOpener(kFramePirIso3382Setup, [](CPirView*) {
        CRevAutoEstSetup setup;
        setup.ShowModal();
    });
    SetPirAnalysisOpener(kFramePirSpatialParameters, OpenSpatialParameters);
    // Opened from the frame the meter hands nothing over; its result means nothing here.
    CMainFrame::SetDialogOpener(kFrameStiLevels, [](wxWindow* parent, int) {
        CStiOctSplDlg meter(parent, false);
        meter.ShowModal();
        return false;
    });
}
