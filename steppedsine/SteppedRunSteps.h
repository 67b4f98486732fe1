// steppedsine/SteppedRunSteps.h — the outline every stepped run against voltage or level
// follows around its own planning and analysis: stopping play and capture, taking the
// captured block of a step, and starting the next step while Record is held.
#pragma once

#include <functional>

namespace tarvi {

// Play and capture closed at once; the run no longer counts as running.
void StopSteppedRun();
// The record buffers take `analysed` samples of the capture after the first `skipped`;
// capture closes and play fades out. False when Record was released meanwhile.
bool TakeCapturedStep(int skipped, int analysed);
// The run counts as running while `startStep` got its step going; true when it did.
bool RunStep(const std::function<bool()>& startStep);
// After a step was analysed: the next of `stepCount` steps starts unless Record was released
// (while the point was drawn) or the steps are done. True while the run goes on.
bool ContinueSteppedRun(int& stepIndex, int stepCount, const std::function<bool()>& startStep);

}  // namespace tarvi
