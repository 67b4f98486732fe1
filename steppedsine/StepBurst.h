// steppedsine/StepBurst.h — the looped burst of one step against voltage or level, made while
// the pause before the step runs and only as long as the step plays it.
#pragma once

#include "steppedsine/SteppedRunCore.h"

namespace tarvi {

// Writes the step's loop into the excitation buffer: `tones` (a sine, or two tones in their
// ratio) at peak `peak`, for as many samples as the output can play before the step's handler
// fades it (a capture of `captured` samples, the response channel `ioDelaySeconds` later),
// then a short fade and silence to the loop's end. Returns the tones as generated (whole
// cycles of the loop) and sets `loopLength`, and `played` (when given) to the samples of the
// loop the step plays.
DistortionTones MakeStepBurst(const DistortionTones& tones, float peak, int fs, int captured, double ioDelaySeconds,
                              int* loopLength, int* played = nullptr);

}  // namespace tarvi
