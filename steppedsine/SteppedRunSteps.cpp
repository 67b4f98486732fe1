// steppedsine/SteppedRunSteps.cpp
#include "steppedsine/SteppedRunSteps.h"

#include "audio/SoundEngine.h"
#include "audio/SamplesLostText.h"
#include "impedance/StepCaptureLateText.h"
#include "impedance/StepDropoutCheck.h"
#include "impedance/StepExcitation.h"
#include "platform/UserMessages.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"

#include <algorithm>
#include <thread>

namespace tarvi {

// Shared steps of a stepped measurement run, tied together by the global MeasurementRunning flag
// and the caller's StreamKeeping. StartSteppedRun engages the keeping and RunStep raises the flag.
// For each captured block, TakeCapturedStep copies the samples and closes the streams,
// JudgeCapturedStep decides whether they count, and ContinueSteppedRun moves on. Endings pass
// through EndSteppedRun, whose constant false lets callers return its result directly.
bool EndSteppedRun(StreamKeeping& keeping) {
    MeasurementRunning = 0;
    keeping.Release();
    return false;
}

bool StartSteppedRun(StreamKeeping& keeping, const std::function<bool()>& startStep,
                     const std::function<void()>& beginRecord) {
    // The steps close and open their streams; on the sound server one client serves them all.
    keeping.Engage();
    if (!RunStep(keeping, startStep))
        return false;
    // The step's block comes to the window as a message, after this returns: it goes into
    // the emptied record.
    beginRecord();
    return true;
}

void StopSteppedRun(StreamKeeping& keeping) {
    EndSteppedRun(keeping);
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

void FadeOutSteppedRun(StreamKeeping& keeping) {
    // Cleared before the close, so that CloseStepStreams finds the run over and releases the
    // keeping only after the output has faded.
    MeasurementRunning = 0;
    CloseStepStreams(keeping);
}

bool StartBurstAndCapture(const float* burst, int length, int fs, int format, int captured, wxWindow* target,
                          double ioDelaySeconds, int responseChannel) {
    // Play comes first, and a refused play skips the capture. The delay arrives in seconds and is
    // passed on in milliseconds.
    if (SoundPlayLoop(2, format, burst, length, fs) &&
        SoundStartCapture(captured, 2, fs, format, target, ioDelaySeconds * 1000.0, responseChannel))
        return true;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    return false;
}

bool CloseStepStreams(StreamKeeping& keeping, StepFadeTimes* fade) {
    SoundCloseInputIfOpen();
    SoundCloseOutputWithFade();
    if (fade)
        *fade = {std::chrono::steady_clock::now()};
    // While the flag is set the keeping stays engaged for the next step; otherwise EndSteppedRun
    // releases it and supplies the false.
    return MeasurementRunning != 0 || EndSteppedRun(keeping);
}

// The copy is made even when Record was released meanwhile. Nothing is clamped here: skipped +
// analysed must lie within the capture buffers, and analysed within the record buffers.
bool TakeCapturedStep(StreamKeeping& keeping, int skipped, int analysed, StepFadeTimes* fade) {
    std::copy_n(GetLeftCaptureBuffer() + skipped, analysed, GetLeftRecordBuffer());
    std::copy_n(GetRightCaptureBuffer() + skipped, analysed, GetRightRecordBuffer());
    return CloseStepStreams(keeping, fade);
}

CapturedStep JudgeCapturedStep(StreamKeeping& keeping, dunx::WholeStepCheck& check, int played, int loopLength, const CapturedTone& tone) {
    // The capture buffers, not the record's: those may hold the analysis window already.
    const float* captured = (tone.channel == 1 ? GetRightCaptureBuffer() : GetLeftCaptureBuffer()) + tone.skipped;
    const bool framesLost = dunx::StepLostFrames(captured, tone.analysed, tone.fs, tone.f0);
    switch (check.Judge(loopengine::TakeLoopPlayedAtCaptureEnd(GetTarviEngineState()), played, loopLength,
                        framesLost)) {
    case dunx::WholeStepCheck::Verdict::Whole:
        return CapturedStep::Whole;
    case dunx::WholeStepCheck::Verdict::MeasureAgain:
        return CapturedStep::MeasureAgain;
    case dunx::WholeStepCheck::Verdict::TooLate:
    case dunx::WholeStepCheck::Verdict::FramesLost:
        break;
    }
    // The run is ended before the message, so the flag is already clear while the text is shown.
    EndSteppedRun(keeping);
    ShowMessage(framesLost ? kSamplesLostText : kStepCaptureLateText, MessageKind::Error);
    return CapturedStep::RunEnded;
}

void WaitStepPause(const StepFadeTimes& fade, int pauseMs, int fs) {
    dunx::AwaitStepPause(fade.outputClosed, std::chrono::milliseconds(pauseMs), fs);
}

bool RunStep(StreamKeeping& keeping, const std::function<bool()>& startStep) {
    if (!startStep())
        return EndSteppedRun(keeping);
    // Raised only once startStep has succeeded; a failed start leaves through EndSteppedRun with
    // the flag at 0.
    MeasurementRunning = 1;
    return true;
}

bool ContinueSteppedRun(StreamKeeping& keeping, int& stepIndex, int stepCount,
                        const std::function<bool()>& startStep) {
    // A released run leaves stepIndex untouched. Otherwise it advances before startStep runs: with
    // stepCount 3, index 1 becomes 2 and starts the last step, then 2 becomes 3 and the run ends.
    if (MeasurementRunning != 0 && ++stepIndex < stepCount)
        return RunStep(keeping, startStep);
    return EndSteppedRun(keeping);
}

}  // namespace tarvi
