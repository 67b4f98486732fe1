// ir/NoiseMeasurement.h — the periodic-noise measurement without its window: the looped
// noise period, the start of a recording in the time or the frequency domain, and the
// finish step that divides the spectra and places and calibrates the impulse response.
#pragma once

#include <string>

#include "core/SettingsRecords.h"
#include "ir/PirMeasResult.h"

class wxWindow;

// Where a response is placed: its onset (single channel) or its zero delay (dual channel).
inline constexpr int kNoiseImpulsePosition = 300;
// Dual channel with the low-pass: the filter lags 32 samples, so 268 + 32 lands on 300.
inline constexpr int kNoiseFilteredShift = 268;

inline constexpr float kPinkCutoffMin = 20.0f;
inline constexpr float kPinkCutoffMax = 2000.0f;

// The pink cut-off in the edit: a real number held to 20 .. 2000 Hz (no number counts as
// 0, so 20). `limited` tells whether the value was changed, and the edit must show it.
float ParsePinkCutoff(const std::string& text, bool* limited);
// The edit's text of a cut-off: "%5.0f".
std::string PinkCutoffText(float hz);

// Header excitation of a spectrum choice (0 white, 1 pink, 2.. speech): type 3, 4 or 5,
// and for speech the speech variant (spectrum - 2), else 0.
int NoiseExcitationType(int spectrum);
int NoiseExcitationVariant(int spectrum);

// Builds one period of "PirLength" samples of the chosen noise at the settings' level
// into `out`. The builders shape the spectrum in the generator work buffer, so whatever
// that buffer held (a finished response) is gone afterwards.
void GenerateNoisePeriod(const PirMeasurementSettings& settings, float* out);

// Closes a playing output, builds a noise period into the excitation buffer and plays it
// in a loop on two channels. A failed open or start shows the engine's message and leaves
// the output closed. Returns 1 when the noise plays. Start returns at once, and the caller
// lets the loop run kExcitationLeadMs before starting anything else; Play waits that time
// itself after a good start (for callers off the GUI thread).
int StartNoiseExcitation(const PirMeasurementSettings& settings);
int PlayNoiseExcitation(const PirMeasurementSettings& settings);

// The factor that turns the response into volts per volt. Single channel: the input's
// full scale over the output's, the amplifier and the channel's external gain; dual
// channel: the ratio of the two inputs' full scales and external gains (the primary per
// reference). Negated for an inverted input.
float NoiseCalibration(const DeviceSettings& device, int inputChannel, bool dualChannel, bool invert);

// Rotates a single-channel response circularly so that its onset (first sample within
// 1000 before the peak above a tenth of it) lands at sample 300. Returns the onset.
int PlaceSingleChannelResponse(float* response, int n);

// The state of one noise page between Record and the finished response. The buffers are
// the process-wide ones, fixed when the recorder is made: the capture buffers (records of
// the two inputs), their upper halves (the cross and power sums of the frequency-domain
// mode), the excitation buffer (the played period) and the generator work buffer (the
// result).
class NoiseRecorder {
public:
    explicit NoiseRecorder(PirMeasResult& result);

    PirMeasurementSettings Settings;  // the page's copy of the live record
    int BlockCount = 0;               // blocks or summed periods since Record
    int FirstRecordWait = 1;          // 1 after activation and after a rate change
    bool StopRequested = false;       // frequency domain: finish after the block in progress

    // Dual channel with frequency-domain averaging: blocks captured one by one, each with a
    // fresh noise period, their cross and reference power spectra summed.
    bool FrequencyDomain() const { return Settings.FrAveraging != 0 && Settings.DualChannel != 0; }

    // Generates and plays the noise of the settings. The generator work buffer holds the
    // result, so a held result is no longer ready.
    int PlayNoise();
    // PlayNoise without the wait after the start.
    int StartNoise();

    // Record pressed: fills the header from the settings and the device, and starts the
    // noise unless `outputPlays`. Returns the settling wait in ms, or -1 when the noise
    // could not be started: then there is nothing to measure.
    int StartRecord(bool outputPlays, const DeviceSettings& device);
    // StartRecord in parts, for a caller that waits by timer: BeginRecord fills the header
    // and resets the counts; once the noise plays, SettlingWait is the settling time in ms.
    void BeginRecord(const DeviceSettings& device);
    int SettlingWait(const DeviceSettings& device);

    // Starts recording, messages to `window`: a capture of one period after one skipped
    // period in the frequency domain, else the engine's averaging of periods. Resets the
    // peaks. Returns 1 when the input runs.
    int StartRecordingPart(const DeviceSettings& device, wxWindow* window);

    // A block or period arrived. In the frequency domain the streams are closed, the block
    // is summed, and the next block is started with a new noise period. Returns true when
    // the measurement is to be finished now: the last block is in, a stop was requested,
    // or the next block could not be started (the blocks summed so far are used).
    bool OnBlockReady(const DeviceSettings& device, wxWindow* window);
    // The frequency-domain part of a counted block: closes the streams and sums the block.
    // Returns true when no further block is wanted.
    bool SumBlock();

    // Sums the captured block of the two inputs into the cross and power spectra (the
    // capture buffers are transformed in place).
    void AccumulateBlock();

    // New input peaks: each raised to 1e-5 when smaller, and the maxima raised to them.
    void OnPeakLevel(float& left, float& right);

    // Computes the response from the capture buffers (time domain: the period sums of
    // BlockCount periods) or the spectrum sums (frequency domain), places and calibrates
    // it; ResultReady becomes 1.
    void Finish(const DeviceSettings& device);

private:
    PirMeasResult& result_;
    float* leftCapture_;
    float* rightCapture_;
    float* crossSum_;
    float* powerSum_;
    float* excitation_;
};
