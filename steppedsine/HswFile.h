// steppedsine/HswFile.h — the .hsw stepped-sine file: one result record and the free text.
// Every version from 256 is read, whole into a temporary that is checked before anything is
// kept; version 261 is written.
#pragma once

#include "steppedsine/TarviData.h"

#include <iosfwd>
#include <optional>
#include <string>

inline constexpr std::int32_t kHswVersion = 261;
// The finest step a file may name, 1/1023 octave: a record of at most 1023 points would
// not span one octave at a finer one. The measurement steps by 1/6 to 1/48 octave.
inline constexpr std::int32_t kHswMaxResolution = 1023;

enum class HswReadResult {
    Ok,
    NotHsw,    // the magic is not H, S, W and a zero byte
    Newer,     // a version above 261
    Damaged,   // a count outside 0..1023, a value that is not finite, a level beyond ±200 dB,
               // a frequency or phase beyond the shared bounds, a frequency below the one
               // before it, a resolution outside 1..1023, a smoothing outside 0..3, the
               // sensitivity of a microphone in use outside the shared bounds, a short file
};

struct HswContents {
    TarviData record;                 // name, visible and colour index at their defaults
    std::optional<std::string> info;  // versions 258 on: the free text as stored (Windows-1252)
};

// Reads a whole file. A stored cursor outside the points is brought to the nearest point.
// `withInfo` false leaves the free text unread, as for an overlay.
HswReadResult ReadHswContents(std::istream& in, HswContents& contents, bool withInfo = true);
// The message shown for a refusal.
std::string HswRefusalText(HswReadResult result);
// Writes version 261 of the record and the free text (bytes as they are).
bool WriteHswFile(std::ostream& out, const TarviData& record, const std::string& info);
