// impedance/StepDropoutCheck.h — whether frames were lost under a stepped run's tone: the step's
// reference capture holds a stretch of near silence that no healthy tone has, whatever the
// device reported.
#pragma once

namespace dunx {

// `reference`: the `count` samples of the reference channel that the step analyses (after the
// transient skip, before any analysis window), at `sampleRate`; f0 the step's frequency, the
// lower one of a two-tone step. A reference with no tone at all is not spoiled here: the
// level checks say what that means.
bool StepSpoiledByDropout(const float* reference, int count, int sampleRate, double f0);

// Whether frames were lost under the step just captured: the device told of a gap in its
// streams since the last step, which is taken (said once), or its reference tone holds one.
bool StepLostFrames(const float* reference, int count, int sampleRate, double f0);

}  // namespace dunx
