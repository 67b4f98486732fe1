// ir/TransientRecording.cpp — the external-excitation recording without its window.
#include "ir/TransientRecording.h"

#include "ui/EditChecks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/SampleRing.h"

namespace {

// Turns the samples waiting in two input rings into one finished record. Start freezes the
// settings and resets the counters, then each OnBlock call reads equal counts from the rings,
// moves the trigger state on and appends to the record buffer. A full record goes to
// CompleteRecord, which copies or sums it into the result and either re-arms the trigger or
// reports the count for Finish, which scales the sum. The record buffer also serves as scratch
// space for the trigger channel, so the order of reads, searches and moves matters.
constexpr int kShortestLength = 16384;
// Start sets the peak maxima to this and not to zero, so their logarithm stays finite; it is -100
// dB relative to full scale.
constexpr float kPeakFloor = 1e-5f;

}  // namespace

// Clamping keeps the shift in range: index -1 gives 16384, and 5 or more gives 524288.
int TransientLengthByIndex(int index) {
    index = std::clamp(index, 0, kTransientLengthCount - 1);
    return kShortestLength << index;
}

// Climbs while the next length still fits: 50000 passes 32768, stops before 65536 and gives 1.
// Lengths above 524288 give 5.
int TransientLengthIndex(int length) {
    int index = 0;
    while (index + 1 < kTransientLengthCount && (kShortestLength << (index + 1)) <= length) ++index;
    return index;
}

// 16384 samples at 48000 Hz give "341.33 ms"; a rate of zero or less gives "0.00 ms" instead of a
// division by zero.
std::string TransientTimeText(int length, int sampleRate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f ms", sampleRate > 0 ? double(length) * 1000.0 / double(sampleRate) : 0.0);
    return text;
}

std::string TransientAveragesText(int averagesDone) {
    char text[32];
    std::snprintf(text, sizeof text, "Avgs:%d", averagesDone);
    return text;
}

EditCheck CheckIntegerEdit(const std::string& text, int low, int high, int& value) {
    EditCheck check;
    check.ok = ReadIntegerEdit(text, low, high, &value, &check.message);
    return check;
}

// Parses into a double and narrows it only on success, so a refused text leaves `value` alone.
// ExchangeEdits relies on that.
EditCheck CheckNumberEdit(const std::string& text, float low, float high, float& value) {
    EditCheck check;
    double parsed = 0;
    check.ok = ReadNumberEdit(text, low, high, &parsed, &check.message);
    if (check.ok)
        value = float(parsed);
    return check;
}

// Six digits hide the float's rounding: 0.1f is slightly more than 0.1 as a double but prints as
// "0.1".
std::string NumberEditText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", double(value));
    return text;
}

// The quotient is still in millivolts, and Finish divides it by 1000. The gain of the chosen
// channel must not be zero.
float TransientCalibration(const DeviceSettings& device, int inputChannel) {
    return inputChannel == 0 ? device.LineInFSmV / device.ExtLeftGain : device.RightLineInFSmV / device.ExtRightGain;
}

// Settings is declared before AveragesWanted and so is initialised first. The two buffers stay the
// caller's, and tail_ is sized once for the longest predelay.
TransientRecorder::TransientRecorder(PirMeasResult& result, float* recordBuffer, float* historyBuffer)
    : Settings(*GetPirMeasurementSettings()),
      AveragesWanted(Settings.ExtAverages),
      result_(result),
      record_(recordBuffer),
      history_(historyBuffer),
      tail_(std::size_t(kMaxPreDelay)) {}

// Later changes to Settings or AveragesWanted do not reach a running recording, which works from
// run_ and wanted_.
void TransientRecorder::Start(const DeviceSettings& device, double nowSeconds) {
    run_ = Settings;
    run_.TrAcqLen = TransientLengthByIndex(TransientLengthIndex(run_.TrAcqLen));
    // The sign decides the meaning: 100 keeps 100 samples before the trigger, -250 skips 250 after
    // it. The history is zeroed so that an early trigger gets silence in front, not samples of an
    // earlier run.
    const int p = std::clamp(run_.TriggerPreDelaySamples, kMinPreDelay, kMaxPreDelay);
    if (p > 0) {
        preTrigger_ = p;
        skip_ = 0;
        std::fill(history_, history_ + p, 0.0f);
    } else {
        preTrigger_ = 0;
        skip_ = -p;
    }
    // skip_ is used up during a record; this copy restores it for the next one.
    skipPerRecord_ = skip_;
    state_ = run_.TriggeredAcq ? kTriggerArmed : kTriggerRecording;
    wanted_ = std::max(AveragesWanted, 1);

    PirHeader& h = result_.ResultHeader;
    h.SampleRate = run_.SampleRate;
    h.SampleRateKHz = float(run_.SampleRate) / 1000.0f;
    h.NumSamples = run_.TrAcqLen;
    h.RecordKind = kRecordSignal;
    h.MeasuredFlag = 1;
    h.NumAverages = 1;
    h.DualChFilter = 0;
    h.ExcitationType = 0;
    h.InputDevice = device.UseMic ? 1 : 0;
    h.Sensitivity = device.UseMic ? device.MicSens / 1000.0f : 1.0f;

    collected_ = 0;
    averagesDone_ = 0;
    waitStart_ = nowSeconds;
    havePrevious_ = false;
    // A result of an earlier Record is not one any more once the sum is rebuilt.
    result_.ResultReady = 0;
    result_.MaxLeftPeak = result_.MaxRightPeak = kPeakFloor;
}

// Start and CompleteRecord set waitStart_, so each record of an average gets the full wait. All
// times must come from the same clock.
bool TransientRecorder::WaitedTooLong(double nowSeconds) const {
    return nowSeconds - waitStart_ > double(run_.TriggerWaitTime);
}

// The ring's level says whether the trigger value was reached since the ring was armed;
// the block itself is looked at too, because the writer publishes its samples a moment
// before it raises the level, and a block read in that moment must not slip past.
bool TransientRecorder::LevelReached(const CSampleRing& trigger, const float* block, int n) const {
    // The sign of T picks the side: the highest level counts for T >= 0, the lowest for T < 0.
    const float t = run_.TriggerValFS;
    if (t >= 0) {
        if (trigger.maxLevel.load(std::memory_order_relaxed) >= t) return true;
        return std::any_of(block, block + n, [t](float x) { return x >= t; });
    }
    if (trigger.minLevel.load(std::memory_order_relaxed) <= t) return true;
    return std::any_of(block, block + n, [t](float x) { return x <= t; });
}

// Returns the index of the trigger sample, or -1 with the search state kept for the next block.
// With T = 0.5, slope Plus and a previous sample of 0.4, the block 0.45, 0.6 gives 1. The block
// must not be empty.
int TransientRecorder::Search(const float* block, int n) {
    const float t = run_.TriggerValFS;
    const float t99 = 0.99f * t;
    const bool minus = run_.TriggerSlope != 0;
    // Without an earlier sample, block[0] only serves as the one before, and the search starts at
    // index 1.
    int i = havePrevious_ ? 0 : 1;
    float before = havePrevious_ ? previousTrigger_ : block[0];
    for (; i < n; before = block[i], ++i) {
        const float x = block[i];
        switch (state_) {
        case kTriggerRisingSearch:
            if (x >= t && before < t) {
                if (!minus) return i;
                // For slope Minus, reaching T only prepares the trigger; with T = 0.5 the signal
                // must then fall to 0.495.
                state_ = kTriggerFallBack;
            }
            break;
        case kTriggerFallBack:
            if (x <= t99 && before > t99) return i;
            break;
        case kTriggerFallingSearch:
            if (x <= t && before > t) {
                if (minus) return i;
                state_ = kTriggerRiseBack;
            }
            break;
        case kTriggerRiseBack:
            if (x >= t99 && before < t99) return i;
            break;
        default:
            return -1;
        }
    }
    return -1;
}

// tail_ = the last P samples of the history followed by the block.
void TransientRecorder::KeepTail(const float* block, int n) {
    // With P = 100 and a block of 30, the last 70 history samples are followed by the 30 new ones.
    // history_ itself stays unchanged, because TakeTriggeredRecord may still need it.
    const int p = preTrigger_;
    if (p <= 0) return;
    if (n >= p) {
        std::copy(block + n - p, block + n, tail_.data());
    } else {
        std::copy(history_ + n, history_ + p, tail_.data());
        std::copy(block, block + n, tail_.data() + p - n);
    }
}

// The record starts P samples before the trigger sample `at` of the n-sample block at
// the front of the record buffer, or S samples after it.
void TransientRecorder::TakeTriggeredRecord(int at, int n) {
    const int length = run_.TrAcqLen;
    if (preTrigger_ > 0) {
        // The whole lead lies inside the block: P = 100 and a trigger at 300 start the record at
        // sample 200.
        if (at >= preTrigger_) {
            const int from = at - preTrigger_;
            const int count = std::min(n - from, length);
            std::memmove(record_, record_ + from, sizeof(float) * std::size_t(count));
            collected_ = count;
        } else {
            // Part of the lead comes from the history: P = 100 and a trigger at 40 need its last
            // 60 samples. The block is moved up first, since the copy overwrites its front.
            const int lead = preTrigger_ - at;
            const int count = std::min(n, length - lead);
            std::memmove(record_ + lead, record_, sizeof(float) * std::size_t(count));
            std::copy(history_ + preTrigger_ - lead, history_ + preTrigger_, record_);
            collected_ = lead + count;
        }
        return;
    }
    // With S = 250 and a trigger at 10, a block of 1024 gives 764 samples; a block of 200 gives
    // none and leaves 60 to skip.
    const int from = at + skip_;
    if (from < n) {
        const int count = std::min(n - from, length);
        std::memmove(record_, record_ + from, sizeof(float) * std::size_t(count));
        collected_ = count;
        skip_ = 0;
    } else {
        skip_ = from - n;  // the rest of the skip falls into later blocks
        collected_ = 0;
    }
}

// The n samples just read behind the collected ones, less what is still to be skipped.
void TransientRecorder::DropSkipped(int n) {
    float* at = record_ + collected_;
    const int dropped = std::min(skip_, n);
    if (dropped > 0) {
        std::memmove(at, at + dropped, sizeof(float) * std::size_t(n - dropped));
        skip_ -= dropped;
    }
    collected_ += n - dropped;
}

// Called repeatedly until the outcome carries `finish`; an empty outcome means that more samples
// are needed.
TransientBlockOutcome TransientRecorder::OnBlock(CSampleRing& left, CSampleRing& right, double nowSeconds) {
    const int length = run_.TrAcqLen;
    CSampleRing& primary = run_.InputChannel == 0 ? left : right;
    CSampleRing& trigger = run_.TriggerChannel == 0 ? left : right;
    const bool separate = &primary != &trigger;
    // The writer publishes the left ring a moment before the right one: reading the
    // same count from both keeps the channels sample-aligned.
    int n = std::min(primary.Stored(), length - collected_);
    if (separate) n = std::min(n, trigger.Stored());
    if (n <= 0) return {};

    // The time limit applies to the armed state only; when it runs out, recording starts with this
    // block as if untriggered.
    if (state_ == kTriggerArmed && WaitedTooLong(nowSeconds)) state_ = kTriggerRecording;

    bool triggerRead = false;
    if (state_ == kTriggerArmed) {
        trigger.Read(record_, n);
        triggerRead = true;
        if (!LevelReached(trigger, record_, n)) {
            previousTrigger_ = record_[n - 1];
            havePrevious_ = true;
            // The other ring is read as well, to keep both in step and to give the history the
            // input channel's samples.
            if (separate) primary.Read(record_, n);
            KeepTail(record_, n);
            std::copy(tail_.begin(), tail_.begin() + preTrigger_, history_);
            return {};
        }
        // The same block is searched next, as the crossing may lie in it.
        state_ = run_.TriggerValFS >= 0 ? kTriggerRisingSearch : kTriggerFallingSearch;
    }

    if (state_ == kTriggerRecording) {
        float* at = record_ + collected_;
        if (separate) {
            // The trigger samples are read into the same place first and then overwritten; only
            // the last is kept, for a crossing at the start of the next block.
            trigger.Read(at, n);
            previousTrigger_ = at[n - 1];
        }
        primary.Read(at, n);
        if (!separate) previousTrigger_ = at[n - 1];
        havePrevious_ = true;
        // The tail is taken before DropSkipped moves the samples, and lets the next record of an
        // average reach back into this one.
        KeepTail(at, n);
        std::copy(tail_.begin(), tail_.begin() + preTrigger_, history_);
        DropSkipped(n);
    } else {
        if (!triggerRead) trigger.Read(record_, n);
        // The search has to finish before the input channel is read over the trigger samples.
        const int found = Search(record_, n);
        previousTrigger_ = record_[n - 1];
        havePrevious_ = true;
        if (separate) primary.Read(record_, n);
        // KeepTail must run before TakeTriggeredRecord, which shifts the block in place.
        KeepTail(record_, n);
        if (found >= 0) TakeTriggeredRecord(found, n);  // still with the history before the block
        std::copy(tail_.begin(), tail_.begin() + preTrigger_, history_);
        if (found < 0) return {};
        state_ = kTriggerRecording;
    }

    if (collected_ < length) return {};
    return CompleteRecord(trigger, nowSeconds);
}

TransientBlockOutcome TransientRecorder::CompleteRecord(CSampleRing& trigger, double nowSeconds) {
    const int length = run_.TrAcqLen;
    TransientBlockOutcome outcome;
    outcome.recordCompleted = true;
    ++averagesDone_;
    collected_ = 0;
    float* sum = result_.ResultSamples;
    // An untriggered recording ends after one record, whatever number of averages was asked for.
    if (!run_.TriggeredAcq) {
        std::copy(record_, record_ + length, sum);
        outcome.finish = 1;
        return outcome;
    }
    // The first record replaces what the result held, and later ones are added; Finish does the
    // division.
    if (averagesDone_ == 1)
        std::copy(record_, record_ + length, sum);
    else
        for (int k = 0; k < length; ++k) sum[k] += record_[k];
    if (averagesDone_ >= wanted_) {
        outcome.finish = averagesDone_;
        return outcome;
    }
    state_ = kTriggerArmed;
    // Clearing the levels keeps peaks of the record just taken from setting off the next trigger.
    trigger.maxLevel.store(0, std::memory_order_relaxed);
    trigger.minLevel.store(0, std::memory_order_relaxed);
    waitStart_ = nowSeconds;
    // Every record of the average starts the same distance from its trigger point.
    skip_ = skipPerRecord_;
    return outcome;
}

// Scales in place, so it may run only once per measurement. At 1000 mV full scale, gain 1 and 4
// averages the factor is 0.25, and a sum of 2.0 becomes 0.5 V.
void TransientRecorder::Finish(int averages, const DeviceSettings& device) {
    const int length = run_.TrAcqLen;
    const int k = std::max(averages, 1);
    const float scale = TransientCalibration(device, run_.InputChannel == 0 ? 0 : 1) / 1000.0f / float(k);
    float* samples = result_.ResultSamples;
    for (int i = 0; i < length; ++i) samples[i] *= scale;
    result_.ResultReady = 1;
    averagesDone_ = 0;
}

// The caller's values are raised too, not just the stored maxima.
void TransientRecorder::RaisePeaks(float& left, float& right, float floor) {
    left = std::max(left, floor);
    right = std::max(right, floor);
    result_.MaxLeftPeak = std::max(result_.MaxLeftPeak, left);
    result_.MaxRightPeak = std::max(result_.MaxRightPeak, right);
}
