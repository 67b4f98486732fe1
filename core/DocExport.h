// core/DocExport.h — the document's record as text, CSV and MLSSA text tables, and its scaling for WAV files.
#pragma once

#include "core/PirHeader.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// Each writer puts the whole table on `out` with "\r\n" line ends and numbers in the C
// locale, for samples[0 .. header.NumSamples - 1]. False when NumSamples is outside
// 1 .. kPirMaxSamples, SampleRate is not positive, or a write fails.
bool WriteTextExport(std::ostream& out, const PirHeader& header, const float* samples);
// `localiseLine` (may be null) is applied to every line but the first: the program's
// decimal-separator rule for CSV files.
bool WriteCsvExport(std::ostream& out, const PirHeader& header, const float* samples,
                    void (*localiseLine)(std::string&));
bool WriteMlssaTextExport(std::ostream& out, const PirHeader& header, const float* samples);

// The name an export proposes: every ".pir" of the document's path replaced by
// `replacement`, or `extension` appended when there is none.
std::string ProposeExportName(const std::string& documentPath, const std::string& replacement,
                              const std::string& extension);

// What a record is divided by before it goes to a WAV file: its peak magnitude, or 1 when
// the peak is below 1; 0 when the record is empty or all zeros (nothing to write).
float WavExportDivisor(const float* samples, int count);
// A sample as 16-bit PCM: x * 32760 / divisor rounded to the nearest integer (halves away
// from zero); 0 for a sample that is not a number.
std::int16_t WavExportPcm16(float x, float divisor);
