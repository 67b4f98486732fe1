// kelvo/MainFrameAcquisition.cpp — the acquisition the main frame runs in the analyser and
// transfer-function modes: Run, the block handler, the averaging reset, the generator, the
// side bar's spins and the acquisition bars whose changes restart a running capture.
#include "kelvo/MainFrame.h"

#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "kelvo/AnalyzerRun.h"
#include "kelvo/FrameCommandRules.h"
#include "core/GraphColors.h"
#include "kelvo/MainFrameRules.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/SignalGenerator.h"
#include "dsp/WindowFunctions.h"
#include "fr/FrCompData.h"
#include "platform/UserMessages.h"

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstddef>
#include <cstring>

namespace {

enum : int {
    ID_RECORDER_RUN = 32772,
    ID_RECORDER_STOP = 32774,
    ID_GENERATOR_RUN = 32779,
    ID_GENERATOR_STOP = 32780,
    ID_GRAPH_SETUP = 32776,
    ID_RESET = 1067,
};

// Each mode but the impulse response counts as an acquisition mode, so a new mode is taken as one
// unless it is excluded here.
bool IsAcquisitionMode(int mode) { return mode != kModeImpulseResponse; }

// Everything of the generator record but its output pointer, which the record only lends.
bool SameGeneratorSettings(const GeneratorSettings& a, const GeneratorSettings& b) {
    // Compares the raw bytes from GenKind to the end of LinkGenAndRec. This relies on the record's
    // field order and on LinkGenAndRec being the size of an int; a setting declared outside that
    // span would change without being noticed.
    const std::size_t begin = offsetof(GeneratorSettings, GenKind);
    const std::size_t end = offsetof(GeneratorSettings, LinkGenAndRec) + sizeof(int);
    return std::memcmp(reinterpret_cast<const char*>(&a) + begin, reinterpret_cast<const char*>(&b) + begin,
                       end - begin) == 0;
}

}  // namespace

void CMainFrame::BindAcquisition() {
    Bind(wxEVT_SOUND_BLOCK_READY, &CMainFrame::OnBlockReady, this);
    // A server gone or samples lost end the capture as Stop ends it; the last block stays
    // shown as after Stop. Under an average, samples lost spoil the block they fell in, which
    // the block's handler leaves out and captures again.
    StopRunsOnStreamTrouble(
        *this, [] { return SoundIsInputOpen() != 0; },
        [this] {
            // The handler is called directly, not through the event queue, so the streams are
            // closed when this returns. The event only fills the parameter.
            wxCommandEvent stop(wxEVT_MENU, ID_RECORDER_STOP);
            OnRecorderStop(stop);
        },
        [this] { return AveragingBlocks(); });
    Bind(wxEVT_MENU, &CMainFrame::OnRecorderRun, this, ID_RECORDER_RUN);
    Bind(wxEVT_MENU, &CMainFrame::OnRecorderStop, this, ID_RECORDER_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnGeneratorRun, this, ID_GENERATOR_RUN);
    Bind(wxEVT_MENU, &CMainFrame::OnGeneratorStop, this, ID_GENERATOR_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnGraphSetup, this, ID_GRAPH_SETUP);
    // The four commands are enabled from the stream state alone: the recorder pair follows the
    // input, the generator pair the output. During a capture with its own generator, both Stop
    // commands are available.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(!SoundIsInputOpen()); }, ID_RECORDER_RUN);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(SoundIsInputOpen() != 0); }, ID_RECORDER_STOP);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(!SoundIsOutputOpen()); }, ID_GENERATOR_RUN);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(SoundIsOutputOpen() != 0); }, ID_GENERATOR_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnResetButton, this, ID_RESET);  // sent by the bar's "Reset"
    for (int id : {1104, 1207, 1208, 1209}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnSideBarSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnSideBarSpin, this, id);
    }
    for (int id : {1046, 1205, 1002, 1000, 1261, 1628, 1010, 1066})
        Bind(wxEVT_CHOICE, &CMainFrame::OnAcquisitionChoice, this, id);
    // wxEVT_TEXT also fires when code calls SetValue on the edit, and OnDelayText closes the
    // streams. Code that fills edit 1305 without meaning to stop a run has to use ChangeValue.
    Bind(wxEVT_TEXT, &CMainFrame::OnDelayText, this, 1305);
}

IAnalyzerView* CMainFrame::AnalyzerView() const { return dynamic_cast<IAnalyzerView*>(ActiveView()); }

// Null without an active view or when its document is of another class, so callers have to test
// the result.
CRtaDoc* CMainFrame::Document() const {
    wxView* view = ActiveView();
    return view ? wxDynamicCast(view->GetDocument(), CRtaDoc) : nullptr;
}

// The spoiled-block check starts anew even with averaging off, but the counter is then left alone.
// AvgCounter restarts at 1 and OnBlockReady raises it before using it, so it reads 2 after the
// first block and 3 after the second. The view's restart is posted, so it happens later from the
// event loop, not before this returns.
void CMainFrame::ResetAveraging() {
    averagedBlocks_.Reset();
    if (GetActiveAnalyzerSettings()->AveragingType == 0)
        return;
    AvgCounter = 1;
    if (wxView* view = ActiveView()) {
        wxCommandEvent restart(wxEVT_MENU, kCmdRestartAveraging);
        wxPostEvent(view, restart);
    }
}

// Plays the generator without a capture. Format and sequence length come from the active
// acquisition settings, so they match a later Run. With type 0 nothing is generated, but the
// average still restarts.
void CMainFrame::StartGenerator() {
    const AnalyzerSettings* active = GetActiveAnalyzerSettings();
    GeneratorSettings* generator = GetGeneratorSettings();
    generator->NumChannels = 2;
    generator->SampleRate = active->SampleRate;
    generator->BytesPerSample = GetDeviceSettings()->PcmFormat;
    generator->SequenceLength = active->FftLength;
    const int type = ActiveGeneratorType(Mode, *generator);
    if (type != 0)
        GenerateSignal(generator, GetGeneratorWorkBuffer(), type, 0);
    ResetAveraging();
}

// Expects the input to be closed: OnRecorderRun tests for it, the restarting callers close it
// first. The steps go from parameters and tables through generator and settling wait to the
// capture, whose blocks arrive in OnBlockReady. False means a refused generator, a failed one or a
// capture that did not start; HasRun is set only on success.
bool CMainFrame::Run() {
    const AnalyzerSettings* active = GetActiveAnalyzerSettings();
    const DeviceSettings* devices = GetDeviceSettings();
    GeneratorSettings* generator = GetGeneratorSettings();
    AnalyzerParams* params = GetAnalyzerParams();
    FillAnalyzerParams(params, Mode, *active, *devices, *generator);

    // With the output already open its signal plays on, so the record describing it keeps its
    // format and length.
    if (!SoundIsOutputOpen()) {
        generator->NumChannels = 2;
        generator->SampleRate = active->SampleRate;
        generator->BytesPerSample = devices->PcmFormat;
        generator->SequenceLength = active->FftLength;
    }
    MakeCompensationTables(GetMicFrComp(), active->FftLength, static_cast<float>(active->SampleRate),
                           GetFrCompDbBuffer(), GetFrCompPowerBuffer());
    if (active->WindowType != 0 && Mode != kModeSingleChannelFr)
        MakeWindow(active->WindowType, GetAnalysisWindowBuffer(), active->FftLength);

    const int type = ActiveGeneratorType(Mode, *generator);
    if (const char* refusal = GeneratorRefusal(Mode, type)) {
        ShowMessage(refusal);
        return false;
    }
    // The order of the tests matters: an open output or type 0 skips the generation, and neither
    // counts as a failure.
    if (!SoundIsOutputOpen() && type != 0 && !GenerateSignal(generator, GetGeneratorWorkBuffer(), type, 0))
        return false;  // the generator has said why

    // LongSettle is good for one run: it is 1 at program start and after a sample rate change, and
    // is cleared below even if the capture then fails to start.
    const int settle = SettlingTimeMs(LongSettle == 1, devices->ADDAtransientsIdx, Mode, type, active->FftLength,
                                      params->SampleRateKHz);
    LongSettle = 0;
    SoundMonitorInput(settle, devices->PcmFormat, active->SampleRate, this);

    const CaptureFlags flags = CaptureFlagsFor(Mode, type, active->PropagationDelay, active->InputChannel);
    if (!SoundStartCapture(active->FftLength, 2, active->SampleRate, devices->PcmFormat, this, flags.PeriodAlign,
                           flags.ExtraSkip, flags.DelayMs)) {
        SoundCloseOutputIfOpen();
        return false;
    }
    // The document gets copies, so it keeps the settings this run began with when the shared
    // records are edited later.
    if (CRtaDoc* doc = Document()) {
        doc->Params = *params;
        doc->GenSettings = *generator;
    }
    ResetAveraging();
    HasRun = 1;
    return true;
}

bool CMainFrame::AveragingBlocks() const {
    return SoundIsInputOpen() && IsAcquisitionMode(Mode) && GetActiveAnalyzerSettings()->AveragingType != 0;
}

void CMainFrame::ContinueCapture(BlockContinuation next) {
    switch (next) {
    case BlockContinuation::Stop:
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        break;
    // New noise needs new streams, so both are closed before the signal is generated again. Unlike
    // Run this has no settling wait and passes fixed values for period alignment (0) and extra
    // skip (1); only the delay comes from the flags. The block length is the one stored by Run,
    // which OnBlockReady also copies by.
    case BlockContinuation::Restart: {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        // Blocks the GUI thread for 90 ms at each restart.
        wxMilliSleep(90);
        const AnalyzerSettings* active = GetActiveAnalyzerSettings();
        GeneratorSettings* generator = GetGeneratorSettings();
        GenerateSignal(generator, GetGeneratorWorkBuffer(), generator->TfGenType, 0);
        const CaptureFlags flags = CaptureFlagsFor(Mode, generator->TfGenType, active->PropagationDelay,
                                                   active->InputChannel);
        SoundStartCapture(GetAnalyzerParams()->FftLength, 2, active->SampleRate, GetDeviceSettings()->PcmFormat, this,
                          0, 1, flags.DelayMs);
        break;
    }
    case BlockContinuation::Rearm: SoundSetCaptureRunning(1); break;
    }
}

// Handles one captured block: judge it, copy it, let the capture go on, then analyse and show the
// copy. Each early return has to re-arm, restart or stop the capture, or no further block would
// come.
void CMainFrame::OnBlockReady(wxThreadEvent&) {
    // A block that arrives while an earlier one is still being handled is dropped, and the capture
    // is re-armed for the next.
    if (BlockBusy == 1) {
        SoundSetCaptureRunning(1);
        return;
    }
    CRtaDoc* doc = Document();
    if (!doc || !doc->LeftRecord || !doc->RightRecord || !IsAcquisitionMode(Mode)) {
        SoundSetCaptureRunning(1);
        return;
    }
    const AnalyzerSettings* active = GetActiveAnalyzerSettings();
    // A block whose own frames the device lost some of would spoil the average: it is left
    // out and captured again, and a second one in a row ends the run with the device's word.
    // A loss outside its frames (before it began, between it and the last one) spares it.
    if (active->AveragingType != 0) {
        switch (averagedBlocks_.Judge(SoundTakeCapturedBlockSpoiled())) {
        case AveragedFrameCheck::Verdict::Keep: break;
        case AveragedFrameCheck::Verdict::CaptureAgain:
            // AvgCounter is not raised here, so the spoiled block does not count: at 3 it stays 3,
            // and the repeat takes its place.
            ContinueCapture(NextCapture(Mode, *active, AvgCounter, GetGeneratorSettings()->TfGenType));
            return;
        case AveragedFrameCheck::Verdict::Stop:
            StopForSamplesLost([this] {
                wxCommandEvent stop(wxEVT_MENU, ID_RECORDER_STOP);
                OnRecorderStop(stop);
            });
            return;
        }
    }
    // Any return added between here and the end must clear BlockBusy, or all later blocks would be
    // dropped.
    BlockBusy = 1;
    const int n = GetAnalyzerParams()->FftLength;
    // The samples are copied out before ContinueCapture, since a re-armed capture fills the
    // capture buffers again while this handler is still working.
    std::memcpy(GetLeftBlockBuffer(), GetLeftCaptureBuffer(), sizeof(float) * n);
    std::memcpy(GetRightBlockBuffer(), GetRightCaptureBuffer(), sizeof(float) * n);
    // Counted before NextCapture is asked, so that its decision includes this block.
    if (active->AveragingType != 0)
        ++AvgCounter;

    ContinueCapture(NextCapture(Mode, *active, AvgCounter, GetGeneratorSettings()->TfGenType));

    std::memcpy(doc->LeftRecord, GetLeftBlockBuffer(), sizeof(float) * n);
    std::memcpy(doc->RightRecord, GetRightBlockBuffer(), sizeof(float) * n);
    // The peaks are taken before TransformBlock is handed the same arrays, so they describe the
    // samples as captured.
    PeakLeft = BlockPeak(doc->LeftRecord, n);
    PeakRight = BlockPeak(doc->RightRecord, n);
    doc->Params.BlockPeakL = PeakLeft;
    doc->Params.BlockPeakR = PeakRight;
    ShowPeakLevels(PeakLeft, PeakRight);

    TransformBlock(Mode, *active, GetAnalysisWindowBuffer(), doc->LeftRecord, doc->RightRecord, n);
    doc->NewBlockFlag = 1;
    doc->UpdateAllViews();
    BlockBusy = 0;
}

void CMainFrame::OnRecorderRun(wxCommandEvent&) {
    if (!SoundIsInputOpen())
        Run();
}

void CMainFrame::OnRecorderStop(wxCommandEvent&) {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

void CMainFrame::OnGeneratorRun(wxCommandEvent&) {
    if (!SoundIsOutputOpen())
        StartGenerator();
}

// Only the output closes; a running capture goes on, and its average restarts because the measured
// signal has changed.
void CMainFrame::OnGeneratorStop(wxCommandEvent&) {
    SoundCloseOutputIfOpen();
    ResetAveraging();
}

void CMainFrame::OnResetButton(wxCommandEvent&) {
    ResetAveraging();
    FocusView();
}

void CMainFrame::OnSideBarSpin(wxSpinEvent& event) {
    // The up arrow reports a step down, as the side bar's spins always have.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    // Back to 0 after each click: the button only reports a direction, and its own value must not
    // run into a limit.
    if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinButton))
        spin->SetValue(0);
    IAnalyzerView* view = AnalyzerView();
    if (!view || !IsAcquisitionMode(Mode))
        return;
    switch (event.GetId()) {
    // With GetTopMagnSpinMoveGraph set, the up arrow gives StepGraphTop(-1); otherwise the sign is
    // turned and it gives +1.
    case 1104: view->StepGraphTop(GetTopMagnSpinMoveGraph() ? delta : -delta); break;
    case 1207: view->StepGraphRange(delta); break;
    case 1208: view->StepLowFrequency(delta); break;
    case 1209: view->StepHighFrequency(delta); break;
    default: break;
    }
}

void CMainFrame::OnGraphSetup(wxCommandEvent&) {
    if (Mode == kModeImpulseResponse)
        return;
    if (IAnalyzerView* view = AnalyzerView())
        view->OnGraphSetup();
}

// The stream states are read before closing, as they are lost afterwards, and `change` runs with
// both streams closed. A capture takes precedence, because Run starts the generator it needs; a
// generator alone is started alone; with nothing open only the change is applied.
template <typename Change>
void CMainFrame::RestartWith(Change change) {
    const bool inputWasOpen = SoundIsInputOpen() != 0;
    const bool outputWasOpen = SoundIsOutputOpen() != 0;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    change();
    if (inputWasOpen) {
        Run();
        // Run resets the averaging only when it succeeds; this call also covers a start that
        // failed.
        ResetAveraging();
    } else if (outputWasOpen) {
        StartGenerator();
    }
}

void CMainFrame::OnAcquisitionChoice(wxCommandEvent& event) {
    const int selection = event.GetSelection();
    AnalyzerSettings* active = GetActiveAnalyzerSettings();
    switch (event.GetId()) {
    case 1046:
        RestartWith([&] { GetGeneratorSettings()->SpectrumGenType = selection; });
        break;
    case 1205:
        RestartWith([&] { GetGeneratorSettings()->TfGenType = selection; });
        break;
    case 1002:
        RestartWith([&] { active->FftLength = GetFftLengthByIndex(selection); });
        break;
    case 1000:
        RestartWith([&] {
            active->SampleRate = GetSampleRateByIndex(selection);
            // The document's rate is updated even when nothing runs and no Run would copy it:
            // 48000 gives 48.0 kHz.
            if (CRtaDoc* doc = Document()) {
                doc->Params.SampleRate = active->SampleRate;
                doc->Params.SampleRateKHz = static_cast<float>(active->SampleRate / 1000.0);
            }
            // Set inside the change, so that the Run which follows at once already uses it; with
            // no capture open it waits for the next Run.
            LongSettle = 1;
        });
        break;
    case 1261: {
        if (Mode != kModeSpectrumAnalyzer)
            break;
        const bool inputWasOpen = SoundIsInputOpen() != 0;
        // Only the input is closed here, so a playing generator is not interrupted by the channel
        // change.
        SoundCloseInputIfOpen();
        GetRtaSettings()->InputChannel = selection;
        if (inputWasOpen) {
            Run();
            ResetAveraging();
        }
        break;
    }
    case 1628:
        RestartWith([&] { active->InputChannel = selection; });
        break;
    // Window and averaging concern only the processing of blocks, so the streams stay open.
    // OnBlockReady passes this same window buffer to the transform, so the next block uses the new
    // window.
    case 1010:
        active->WindowType = selection;
        MakeWindow(selection, GetAnalysisWindowBuffer(), active->FftLength);
        ResetAveraging();
        break;
    case 1066:
        active->AveragingType = selection;
        ResetAveraging();
        break;
    default: break;
    }
    FocusView();
}

void CMainFrame::OnDelayText(wxCommandEvent& event) {
    auto* edit = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!edit)
        return;
    // Any edit of the text stops the streams, even before the number is checked, and they are not
    // started again here. Text that is not a positive number leaves the stored delay as it was.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    const std::string text = edit->GetValue().ToStdString();
    if (!IsPositiveNumberText(text)) {
        ShowMessage("Please enter positive floating point number");
        edit->SetFocus();
        return;
    }
    GetActiveAnalyzerSettings()->PropagationDelay = DelayEditValue(text);
}

// Generator settings edited in their dialog: a change restarts whatever was running with it.
void CMainFrame::OnGeneratorSetup() {
    // A copy by value, because the comparison after the dialog needs the settings as they were
    // before it.
    const GeneratorSettings before = *GetGeneratorSettings();
    auto found = DialogOpenerFor(kFrameGeneratorSetup);
    if (!found || !found(this, Mode))
        return;
    if (SameGeneratorSettings(before, *GetGeneratorSettings()))
        return;
    // The output is closed before Run, which would otherwise find it open and keep the old signal
    // playing.
    const bool outputWasOpen = SoundIsOutputOpen() != 0;
    SoundCloseOutputIfOpen();
    if (SoundIsInputOpen()) {
        SoundCloseInputIfOpen();
        UpdateAnalyzerBars();
        Run();
        ResetAveraging();
    } else {
        UpdateAnalyzerBars();
        if (outputWasOpen)
            StartGenerator();
    }
}
