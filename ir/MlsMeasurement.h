// ir/MlsMeasurement.h — the MLS measurement without its window: the looped MLS
// excitation, the start of a recording, and the finish step that turns the averaged
// period sums into the calibrated impulse response with its main impulse at sample 300.
#pragma once

#include <string>

#include "core/SettingsRecords.h"
#include "ir/PirMeasCommon.h"
#include "ir/PirMeasResult.h"

class wxWindow;

// Where the main impulse of a finished response is placed.
inline constexpr int kMlsImpulsePosition = 300;

// Generates the MLS of the settings (length, output level and level scale) into the
// excitation buffer and starts its looped playback on two channels at the settings'
// sample rate. Closes a playing output first. A device that refuses the format shows
// "MM device absent or unsuported format: %dHz, %d bits" and starts nothing; a failed
// open or start shows the engine's message. Returns 1 when the MLS plays, else 0.
// (It lives beside the measurement rather than in the signal library because it drives
// the audio engine, which itself builds on the signal library.)
// Start returns at once; the caller lets the loop run kExcitationLeadMs before starting
// anything else. Play waits that time itself (for callers off the GUI thread).
int StartMlsExcitation(const PirMeasurementSettings* settings);
int PlayMlsExcitation(const PirMeasurementSettings* settings);

// The main impulse of a reference response: the index of its greatest value (first on
// ties, starting from 0 at index 0), or of its most negative value when that one is
// larger in magnitude.
int ReferencePeakIndex(const float* reference, int count);

// The circular right rotation that moves sample d of a count-sample response to
// kMlsImpulsePosition.
int PlacementShift(int d, int count);

// The state of one MLS page between Record and the finished response.
class MlsRecorder {
public:
    // `result` receives the measurement; its ResultSamples must point to a buffer of
    // the longest MLS. `referenceBuffer` holds the second channel's response.
    MlsRecorder(PirMeasResult& result, float* referenceBuffer);

    PirMeasurementSettings Settings;  // the page's copy of the live record
    int BlockCount = 0;               // summed periods reported since Record
    int FirstRecordWait = 1;          // 1 until the first Record after activation or a rate change

    // Record pressed: fills the result header from the settings and the device, resets
    // the peaks, and starts the MLS unless `outputPlays`. Returns the settling wait in
    // ms, or -1 when the MLS could not be started: then there is nothing to measure
    // (averaging whatever the input hears would report silence as a response).
    int StartRecord(bool outputPlays, const DeviceSettings& device);
    // StartRecord in parts, for a caller that waits by timer: BeginRecord closes the input,
    // fills the header and resets the peaks; once the MLS plays, SettlingWait is the wait
    // in ms before BeginAveraging.
    void BeginRecord(const DeviceSettings& device);
    int SettlingWait(const DeviceSettings& device);

    // After the wait: starts averaging the periods into the capture buffers, messages to
    // `window`. Returns 1 when the input runs.
    int BeginAveraging(const DeviceSettings& device, wxWindow* window);

    void OnBlockReady() { ++BlockCount; }

    // New input peaks: each raised to 1e-5 when smaller, and the maxima raised to them.
    void OnPeakLevel(float& left, float& right);

    // The averaging was cut short (its server went away) after `wholePeriods` periods, with
    // the first `partialSamples` samples of one more summed on top: those samples are scaled
    // back to the whole periods, which become the count Finish divides by. False, with the
    // sums untouched, when not one whole period was summed.
    bool TakeCutShort(float* leftSums, float* rightSums, int wholePeriods, int partialSamples);

    // The averaging finished: divides the sums by the summed periods, deconvolves,
    // calibrates and places the main impulse at sample 300; ResultReady becomes 1.
    // `work` holds 2^19 floats. Returns the index the main impulse was found at.
    int Finish(const float* leftSums, const float* rightSums, float* work, const DeviceSettings& device);

private:
    PirMeasResult& result_;
    float* reference_;
};
