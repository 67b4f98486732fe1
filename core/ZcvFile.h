// core/ZcvFile.h — the .zcv impedance-curve file, the impedance program's document that the
// other two programs read as overlays: its two layouts, read whole into a record and checked
// before anything is kept; only the current layout is written.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The most points a file may hold: the impedance program's curves hold no more.
inline constexpr int kZcvMaxPoints = 1000;

enum class ZcvLayout { Current, Old };

enum class ZcvReadResult {
    Ok,
    NotZcv,      // neither magic
    NotProper,   // a count or notes length out of range, a frequency, magnitude, phase or rate
                 // beyond the shared bounds (core/LevelLimits.h), a frequency below the one
                 // before it, an FFT size at or below 0, a short file
};

struct ZcvContents {
    ZcvLayout layout = ZcvLayout::Current;
    int cursor = 0;   // 0 when the file's cursor lies outside its points
    int fftSize = 0;
    float sampleRate = 0;
    std::vector<float> frequency, magnitude, phase;  // 0 to kZcvMaxPoints points, usable
    std::string notes;  // bytes as stored (Windows-1252); the old layout has none
};

// Reads a whole file of either layout: the current layout's notes are part of the record
// and must be there whoever reads it. `contents` changes only when the result is Ok.
ZcvReadResult ReadZcvContents(std::istream& in, ZcvContents& contents);
// Writes the current layout: magic, version 257, reserved 0, the points and the notes.
// False when the record does not fit the layout or the stream fails.
bool WriteZcvFile(std::ostream& out, const ZcvContents& contents);

// The read of a curve for an overlay or a target, in whichever program: the current layout
// only, with at least one point. Shows `cannotOpen` when the file cannot be opened and
// `refused` for any file that is not such a curve; `contents` changes only on success.
bool ReadZcvCurveFile(const std::string& path, const std::string& cannotOpen, const std::string& refused,
                      ZcvContents& contents);
