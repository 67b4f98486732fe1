// audio/FrameClockWatch.h — judges one running PCM direction by its frames against the
// device's clock: the frames it has moved (played, or captured whether read yet or not) keep
// pace with the time that passed, give or take one cycle of the device. A device that drops a
// cycle of a late client without a word (a sound server's plugin), a playback ring that ran
// empty and a capture ring that overflowed all leave the count a cycle or more behind the
// time for good: that step is a loss. A server that stood still for a moment and then made up
// its cycles at once only delayed the frames: a shortfall gone within a cycle is none. Slow
// drift between the card's clock and the system's is followed, as is a device whose clock
// runs slow and falls behind a little at every reading, and a reading taken late by a busy
// scheduler still counts what the device moved by the moment it was taken, so none is one.
#pragma once

class FrameClockWatch {
public:
    // A direction starts (or starts again after an xrun): the next reading is the anchor.
    // `quantumFrames` is the cycle the device granted (its period).
    void Start(int rate, int quantumFrames);
    // A reading: `deviceFrames` the device had moved at `atNs` (a steady clock in
    // nanoseconds). Returns the frames found lost by it (to within a cycle), 0 when none.
    long long Note(long long deviceFrames, long long atNs);

private:
    // A shortfall is a loss only once it stood in this many readings in a row: one reading
    // taken just before a cycle came falls short by up to a cycle, and a lost cycle makes every
    // later one so.
    static constexpr int kConfirmingReadings = 3;

    double rate_ = 0;
    double quantum_ = 0;
    bool anchored_ = false;
    long long firstFrames_ = 0;
    long long firstNs_ = 0;
    long long lastNs_ = 0;
    double best_ = 0; // the highest offset of frames over time seen, let down by the drift allowance
    // The readings in a row that fell short of the best pace: how many (0 when the last one kept
    // pace), since when, and the least of their shortfalls.
    int readings_ = 0;
    long long shortSinceNs_ = 0;
    double least_ = 0;
    // The shortfall of the last reading that kept pace: a loss stands a whole cycle above it.
    double lastAtPace_ = 0;
};
