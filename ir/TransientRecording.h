// ir/TransientRecording.h — the external-excitation recording without its window: the
// level trigger with its slope and hysteresis, the samples kept before or skipped after
// the trigger point, the averaging of triggered records and the scaling to volts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/SettingsRecords.h"
#include "ir/PirMeasResult.h"

class CSampleRing;

// Record lengths offered by the page: 16384 x 2^index, index 0 .. 5.
inline constexpr int kTransientLengthCount = 6;
int TransientLengthByIndex(int index);
// The index of a length; lengths that are not offered give the nearest shorter one, and
// anything below 16384 gives 0.
int TransientLengthIndex(int length);

// "%.2f ms" of length x 1000 / rate.
std::string TransientTimeText(int length, int sampleRate);
// "Avgs:%d".
std::string TransientAveragesText(int averagesDone);

// The edits of the page are read the way the dialog framework reads its edits: blanks
// around the value are allowed, anything else after it is not. A text that is no number
// gives "Please enter an integer." / "Please enter a number.", a number outside the range
// "Please enter an integer between %1 and %2." / "Please enter a number between %1 and %2."
struct EditCheck {
    bool ok = false;
    std::string message;  // the refusal, when not ok
};
EditCheck CheckIntegerEdit(const std::string& text, int low, int high, int& value);
EditCheck CheckNumberEdit(const std::string& text, float low, float high, float& value);
// How the framework writes a float into an edit: six significant digits, "%g".
std::string NumberEditText(float value);

// Ranges of the edits.
inline constexpr int kMinExtAverages = 1, kMaxExtAverages = 1000;
inline constexpr float kMinTriggerValue = -1, kMaxTriggerValue = 1;
inline constexpr int kMinPreDelay = -2000, kMaxPreDelay = 2000;
inline constexpr float kMinTriggerWait = 0, kMaxTriggerWait = 10000;

// Trigger states.
enum TransientTriggerState {
    kTriggerRecording = 0,      // samples are appended to the record
    kTriggerArmed = 1,          // waiting: only the history is kept
    kTriggerFound = 2,          // the trigger point lies in the current block
    kTriggerRisingSearch = 3,   // T >= 0: first sample >= T after one below T
    kTriggerFallBack = 4,       // T >= 0, slope Minus: then first sample <= 0.99 T after one above
    kTriggerFallingSearch = 5,  // T < 0: first sample <= T after one above T
    kTriggerRiseBack = 6,       // T < 0, slope Plus: then first sample >= 0.99 T after one below
};

// What one block-ready message led to.
struct TransientBlockOutcome {
    bool recordCompleted = false;  // a record was completed: the page shows the count
    std::optional<int> finish;     // the measurement is complete: FinishRecord(averages)
};

// The state of the external excitation page between Record and the finished record.
// Samples come from the two rings that the engine's ring recording fills; the record is
// assembled in `recordBuffer`, the samples that preceded the current block are kept in
// `historyBuffer` (at least 2000 floats), and the result (the record, or the sum of the
// triggered records) goes to result.ResultSamples (at least the record length).
class TransientRecorder {
public:
    TransientRecorder(PirMeasResult& result, float* recordBuffer, float* historyBuffer);

    PirMeasurementSettings Settings;  // the page's copy of the live record
    int AveragesWanted = 1;           // the triggered records to average

    // Record pressed: the header of the result, the trigger set-up and the counters;
    // `nowSeconds` starts the wait for the trigger.
    void Start(const DeviceSettings& device, double nowSeconds);

    // One block-ready message: reads what waits in the rings (left and right input)
    // and advances the trigger, the record and the averaging.
    TransientBlockOutcome OnBlock(CSampleRing& left, CSampleRing& right, double nowSeconds);

    // The measurement is complete after `averages` records: the summed samples become
    // volts at the input, averaged; ResultReady becomes 1 and the count starts again.
    void Finish(int averages, const DeviceSettings& device);

    // New input peaks: each raised to `floor` when smaller, and the maxima raised to them.
    void RaisePeaks(float& left, float& right, float floor);

    int State() const { return state_; }
    int Collected() const { return collected_; }
    int AveragesDone() const { return averagesDone_; }
    int PreTrigger() const { return preTrigger_; }
    int Skip() const { return skip_; }

private:
    bool WaitedTooLong(double nowSeconds) const;
    bool LevelReached(const CSampleRing& trigger, const float* block, int n) const;
    int Search(const float* block, int n);
    void KeepTail(const float* block, int n);
    void TakeTriggeredRecord(int at, int n);
    void DropSkipped(int n);
    TransientBlockOutcome CompleteRecord(CSampleRing& trigger, double nowSeconds);

    PirMeasResult& result_;
    PirMeasurementSettings run_;  // the settings of the running recording, taken at Start
    float* record_;
    float* history_;
    std::vector<float> tail_;  // the history that follows the current block

    int state_ = kTriggerRecording;
    int collected_ = 0;
    int averagesDone_ = 0;
    int wanted_ = 1;
    int preTrigger_ = 0;
    int skip_ = 0;
    int skipPerRecord_ = 0;
    double waitStart_ = 0;
    // The last trigger-channel sample read: a crossing between two blocks is a crossing.
    float previousTrigger_ = 0;
    bool havePrevious_ = false;
};

// Scale from full-scale units to volts at the input for input channel 0 (left) or 1.
float TransientCalibration(const DeviceSettings& device, int inputChannel);
