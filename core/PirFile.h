// core/PirFile.h — reading and writing .pir files on byte streams, with the messages of each refusal.
#pragma once

#include "core/PirHeader.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

// A record read from a .pir file. Readers fill it and leave committing to the caller,
// so a refused file never reaches a document.
struct PirFileContents {
    PirHeader Header{};
    std::vector<float> Samples; // Header.NumSamples values
    std::string Note;           // the note's bytes as stored (8-bit code page)
};

// Writes a complete version-257 file: file header, `header`, NumSamples floats of
// `samples`, then the note's bytes. False when NumSamples is outside 1..524,288, the
// note does not fit the length field, or a write fails.
bool WritePirFile(std::ostream& out, const PirHeader& header, const float* samples, const std::string& note);

// Reads the file header and the record header, converting the old layout to the
// current one (CursorPos 0, MarkerPos -1, ExcitationVariant 0). Refuses a wrong magic,
// a newer version, a short header, a sample count outside 1..524,288, a rate below 1 Hz
// and a sensitivity that is not a positive normal number up to 10 V/Pa, each with its message, and
// returns false. On success the stream stands at the first sample.
bool ReadPirHeaders(std::istream& in, PirFileHeader& fileHeader, PirHeader& header);

// Reads `count` samples in one block; a short block shows the layout's bad-data message,
// a sample that is not usable (see AllUsableSamples) its not-valid message.
bool ReadPirSamples(std::istream& in, const PirFileHeader& fileHeader, float* samples, int count);

// The largest sample magnitude a record may hold: 240 dB above full scale or 1 V, yet the
// square of the sum of the longest record's samples stays inside float range with room to
// spare, so every power spectrum and envelope taken of it in float is finite. A larger
// sample, or one that is no number, comes from damage, not from a measurement.
inline constexpr float kMaxSampleMagnitude = 1e12f;

// True when the sample is a number within +-kMaxSampleMagnitude. A NaN fails as an infinity
// does.
inline bool UsableSample(double x) { return x >= -kMaxSampleMagnitude && x <= kMaxSampleMagnitude; }

// True when every sample is usable. One unusable sample turns every sum, level and pixel
// position computed from the record into nonsense, so no reader passes one on.
bool AllUsableSamples(const float* samples, std::size_t count);

// A record's own sampling rate: any positive rate the header holds. Records come from
// devices at their own rates as well as from the imports, and a time axis only divides by
// it; the WAV import takes every such rate, so a record exported to WAV imports back.
inline bool UsableRecordRate(long long hz) { return hz >= 1 && hz <= std::numeric_limits<std::int32_t>::max(); }

// The check every .pir reader makes of a record header before it keeps a record: a sample
// count in 1..524,288, a rate of at least 1 Hz and a sensitivity that is a positive normal
// number of at most 10 V/Pa.
bool IsUsablePirHeader(const PirHeader& header);

// Reads a whole document file. The record header's cursor and marker are brought into
// range; an old-layout file has no note. Every refusal shows its message and returns
// false; `contents` must then be discarded.
bool ReadPirDocument(std::istream& in, PirFileContents& contents);

// Keeps a header's cursor and marker inside the record: a marker on the cursor is
// dropped, a cursor outside the record goes to 0, a marker outside it to -1.
void NormaliseCursorAndMarker(PirHeader& header);

// The old layout's 60 bytes in the current header (see ReadPirHeaders).
PirHeader HeaderFromOldLayout(const unsigned char (&oldHeader)[60]);
