// steppedsine/SteppedRunSteps.h — the outline every stepped run against voltage or level
// follows around its own planning and analysis: starting the run, stopping play and capture,
// taking the captured block of a step, and starting the next step while Record is held.
// The steps close and open their streams; while the run lasts, its StreamKeeping keeps them
// running between steps, and every way the run ends lets them go.
#pragma once

#include "audio/StreamKeeping.h"
#include "impedance/WholeStepCheck.h"

#include <chrono>
#include <functional>

class wxWindow;

namespace tarvi {

// When a step's output was closed with its fade: the pause before the next step counts from
// the tone's end (dunx::AwaitStepPause), so that the analysis and the next step's burst fall
// within it.
struct StepFadeTimes {
    std::chrono::steady_clock::time_point outputClosed;
};

// The run's first step: `keeping` keeps the streams between steps from here on, and let go again
// when the step does not start. `beginRecord` empties the run's record only once the step
// started: a start the device refuses keeps the last result. True when it did.
bool StartSteppedRun(StreamKeeping& keeping, const std::function<bool()>& startStep, const std::function<void()>& beginRecord);
// Play and capture closed at once; the run no longer counts as running and keeps no stream.
void StopSteppedRun(StreamKeeping& keeping);
// The run's end where the output fades out: capture closed, the output faded and closed, the
// kept stream let go.
void FadeOutSteppedRun(StreamKeeping& keeping);
// A step's streams closed, capture at once and play with its fade; false (and the kept
// stream let go) when Record was released meanwhile. `fade`, when given, takes the fade's times.
bool CloseStepStreams(StreamKeeping& keeping, StepFadeTimes* fade = nullptr);
// The record buffers take `analysed` samples of the capture after the first `skipped`;
// then CloseStepStreams.
bool TakeCapturedStep(StreamKeeping& keeping, int skipped, int analysed, StepFadeTimes* fade = nullptr);
// After TakeCapturedStep: whether the step's capture ended while its burst played (`played`
// samples of its loop of `loopLength`, as MakeStepBurst made it). Whole: analyse it.
// MeasureAgain: the run makes the same step again after its pause. A second capture that ran
// past as well ends the run with kStepCaptureLateText (RunEnded); the steps measured before
// are kept.
// A capture under which the device lost frames, or whose tone holds a gap, is measured again
// as well, and a second one in a row ends the run with kSamplesLostText.
enum class CapturedStep { Whole, MeasureAgain, RunEnded };
// The step's tone as captured, judged for gaps: its channel, the samples analysed after the
// skipped ones, the rate and the (lower) frequency played.
struct CapturedTone {
    int channel = 0;
    int skipped = 0;
    int analysed = 0;
    int fs = 48000;
    double f0 = 1000;
};
CapturedStep JudgeCapturedStep(StreamKeeping& keeping, dunx::WholeStepCheck& check, int played, int loopLength, const CapturedTone& tone);
// Waits out `pauseMs` after the step's tone ended (dunx::AwaitStepPause): until then, less the
// silence the next output opens with, or not at all where the next start is placed in the
// running device's frames.
void WaitStepPause(const StepFadeTimes& fade, int pauseMs, int fs);
// Plays `length` samples of `burst` in a loop on both outputs and captures `captured` samples
// of both inputs for `target`, in sample `format`. When either fails, both sides are closed
// and the result is false.
bool StartBurstAndCapture(const float* burst, int length, int fs, int format, int captured, wxWindow* target,
                          double ioDelaySeconds, int responseChannel);
// The run counts as running while `startStep` got its step going; true when it did. A step
// that did not start ends the run and lets the kept stream go.
bool RunStep(StreamKeeping& keeping, const std::function<bool()>& startStep);
// After a step was analysed: the next of `stepCount` steps starts unless Record was released
// (while the point was drawn) or the steps are done, when the run ends and lets the kept
// stream go. True while the run goes on.
bool ContinueSteppedRun(StreamKeeping& keeping, int& stepIndex, int stepCount, const std::function<bool()>& startStep);
// A run that ends for a reason of its own (Record released while a point was drawn, a limit
// reached): no longer running, no stream kept. Returns false, as the run's handlers do then.
bool EndSteppedRun(StreamKeeping& keeping);

}  // namespace tarvi
