// impedance/WholeStepCheck.cpp — the verdict on a step's capture against its played length and
// its lost frames.
#include "impedance/WholeStepCheck.h"

namespace dunx {

bool CaptureEndedWithinPlayed(long long playedAtCaptureEnd, int played, int loopLength) {
    return played >= loopLength || playedAtCaptureEnd <= played;
}

WholeStepCheck::Verdict WholeStepCheck::Judge(long long playedAtCaptureEnd, int played, int loopLength,
                                              bool framesLost) {
    if (!framesLost && CaptureEndedWithinPlayed(playedAtCaptureEnd, played, loopLength)) {
        repeated_ = false;
        return Verdict::Whole;
    }
    if (!repeated_) {
        repeated_ = true;
        return Verdict::MeasureAgain;
    }
    repeated_ = false;
    return framesLost ? Verdict::FramesLost : Verdict::TooLate;
}

}  // namespace dunx
