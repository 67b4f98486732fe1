// impedance/StepDropoutCheck.h — whether frames were lost under a stepped run's tone: the device
// told of a gap in its streams, or the step's reference capture leaves the tone fitted to it
// where that tone stands well above the noise.
#pragma once

namespace dunx {

// `reference`: the `count` samples of the reference channel that the step analyses (after the
// transient skip, before any analysis window), at `sampleRate`; f0 the step's frequency, the
// lower one of a two-tone step. A healthy tone of any shape or level is never spoiled, and a
// reference too quiet to judge is not spoiled here either: the level checks say what that
// means.
bool StepSpoiledByDropout(const float* reference, int count, int sampleRate, double f0);

// Whether frames were lost under the step just captured: the device told of a gap in its
// streams since the last step, which is taken (said once), or its reference tone holds one.
bool StepLostFrames(const float* reference, int count, int sampleRate, double f0);

}  // namespace dunx
