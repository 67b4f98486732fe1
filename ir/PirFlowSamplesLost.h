// ir/PirFlowSamplesLost.h — samples lost under a measurement page's run (or a series step's):
// the run is made once more when its page averages the excitation's periods.
#pragma once

#include "audio/SoundEngine.h"
#include "ir/PirPageFlow.h"

// The overrun handler's first word: true when `flow`'s run is one its page measures again
// (the device's word taken, the run started anew, nothing to say); false leaves the loss to
// StopOnSamplesLost, which ends the run with the word.
inline bool MeasureAgainIfSpoiled(PirPageFlow* flow) {
    if (SoundStreamLost() || !flow || !flow->WouldMeasureAgain())
        return false;
    if (SoundTakeSamplesLost())
        flow->MeasureAgain();
    return true;
}
