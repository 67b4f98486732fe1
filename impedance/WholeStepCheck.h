// impedance/WholeStepCheck.h — a stepped run's step is measured whole or not at all: a capture
// that ran past the part of the loop the step plays heard its taper or silence, and one under
// which frames were lost heard a gap; either is made once more, and a second spoiled capture
// in a row ends the run.
#pragma once

namespace dunx {

// Whether the capture ended while the step's excitation still played: `playedAtCaptureEnd`
// is where the loop's play stood then (loopengine::TakeLoopPlayedAtCaptureEnd; below 0 when
// nothing was noted), `played` the samples of the loop of `loopLength` the step plays
// (StepPlayedSamples). A step that plays its whole loop has no taper to hear.
bool CaptureEndedWithinPlayed(long long playedAtCaptureEnd, int played, int loopLength);

class WholeStepCheck {
public:
    // TooLate and FramesLost end the run, each with its own text (the second spoiled capture's).
    enum class Verdict { Whole, MeasureAgain, TooLate, FramesLost };
    // The verdict on the step just captured; `framesLost` when the device told of lost frames
    // under it or its tone holds a gap. A step measured whole, or one given up, lets the next
    // step be made again once in its turn.
    Verdict Judge(long long playedAtCaptureEnd, int played, int loopLength, bool framesLost = false);
    void Reset() { repeated_ = false; }

private:
    bool repeated_ = false;
};

}  // namespace dunx
