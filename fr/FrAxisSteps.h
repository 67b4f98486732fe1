// fr/FrAxisSteps.h — the steps the gated frequency-response graphs share for their spins,
// keys and wheel: the magnitude top and range and the frequency limits (no wx).
#pragma once

// Magnitude: a positive direction raises the top by one grid step of `range` (at least
// 0.1 dB), any other lowers it, rounded to a whole step; not raised from 200 dB, not lowered
// with the bottom at -200 dB, and kept within -200 .. 200. True when it moved.
bool StepMagnitudeTop(float* top, float range, int dir);
// A negative direction takes the next larger magnitude range, any other the next smaller,
// within 0.1 .. 200 dB; the top is then rounded up to the new step, at most 200 dB.
bool StepMagnitudeRange(float* top, float* range, int dir);
// The next or previous limit of the frequency list (a positive direction takes the lower
// neighbour). A higher low limit stays at most half the high one, a lower high limit at
// least twice the low one.
bool StepLowFrequencyLimit(float* low, float high, int dir);
bool StepHighFrequencyLimit(float* high, float low, int dir);
