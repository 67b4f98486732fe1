// ir/SweepMeasurement.h — the sweep measurement without its window: Record, which fills
// the result header and starts the engine's full-duplex sweep measurement, and the finish
// step that turns the summed periods into the impulse response by spectral division,
// places it in time and calibrates it.
#pragma once

#include "core/SettingsRecords.h"
#include "ir/PirMeasResult.h"

class wxWindow;

// Where the onset (single channel) or the reference delay (dual channel) of a finished
// response is placed.
inline constexpr int kSweepImpulsePosition = 300;
// The dual-channel low-pass lags 32 samples, so it is followed by a shorter rotation
// that still puts the impulse at kSweepImpulsePosition.
inline constexpr int kSweepFilteredShift = 268;

// The sweep carries the variant number 5 in the result header.
inline constexpr int kSweepExcitationVariant = 5;

// Milliseconds of silence, with the input monitored, before the first Record: the
// device's settling time of addaTransientsIdx x 300 ms, or 200 ms when that is 0.
int SweepSettlingMs(int addaTransientsIdx);

// Dual-channel mode fades the bins below about 10 Hz of both spectra: the number K of
// bins 0 .. K-1 of an m-point transform at `sampleRate` that the fade covers, and the
// weight ((1 - cos(2 pi i / (2K - 1))) / 2)^2 of bin i (1 <= i < K), in single precision.
int DualChannelFadeBins(int sampleRate, int m);
float DualChannelFadeWeight(int bin, int fadeBins);

// Scale of the response for primary input channel 0 (left) or 1 (right). Single
// channel: volts at the input per volt at the amplifier output. Dual channel: the ratio
// of the two channels' input scales and external gains, so that the quotient compares
// the two signals in volts.
float SweepCalibration(const DeviceSettings& device, int inputChannel, bool dualChannel);

// The state of one sweep page between Record and the finished response.
class SweepRecorder {
public:
    // `result` receives the measurement; its ResultSamples must hold 2 x the longest
    // response length (the response is computed over twice its length).
    explicit SweepRecorder(PirMeasResult& result);

    PirMeasurementSettings Settings;  // the page's copy of the live record
    int BlockCount = 0;               // periods in the sums once the measurement finished
    int FirstRecordWait = 1;          // 1 until the first Record after construction or a rate change

    // Record pressed: closes the input, and the output when `outputPlays`; fills the
    // result header; before the first Record plays silence and monitors the input for
    // the settling time (messages to `window`); resets the peaks; sets the generator
    // level and starts the sweep measurement (SoundMeasureResponse), messages to
    // `window`. Returns 1 when the measurement runs, 0 when the engine refused (it has
    // said why).
    int StartRecord(bool outputPlays, const DeviceSettings& device, wxWindow* window);
    // StartRecord in parts, for a caller that settles by timer: BeginRecord closes the
    // streams and fills the header; StartMeasuring resets the peaks, sets the level and
    // starts the sweep measurement.
    void BeginRecord(bool outputPlays, const DeviceSettings& device);
    int StartMeasuring(const DeviceSettings& device, wxWindow* window);

    void OnBlockReady() { ++BlockCount; }

    // New input peaks: each raised to 1e-5 when smaller, and the maxima raised to them.
    void OnPeakLevel(float& left, float& right);

    // The measurement finished: `leftSums` and `rightSums` hold the summed periods
    // (2 N samples each, N the header's NumSamples) and `excitation` the sweep that was
    // played; all three are transformed in place. Writes the first N samples of the
    // response to ResultSamples (which may be `excitation`); ResultReady becomes 1.
    void Finish(float* leftSums, float* rightSums, float* excitation, const DeviceSettings& device);

private:
    void Place(float* response, int n, float* reference);

    PirMeasResult& result_;
};
