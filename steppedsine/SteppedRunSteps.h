// steppedsine/SteppedRunSteps.h — the outline every stepped run against voltage or level
// follows around its own planning and analysis: stopping play and capture, taking the
// captured block of a step, and starting the next step while Record is held.
#pragma once

#include <functional>

class wxWindow;

namespace tarvi {

// Play and capture closed at once; the run no longer counts as running.
void StopSteppedRun();
// The record buffers take `analysed` samples of the capture after the first `skipped`;
// capture closes and play fades out. False when Record was released meanwhile.
bool TakeCapturedStep(int skipped, int analysed);
// Plays `length` samples of `burst` in a loop on both outputs and captures `captured` samples
// of both inputs for `target`, in sample `format`. When either fails, both sides are closed
// and the result is false.
bool StartBurstAndCapture(const float* burst, int length, int fs, int format, int captured, wxWindow* target,
                          double ioDelaySeconds, int responseChannel);
// The run counts as running while `startStep` got its step going; true when it did.
bool RunStep(const std::function<bool()>& startStep);
// After a step was analysed: the next of `stepCount` steps starts unless Record was released
// (while the point was drawn) or the steps are done. True while the run goes on.
bool ContinueSteppedRun(int& stepIndex, int stepCount, const std::function<bool()>& startStep);

}  // namespace tarvi
