// impedance/GenMonitor.h — the generator and input monitor in numbers: the excitation it
// plays, the RMS of each input from a running mean square, the voltages that follow from
// each input's full scale, and the voltage calibration that sets that full scale from a
// voltmeter reading. The dialog only shows these and forwards its controls.
#pragma once

#include "dsp/Averager.h"

#include <string>

class wxWindow;  // the engine's message target, never dereferenced here

namespace dunx {

// Frames per monitor capture.
inline constexpr int kMonitorFrames = 8192;

// "1.23mV" and its kin, from nV to MV; with `db` the level 20 log10(V) as "-1.23dB".
std::string FormatVoltage(double volts, bool db);

// The sine generator's frequency: below 1 Hz it becomes 2 Hz, above fs/2.1 the whole
// hertz below fs/2.1.
float LimitSineFrequency(float frequency, int sampleRate);

// Whether the monitor shows levels in dB: one choice for the whole run of the program,
// never stored.
bool& GenMonitorDbDisplay();

// What the user can set in the dialog. Signal type 0 sine, 1 multitone, 2 PN pink noise.
struct GenMonitorFields {
    int signalType = 0;
    float pinkCutOff = 100;
    int multitoneLevelIndex = 0;  // 0 .. 20, dB below full level
    int sineLevelIndex = 2;       // 0 .. 30
    float sineFrequency = 400;
    float fullScaleLeft = 1000;   // mV peak at digital full scale
    float fullScaleRight = 1000;
};

// The edits' texts, in the order the dialog checks them.
struct GenMonitorEdits {
    std::string pinkCutOff, sineFrequency, fullScaleLeft, fullScaleRight;
};
enum class GenMonitorEdit { None, PinkCutOff, SineFrequency, FullScaleLeft, FullScaleRight };

// The edits into `fields`; on a refusal `fields` keeps what it had, `message` holds the
// text to show and the result names the refused edit.
GenMonitorEdit ReadGenMonitorEdits(const GenMonitorEdits& edits, GenMonitorFields* fields, std::string* message);

class GenMonitorModel {
public:
    // Takes the fields from the settings records: signal type from the generator type,
    // levels, sine frequency, pink cut-off and the two inputs' full scales.
    GenMonitorModel();

    GenMonitorFields fields;
    int sampleRate = 48000;
    int fftSize = 32768;

    // Both mean squares start again.
    void ResetAveraging();
    // Each sample of each channel into its mean square.
    void AddFrames(const float* left, const float* right, int count);
    double Rms(int channel) const { return channel == 0 ? leftRms_ : rightRms_; }
    // RMS volts at the input: RMS relative to full scale times the full scale.
    double Volts(int channel) const;

    // Plays the chosen signal and starts a monitor capture to `target`. The sine's
    // frequency is limited first (true in `sineLimited` when it changed). False when the
    // generator did not play or the capture did not start.
    bool StartGenerator(wxWindow* target, bool* sineLimited);
    // A finished capture: its frames into the analysis buffers and the mean squares, the
    // capture re-armed. The peaks the meter shows come back (each at least 1e-5).
    void OnBlockReady(float* leftPeak, float* rightPeak);
    // The exact frequency the sine generator plays (0 before it played).
    float PlayedSineFrequency() const { return playedSine_; }

    // Before a calibration: the message that stops it ("Please start Sine Generator!"
    // without a running output), or the warning that lets it go on with a signal that is
    // no sine between 200 and 500 Hz; empty when there is nothing to say.
    std::string CalibrationMessage(int channel, bool outputOpen, bool* stop) const;
    // The voltmeter read `millivoltsRms` on the channel's input: its full scale becomes the
    // reading over the measured RMS. Nothing changes (false) for a reading of 0 or below or
    // while the channel's RMS is 0.
    bool Calibrate(int channel, double millivoltsRms);

    // OK: the sine frequency and pink cut-off into the generator record, the full scales
    // into the device record.
    void Store() const;

private:
    LinAverager left_, right_;
    double leftRms_ = 0, rightRms_ = 0;
    float playedSine_ = 0;
};

// The main frame takes the dialog's choice over after OK: the generator type (sine 5 with
// stepped-sine mode, multitone 6, PN pink 4), both levels and the pink cut-off.
void ApplyGeneratorChoice(const GenMonitorFields& fields);

}  // namespace dunx
