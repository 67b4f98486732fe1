// spl/SplMeterSession.cpp — a run of the integrating sound level meter.
#include "spl/SplMeterSession.h"

#include "spl/SplHistory.h"

// Runs one measurement: samples pass through the chain, whose levels then go to the history and
// the display values. Prepare comes first, as it sets the block timing and sizes the history;
// Started, Restart and Finished then move the history in and out of its active state.
// recordHistory_ gates every write to the history, and elapsed_ decides when logging ends.
bool CSplMeterSession::Prepare(const SplMeterSetup& setup) {
    setup_ = setup;
    const int fs = setup.sampleRate;
    chain_.SetWeightings(setup.splLetter, setup.leqLetter);
    chain_.SetupAveragers(fs);
    chain_.DesignFilters(fs);
    chain_.ResetMeasurement();
    blockLength_ = fs / 10;
    // Taken from the truncated length, not set to 0.1: at 11025 Hz a block has 1102 samples and
    // lasts about 0.09995 s, and secondStep_ follows it.
    blockDuration_ = double(blockLength_) / fs;
    secondStep_ = 10 * blockDuration_;
    elapsed_ = 0;
    blockCounter_ = 0;
    overload_ = false;
    display_ = SplDisplayLevels{};
    display_.splLetter = setup.splLetter;
    display_.leqLetter = setup.leqLetter;
    recordHistory_ = setup.recordHistory;
    if (!recordHistory_)
        return true;
    if (history_->Init(setup.leqLetter, setup.splLetter, setup.loggingTime, secondStep_, blockDuration_))
        return true;
    recordHistory_ = false;
    return false;
}

void CSplMeterSession::Started(std::time_t now) {
    blockCounter_ = 0;
    if (recordHistory_) {
        history_->Restart(now);
        history_->active = 1;
    }
}

void CSplMeterSession::StartFailed() {
    if (!recordHistory_)
        return;
    history_->active = 0;
    history_->FreeArrays();
}

// elapsed_ back at 0 lets ProcessBlock store again even after the logging time was passed.
void CSplMeterSession::Restart(std::time_t now) {
    const int fs = setup_.sampleRate;
    chain_.SetupAveragers(fs);
    chain_.ResetMeasurement();
    chain_.DesignFilters(fs);
    elapsed_ = 0;
    overload_ = false;
    if (recordHistory_)
        history_->Restart(now);
}

void CSplMeterSession::Finished() {
    // Only a run that records ends one: a loaded or finished history stays as it is.
    if (!recordHistory_ || !history_->active)
        return;
    history_->active = 0;
    history_->TrimFastRecord();
}

void CSplMeterSession::NoteInputPeak(float peak) {
    // This method only sets the flag, so one loud message marks the whole second; ProcessBlock
    // clears it at the second mark.
    if (peak > 0.98f)
        overload_ = true;
}

bool CSplMeterSession::AutoStopDue() const {
    // The same limit as in ProcessBlock, which stores while elapsed_ is at or below the logging
    // time: the stop falls due just when storing ends.
    return setup_.stopOnLogged && recordHistory_ && setup_.loggingTime < elapsed_;
}

bool CSplMeterSession::ProcessBlock(const float* samples, int n, float calibration) {
    chain_.ProcessBlock(samples, n, calibration);
    const SplMeterLevels& l = chain_.Levels();
    if (recordHistory_ && elapsed_ <= setup_.loggingTime) {
        // The first nine blocks let the filters settle: shown, not stored, no time passes.
        if (++blockCounter_ < 10)
            return false;
        history_->AddFastLevel(l.fast);
        display_.fast = l.fast;
        history_->impulseLeq = l.impulseLeq;
        if (blockCounter_ % 10 == 0) {
            history_->AddSecondRecord(l.leq, l.slow, l.impulse, l.peakSecond, overload_ ? 1 : 0);
            display_.leq = l.leq;
            display_.slow = l.slow;
            display_.impulse = l.impulse;
            display_.peakSecond = l.peakSecond;
            history_->SetExtremes(l.slowMax, l.slowMin, l.fastMax, l.fastMin, l.impulseMax, l.impulseMin, l.peakMax);
            // l refers to the chain's own levels, so the peak must be copied before this sets it
            // to -200.
            chain_.StartSecondPeak();
            overload_ = false;
        }
    } else {
        ++blockCounter_;
        display_.fast = l.fast;
        if (blockCounter_ % 10 == 0) {
            display_.leq = l.leq;
            display_.slow = l.slow;
            display_.impulse = l.impulse;
            display_.peakSecond = l.peakSecond;
            chain_.StartSecondPeak();
            overload_ = false;
        }
    }
    const bool repaint = blockCounter_ % 5 == 0;
    elapsed_ += blockDuration_;
    // Once a day the filters start from rest, so rounding cannot pile up in their states.
    if (elapsed_ > 1.0 && int(elapsed_ * 10) % 864000 == 0)
        chain_.ResetFilters();
    return repaint;
}
