// spl/ThirdOctTimeRecorder.h — the third-octave and loudness time recorder without its
// window: the choices of its dialog, the ring of records and the current record, the record
// schedule over the third-octave meter chain's 100 ms blocks, and what an opened file shows
// (no wx).
#pragma once

#include "spl/ThirdOctMeter.h"
#include "spl/ThirdOctTimeRecData.h"
#include "spl/ThirdOctTimeRecSchedule.h"

class ThirdOctTimeRecorder {
public:
    // Empties the set, fixes the step, the blocks per record and the set's interval and
    // time constant, and configures the chain for the rate; the block counter restarts.
    void Start();
    // After the chain took a block: the current record's levels (with the calibration
    // offset) and loudness, into the set when the schedule says so. True when the graph is
    // due for a repaint (every second block, from the first).
    bool OnBlock(double offset);
    // After a file was opened: the current record shows the set's newest record, or a fresh
    // record when the file holds none.
    void ShowNewestRecord();

    // The chain's configuration for the recorder's choices.
    LevelMeterConfig EngineConfig();
    CLevelMeterEngine& Engine() { return meter_.engine; }

    float Step() const { return step_; }
    int BlocksPerRecord() const { return blocksPerRecord_; }
    int BlockCounter() const { return blockCounter_; }

    CThirdOctTimeRecData set;
    CThirdOctTimeRecord current;
    int weighting = 'A';
    int timeWeighting = 0;  // 0 Slow, 1 Fast, 2 Impulse, 3 user
    double userTime = 10;   // s
    int rate = 48000;
    int stepIndex = 0;      // 0 auto, 1 .. 7 tenths of a second
    bool diffuseField = true;

private:
    // The recorder's choices into the chain.
    void ApplyChoices();

    ThirdOctMeter meter_;
    float step_ = 0.5f;
    int blocksPerRecord_ = 5;
    int blockCounter_ = 0;
};
