// audio/AveragedFrameCheck.h — an averaging run keeps only frames captured whole: a frame under
// which the device lost samples is left out of the average and captured again, and a second
// such frame in a row ends the run (the device cannot keep up, and averaging on would only
// hide it).
#pragma once

class AveragedFrameCheck {
public:
    enum class Verdict { Keep, CaptureAgain, Stop };

    // The verdict on the frame just captured; `framesLost` when the device told of lost
    // samples since the last frame. A frame kept, or a run given up, lets the next spoiled
    // frame be captured again once in its turn.
    Verdict Judge(bool framesLost)
    {
        if (!framesLost) {
            spoiledBefore_ = false;
            return Verdict::Keep;
        }
        if (!spoiledBefore_) {
            spoiledBefore_ = true;
            return Verdict::CaptureAgain;
        }
        spoiledBefore_ = false;
        return Verdict::Stop;
    }
    // A new run, or averages started again: nothing spoiled came before.
    void Reset() { spoiledBefore_ = false; }

private:
    bool spoiledBefore_ = false;
};
