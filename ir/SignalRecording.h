// ir/SignalRecording.h — the signal generation and recording dialog without its window:
// the generator record built from the dialog's controls (repetition, burst and pulse
// length rules), the generator type it plays, the information text, the level and
// period steps, and the triggered recording that delivers a record in volts.
#pragma once

#include <string>

#include "core/PirHeader.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasResult.h"
#include "ir/TransientRecording.h"

class CSampleRing;

// Signal kinds of the radio buttons "Continuous", "Pulse", "Sine Burst".
enum SigRecKind { kSigRecContinuous = 0, kSigRecPulse = 1, kSigRecBurst = 2 };

// Generator types played for a pulse and for a sine burst.
inline constexpr int kGenTypePulse = 15;
inline constexpr int kGenTypeBurst = 16;

// The longest generator signal (the repetition period of pulse and burst).
inline constexpr int kSigRecMaxGeneratorLength = 524288;

// Ranges of the generator edits.
inline constexpr int kMinPulseWidth = 1, kMaxPulseWidth = 8192;
inline constexpr float kMinBurstFrequency = 1, kMaxBurstFrequency = 98000;
inline constexpr float kMinSigRecLevel = -90, kMaxSigRecLevel = 0;
inline constexpr int kMaxBurstPeriods = 100000;

// The generator controls as the dialog reads them.
struct SigRecGeneratorControls {
    int kind = kSigRecContinuous;
    int signalType = 0;         // continuous type 0 .. 11
    int sampleRate = 48000;     // of the recording
    int recordLength = 16384;   // of the recording
    int burstShape = 0;
    int periods = 5;
    int addHalfPeriod = 0;
    float burstFrequency = 1000;
    float level = 0;            // dBFS
    int pulseWidth = 1;
    int invert = 0;
    int triggerInRight = 0;
    int link = 1;
    std::string repetition;     // the text of the editable repetition combo
};

// Stores the controls into the generator record. The generator length is the number in
// the repetition text (an unreadable or non-positive text keeps the record's length), at
// most 524288; a sine burst raises it to hold the burst after the leading silence, a
// pulse to twice its width. The width is limited to half the previous generator length.
void ReadSigRecGenerator(GeneratorSettings& generator, const SigRecGeneratorControls& controls);

// The generator type that "&Generate" plays for the record: 15 for a pulse, 16 for a sine
// burst, else the continuous type.
int SigRecGeneratorType(const GeneratorSettings& generator);

// The information text for the continuous type of the record.
std::string SigRecInfoText(const GeneratorSettings& generator);

// One step of the level spin: the whole dB part of the level moved by one dB against the
// spin's delta (a negative delta raises it), within -90 .. 0.
float SigRecLevelStep(float level, int delta);
// One step of the periods spin: one period against the delta, never below 0.
int SigRecPeriodsStep(int periods, int delta);

// The samples of a record of `length` samples at `rate`, as a duration: "%.2f ms".
std::string SigRecTimeText(int length, int rate);

// The recording of the dialog: the level trigger, pre-trigger and skip, and the averaging
// of triggered records of the external excitation recorder, assembled in the right
// record buffer with the analysis window buffer as the pre-trigger history; the result,
// in volts, in the left record buffer.
class SignalRecorder {
public:
    // The buffers: result (the record length), working buffer (the record length) and
    // pre-trigger history (at least 2000 samples).
    SignalRecorder(float* result, float* working, float* preTrigger);

    PirMeasurementSettings Settings;  // the dialog's copy of the measurement record

    // "&Record" checked: header, trigger set-up and counters; the averages come from the
    // record's number of averages (1 .. 1000).
    void Start(const DeviceSettings& device, double nowSeconds);
    // One block-ready message.
    TransientBlockOutcome OnBlock(CSampleRing& left, CSampleRing& right, double nowSeconds);
    // The record is complete after `count` records: volts at the input, averaged.
    void Finish(int count, const DeviceSettings& device);
    // New peaks, each raised to `floor`; the largest peaks follow them.
    void RaisePeaks(float& left, float& right, float floor) { recorder_.RaisePeaks(left, right, floor); }

    const PirHeader& Header() const { return result_.ResultHeader; }
    const float* Result() const { return result_.ResultSamples; }
    float MaxLeftPeak() const { return result_.MaxLeftPeak; }
    float MaxRightPeak() const { return result_.MaxRightPeak; }
    int RecordsCompleted() const { return recorder_.AveragesDone(); }
    // The records averaged into the last finished result.
    int RecordsAveraged() const { return averaged_; }
    int TriggerState() const { return recorder_.State(); }

private:
    PirMeasResult result_;
    TransientRecorder recorder_;
    int averaged_ = 0;
};
