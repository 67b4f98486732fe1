// impedance/WholeStepCheck.h — a stepped run's step is measured whole or not at all: a capture
// that ran past the part of the loop the step plays heard its taper or silence, and is made
// once more; a second that runs past as well ends the run.
#pragma once

namespace dunx {

// Whether the capture ended while the step's excitation still played: `playedAtCaptureEnd`
// is where the loop's play stood then (loopengine::TakeLoopPlayedAtCaptureEnd; below 0 when
// nothing was noted), `played` the samples of the loop of `loopLength` the step plays
// (StepPlayedSamples). A step that plays its whole loop has no taper to hear.
bool CaptureEndedWithinPlayed(long long playedAtCaptureEnd, int played, int loopLength);

class WholeStepCheck {
public:
    enum class Verdict { Whole, MeasureAgain, TooLate };
    // The verdict on the step just captured; a step measured whole, or one given up, lets
    // the next step be made again once in its turn.
    Verdict Judge(long long playedAtCaptureEnd, int played, int loopLength);
    void Reset() { repeated_ = false; }

private:
    bool repeated_ = false;
};

}  // namespace dunx
