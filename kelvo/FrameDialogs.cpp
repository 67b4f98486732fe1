// kelvo/FrameDialogs.cpp — the dialogs of the audio, measurement and frequency-response
// folders that Kelvo's main frame opens from its Setup menu.
#include "kelvo/FrameDialogs.h"

#include "analyser/TranSpectrumDlg.h"
#include "audio/AudioDevicesDlg.h"
#include "audio/CalibrationDlg.h"
#include "audio/GeneratorSaveDlg.h"
#include "audio/MultitoneFilterDlg.h"
#include "audio/SetupDialogs.h"
#include "core/SettingsRecords.h"
#include "fr/AnalysisParamDialogs.h"
#include "fr/BurstDecayDlg.h"
#include "fr/CsdDlg.h"
#include "fr/DftFrDlg.h"
#include "fr/FrCompDlg.h"
#include "fr/FrDistDlg.h"
#include "fr/FrDlg.h"
#include "fr/TfMeasureSetup.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/PirCommandIds.h"
#include "ir/PirDialogs.h"
#include "ir/PirView.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"

void RegisterKelvoFrameDialogs() {
    CMainFrame::SetDialogOpener(kFrameAudioDevices, [](wxWindow* parent, int) {
        return ShowAudioDevicesDialog(parent) == wxID_OK;
    });
    CMainFrame::SetDialogOpener(kFramePirAnalysisParameters, [](wxWindow* parent, int) {
        CPirAnalParDlg dialog(parent);
        return dialog.ShowModal() == wxID_OK;
    });
    CMainFrame::SetDialogOpener(kFrameCalibrateDevices, [](wxWindow* parent, int) { return OpenCalibrateDlg(parent); });
    // The generator setup edits the live record; the frame compares it with its own copy.
    CMainFrame::SetDialogOpener(kFrameGeneratorSetup, [](wxWindow* parent, int) {
        return OpenGeneratorSetup(parent, GetGeneratorSettings());
    });
    CMainFrame::SetDialogOpener(kFrameSaveGeneratorWav, [](wxWindow* parent, int) {
        OpenGenSaveDlg(parent);
        return true;
    });
    CMainFrame::SetDialogOpener(kFrameMultitoneFilter, [](wxWindow* parent, int) {
        OpenMultitoneFilterDlg(parent);
        return true;
    });
    CMainFrame::SetDialogOpener(kFrameFrCompensation, [](wxWindow* parent, int) { return RunFrCompDlg(parent); });
    CMainFrame::SetDialogOpener(kFrameMouthCompensation, [](wxWindow* parent, int) { return RunFrCompMouthDlg(parent); });
    CMainFrame::SetDialogOpener(kFrameEnvironment, [](wxWindow* parent, int) { return RunSoundSpeedDialog(parent); });
    // The analyser has its own setup; the transfer-function modes share theirs, with the
    // dual-channel checks enabled in the dual-channel mode.
    CMainFrame::SetDialogOpener(kFrameMeasurementSetup, [](wxWindow* parent, int mode) {
        if (mode == kModeSpectrumAnalyzer)
            return OpenAnalysisSetup(parent);
        return RunTfMeasureSetup(parent, mode == kModeDualChannelFr);
    });
    // The impulse-response view's frequency-response window; the frame's impulse-response bar
    // follows what the window may have changed (a repeated measurement).
    // The smoothed window's own parameter dialogs.
    GetFrWindowDialogs().BoxDiffraction = [](wxWindow* parent, float* widthMetres, int* boxForm) {
        return RunBoxDiffractionDialog(parent, boxForm, widthMetres);
    };
    GetFrWindowDialogs().PhaseDelay = [](wxWindow* parent, wxWindow* graph) {
        return RunPhaseDelayDialog(parent, [graph] {
            if (graph)
                graph->Refresh();
        });
    };
    // The decay windows; the view refreshes its colours after each.
    SetPirAnalysisOpener(kFramePirBurstDecay, [](CPirView* view) { RunBurstDecayCommand(view); });
    SetPirAnalysisOpener(kFramePirCsd, [](CPirView* view) { RunCsdCommand(view); });
    // Both gatings open the same window.
    SetPirAnalysisOpener(kFramePirSmoothedFr, [](CPirView* view) {
        RunSmoothedFrWindow(view->Canvas(), view);
        if (CMainFrame* frame = CMainFrame::Get())
            frame->UpdatePirBar();
    });
    // A signal record's spectrum, from both single-gated frequency-response commands.
    SetPirAnalysisOpener(kPirRecordSpectrumWindow, [](CPirView* view) {
        RunTranSpectrumDlg(view->Canvas(), view->Document());
        if (CMainFrame* frame = CMainFrame::Get())
            frame->UpdatePirBar();
    });
    SetPirAnalysisOpener(kFramePirDftFr, [](CPirView* view) {
        RunDftFrWindow(view->Canvas(), view);
        if (CMainFrame* frame = CMainFrame::Get())
            frame->UpdatePirBar();
    });
    // The frequency response with distortion; the view has checked the response and placed
    // the gates. It changes nothing the impulse-response bar shows.
    SetPirAnalysisOpener(kFramePirFrDistortion,
                         [](CPirView* view) { RunFrDistortionWindow(view->Canvas(), view->Document()); });
}
