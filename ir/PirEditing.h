// ir/PirEditing.h — the impulse-response view's edits of the document's record: invert,
// rotate, remove DC, truncate, scale, resample and the scale-model conversion (no wx).
#pragma once

#include "core/PirHeader.h"

#include <string>

struct ScaleModelSettings;

// Negates the `count` samples.
void InvertRecord(float* samples, int count);

// new[i] = old[(cursor + i) mod count]: the sample at the cursor becomes sample 0 and the
// samples before it move to the end. False (nothing changed) when the work copy cannot be
// allocated or the cursor lies outside the record.
bool RotateRecordAtCursor(float* samples, int count, int cursor);

// Subtracts the mean (summed in single precision); an empty record is left alone.
void RemoveDc(float* samples, int count);

// Keeps samples min(cursor, marker) .. max(cursor, marker) - 1 (the later end is not kept)
// and moves them to the start; the samples from the new count up to the old count become 0
// and header.NumSamples the new count. A missing marker (< 0 or past the record) gives
// "Please set cursor and marker!", an interval of 1023 samples or fewer "Cursor-marker
// interval must contain at least 1024 samples!"; both return false with nothing changed.
bool TruncateRecord(float* samples, PirHeader& header, int cursor, int marker);

// Multiplies by `factor` the samples min(cursor, marker) .. max(cursor, marker), both ends
// included, when `gatedPart` is set and a marker lies in the record; otherwise all `count`
// samples. Returns true when the whole record was scaled.
bool ScaleRecord(float* samples, int count, float factor, bool gatedPart, int cursor, int marker);

// The view's peak magnitude after the whole record was scaled: |factor| * peak, at least
// 1e-9 (the amplitude unit is that / 32767).
float ScaledPeakMagnitude(float peakMagnitude, float factor);

// The document's title without its last extension (from the last '.' on, unless that '.'
// is the first character) followed by `suffix`.
std::string EditedRecordTitle(const std::string& title, const std::string& suffix);
// Where the first Save proposes to write an edited record: its title with the ".pir"
// extension, in the folder of the file it came from (none when that had no folder).
std::string EditedRecordPath(const std::string& documentPath, const std::string& title);

// Resamples the header.NumSamples `samples` to `newRate` into `out` (room for
// header.NumSamples + 1 floats). An impulse response is multiplied by old rate / new rate
// so that it keeps its area; a signal record keeps its level. A new rate that is not lower
// than header.SampleRate gives "New samping rate must be lower than current one!" and -1.
// Otherwise returns the number of output samples m (at most kPirMaxSamples); when m > 0
// the header gets the new count and rate, when m is 0 it is left as it was.
int ResampleRecord(PirHeader& header, const float* samples, unsigned newRate, float antialiasing, float* out);

// Where the decay of the energies e[0 .. n-1] (squared samples at rate fs) has reached
// the noise, as a sample index, from 40 ms segments (16 to 512 of them).
int EstimateDecayEnd(const float* e, int n, int fs);

// Converts the response of an acoustic scale model at 1 : settings.Scaling to full scale:
// returns the new sampling rate trunc(fs / scale + 0.5). Without "Compensate air
// absorption" `out` gets the samples unchanged. With it, the air absorption of the model's
// air (whose speed of sound sets the path length) is replaced by that of the target air at
// full scale, frame by frame (1024-point FFT, Hann 512, hop 256), growing with the time
// elapsed since the direct sound until the decay reaches the noise, and the result is
// low-passed at 0.44 fs. `work` holds n floats; `out` may not alias `samples` or `work`.
int ConvertScaleModelResponse(const float* samples, int n, int fs, const ScaleModelSettings& settings, float* work,
                              float* out);
